-- Families of a job: family sets, the families with their details, extras,
-- label and tags, their members (subjects) and their folder links.
--
-- Removing a family removes every row that belongs to it (cascades); removing
-- a family set leaves its families without a set.

CREATE TABLE FamilySets (
  FamilySetID  INT UNSIGNED NOT NULL AUTO_INCREMENT,
  JobID        INT UNSIGNED NOT NULL,
  FamilySetKey VARCHAR(32) NOT NULL DEFAULT '',
  Name         VARCHAR(255) NOT NULL DEFAULT '',
  PRIMARY KEY (FamilySetID),
  KEY JobID (JobID),
  CONSTRAINT FamilySets_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- FamilyGID: 22 key characters, compared exactly. FolderID: the home folder.
CREATE TABLE Families (
  FamilyID    INT UNSIGNED NOT NULL AUTO_INCREMENT,
  JobID       INT UNSIGNED NOT NULL,
  FamilyGID   VARCHAR(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NULL,
  FamilyKey   VARCHAR(32) NOT NULL DEFAULT '',
  FamilySetID INT UNSIGNED NULL,
  FolderID    INT UNSIGNED NULL,
  Name        VARCHAR(255) NOT NULL DEFAULT '',
  CreatedAt   DATETIME NULL,
  CreatedBy   VARCHAR(255) NULL,
  PRIMARY KEY (FamilyID),
  KEY JobKey (JobID, FamilyKey),
  KEY JobGID (JobID, FamilyGID),
  KEY JobSet (JobID, FamilySetID),
  KEY JobFolder (JobID, FolderID),
  CONSTRAINT Families_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE,
  CONSTRAINT Families_Set FOREIGN KEY (FamilySetID) REFERENCES FamilySets (FamilySetID) ON DELETE SET NULL,
  CONSTRAINT Families_Folder FOREIGN KEY (FolderID) REFERENCES Folders (FolderID) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One column per global detail field of the family field set is added by
-- the field definitions.
CREATE TABLE FamilyDetails (
  FamilyID INT UNSIGNED NOT NULL,
  PRIMARY KEY (FamilyID),
  CONSTRAINT FamilyDetails_Family FOREIGN KEY (FamilyID) REFERENCES Families (FamilyID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE FamilyExtras (
  FamilyID     INT UNSIGNED NOT NULL,
  FieldID      INT UNSIGNED NOT NULL,
  TextValue    TEXT NULL,
  IntegerValue INT NULL,
  FloatValue   DOUBLE NULL,
  DateValue    DATETIME NULL,
  BlobValue    LONGBLOB NULL,
  PRIMARY KEY (FamilyID, FieldID),
  CONSTRAINT FamilyExtras_Family FOREIGN KEY (FamilyID) REFERENCES Families (FamilyID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- At most one label per family; labels compare without regard to case.
CREATE TABLE FamilyLabels (
  FamilyID INT UNSIGNED NOT NULL,
  Label    VARCHAR(255) NOT NULL,
  PRIMARY KEY (FamilyID),
  KEY Label (Label),
  CONSTRAINT FamilyLabels_Family FOREIGN KEY (FamilyID) REFERENCES Families (FamilyID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Tags compare exactly: "a" and "A" are two tags.
CREATE TABLE FamilyTags (
  FamilyID INT UNSIGNED NOT NULL,
  Tag      VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
  PRIMARY KEY (FamilyID, Tag),
  CONSTRAINT FamilyTags_Family FOREIGN KEY (FamilyID) REFERENCES Families (FamilyID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Responsibility: 1 for at most one member of a family, NULL for the others.
CREATE TABLE FamilyMembers (
  FamilyID       INT UNSIGNED NOT NULL,
  SubjectID      INT UNSIGNED NOT NULL,
  SortOrder      VARCHAR(64) NULL,
  Responsibility TINYINT NULL,
  PRIMARY KEY (FamilyID, SubjectID),
  KEY SubjectID (SubjectID),
  CONSTRAINT FamilyMembers_Family FOREIGN KEY (FamilyID) REFERENCES Families (FamilyID) ON DELETE CASCADE,
  CONSTRAINT FamilyMembers_Subject FOREIGN KEY (SubjectID) REFERENCES Subjects (SubjectID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Type 0 and above: folder links; negative types belong to other uses.
CREATE TABLE FamilyFolders (
  FamilyID INT UNSIGNED NOT NULL,
  FolderID INT UNSIGNED NOT NULL,
  Type     INT NOT NULL DEFAULT 0,
  PRIMARY KEY (FamilyID, FolderID),
  KEY FolderID (FolderID),
  CONSTRAINT FamilyFolders_Family FOREIGN KEY (FamilyID) REFERENCES Families (FamilyID) ON DELETE CASCADE,
  CONSTRAINT FamilyFolders_Folder FOREIGN KEY (FolderID) REFERENCES Folders (FolderID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
