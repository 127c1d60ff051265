-- What the Orders screen's list reads beside the orders: the delivery
-- options an order can name by its code, and the state of an order's notes.

CREATE TABLE DeliveryOptions (
  DeliveryOptionID INT UNSIGNED NOT NULL AUTO_INCREMENT,
  Code             VARCHAR(64) NOT NULL,
  Description      VARCHAR(255) NULL,
  PRIMARY KEY (DeliveryOptionID),
  KEY DeliveryOptions_Code (Code)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Status: 0 notes still to be read, -1 read. A row is written when an order
-- with notes is stored, so a new row starts unread; rows already marked read
-- keep counting as read.
ALTER TABLE OrderNoteReads
  ADD COLUMN Status INT NOT NULL DEFAULT 0 AFTER OrderID,
  ADD COLUMN IsPending TINYINT NOT NULL DEFAULT 0 AFTER ReadBy;

UPDATE OrderNoteReads SET Status=-1 WHERE ReadAt IS NOT NULL;
