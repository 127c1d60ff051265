-- What a job keeps besides its images: backgrounds, masks and graphics,
-- each stored once per job under the content key of its picture, and the
-- colour space (or stored ICC profile) of each colour-managed image type.
--
-- Content keys are case-sensitive Base64 texts (utf8mb4_bin). A NULL key
-- never collides, so a picture whose key could not be computed is stored
-- alone. Every table goes with its job (ON DELETE CASCADE). Images.MaskID
-- and Images.BackgroundID name rows here without a foreign key.

-- The reduced JPEG of each background; the full picture lives in the job's
-- auxiliary store or at Source. The portal download also writes Description
-- and Source.
CREATE TABLE Backgrounds (
  BackgroundID  INT UNSIGNED NOT NULL AUTO_INCREMENT,
  JobID         INT UNSIGNED NOT NULL,
  BackgroundKey VARCHAR(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NULL,
  Image         LONGBLOB NULL,
  Code          VARCHAR(255) NULL,
  Description   VARCHAR(255) NULL,
  Source        VARCHAR(1024) NULL,
  PRIMARY KEY (BackgroundID),
  UNIQUE KEY Backgrounds_JobKey (JobID, BackgroundKey),
  KEY Backgrounds_JobCode (JobID, Code),
  CONSTRAINT Backgrounds_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The reduced grey copy of each mask; the full mask lives in the auxiliary
-- store.
CREATE TABLE Masks (
  MaskID  INT UNSIGNED NOT NULL AUTO_INCREMENT,
  JobID   INT UNSIGNED NOT NULL,
  MaskKey VARCHAR(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NULL,
  Image   LONGBLOB NULL,
  Code    VARCHAR(255) NULL,
  PRIMARY KEY (MaskID),
  UNIQUE KEY Masks_JobKey (JobID, MaskKey),
  CONSTRAINT Masks_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Graphics of the job's graphic detail fields: a reduced bitmap (with a
-- mask colour or mask bitmap) or a vector drawing. Name and Source are
-- those of the latest add.
CREATE TABLE Graphics (
  GraphicID  INT UNSIGNED NOT NULL AUTO_INCREMENT,
  JobID      INT UNSIGNED NOT NULL,
  GraphicKey VARCHAR(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
  Bitmap     LONGBLOB NULL,
  Vector     LONGBLOB NULL,
  MaskColor  INT NULL,
  MaskBitmap LONGBLOB NULL,
  Name       VARCHAR(255) NOT NULL DEFAULT '',
  Source     VARCHAR(1024) NOT NULL DEFAULT '',
  PRIMARY KEY (GraphicID),
  UNIQUE KEY Graphics_JobKey (JobID, GraphicKey),
  CONSTRAINT Graphics_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- ICC profiles stored in the job, once per content key.
CREATE TABLE ColorProfiles (
  ColorProfileID  INT UNSIGNED NOT NULL AUTO_INCREMENT,
  JobID           INT UNSIGNED NOT NULL,
  ColorProfileKey VARCHAR(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
  Image           LONGBLOB NULL,
  PRIMARY KEY (ColorProfileID),
  UNIQUE KEY ColorProfiles_JobKey (JobID, ColorProfileKey),
  CONSTRAINT ColorProfiles_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The colour space of each colour-managed image type: a working space
-- (1..9), no colour space (-1), or NULL with the stored profile it names.
CREATE TABLE ImageDefaultColors (
  JobID          INT UNSIGNED NOT NULL,
  ImageType      SMALLINT NOT NULL,
  ColorSpace     SMALLINT NULL,
  ColorProfileID INT UNSIGNED NULL,
  PRIMARY KEY (JobID, ImageType),
  CONSTRAINT ImageDefaultColors_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE,
  CONSTRAINT ImageDefaultColors_Profile FOREIGN KEY (ColorProfileID) REFERENCES ColorProfiles (ColorProfileID)
    ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
