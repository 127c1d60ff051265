-- Program-wide settings of the job database (key/value rows).
--
-- Conventions for every file in this folder: one file per entity family,
-- applied in file-name order to an empty database; InnoDB tables in utf8mb4
-- with the utf8mb4_unicode_ci collation; statements end with ";" (a
-- "DELIMITER" line changes that for stored routines). Name a new file
-- NNNN-<family>.sql with NNNN below 9900: 9900-schema-version.sql writes the
-- schema number last. A change of the schema raises that number there and in
-- kProgramSchemaNumber (base/sql/JobSchema.h).

CREATE TABLE Settings (
  KeyName      VARCHAR(64) NOT NULL,
  TextValue    TEXT NULL,
  IntegerValue INT NULL,
  FloatValue   DOUBLE NULL,
  DateValue    DATETIME NULL,
  BlobValue    LONGBLOB NULL,
  PRIMARY KEY (KeyName)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
