-- Pack sets: named groups of pack layouts offered together. Rows without a
-- JobID are the laboratory-wide sets that every job's catalogue loads.

CREATE TABLE PackSets (
  PackSetID   INT UNSIGNED NOT NULL AUTO_INCREMENT,
  Sequence    INT NOT NULL DEFAULT 0,
  Description VARCHAR(255) NOT NULL DEFAULT '',
  JobID       INT UNSIGNED NULL,
  PRIMARY KEY (PackSetID),
  KEY Sequence (Sequence, PackSetID),
  CONSTRAINT PackSets_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE PackSetIncludes (
  PackSetID   INT UNSIGNED NOT NULL,
  Sequence    INT NOT NULL,
  Layout      VARCHAR(255) NOT NULL DEFAULT '',
  Description VARCHAR(255) NOT NULL DEFAULT '',
  KeyCode     VARCHAR(64) NOT NULL DEFAULT '',
  PRIMARY KEY (PackSetID, Sequence),
  CONSTRAINT PackSetIncludes_Set FOREIGN KEY (PackSetID) REFERENCES PackSets (PackSetID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
