-- Folders of a job's files, per season, workspace and account. Type: 0
-- auxiliary-file folders, 1 images, 2 graphics, 3 templates, 4 backgrounds.
-- Path may hold "@+" (the job's file name) and "@<field>" tokens; a leading
-- "@" takes the rest literally. Used: 0 or 2 for this program.

CREATE TABLE Paths (
  PathID      INT UNSIGNED NOT NULL AUTO_INCREMENT,
  SeasonID    INT UNSIGNED NULL,
  WorkspaceID INT UNSIGNED NULL,
  AccountID   INT UNSIGNED NULL,
  JobID       INT UNSIGNED NULL,
  Type        SMALLINT NOT NULL,
  Path        VARCHAR(1024) NOT NULL DEFAULT '',
  Sequence    INT NOT NULL DEFAULT 0,
  Used        TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (PathID),
  KEY TypeSequence (Type, Sequence),
  CONSTRAINT Paths_Season FOREIGN KEY (SeasonID) REFERENCES Seasons (SeasonID),
  CONSTRAINT Paths_Workspace FOREIGN KEY (WorkspaceID) REFERENCES Workspaces (WorkspaceID),
  CONSTRAINT Paths_Account FOREIGN KEY (AccountID) REFERENCES Accounts (AccountID),
  CONSTRAINT Paths_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
