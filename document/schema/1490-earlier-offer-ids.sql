-- Builds before the order store filled Jobs.OfferID with no offers table
-- and no key. Before 1500-orders.sql adds the key, the ids of such a
-- database are moved here, kept for the administrator, and cleared in Jobs.
-- A database that has the key already has nothing to move.
CREATE TABLE IF NOT EXISTS EarlierJobOffers (
  JobID   INT UNSIGNED NOT NULL,
  OfferID INT UNSIGNED NOT NULL,
  PRIMARY KEY (JobID),
  CONSTRAINT EarlierJobOffers_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

INSERT IGNORE INTO EarlierJobOffers (JobID, OfferID)
  SELECT JobID, OfferID FROM Jobs
  WHERE OfferID IS NOT NULL
    AND NOT EXISTS (SELECT 1 FROM information_schema.TABLE_CONSTRAINTS
                    WHERE CONSTRAINT_SCHEMA = DATABASE() AND TABLE_NAME = 'Jobs'
                      AND CONSTRAINT_NAME = 'Jobs_Offer');

UPDATE Jobs SET OfferID = NULL WHERE JobID IN (SELECT JobID FROM EarlierJobOffers);
