-- Sub-samples: named ladders of stored image sizes per image type (-2 group
-- images, -1 individual images). A job's auxiliary bitmap store copies the
-- sizes of the chosen sub-sample (or the type's default one) into its own
-- ImageSizes table when it is made.

CREATE TABLE SubSamples (
  SubSampleID INT UNSIGNED NOT NULL AUTO_INCREMENT,
  Type        SMALLINT NOT NULL,
  Description VARCHAR(255) NOT NULL DEFAULT '',
  IsDefault   TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (SubSampleID),
  KEY SubSamples_Type (Type, IsDefault)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Size in KB; Quality is the JPEG quality the bitmaps of that size are
-- written with (0: lossless).
CREATE TABLE SubSampleSizes (
  SubSampleID INT UNSIGNED NOT NULL,
  Size        INT UNSIGNED NOT NULL,
  Quality     INT UNSIGNED NOT NULL DEFAULT 0,
  PRIMARY KEY (SubSampleID, Size),
  CONSTRAINT SubSampleSizes_SubSample FOREIGN KEY (SubSampleID) REFERENCES SubSamples (SubSampleID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
