-- What storing, removing and pricing orders writes beside the order rows:
-- cost, surcharge and tax lines, note reads, pre-order lines and the
-- digital-delivery queue; and the key the retouch rows of an order rely on.

CREATE TABLE OrderCosts (
  OrderCostID INT UNSIGNED NOT NULL AUTO_INCREMENT,
  OrderID     INT UNSIGNED NOT NULL,
  Code        VARCHAR(64) NOT NULL,
  Amount      DOUBLE NULL,
  PRIMARY KEY (OrderCostID),
  KEY OrderCosts_Order (OrderID),
  CONSTRAINT OrderCosts_Order FOREIGN KEY (OrderID) REFERENCES Orders (OrderID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE OrderSurcharges (
  OrderSurchargeID INT UNSIGNED NOT NULL AUTO_INCREMENT,
  OrderID          INT UNSIGNED NOT NULL,
  Code             VARCHAR(64) NOT NULL,
  Amount           DOUBLE NULL,
  PRIMARY KEY (OrderSurchargeID),
  KEY OrderSurcharges_Order (OrderID),
  CONSTRAINT OrderSurcharges_Order FOREIGN KEY (OrderID) REFERENCES Orders (OrderID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE OrderTaxes (
  OrderTaxID  INT UNSIGNED NOT NULL AUTO_INCREMENT,
  OrderID     INT UNSIGNED NOT NULL,
  Type        VARCHAR(64) NOT NULL,
  TaxRate     DOUBLE NULL,
  ExTaxAmount DOUBLE NULL,
  TaxAmount   DOUBLE NULL,
  PRIMARY KEY (OrderTaxID),
  KEY OrderTaxes_Order (OrderID),
  CONSTRAINT OrderTaxes_Order FOREIGN KEY (OrderID) REFERENCES Orders (OrderID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- An order whose notes are still to be read.
CREATE TABLE OrderNoteReads (
  OrderID  INT UNSIGNED NOT NULL,
  ReadAt   DATETIME NULL,
  ReadBy   VARCHAR(255) NULL,
  PRIMARY KEY (OrderID),
  CONSTRAINT OrderNoteReads_Order FOREIGN KEY (OrderID) REFERENCES Orders (OrderID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The numbered lines of a pre-order: a package code, its options text and copies.
CREATE TABLE PreOrderItems (
  PreOrderItemID INT UNSIGNED NOT NULL AUTO_INCREMENT,
  PreOrderID     INT UNSIGNED NOT NULL,
  Sequence       INT NOT NULL,
  PackageCode    VARCHAR(64) NULL,
  Options        TEXT NULL,
  Copies         INT NOT NULL DEFAULT 1,
  PRIMARY KEY (PreOrderItemID),
  UNIQUE KEY PreOrderItems_Line (PreOrderID, Sequence),
  CONSTRAINT PreOrderItems_PreOrder FOREIGN KEY (PreOrderID) REFERENCES PreOrders (PreOrderID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One entry per order waiting for digital delivery.
CREATE TABLE DigitalDeliveryQueue (
  DigitalDeliveryID INT UNSIGNED NOT NULL AUTO_INCREMENT,
  OrderID           INT UNSIGNED NOT NULL,
  Queued            TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (DigitalDeliveryID),
  UNIQUE KEY DigitalDeliveryQueue_Order (OrderID),
  CONSTRAINT DigitalDeliveryQueue_Order FOREIGN KEY (OrderID) REFERENCES Orders (OrderID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One retouch row per order, retouch product and subject or family: storing
-- an order again ignores the rows it already has.
ALTER TABLE Retouches
  ADD UNIQUE KEY Retouches_Ordered (OrderID, ProductID, SubjectID, FamilyID);

-- The order in which an offer lists its packages.
ALTER TABLE Packages
  ADD COLUMN Sequence INT NULL AFTER Name;

-- The currencies an offer may be priced in.
CREATE TABLE Currencies (
  Code        VARCHAR(8) NOT NULL,
  Description VARCHAR(255) NULL,
  PRIMARY KEY (Code)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
