-- Composite pages (many portraits on one sheet): the page, its selection of
-- folders and subjects, the folders and subjects that get no copies, the
-- subjects' labels, its versions (full sets of layout settings), the tweaks
-- of a version's design and the arrangements the builder solved. Rows of a
-- page go with it; selection, no-copies and label rows that name a removed
-- folder or subject go with that folder or subject.

CREATE TABLE CompositePages (
  CompositePageID  INT UNSIGNED NOT NULL AUTO_INCREMENT,
  CompositePageKey VARCHAR(32) NOT NULL,
  JobID            INT UNSIGNED NOT NULL,
  Description      VARCHAR(255) NULL,
  SubType          VARCHAR(255) NULL,
  CopiesFromOrder  SMALLINT NOT NULL DEFAULT 0,
  DefaultCopies    SMALLINT NOT NULL DEFAULT 0,
  ExtraCopies      SMALLINT NOT NULL DEFAULT 0,
  PRIMARY KEY (CompositePageID),
  KEY CompositePages_Key (JobID, CompositePageKey),
  CONSTRAINT CompositePages_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One row per selection entry: all folders, one folder, all subjects or one
-- subject; Exclude puts it in the matching exclusion list.
CREATE TABLE CompositePageObjects (
  CompositePageObjectID INT UNSIGNED NOT NULL AUTO_INCREMENT,
  CompositePageID       INT UNSIGNED NOT NULL,
  AllFolders            SMALLINT NOT NULL DEFAULT 0,
  FolderID              INT UNSIGNED NULL,
  AllSubjects           SMALLINT NOT NULL DEFAULT 0,
  SubjectID             INT UNSIGNED NULL,
  Exclude               SMALLINT NOT NULL DEFAULT 0,
  PRIMARY KEY (CompositePageObjectID),
  KEY CompositePageObjects_Page (CompositePageID),
  KEY CompositePageObjects_Folder (FolderID),
  KEY CompositePageObjects_Subject (SubjectID),
  CONSTRAINT CompositePageObjects_Page FOREIGN KEY (CompositePageID) REFERENCES CompositePages (CompositePageID)
    ON DELETE CASCADE,
  CONSTRAINT CompositePageObjects_Folder FOREIGN KEY (FolderID) REFERENCES Folders (FolderID) ON DELETE CASCADE,
  CONSTRAINT CompositePageObjects_Subject FOREIGN KEY (SubjectID) REFERENCES Subjects (SubjectID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A folder or a subject whose copies are overridden (the program writes 0).
CREATE TABLE CompositePageCopiesOverrides (
  CompositePageCopiesOverrideID INT UNSIGNED NOT NULL AUTO_INCREMENT,
  CompositePageID               INT UNSIGNED NOT NULL,
  FolderID                      INT UNSIGNED NULL,
  SubjectID                     INT UNSIGNED NULL,
  Copies                        INT NOT NULL DEFAULT 0,
  PRIMARY KEY (CompositePageCopiesOverrideID),
  KEY CompositePageCopiesOverrides_Page (CompositePageID),
  CONSTRAINT CompositePageCopiesOverrides_Page FOREIGN KEY (CompositePageID)
    REFERENCES CompositePages (CompositePageID) ON DELETE CASCADE,
  CONSTRAINT CompositePageCopiesOverrides_Folder FOREIGN KEY (FolderID) REFERENCES Folders (FolderID)
    ON DELETE CASCADE,
  CONSTRAINT CompositePageCopiesOverrides_Subject FOREIGN KEY (SubjectID) REFERENCES Subjects (SubjectID)
    ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE CompositePageLabels (
  CompositePageLabelID INT UNSIGNED NOT NULL AUTO_INCREMENT,
  CompositePageID      INT UNSIGNED NOT NULL,
  SubjectID            INT UNSIGNED NULL,
  Label                VARCHAR(255) NULL,
  PRIMARY KEY (CompositePageLabelID),
  KEY CompositePageLabels_Page (CompositePageID),
  CONSTRAINT CompositePageLabels_Page FOREIGN KEY (CompositePageID) REFERENCES CompositePages (CompositePageID)
    ON DELETE CASCADE,
  CONSTRAINT CompositePageLabels_Subject FOREIGN KEY (SubjectID) REFERENCES Subjects (SubjectID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One row per version; the default version has VersionKey '' and Code NULL.
-- Version keys compare exactly, as the program orders them.
CREATE TABLE CompositePageVersions (
  CompositePageVersionID INT UNSIGNED NOT NULL AUTO_INCREMENT,
  CompositePageID        INT UNSIGNED NOT NULL,
  VersionKey             VARCHAR(64) COLLATE utf8mb4_bin NOT NULL DEFAULT '',
  Sequence               SMALLINT NOT NULL DEFAULT 0,
  Code                   VARCHAR(255) NULL,
  Description            VARCHAR(255) NULL,
  ImagePose              VARCHAR(255) NULL,
  ImagePoseMain          VARCHAR(255) NULL,
  ImageView              VARCHAR(255) NULL,
  ImageViewMain          VARCHAR(255) NULL,
  TopRowImagePose        VARCHAR(255) NULL,
  TopRowImageView        VARCHAR(255) NULL,
  TopRowImageGroup       VARCHAR(255) NULL,
  BottomRowImagePose     VARCHAR(255) NULL,
  BottomRowImageView     VARCHAR(255) NULL,
  BottomRowImageGroup    VARCHAR(255) NULL,
  ExcludeOnline          SMALLINT NOT NULL DEFAULT 0,
  PageLayout             VARCHAR(255) NULL,
  PageReSize             VARCHAR(255) NULL,
  BlockLayout            VARCHAR(255) NULL,
  MainBlockLayout        VARCHAR(255) NULL,
  BoardLayout            VARCHAR(255) NULL,
  BoardPlace             SMALLINT NULL,
  ForceNonRotated        SMALLINT NOT NULL DEFAULT 0,
  KeepRotatedWithRest    SMALLINT NOT NULL DEFAULT 0,
  PlaceBottomUp          SMALLINT NOT NULL DEFAULT 0,
  NoImageBackground      SMALLINT NOT NULL DEFAULT 0,
  RowType                SMALLINT NOT NULL DEFAULT 0,
  GroupType              SMALLINT NOT NULL DEFAULT 0,
  OverlapX               DOUBLE NOT NULL DEFAULT 0,
  OverlapY               DOUBLE NOT NULL DEFAULT 0,
  SameSizeText           SMALLINT NOT NULL DEFAULT 0,
  RelativeHeights        SMALLINT NOT NULL DEFAULT 0,
  PlaceHead              DOUBLE NOT NULL DEFAULT 0,
  PlaceFeet              DOUBLE NOT NULL DEFAULT 0,
  Randomize              SMALLINT NOT NULL DEFAULT 0,
  RandomizeSeed          INT NOT NULL DEFAULT 0,
  RandomizeMaxX          DOUBLE NOT NULL DEFAULT 0,
  RandomizeMaxY          DOUBLE NOT NULL DEFAULT 0,
  Sort1Type              SMALLINT NOT NULL DEFAULT 0,
  Sort1By                SMALLINT NOT NULL DEFAULT 0,
  Sort1Field             VARCHAR(255) NOT NULL DEFAULT '',
  Sort1Ascending         SMALLINT NOT NULL DEFAULT 1,
  Sort2Type              SMALLINT NOT NULL DEFAULT 0,
  Sort2By                SMALLINT NOT NULL DEFAULT 0,
  Sort2Field             VARCHAR(255) NOT NULL DEFAULT '',
  Sort2Ascending         SMALLINT NOT NULL DEFAULT 1,
  Sort3Type              SMALLINT NOT NULL DEFAULT 0,
  Sort3By                SMALLINT NOT NULL DEFAULT 0,
  Sort3Field             VARCHAR(255) NOT NULL DEFAULT '',
  Sort3Ascending         SMALLINT NOT NULL DEFAULT 1,
  Sort4Type              SMALLINT NOT NULL DEFAULT 0,
  Sort4By                SMALLINT NOT NULL DEFAULT 0,
  Sort4Field             VARCHAR(255) NOT NULL DEFAULT '',
  Sort4Ascending         SMALLINT NOT NULL DEFAULT 1,
  UnmatchedWhat          SMALLINT NOT NULL DEFAULT 0,
  UnmatchedGetCopy       SMALLINT NOT NULL DEFAULT 0,
  PRIMARY KEY (CompositePageVersionID),
  UNIQUE KEY CompositePageVersions_Key (CompositePageID, VersionKey),
  CONSTRAINT CompositePageVersions_Page FOREIGN KEY (CompositePageID) REFERENCES CompositePages (CompositePageID)
    ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Adjusted item frames of a version's design, packed (zlib, then URL-safe
-- Base64): Static for the design as it is, Rotated for its rotated form.
CREATE TABLE CompositePageVersionTweaks (
  CompositePageVersionID INT UNSIGNED NOT NULL,
  `Grouping`             VARCHAR(64) COLLATE utf8mb4_bin NOT NULL DEFAULT '',
  Static                 MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NULL,
  Rotated                MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NULL,
  PRIMARY KEY (CompositePageVersionID, `Grouping`),
  CONSTRAINT CompositePageVersionTweaks_Version FOREIGN KEY (CompositePageVersionID)
    REFERENCES CompositePageVersions (CompositePageVersionID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Solved arrangements under the key the builder computes from their inputs,
-- packed like the tweaks.
CREATE TABLE CompositePageArrangements (
  CompositePageArrangementID  INT UNSIGNED NOT NULL AUTO_INCREMENT,
  CompositePageArrangementKey VARCHAR(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
  JobID                       INT UNSIGNED NOT NULL,
  Arrangement                 LONGTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NULL,
  PRIMARY KEY (CompositePageArrangementID),
  UNIQUE KEY CompositePageArrangements_Key (JobID, CompositePageArrangementKey),
  CONSTRAINT CompositePageArrangements_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
