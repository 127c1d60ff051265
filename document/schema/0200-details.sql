-- Detail fields and the job's own detail values and tags.
--
-- Fields: one definition of a field set (1 job, 2 folders, 3 subjects,
-- 4 images, 5 families); the scope columns are NULL or an id (no scope at
-- all: a global field, stored as a column of the entity's details table).
-- AsTags: tag-code settings of one field set, per job (template rows carry
-- a season, workspace or account and no job; new jobs copy them).
-- JobDetails: one row per job, one column per global field of set 1; the
-- administrator adds those columns, the program never changes them.
-- JobExtras: one typed row per job and non-global field.
-- JobTags: the job's tags, compared exactly (binary, no padding), as the
-- program orders them.

CREATE TABLE Fields (
  FieldID     INT UNSIGNED NOT NULL AUTO_INCREMENT,
  SeasonID    INT UNSIGNED NULL,
  WorkspaceID INT UNSIGNED NULL,
  AccountID   INT UNSIGNED NULL,
  JobID       INT UNSIGNED NULL,
  FieldSet    SMALLINT NOT NULL,
  Sequence    SMALLINT NULL,
  Name        VARCHAR(64) NOT NULL,
  Type        SMALLINT NOT NULL DEFAULT 0,
  Special     SMALLINT NULL,
  Value       VARCHAR(254) NULL,
  PRIMARY KEY (FieldID),
  KEY FieldSetJob (FieldSet, JobID),
  CONSTRAINT Fields_Season FOREIGN KEY (SeasonID) REFERENCES Seasons (SeasonID),
  CONSTRAINT Fields_Workspace FOREIGN KEY (WorkspaceID) REFERENCES Workspaces (WorkspaceID),
  CONSTRAINT Fields_Account FOREIGN KEY (AccountID) REFERENCES Accounts (AccountID),
  CONSTRAINT Fields_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- (JobID, Type) is the key of the job rows' upsert; template rows (JobID
-- NULL) are not constrained by it.
CREATE TABLE AsTags (
  AsTagID      INT UNSIGNED NOT NULL AUTO_INCREMENT,
  SeasonID     INT UNSIGNED NULL,
  WorkspaceID  INT UNSIGNED NULL,
  AccountID    INT UNSIGNED NULL,
  JobID        INT UNSIGNED NULL,
  Type         INT NOT NULL,
  Code         VARCHAR(254) NULL,
  CodeMatching VARCHAR(254) NULL,
  CodeSorting  VARCHAR(254) NULL,
  CodeFriendly VARCHAR(254) NULL,
  PRIMARY KEY (AsTagID),
  UNIQUE KEY JobType (JobID, Type),
  CONSTRAINT AsTags_Season FOREIGN KEY (SeasonID) REFERENCES Seasons (SeasonID),
  CONSTRAINT AsTags_Workspace FOREIGN KEY (WorkspaceID) REFERENCES Workspaces (WorkspaceID),
  CONSTRAINT AsTags_Account FOREIGN KEY (AccountID) REFERENCES Accounts (AccountID),
  CONSTRAINT AsTags_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE JobDetails (
  JobID INT UNSIGNED NOT NULL,
  PRIMARY KEY (JobID),
  CONSTRAINT JobDetails_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A removed definition takes its values with it.
CREATE TABLE JobExtras (
  JobID        INT UNSIGNED NOT NULL,
  FieldID      INT UNSIGNED NOT NULL,
  TextValue    TEXT NULL,
  IntegerValue INT NULL,
  FloatValue   DOUBLE NULL,
  DateValue    DATETIME NULL,
  BlobValue    LONGBLOB NULL,
  PRIMARY KEY (JobID, FieldID),
  KEY FieldID (FieldID),
  CONSTRAINT JobExtras_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE,
  CONSTRAINT JobExtras_Field FOREIGN KEY (FieldID) REFERENCES Fields (FieldID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE JobTags (
  JobID INT UNSIGNED NOT NULL,
  Tag   VARCHAR(254) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
  PRIMARY KEY (JobID, Tag),
  CONSTRAINT JobTags_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
