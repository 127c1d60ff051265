-- The output files of a print run about to take their names in the output
-- folder, one row per file and component it prints. The workstation that
-- writes a file records it (Writer: its process,
-- "<host>/<machine id>/<boot id>/<process id>/<start time>") after the file
-- is written whole under a hidden passing name and before the rename, with
-- FileIdentity, the file's device, inode, size and time of last change,
-- which the rename keeps. Writing the component's status sets Settled in
-- the same statement. A row left unsettled by a run that ended (killed)
-- tells the next run or start of that workstation whether the file under
-- FilePath is the one recorded: when every file of a component is, the
-- component is marked printed; otherwise the recorded files that took a
-- free name (TookFreeName) are removed. Settled rows are deleted then.
CREATE TABLE OrderComponentFiles (
  FileID           INT UNSIGNED NOT NULL AUTO_INCREMENT,
  OrderComponentID INT UNSIGNED NOT NULL,
  Writer           VARCHAR(255) NOT NULL,
  FilePath         VARCHAR(4096) NOT NULL,
  FileIdentity     VARCHAR(128) NOT NULL,
  TookFreeName     TINYINT NOT NULL,
  Settled          TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (FileID),
  KEY OrderComponentFiles_Component (OrderComponentID),
  CONSTRAINT OrderComponentFiles_Component FOREIGN KEY (OrderComponentID)
    REFERENCES OrderComponents (OrderComponentID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
