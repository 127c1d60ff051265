-- Where the claimant of a queued order runs (ClaimHolder): the host, its
-- boot, the process and the time that process started, as the program
-- writes it with every claim. A claim held by a process of the same host
-- that no longer runs is free at once; another host's claim keeps its
-- expiry. Null for a claim taken before this column (it keeps its expiry).
ALTER TABLE DigitalDeliveryQueue
  ADD COLUMN ClaimHolder VARCHAR(255) NULL AFTER ClaimedAt;
