-- What an image shows and where it belongs: its match (a subject, a family,
-- a folder or a free text), the poses recorded for it and for the object it
-- shows, and its links to folders. Every row goes with its image and with
-- the subject, family or folder it names.

-- One row per matched image; an unmatched image has none. At most one of
-- SubjectID, FamilyID, FolderID and Miscellaneous is set.
CREATE TABLE ImageMatches (
  ImageID       INT UNSIGNED NOT NULL,
  IsLocked      TINYINT NOT NULL DEFAULT 0,
  IsPrimary     TINYINT NOT NULL DEFAULT 0,
  SubjectID     INT UNSIGNED NULL,
  FamilyID      INT UNSIGNED NULL,
  FolderID      INT UNSIGNED NULL,
  Miscellaneous VARCHAR(1024) NULL,
  PRIMARY KEY (ImageID),
  KEY SubjectID (SubjectID),
  KEY FamilyID (FamilyID),
  KEY FolderID (FolderID),
  CONSTRAINT ImageMatches_Image FOREIGN KEY (ImageID) REFERENCES Images (ImageID) ON DELETE CASCADE,
  CONSTRAINT ImageMatches_Subject FOREIGN KEY (SubjectID) REFERENCES Subjects (SubjectID) ON DELETE CASCADE,
  CONSTRAINT ImageMatches_Family FOREIGN KEY (FamilyID) REFERENCES Families (FamilyID) ON DELETE CASCADE,
  CONSTRAINT ImageMatches_Folder FOREIGN KEY (FolderID) REFERENCES Folders (FolderID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A pose of an image, recorded for the object it shows: one row per object
-- and pose, so setting a pose on another image of the object moves it there.
CREATE TABLE ImagePoses (
  ImageID      INT UNSIGNED NOT NULL,
  SubjectID    INT UNSIGNED NULL,
  FamilyID     INT UNSIGNED NULL,
  FolderID     INT UNSIGNED NULL,
  Pose         VARCHAR(255) NOT NULL,
  ScopeSubject INT UNSIGNED AS (IFNULL(SubjectID, 0)) PERSISTENT,
  ScopeFamily  INT UNSIGNED AS (IFNULL(FamilyID, 0)) PERSISTENT,
  ScopeFolder  INT UNSIGNED AS (IFNULL(FolderID, 0)) PERSISTENT,
  UNIQUE KEY ObjectPose (ScopeSubject, ScopeFamily, ScopeFolder, Pose),
  KEY ImageID (ImageID),
  KEY SubjectID (SubjectID),
  KEY FamilyID (FamilyID),
  KEY FolderID (FolderID),
  CONSTRAINT ImagePoses_Image FOREIGN KEY (ImageID) REFERENCES Images (ImageID) ON DELETE CASCADE,
  CONSTRAINT ImagePoses_Subject FOREIGN KEY (SubjectID) REFERENCES Subjects (SubjectID) ON DELETE CASCADE,
  CONSTRAINT ImagePoses_Family FOREIGN KEY (FamilyID) REFERENCES Families (FamilyID) ON DELETE CASCADE,
  CONSTRAINT ImagePoses_Folder FOREIGN KEY (FolderID) REFERENCES Folders (FolderID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The folder an image is linked to; IsOwn marks the folder's own image.
CREATE TABLE FolderImages (
  ImageID  INT UNSIGNED NOT NULL,
  FolderID INT UNSIGNED NOT NULL,
  IsOwn    TINYINT NOT NULL DEFAULT 0,
  UNIQUE KEY ImageID (ImageID),
  KEY FolderID (FolderID),
  CONSTRAINT FolderImages_Image FOREIGN KEY (ImageID) REFERENCES Images (ImageID) ON DELETE CASCADE,
  CONSTRAINT FolderImages_Folder FOREIGN KEY (FolderID) REFERENCES Folders (FolderID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
