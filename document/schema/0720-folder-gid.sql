-- The folder's global id is utf8mb4 like every other text column, so that a
-- look-up with any text compares instead of failing on mixed collations.

ALTER TABLE Folders
  MODIFY FolderGID VARCHAR(32) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NULL;
