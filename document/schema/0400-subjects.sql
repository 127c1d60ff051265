-- Subjects (the people photographed) with their detail values, labels,
-- folder links and relationships. Removing a subject removes every row that
-- names it; removing a folder clears it as a home folder and removes its
-- links and relationships.

-- FolderID is the home folder, NULL for none. SubjectKey is the 8-character
-- code of barcodes and look-ups; SubjectGID the 22-character global id,
-- compared byte for byte.
CREATE TABLE Subjects (
  SubjectID  INT UNSIGNED NOT NULL AUTO_INCREMENT,
  JobID      INT UNSIGNED NOT NULL,
  FolderID   INT UNSIGNED NULL,
  SubjectGID VARBINARY(64) NULL,
  SubjectKey VARCHAR(32) NOT NULL,
  CreatedAt  DATETIME NULL,
  CreatedBy  VARCHAR(255) NULL,
  PRIMARY KEY (SubjectID),
  KEY Subjects_JobKey (JobID, SubjectKey),
  KEY Subjects_JobGID (JobID, SubjectGID),
  KEY Subjects_Key (SubjectKey),
  KEY Subjects_Folder (FolderID),
  CONSTRAINT Subjects_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE,
  CONSTRAINT Subjects_Folder FOREIGN KEY (FolderID) REFERENCES Folders (FolderID) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One column per global subject field, named after the field.
CREATE TABLE SubjectDetails (
  SubjectID INT UNSIGNED NOT NULL,
  PRIMARY KEY (SubjectID),
  CONSTRAINT SubjectDetails_Subject FOREIGN KEY (SubjectID) REFERENCES Subjects (SubjectID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Values of the fields that are not global: one typed row per subject and
-- field.
CREATE TABLE SubjectExtras (
  SubjectID    INT UNSIGNED NOT NULL,
  FieldID      INT UNSIGNED NOT NULL,
  TextValue    TEXT NULL,
  IntegerValue INT NULL,
  FloatValue   DOUBLE NULL,
  DateValue    DATETIME NULL,
  BlobValue    LONGBLOB NULL,
  PRIMARY KEY (SubjectID, FieldID),
  CONSTRAINT SubjectExtras_Subject FOREIGN KEY (SubjectID) REFERENCES Subjects (SubjectID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- At most one label per subject.
CREATE TABLE SubjectLabels (
  SubjectID INT UNSIGNED NOT NULL,
  Label     VARCHAR(255) NOT NULL,
  PRIMARY KEY (SubjectID),
  KEY SubjectLabels_Label (Label),
  CONSTRAINT SubjectLabels_Subject FOREIGN KEY (SubjectID) REFERENCES Subjects (SubjectID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Folder links (Type 0 or more) and relationships (Type -1, with an optional
-- text). The key spans Type: a subject may be both linked and related to one
-- folder, with one row of each kind at most.
CREATE TABLE SubjectFolders (
  SubjectID    INT UNSIGNED NOT NULL,
  FolderID     INT UNSIGNED NOT NULL,
  Type         INT NOT NULL DEFAULT 0,
  Relationship VARCHAR(255) NULL,
  PRIMARY KEY (SubjectID, FolderID, Type),
  KEY SubjectFolders_Folder (FolderID, Type),
  CONSTRAINT SubjectFolders_Subject FOREIGN KEY (SubjectID) REFERENCES Subjects (SubjectID) ON DELETE CASCADE,
  CONSTRAINT SubjectFolders_Folder FOREIGN KEY (FolderID) REFERENCES Folders (FolderID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
