-- Per image type settings of jobs: the aspect ratios offered for cropping,
-- the default trim and the head guide. Rows with a season, workspace or
-- account and no job are templates; a new job copies the most specific trim
-- and head guide of each type.
--
-- The scope columns are nullable, and MySQL lets any number of rows with a
-- NULL in a unique key coexist. The unique keys that the upserts rely on are
-- therefore built on generated columns holding 0 for NULL.

CREATE TABLE AspectRatios (
  AspectRatioID INT UNSIGNED NOT NULL AUTO_INCREMENT,
  SeasonID      INT UNSIGNED NULL,
  WorkspaceID   INT UNSIGNED NULL,
  AccountID     INT UNSIGNED NULL,
  JobID         INT UNSIGNED NULL,
  ImageType     INT NOT NULL,
  Sequence      SMALLINT NOT NULL,
  Description   VARCHAR(255) NULL,
  X             INT NOT NULL DEFAULT 1,
  Y             INT NOT NULL DEFAULT 1,
  Color         INT UNSIGNED NOT NULL DEFAULT 0,
  IsOn          SMALLINT NOT NULL DEFAULT 1,
  ScopeSeason    INT UNSIGNED AS (IFNULL(SeasonID, 0)) PERSISTENT,
  ScopeWorkspace INT UNSIGNED AS (IFNULL(WorkspaceID, 0)) PERSISTENT,
  ScopeAccount   INT UNSIGNED AS (IFNULL(AccountID, 0)) PERSISTENT,
  ScopeJob       INT UNSIGNED AS (IFNULL(JobID, 0)) PERSISTENT,
  PRIMARY KEY (AspectRatioID),
  UNIQUE KEY ScopeTypeSequence (ScopeSeason, ScopeWorkspace, ScopeAccount, ScopeJob, ImageType, Sequence),
  KEY JobType (JobID, ImageType),
  CONSTRAINT AspectRatios_Season FOREIGN KEY (SeasonID) REFERENCES Seasons (SeasonID) ON DELETE CASCADE,
  CONSTRAINT AspectRatios_Workspace FOREIGN KEY (WorkspaceID) REFERENCES Workspaces (WorkspaceID) ON DELETE CASCADE,
  CONSTRAINT AspectRatios_Account FOREIGN KEY (AccountID) REFERENCES Accounts (AccountID) ON DELETE CASCADE,
  CONSTRAINT AspectRatios_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ImageTrims (
  ImageTrimID INT UNSIGNED NOT NULL AUTO_INCREMENT,
  SeasonID    INT UNSIGNED NULL,
  WorkspaceID INT UNSIGNED NULL,
  AccountID   INT UNSIGNED NULL,
  JobID       INT UNSIGNED NULL,
  ImageType   INT NOT NULL,
  IsOn        SMALLINT NOT NULL DEFAULT 0,
  X           SMALLINT NOT NULL DEFAULT 1,
  Y           SMALLINT NOT NULL DEFAULT 1,
  ScopeSeason    INT UNSIGNED AS (IFNULL(SeasonID, 0)) PERSISTENT,
  ScopeWorkspace INT UNSIGNED AS (IFNULL(WorkspaceID, 0)) PERSISTENT,
  ScopeAccount   INT UNSIGNED AS (IFNULL(AccountID, 0)) PERSISTENT,
  ScopeJob       INT UNSIGNED AS (IFNULL(JobID, 0)) PERSISTENT,
  PRIMARY KEY (ImageTrimID),
  UNIQUE KEY ScopeType (ScopeSeason, ScopeWorkspace, ScopeAccount, ScopeJob, ImageType),
  KEY JobType (JobID, ImageType),
  CONSTRAINT ImageTrims_Season FOREIGN KEY (SeasonID) REFERENCES Seasons (SeasonID) ON DELETE CASCADE,
  CONSTRAINT ImageTrims_Workspace FOREIGN KEY (WorkspaceID) REFERENCES Workspaces (WorkspaceID) ON DELETE CASCADE,
  CONSTRAINT ImageTrims_Account FOREIGN KEY (AccountID) REFERENCES Accounts (AccountID) ON DELETE CASCADE,
  CONSTRAINT ImageTrims_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Top, Bottom and Center in whole percent of the image height.
CREATE TABLE HeadGuides (
  HeadGuideID INT UNSIGNED NOT NULL AUTO_INCREMENT,
  SeasonID    INT UNSIGNED NULL,
  WorkspaceID INT UNSIGNED NULL,
  AccountID   INT UNSIGNED NULL,
  JobID       INT UNSIGNED NULL,
  ImageType   INT NOT NULL,
  IsOn        SMALLINT NOT NULL DEFAULT 0,
  X           INT NOT NULL DEFAULT 2,
  Y           INT NOT NULL DEFAULT 3,
  Top         INT NOT NULL DEFAULT 8,
  Bottom      INT NOT NULL DEFAULT 82,
  Center      INT NOT NULL DEFAULT 50,
  ScopeSeason    INT UNSIGNED AS (IFNULL(SeasonID, 0)) PERSISTENT,
  ScopeWorkspace INT UNSIGNED AS (IFNULL(WorkspaceID, 0)) PERSISTENT,
  ScopeAccount   INT UNSIGNED AS (IFNULL(AccountID, 0)) PERSISTENT,
  ScopeJob       INT UNSIGNED AS (IFNULL(JobID, 0)) PERSISTENT,
  PRIMARY KEY (HeadGuideID),
  UNIQUE KEY ScopeType (ScopeSeason, ScopeWorkspace, ScopeAccount, ScopeJob, ImageType),
  KEY JobType (JobID, ImageType),
  CONSTRAINT HeadGuides_Season FOREIGN KEY (SeasonID) REFERENCES Seasons (SeasonID) ON DELETE CASCADE,
  CONSTRAINT HeadGuides_Workspace FOREIGN KEY (WorkspaceID) REFERENCES Workspaces (WorkspaceID) ON DELETE CASCADE,
  CONSTRAINT HeadGuides_Account FOREIGN KEY (AccountID) REFERENCES Accounts (AccountID) ON DELETE CASCADE,
  CONSTRAINT HeadGuides_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
