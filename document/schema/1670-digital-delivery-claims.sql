-- A workstation delivering an order holds it by a claim: the claimant's
-- process id (ProcessID) and the time the claim was taken or last renewed,
-- in the server's UTC. A row without a claim time is free; a claim not
-- renewed for ten minutes has expired (its workstation is gone) and may be
-- taken over.
ALTER TABLE DigitalDeliveryQueue
  ADD COLUMN ClaimedAt DATETIME(6) NULL AFTER ProcessID;

-- The part of a component's object key that makes it unguessable, made once
-- before its first upload: every later upload of the component (a retry
-- after a failure or a kill, a resend) replaces the same object instead of
-- leaving the earlier one behind.
CREATE TABLE DigitalDeliveryObjects (
  OrderComponentID INT UNSIGNED NOT NULL,
  ObjectSuffix     VARCHAR(64) NOT NULL,
  PRIMARY KEY (OrderComponentID),
  CONSTRAINT DigitalDeliveryObjects_Component FOREIGN KEY (OrderComponentID)
    REFERENCES OrderComponents (OrderComponentID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
