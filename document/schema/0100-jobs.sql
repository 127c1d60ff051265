-- Jobs and what scopes them: seasons, workspaces and accounts (code and
-- description each), the Jobs rows and their per-job settings.

CREATE TABLE Seasons (
  SeasonID    INT UNSIGNED NOT NULL AUTO_INCREMENT,
  Code        VARCHAR(64) NOT NULL DEFAULT '',
  Description VARCHAR(255) NOT NULL DEFAULT '',
  PRIMARY KEY (SeasonID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE Workspaces (
  WorkspaceID INT UNSIGNED NOT NULL AUTO_INCREMENT,
  Code        VARCHAR(64) NOT NULL DEFAULT '',
  Description VARCHAR(255) NOT NULL DEFAULT '',
  PRIMARY KEY (WorkspaceID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE Accounts (
  AccountID   INT UNSIGNED NOT NULL AUTO_INCREMENT,
  Code        VARCHAR(64) NOT NULL DEFAULT '',
  Description VARCHAR(255) NOT NULL DEFAULT '',
  PRIMARY KEY (AccountID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- OfferID refers to the offers of the orders store, which adds its key.
-- JobKey is normally 8 characters; a key given when the job is made is kept
-- as it stands, so the column takes longer ones.
CREATE TABLE Jobs (
  JobID               INT UNSIGNED NOT NULL AUTO_INCREMENT,
  JobKey              VARCHAR(64) NOT NULL,
  JobGID              VARBINARY(32) NULL,
  Name                VARCHAR(255) NOT NULL,
  SeasonID            INT UNSIGNED NULL,
  WorkspaceID         INT UNSIGNED NULL,
  AccountID           INT UNSIGNED NULL,
  OfferID             INT UNSIGNED NULL,
  Auxiliary           VARCHAR(255) NULL,
  IsPrePaid           TINYINT NOT NULL DEFAULT 1,
  IsPrimaryImageFirst TINYINT NOT NULL DEFAULT 0,
  IsActive            TINYINT NOT NULL DEFAULT 1,
  PRIMARY KEY (JobID),
  UNIQUE KEY JobKey (JobKey),
  KEY Name (Name),
  CONSTRAINT Jobs_Season FOREIGN KEY (SeasonID) REFERENCES Seasons (SeasonID),
  CONSTRAINT Jobs_Workspace FOREIGN KEY (WorkspaceID) REFERENCES Workspaces (WorkspaceID),
  CONSTRAINT Jobs_Account FOREIGN KEY (AccountID) REFERENCES Accounts (AccountID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE JobSettings (
  JobID        INT UNSIGNED NOT NULL,
  KeyName      VARCHAR(64) NOT NULL,
  TextValue    TEXT NULL,
  IntegerValue INT NULL,
  FloatValue   DOUBLE NULL,
  DateValue    DATETIME NULL,
  BlobValue    LONGBLOB NULL,
  PRIMARY KEY (JobID, KeyName),
  CONSTRAINT JobSettings_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
