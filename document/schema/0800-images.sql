-- The job's images and what is stored per image: bitmaps, mask file and
-- mask settings, detail values (one column per global field in ImageDetails,
-- typed or named rows in ImageExtras), crops per view set, marks, chroma key
-- settings and faces.
--
-- Every per-image table goes with its image (ON DELETE CASCADE), and images go
-- with their job. No per-image table has an AUTO_INCREMENT column:
-- duplicating an image copies their rows with LAST_INSERT_ID() naming the new
-- image, and reads it again after the copies.

CREATE TABLE Images (
  ImageID         INT UNSIGNED NOT NULL AUTO_INCREMENT,
  JobID           INT UNSIGNED NOT NULL,
  ImageGID        VARCHAR(32) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NULL,
  ImageKey        VARCHAR(32) NOT NULL DEFAULT '',
  Type            SMALLINT NOT NULL DEFAULT 0,
  Number          INT NULL,
  CreatedAt       DATETIME NULL,
  CreatedBy       VARCHAR(255) NULL,
  Path            VARCHAR(1024) NULL,
  Filename        VARCHAR(255) NULL,
  Name            VARCHAR(255) NULL,
  Orientation     INT NULL,
  FlipVertical    TINYINT NULL,
  FlipHorizontal  TINYINT NULL,
  Rotate          INT NULL,
  TrimX           INT NULL,
  TrimY           INT NULL,
  Scale           DOUBLE NULL,
  CropX           DOUBLE NULL,
  CropY           DOUBLE NULL,
  SharpenOn       TINYINT NULL,
  SharpenKernel   SMALLINT NULL,
  SharpenStrength SMALLINT NULL,
  CcRed           DOUBLE NULL,
  CcGreen         DOUBLE NULL,
  CcBlue          DOUBLE NULL,
  CcIntensity     DOUBLE NULL,
  CcContrast      DOUBLE NULL,
  CcSaturation    DOUBLE NULL,
  IsOff           TINYINT NOT NULL DEFAULT 0,
  IsTagged        TINYINT NOT NULL DEFAULT 0,
  IsDuplicate     TINYINT NOT NULL DEFAULT 0,
  IsInLab         TINYINT NOT NULL DEFAULT 1,
  Preference      TINYINT NOT NULL DEFAULT 0,
  MaskOn          TINYINT NOT NULL DEFAULT 0,
  MaskID          INT UNSIGNED NULL,
  BackgroundOn    TINYINT NOT NULL DEFAULT 0,
  BackgroundID    INT UNSIGNED NULL,
  FolderID        INT UNSIGNED NULL,
  PRIMARY KEY (ImageID),
  KEY JobTypeNumber (JobID, Type, Number),
  KEY ImageKey (ImageKey),
  KEY ImageGID (JobID, ImageGID),
  KEY JobFilename (JobID, Filename),
  KEY JobName (JobID, Name),
  CONSTRAINT Images_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Encoded image files: the thumbnail already turned to the image's
-- orientation, the original unturned.
CREATE TABLE ImageBitmaps (
  ImageID   INT UNSIGNED NOT NULL,
  Thumbnail LONGBLOB NULL,
  Original  LONGBLOB NULL,
  PRIMARY KEY (ImageID),
  CONSTRAINT ImageBitmaps_Image FOREIGN KEY (ImageID) REFERENCES Images (ImageID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The mask file (in the image's folder) and the mask settings.
CREATE TABLE ImageMasks (
  ImageID  INT UNSIGNED NOT NULL,
  Filename VARCHAR(255) NULL,
  Auto     TINYINT NULL,
  Black    INT NULL,
  White    INT NULL,
  CropX    DOUBLE NULL,
  CropY    DOUBLE NULL,
  Scale    DOUBLE NULL,
  Rotate   INT NULL,
  Blur     INT NULL,
  PRIMARY KEY (ImageID),
  CONSTRAINT ImageMasks_Image FOREIGN KEY (ImageID) REFERENCES Images (ImageID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One column per global detail field of the Images field set.
CREATE TABLE ImageDetails (
  ImageID INT UNSIGNED NOT NULL,
  PRIMARY KEY (ImageID),
  CONSTRAINT ImageDetails_Image FOREIGN KEY (ImageID) REFERENCES Images (ImageID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A row names either a defined field (FieldID) or a free field by its name
-- (FieldName); one value column is filled. NULLs do not collide in the
-- unique keys, so each kind of row is unique per image on its own column.
CREATE TABLE ImageExtras (
  ImageID      INT UNSIGNED NOT NULL,
  FieldID      INT UNSIGNED NULL,
  FieldName    VARCHAR(255) NULL,
  TextValue    TEXT NULL,
  IntegerValue INT NULL,
  FloatValue   DOUBLE NULL,
  DateValue    DATETIME NULL,
  BlobValue    LONGBLOB NULL,
  UNIQUE KEY ImageField (ImageID, FieldID),
  UNIQUE KEY ImageFieldName (ImageID, FieldName),
  CONSTRAINT ImageExtras_Image FOREIGN KEY (ImageID) REFERENCES Images (ImageID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The job's view sets; the code is unique per job without regard to case.
CREATE TABLE ImageViewSets (
  ImageViewID  INT UNSIGNED NOT NULL AUTO_INCREMENT,
  JobID        INT UNSIGNED NOT NULL,
  Code         VARCHAR(255) COLLATE utf8mb4_unicode_ci NOT NULL,
  ImageViewKey VARCHAR(32) NOT NULL DEFAULT '',
  PRIMARY KEY (ImageViewID),
  UNIQUE KEY JobCode (JobID, Code),
  CONSTRAINT ImageViewSets_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- An image's crop under a view set.
CREATE TABLE ImageViews (
  ImageID     INT UNSIGNED NOT NULL,
  ImageViewID INT UNSIGNED NOT NULL,
  Scale       DOUBLE NULL,
  CropX       DOUBLE NULL,
  CropY       DOUBLE NULL,
  PRIMARY KEY (ImageID, ImageViewID),
  KEY ImageViewID (ImageViewID),
  CONSTRAINT ImageViews_Image FOREIGN KEY (ImageID) REFERENCES Images (ImageID) ON DELETE CASCADE,
  CONSTRAINT ImageViews_ViewSet FOREIGN KEY (ImageViewID) REFERENCES ImageViewSets (ImageViewID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Relative positions of the head, feet and navel marks; NULL when unset.
CREATE TABLE ImageMarks (
  ImageID INT UNSIGNED NOT NULL,
  Head    DOUBLE NULL,
  Feet    DOUBLE NULL,
  Navel   DOUBLE NULL,
  PRIMARY KEY (ImageID),
  CONSTRAINT ImageMarks_Image FOREIGN KEY (ImageID) REFERENCES Images (ImageID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Profile, Opaque and Garbage are zlib-compressed, Base64-encoded texts.
CREATE TABLE ImageChromaKeys (
  ImageID INT UNSIGNED NOT NULL,
  IsOn    TINYINT NULL,
  Profile MEDIUMTEXT NULL,
  Opaque  MEDIUMTEXT NULL,
  Garbage MEDIUMTEXT NULL,
  PRIMARY KEY (ImageID),
  CONSTRAINT ImageChromaKeys_Image FOREIGN KEY (ImageID) REFERENCES Images (ImageID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A row says the image's faces have been set (possibly to none).
CREATE TABLE ImageFaceControls (
  ImageID INT UNSIGNED NOT NULL,
  Options INT NULL,
  PRIMARY KEY (ImageID),
  CONSTRAINT ImageFaceControls_Image FOREIGN KEY (ImageID) REFERENCES Images (ImageID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Landmarks hold the landmark document in Qt's binary JSON form.
CREATE TABLE ImageFaces (
  ImageID          INT UNSIGNED NOT NULL,
  FaceIndex        INT NOT NULL,
  CaptureX         DOUBLE NULL,
  CaptureY         DOUBLE NULL,
  CaptureCX        DOUBLE NULL,
  CaptureCY        DOUBLE NULL,
  Landmarks        LONGBLOB NULL,
  PitchAngle       DOUBLE NULL,
  YawAngle         DOUBLE NULL,
  RollAngle        DOUBLE NULL,
  LeftEyeEstimate  DOUBLE NULL,
  RightEyeEstimate DOUBLE NULL,
  TemplateType     INT UNSIGNED NULL,
  TemplateValue    LONGBLOB NULL,
  PRIMARY KEY (ImageID, FaceIndex),
  CONSTRAINT ImageFaces_Image FOREIGN KEY (ImageID) REFERENCES Images (ImageID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
