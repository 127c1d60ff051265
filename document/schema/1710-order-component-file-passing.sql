-- The print file records of OrderComponentFiles name the hidden passing
-- file each output file is written under before its rename (PassingPath;
-- empty in rows earlier programs wrote), so that a run killed between the
-- rename and the mark leaves a record that tells every fate apart: the file
-- under FilePath with its identity took its name; the file still under
-- PassingPath never did (it is removed, the record dropped); neither, while
-- the folder is there, took its name and was taken away whole (a hot
-- folder's reader): the component is marked printed; the folder away keeps
-- the record for a later settling. A record a status write settled is kept
-- as the mark of the file its component printed: a new print of the same
-- component may replace that file (while it still has the recorded
-- identity), and no other print may. PageFiles is how many files the
-- page is written as, where its writer names them one by one (a printer
-- plug-in's pieces, each recorded as it is written): a page with fewer
-- records never finished, and is neither marked nor removed from where its
-- files went; 0 where the records are all the page's. The settling reads
-- the rows not yet settled, and a new print asks for the settled rows of
-- one path.
ALTER TABLE OrderComponentFiles
  ADD COLUMN PassingPath VARCHAR(4096) NOT NULL DEFAULT '' AFTER FilePath,
  ADD COLUMN PageFiles INT UNSIGNED NOT NULL DEFAULT 0 AFTER TookFreeName,
  ADD KEY OrderComponentFiles_Settled (Settled, FileID),
  ADD KEY OrderComponentFiles_Path (FilePath(255));
