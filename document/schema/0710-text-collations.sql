-- One collation per kind of text, the one the program's caches use:
-- tags compare exactly, trailing blanks included (binary, no padding);
-- labels compare without regard to case only: accents and trailing blanks
-- count (UCA 14.0.0, accent-sensitive, case-insensitive, no padding).

ALTER TABLE FolderTags
  MODIFY Tag VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL;

ALTER TABLE FamilyTags
  MODIFY Tag VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL;

ALTER TABLE SubjectLabels
  MODIFY Label VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_uca1400_nopad_as_ci NOT NULL;

ALTER TABLE FamilyLabels
  MODIFY Label VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_uca1400_nopad_as_ci NOT NULL;
