-- The record of an order's digital delivery: one row per delivered order.
-- Sending an order's digital products again deletes its row; removing the
-- order removes it with the order.
CREATE TABLE DigitalDelivery (
  OrderID INT UNSIGNED NOT NULL,
  PRIMARY KEY (OrderID),
  CONSTRAINT DigitalDelivery_Order FOREIGN KEY (OrderID) REFERENCES Orders (OrderID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
