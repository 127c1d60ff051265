-- What a digital delivery produced: the address and byte count of each
-- delivered component's file, and the customer address an order's links
-- were e-mailed to, with the time (UTC) the e-mail was requested.
ALTER TABLE DigitalDeliveryComponents
  ADD COLUMN Url         TEXT NULL AFTER OrderComponentID,
  ADD COLUMN ContentSize INT UNSIGNED NULL AFTER Url;

ALTER TABLE DigitalDelivery
  ADD COLUMN Email     VARCHAR(255) NULL AFTER OrderID,
  ADD COLUMN EmailDate DATETIME NULL AFTER Email;
