-- The shared auxiliary store: the database named after the job database with
-- "_aux" appended, holding the large bitmaps of every job that has no private
-- ".auxiliary" file. Created beside the job database when it is missing or
-- empty; the conventions are those of the job database's scripts.

CREATE TABLE ImageSizes (
  JobID   INT UNSIGNED NOT NULL,
  Type    SMALLINT NOT NULL,
  Size    INT UNSIGNED NOT NULL,
  Quality INT UNSIGNED NOT NULL,
  PRIMARY KEY (JobID, Type, Size)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE Images (
  ImageID  INT UNSIGNED NOT NULL,
  Filename VARCHAR(255) NOT NULL,
  Size     INT UNSIGNED NOT NULL,
  Quality  INT UNSIGNED NOT NULL,
  Image    LONGBLOB NOT NULL,
  PRIMARY KEY (ImageID, Size),
  KEY Size (Size)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE Backgrounds (
  BackgroundID INT UNSIGNED NOT NULL,
  Filename     VARCHAR(255) NOT NULL,
  Image        LONGBLOB NOT NULL,
  PRIMARY KEY (BackgroundID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE Masks (
  MaskID   INT UNSIGNED NOT NULL,
  Filename VARCHAR(255) NOT NULL,
  Image    LONGBLOB NOT NULL,
  PRIMARY KEY (MaskID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE Graphics (
  GraphicID INT UNSIGNED NOT NULL,
  Filename  VARCHAR(255) NOT NULL,
  Bitmap    LONGBLOB NULL,
  Vector    LONGBLOB NULL,
  Mask      LONGBLOB NULL,
  PRIMARY KEY (GraphicID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
