-- A deleted image leaves the group pages that showed it: its rows of
-- GroupPageImages go with it. Rows that name an image already gone are
-- dropped first, so that the key can be added.

DELETE gi FROM GroupPageImages AS gi LEFT JOIN Images AS i ON i.ImageID = gi.ImageID
  WHERE gi.ImageID IS NOT NULL AND i.ImageID IS NULL;

ALTER TABLE GroupPageImages
  ADD CONSTRAINT GroupPageImages_ImageRow FOREIGN KEY (ImageID) REFERENCES Images (ImageID) ON DELETE CASCADE;
