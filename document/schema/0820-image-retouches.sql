-- The retouch log of an image: one row per retouch, with when and by whom
-- (user@computer). Rows go with their image.

CREATE TABLE ImageRetouches (
  ImageID     INT UNSIGNED NOT NULL,
  RetouchedAt DATETIME NOT NULL,
  RetouchedBy VARCHAR(255) NULL,
  KEY ImageID (ImageID),
  CONSTRAINT ImageRetouches_Image FOREIGN KEY (ImageID) REFERENCES Images (ImageID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
