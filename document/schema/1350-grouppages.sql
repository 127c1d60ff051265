-- Group pages (class photos with rows of names): the page with its folder,
-- its versions, its images, its name rows, the names of each row and the face
-- of a name. Rows of a page go with it; a removed folder leaves its pages
-- without a folder, and a removed subject leaves the names and faces that
-- named it without a subject.

CREATE TABLE GroupPages (
  GroupPageID    INT UNSIGNED NOT NULL AUTO_INCREMENT,
  GroupPageKey   VARCHAR(32) NOT NULL,
  JobID          INT UNSIGNED NOT NULL,
  FolderID       INT UNSIGNED NULL,
  Description    VARCHAR(255) NULL,
  SubType        VARCHAR(255) NULL,
  CopiesFrom     SMALLINT NOT NULL DEFAULT 0,
  ExplicitCopies SMALLINT NOT NULL DEFAULT 0,
  ExtraCopies    SMALLINT NOT NULL DEFAULT 0,
  PRIMARY KEY (GroupPageID),
  KEY GroupPages_Key (JobID, GroupPageKey),
  KEY GroupPages_Folder (FolderID),
  CONSTRAINT GroupPages_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE,
  CONSTRAINT GroupPages_Folder FOREIGN KEY (FolderID) REFERENCES Folders (FolderID) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Sequence 0 is the base version (Code and Description NULL).
CREATE TABLE GroupPageVersions (
  GroupPageID   INT UNSIGNED NOT NULL,
  Sequence      SMALLINT NOT NULL,
  Code          VARCHAR(255) NULL,
  Description   VARCHAR(255) NULL,
  ExcludeOnline SMALLINT NOT NULL DEFAULT 0,
  PageLayout    VARCHAR(255) NULL,
  NameFormat    VARCHAR(1024) NULL,
  PRIMARY KEY (GroupPageID, Sequence),
  CONSTRAINT GroupPageVersions_Page FOREIGN KEY (GroupPageID) REFERENCES GroupPages (GroupPageID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Sequence 1, 2, ... in list order.
CREATE TABLE GroupPageImages (
  GroupPageID INT UNSIGNED NOT NULL,
  Sequence    SMALLINT NOT NULL,
  ImageID     INT UNSIGNED NULL,
  Description VARCHAR(255) NULL,
  PRIMARY KEY (GroupPageID, Sequence),
  KEY GroupPageImages_Image (ImageID),
  CONSTRAINT GroupPageImages_Page FOREIGN KEY (GroupPageID) REFERENCES GroupPages (GroupPageID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- RowNumber 0 is the head row, 1 to 99 the rows.
CREATE TABLE GroupPageRows (
  GroupPageID INT UNSIGNED NOT NULL,
  RowNumber   SMALLINT NOT NULL,
  Type        SMALLINT NOT NULL DEFAULT 0,
  Description VARCHAR(255) NULL,
  PRIMARY KEY (GroupPageID, RowNumber),
  CONSTRAINT GroupPageRows_Page FOREIGN KEY (GroupPageID) REFERENCES GroupPages (GroupPageID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- RowPosition 1, 2, ... within the row; Type 1 a written name (Text), 2 a
-- subject (SubjectID), 0 an empty place.
CREATE TABLE GroupPageRowNames (
  GroupPageRowNameID INT UNSIGNED NOT NULL AUTO_INCREMENT,
  GroupPageID        INT UNSIGNED NOT NULL,
  RowNumber          SMALLINT NOT NULL,
  RowPosition        SMALLINT NOT NULL,
  Type               SMALLINT NOT NULL DEFAULT 0,
  Text               VARCHAR(255) NULL,
  SubjectID          INT UNSIGNED NULL,
  Prefix             VARCHAR(255) NULL,
  Suffix             VARCHAR(255) NULL,
  PRIMARY KEY (GroupPageRowNameID),
  UNIQUE KEY GroupPageRowNames_Place (GroupPageID, RowNumber, RowPosition),
  KEY GroupPageRowNames_Subject (SubjectID),
  CONSTRAINT GroupPageRowNames_Page FOREIGN KEY (GroupPageID) REFERENCES GroupPages (GroupPageID) ON DELETE CASCADE,
  CONSTRAINT GroupPageRowNames_Subject FOREIGN KEY (SubjectID) REFERENCES Subjects (SubjectID) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- At most one face per name.
CREATE TABLE GroupPageRowNameFaces (
  GroupPageRowNameID INT UNSIGNED NOT NULL,
  FaceID             VARCHAR(255) NOT NULL,
  CaptureX           DOUBLE NOT NULL DEFAULT 0,
  CaptureY           DOUBLE NOT NULL DEFAULT 0,
  CaptureCX          DOUBLE NOT NULL DEFAULT 0,
  CaptureCY          DOUBLE NOT NULL DEFAULT 0,
  TemplateType       INT UNSIGNED NOT NULL DEFAULT 0,
  TemplateValue      LONGBLOB NULL,
  SubjectID          INT UNSIGNED NULL,
  PRIMARY KEY (GroupPageRowNameID),
  CONSTRAINT GroupPageRowNameFaces_Name FOREIGN KEY (GroupPageRowNameID)
    REFERENCES GroupPageRowNames (GroupPageRowNameID) ON DELETE CASCADE,
  CONSTRAINT GroupPageRowNameFaces_Subject FOREIGN KEY (SubjectID) REFERENCES Subjects (SubjectID)
    ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The name format a new group page's versions get where none is given; empty
-- means the built-in name patterns.
INSERT IGNORE INTO Settings (KeyName, TextValue) VALUES ('DefaultGroupNameFormat', '');
