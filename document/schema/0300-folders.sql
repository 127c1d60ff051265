-- The job's folders (classes, teams): the folder tree, the folders' detail
-- values (one column per global field in FolderDetails, typed rows in
-- FolderExtras) and their tags.

-- ParentID is NULL for a root folder. Removing a folder makes its sub-folders
-- root folders rather than deleting them with everything that hangs on them.
CREATE TABLE Folders (
  FolderID      INT UNSIGNED NOT NULL AUTO_INCREMENT,
  JobID         INT UNSIGNED NOT NULL,
  FolderGID     VARCHAR(32) CHARACTER SET ascii COLLATE ascii_bin NULL,
  FolderKey     VARCHAR(32) NOT NULL DEFAULT '',
  ParentID      INT UNSIGNED NULL,
  Name          VARCHAR(255) NOT NULL DEFAULT '',
  ExcludeOnline INT UNSIGNED NOT NULL DEFAULT 0,
  PresentOnline INT UNSIGNED NOT NULL DEFAULT 0,
  CreatedAt     DATETIME NULL,
  CreatedBy     VARCHAR(255) NULL,
  PRIMARY KEY (FolderID),
  KEY FolderKey (JobID, FolderKey),
  KEY FolderGID (JobID, FolderGID),
  KEY ParentID (ParentID),
  CONSTRAINT Folders_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE,
  CONSTRAINT Folders_Parent FOREIGN KEY (ParentID) REFERENCES Folders (FolderID) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One column per global detail field of the Folders field set, named after
-- the field; a job database adds them as it defines its global fields.
CREATE TABLE FolderDetails (
  FolderID INT UNSIGNED NOT NULL,
  PRIMARY KEY (FolderID),
  CONSTRAINT FolderDetails_Folder FOREIGN KEY (FolderID) REFERENCES Folders (FolderID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- FieldID is the key of a non-global field; one value column is filled.
CREATE TABLE FolderExtras (
  FolderID     INT UNSIGNED NOT NULL,
  FieldID      INT UNSIGNED NOT NULL,
  TextValue    TEXT NULL,
  IntegerValue INT NULL,
  FloatValue   DOUBLE NULL,
  DateValue    DATETIME NULL,
  BlobValue    LONGBLOB NULL,
  PRIMARY KEY (FolderID, FieldID),
  CONSTRAINT FolderExtras_Folder FOREIGN KEY (FolderID) REFERENCES Folders (FolderID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Tags compare exactly (case-sensitively), as the program orders them.
CREATE TABLE FolderTags (
  FolderID INT UNSIGNED NOT NULL,
  Tag      VARCHAR(255) COLLATE utf8mb4_bin NOT NULL,
  PRIMARY KEY (FolderID, Tag),
  CONSTRAINT FolderTags_Folder FOREIGN KEY (FolderID) REFERENCES Folders (FolderID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
