-- The order store: the job's offer with its packages and products, customers
-- and tickets, orders with their items, components, component images, item
-- texts and identify data, identified look-ups, retouches, pre-orders and
-- the production-queue pages made from order components.
--
-- An order's rows go with it (ON DELETE CASCADE from Orders down to the
-- component images); orders, tickets, customers, pre-order sets and queue
-- pages go with their job. Removing a subject, family or folder clears it
-- from the order items that name it and removes the rows that exist only
-- for it (ticket interests, pre-orders, look-ups, retouches).

CREATE TABLE Offers (
  OfferID     INT UNSIGNED NOT NULL AUTO_INCREMENT,
  SeasonID    INT UNSIGNED NULL,
  WorkspaceID INT UNSIGNED NULL,
  AccountID   INT UNSIGNED NULL,
  OfferKey    VARCHAR(64) NOT NULL,
  Code        VARCHAR(64) NULL,
  Description VARCHAR(255) NULL,
  Currency    VARCHAR(8) NULL,
  PRIMARY KEY (OfferID),
  UNIQUE KEY Offers_Key (OfferKey)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

ALTER TABLE Jobs
  ADD CONSTRAINT Jobs_Offer FOREIGN KEY (OfferID) REFERENCES Offers (OfferID);

CREATE TABLE Products (
  ProductID   INT UNSIGNED NOT NULL AUTO_INCREMENT,
  ProductKey  VARCHAR(64) NOT NULL,
  Code        VARCHAR(64) NULL,
  Description VARCHAR(255) NULL,
  Type        INT NULL,
  UserType    INT NULL,
  SubType     VARCHAR(64) NULL,
  VersionCode VARCHAR(64) NULL,
  Target      INT NULL,
  TemplateKey VARCHAR(255) NULL,
  Specialize  VARCHAR(255) NULL,
  PRIMARY KEY (ProductID),
  UNIQUE KEY Products_Key (ProductKey)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE Packages (
  PackageID  INT UNSIGNED NOT NULL AUTO_INCREMENT,
  OfferID    INT UNSIGNED NOT NULL,
  PackageKey VARCHAR(64) NOT NULL,
  Code       VARCHAR(64) NULL,
  Name       VARCHAR(255) NULL,
  PRIMARY KEY (PackageID),
  UNIQUE KEY Packages_Key (PackageKey),
  KEY Packages_Offer (OfferID),
  CONSTRAINT Packages_Offer FOREIGN KEY (OfferID) REFERENCES Offers (OfferID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE PackageProducts (
  PackageID  INT UNSIGNED NOT NULL,
  Sequence   INT NOT NULL,
  ProductID  INT UNSIGNED NULL,
  Target     INT NULL,
  Copies     INT NULL,
  DigitalDPI INT NULL,
  PRIMARY KEY (PackageID, Sequence),
  CONSTRAINT PackageProducts_Package FOREIGN KEY (PackageID) REFERENCES Packages (PackageID) ON DELETE CASCADE,
  CONSTRAINT PackageProducts_Product FOREIGN KEY (ProductID) REFERENCES Products (ProductID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A customer of an order or a pre-order (JobID NULL: not bound to a job), or
-- the holder of a ticket. Password holds a salted one-way hash, never the
-- password itself.
CREATE TABLE Customers (
  CustomerID  INT UNSIGNED NOT NULL AUTO_INCREMENT,
  CustomerKey VARCHAR(64) NULL,
  JobID       INT UNSIGNED NULL,
  Username    VARCHAR(255) NULL,
  Lastname    VARCHAR(255) NULL,
  Firstname   VARCHAR(255) NULL,
  Password    VARCHAR(255) NULL,
  Address     VARCHAR(1024) NULL,
  City        VARCHAR(255) NULL,
  State       VARCHAR(255) NULL,
  Postal      VARCHAR(64) NULL,
  Country     VARCHAR(255) NULL,
  CountryCode VARCHAR(8) NULL,
  Email       VARCHAR(255) NULL,
  Phone       VARCHAR(64) NULL,
  Notes       TEXT NULL,
  PRIMARY KEY (CustomerID),
  KEY Customers_Key (CustomerKey),
  KEY Customers_JobUser (JobID, Username),
  KEY Customers_Name (Lastname, Firstname),
  CONSTRAINT Customers_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE Tickets (
  TicketID   INT UNSIGNED NOT NULL AUTO_INCREMENT,
  JobID      INT UNSIGNED NOT NULL,
  TicketKey  VARCHAR(64) NOT NULL,
  Name       VARCHAR(255) NULL,
  CustomerID INT UNSIGNED NULL,
  PRIMARY KEY (TicketID),
  KEY Tickets_JobKey (JobID, TicketKey),
  CONSTRAINT Tickets_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE,
  CONSTRAINT Tickets_Customer FOREIGN KEY (CustomerID) REFERENCES Customers (CustomerID) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE TicketInterests (
  TicketID  INT UNSIGNED NOT NULL,
  SubjectID INT UNSIGNED NOT NULL,
  PRIMARY KEY (TicketID, SubjectID),
  KEY TicketInterests_Subject (SubjectID),
  CONSTRAINT TicketInterests_Ticket FOREIGN KEY (TicketID) REFERENCES Tickets (TicketID) ON DELETE CASCADE,
  CONSTRAINT TicketInterests_Subject FOREIGN KEY (SubjectID) REFERENCES Subjects (SubjectID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE PreOrderSets (
  PreOrderSetID INT UNSIGNED NOT NULL AUTO_INCREMENT,
  JobID         INT UNSIGNED NOT NULL,
  Name          VARCHAR(255) NULL,
  PRIMARY KEY (PreOrderSetID),
  CONSTRAINT PreOrderSets_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE PreOrders (
  PreOrderID    INT UNSIGNED NOT NULL AUTO_INCREMENT,
  PreOrderSetID INT UNSIGNED NULL,
  SubjectID     INT UNSIGNED NULL,
  FamilyID      INT UNSIGNED NULL,
  FolderID      INT UNSIGNED NULL,
  CustomerID    INT UNSIGNED NULL,
  Processed     TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (PreOrderID),
  CONSTRAINT PreOrders_Set FOREIGN KEY (PreOrderSetID) REFERENCES PreOrderSets (PreOrderSetID) ON DELETE CASCADE,
  CONSTRAINT PreOrders_Subject FOREIGN KEY (SubjectID) REFERENCES Subjects (SubjectID) ON DELETE CASCADE,
  CONSTRAINT PreOrders_Family FOREIGN KEY (FamilyID) REFERENCES Families (FamilyID) ON DELETE CASCADE,
  CONSTRAINT PreOrders_Folder FOREIGN KEY (FolderID) REFERENCES Folders (FolderID) ON DELETE CASCADE,
  CONSTRAINT PreOrders_Customer FOREIGN KEY (CustomerID) REFERENCES Customers (CustomerID) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- OrderKey and OrderItemKey are the portal's keys, unique across jobs.
CREATE TABLE Orders (
  OrderID            INT UNSIGNED NOT NULL AUTO_INCREMENT,
  OrderKey           VARCHAR(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
  OrderCreated       DATETIME NULL,
  OrderDate          DATE NULL,
  Source             INT NOT NULL DEFAULT 0,
  JobID              INT UNSIGNED NOT NULL,
  CustomerID         INT UNSIGNED NULL,
  Language           VARCHAR(16) NULL,
  ProductsCost       DOUBLE NULL,
  OptionsCost        DOUBLE NULL,
  Discount           DOUBLE NULL,
  Deductions         DOUBLE NULL,
  PostageCost        DOUBLE NULL,
  Surcharge          DOUBLE NULL,
  Tax                DOUBLE NULL,
  TaxIncluded        DOUBLE NULL,
  CcSurcharge        DOUBLE NULL,
  Currency           VARCHAR(8) NULL,
  Lastname           VARCHAR(255) NULL,
  Firstname          VARCHAR(255) NULL,
  Address            VARCHAR(1024) NULL,
  City               VARCHAR(255) NULL,
  State              VARCHAR(255) NULL,
  Postal             VARCHAR(64) NULL,
  Country            VARCHAR(255) NULL,
  CountryCode        VARCHAR(8) NULL,
  DeliveryOptionCode VARCHAR(64) NULL,
  Email              VARCHAR(255) NULL,
  Notes              TEXT NULL,
  Paid               SMALLINT NULL,
  PmtMethod          VARCHAR(64) NULL,
  PmtReference       VARCHAR(255) NULL,
  PmtCcType          VARCHAR(64) NULL,
  PmtCcNumber        VARCHAR(64) NULL,
  PmtAmount          DOUBLE NULL,
  PmtCurrency        VARCHAR(8) NULL,
  PmtFailureReason   VARCHAR(1024) NULL,
  Existence          SMALLINT NULL,
  PRIMARY KEY (OrderID),
  UNIQUE KEY Orders_Key (OrderKey),
  KEY Orders_Job (JobID),
  CONSTRAINT Orders_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE,
  CONSTRAINT Orders_Customer FOREIGN KEY (CustomerID) REFERENCES Customers (CustomerID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The target of an item: at most one of SubjectID, FamilyID, FolderID and
-- TicketID; JobID names the job of an item made for the whole job.
CREATE TABLE OrderItems (
  OrderItemID      INT UNSIGNED NOT NULL AUTO_INCREMENT,
  OrderID          INT UNSIGNED NOT NULL,
  OrderItemKey     VARCHAR(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
  PreOrderID       INT UNSIGNED NULL,
  SubjectID        INT UNSIGNED NULL,
  FamilyID         INT UNSIGNED NULL,
  FolderID         INT UNSIGNED NULL,
  TicketID         INT UNSIGNED NULL,
  JobID            INT UNSIGNED NULL,
  PackageID        INT UNSIGNED NULL,
  PackageQualifier VARCHAR(255) NULL,
  PackageOptions   TEXT NULL,
  Copies           INT NULL,
  Cost             DOUBLE NULL,
  PRIMARY KEY (OrderItemID),
  UNIQUE KEY OrderItems_Key (OrderItemKey),
  KEY OrderItems_Order (OrderID),
  CONSTRAINT OrderItems_Order FOREIGN KEY (OrderID) REFERENCES Orders (OrderID) ON DELETE CASCADE,
  CONSTRAINT OrderItems_PreOrder FOREIGN KEY (PreOrderID) REFERENCES PreOrders (PreOrderID) ON DELETE SET NULL,
  CONSTRAINT OrderItems_Subject FOREIGN KEY (SubjectID) REFERENCES Subjects (SubjectID) ON DELETE SET NULL,
  CONSTRAINT OrderItems_Family FOREIGN KEY (FamilyID) REFERENCES Families (FamilyID) ON DELETE SET NULL,
  CONSTRAINT OrderItems_Folder FOREIGN KEY (FolderID) REFERENCES Folders (FolderID) ON DELETE SET NULL,
  CONSTRAINT OrderItems_Ticket FOREIGN KEY (TicketID) REFERENCES Tickets (TicketID) ON DELETE SET NULL,
  CONSTRAINT OrderItems_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE SET NULL,
  CONSTRAINT OrderItems_Package FOREIGN KEY (PackageID) REFERENCES Packages (PackageID) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE OrderComponents (
  OrderComponentID INT UNSIGNED NOT NULL AUTO_INCREMENT,
  OrderItemID      INT UNSIGNED NOT NULL,
  ProductID        INT UNSIGNED NULL,
  ProductOptions   TEXT NULL,
  TemplateCode     VARCHAR(255) NULL,
  Copies           INT NULL,
  DigitalDPI       INT NULL,
  Status           INT NULL,
  PRIMARY KEY (OrderComponentID),
  KEY OrderComponents_Item (OrderItemID),
  CONSTRAINT OrderComponents_Item FOREIGN KEY (OrderItemID) REFERENCES OrderItems (OrderItemID) ON DELETE CASCADE,
  CONSTRAINT OrderComponents_Product FOREIGN KEY (ProductID) REFERENCES Products (ProductID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- BackgroundID names a row of the background store.
CREATE TABLE OrderComponentImages (
  OrderComponentID INT UNSIGNED NOT NULL,
  Sequence         INT NULL,
  ImageID          INT UNSIGNED NULL,
  BackgroundID     INT UNSIGNED NULL,
  KEY OrderComponentImages_Component (OrderComponentID, Sequence),
  CONSTRAINT OrderComponentImages_Component FOREIGN KEY (OrderComponentID)
    REFERENCES OrderComponents (OrderComponentID) ON DELETE CASCADE,
  CONSTRAINT OrderComponentImages_Image FOREIGN KEY (ImageID) REFERENCES Images (ImageID) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE OrderItemText (
  OrderItemID INT UNSIGNED NOT NULL,
  Name        VARCHAR(255) NOT NULL,
  Value       TEXT NULL,
  PRIMARY KEY (OrderItemID, Name),
  CONSTRAINT OrderItemText_Item FOREIGN KEY (OrderItemID) REFERENCES OrderItems (OrderItemID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE OrderItemIdentifyStatus (
  OrderItemID INT UNSIGNED NOT NULL,
  Status      INT NOT NULL DEFAULT 0,
  PRIMARY KEY (OrderItemID),
  CONSTRAINT OrderItemIdentifyStatus_Item FOREIGN KEY (OrderItemID)
    REFERENCES OrderItems (OrderItemID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE OrderItemIdentifyContacts (
  OrderItemID INT UNSIGNED NOT NULL,
  Name        VARCHAR(255) NULL,
  Phone       VARCHAR(64) NULL,
  Email       VARCHAR(255) NULL,
  Notes       TEXT NULL,
  PRIMARY KEY (OrderItemID),
  CONSTRAINT OrderItemIdentifyContacts_Item FOREIGN KEY (OrderItemID)
    REFERENCES OrderItems (OrderItemID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE OrderItemIdentifySubjects (
  OrderItemID INT UNSIGNED NOT NULL,
  Lastname    VARCHAR(255) NULL,
  Firstname   VARCHAR(255) NULL,
  ID          VARCHAR(255) NULL,
  Folder      VARCHAR(255) NULL,
  Extra       VARCHAR(1024) NULL,
  PRIMARY KEY (OrderItemID),
  CONSTRAINT OrderItemIdentifySubjects_Item FOREIGN KEY (OrderItemID)
    REFERENCES OrderItems (OrderItemID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE OrderItemIdentifyFamilies (
  OrderItemID INT UNSIGNED NOT NULL,
  Name        VARCHAR(255) NULL,
  Members     VARCHAR(1024) NULL,
  ID          VARCHAR(255) NULL,
  Folder      VARCHAR(255) NULL,
  Extra       VARCHAR(1024) NULL,
  PRIMARY KEY (OrderItemID),
  CONSTRAINT OrderItemIdentifyFamilies_Item FOREIGN KEY (OrderItemID)
    REFERENCES OrderItems (OrderItemID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE OrderItemIdentifyFolders (
  OrderItemID INT UNSIGNED NOT NULL,
  Name        VARCHAR(255) NULL,
  ID          VARCHAR(255) NULL,
  Folder      VARCHAR(255) NULL,
  Extra       VARCHAR(1024) NULL,
  PRIMARY KEY (OrderItemID),
  CONSTRAINT OrderItemIdentifyFolders_Item FOREIGN KEY (OrderItemID)
    REFERENCES OrderItems (OrderItemID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Which entity an identify signature named, per job.
CREATE TABLE IdentifiedLookups (
  JobID     INT UNSIGNED NOT NULL,
  Signature VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
  SubjectID INT UNSIGNED NULL,
  FamilyID  INT UNSIGNED NULL,
  FolderID  INT UNSIGNED NULL,
  UNIQUE KEY IdentifiedLookups_Signature (JobID, Signature),
  CONSTRAINT IdentifiedLookups_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE,
  CONSTRAINT IdentifiedLookups_Subject FOREIGN KEY (SubjectID) REFERENCES Subjects (SubjectID) ON DELETE CASCADE,
  CONSTRAINT IdentifiedLookups_Family FOREIGN KEY (FamilyID) REFERENCES Families (FamilyID) ON DELETE CASCADE,
  CONSTRAINT IdentifiedLookups_Folder FOREIGN KEY (FolderID) REFERENCES Folders (FolderID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Status: 0 open, 1 locked, 2 selectable, -1 done.
CREATE TABLE Retouches (
  RetouchID   INT UNSIGNED NOT NULL AUTO_INCREMENT,
  OrderID     INT UNSIGNED NULL,
  RetouchDate DATETIME NULL,
  ProductID   INT UNSIGNED NULL,
  ImageID     INT UNSIGNED NULL,
  SubjectID   INT UNSIGNED NULL,
  FamilyID    INT UNSIGNED NULL,
  FolderID    INT UNSIGNED NULL,
  Status      INT NOT NULL DEFAULT 0,
  IsPending   TINYINT NOT NULL DEFAULT 0,
  LockedAt    DATETIME NULL,
  LockedBy    VARCHAR(255) NULL,
  LockCode    VARCHAR(64) NULL,
  CompletedAt DATETIME NULL,
  CompletedBy VARCHAR(255) NULL,
  PRIMARY KEY (RetouchID),
  KEY Retouches_Order (OrderID, ProductID),
  CONSTRAINT Retouches_Order FOREIGN KEY (OrderID) REFERENCES Orders (OrderID) ON DELETE CASCADE,
  CONSTRAINT Retouches_Product FOREIGN KEY (ProductID) REFERENCES Products (ProductID),
  CONSTRAINT Retouches_Image FOREIGN KEY (ImageID) REFERENCES Images (ImageID) ON DELETE CASCADE,
  CONSTRAINT Retouches_Subject FOREIGN KEY (SubjectID) REFERENCES Subjects (SubjectID) ON DELETE CASCADE,
  CONSTRAINT Retouches_Family FOREIGN KEY (FamilyID) REFERENCES Families (FamilyID) ON DELETE CASCADE,
  CONSTRAINT Retouches_Folder FOREIGN KEY (FolderID) REFERENCES Folders (FolderID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One production-queue page. QueueID NULL: the job's default queue;
-- OrderComponentID NULL: a page not made from an order.
CREATE TABLE PackPages (
  PackPageID       INT UNSIGNED NOT NULL AUTO_INCREMENT,
  JobID            INT UNSIGNED NOT NULL,
  QueueID          INT UNSIGNED NULL,
  OrderComponentID INT UNSIGNED NULL,
  Layout           VARCHAR(255) NULL,
  Item             VARCHAR(255) NULL,
  IsHeld           TINYINT NOT NULL DEFAULT 0,
  Created          TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (PackPageID),
  KEY PackPages_Job (JobID, QueueID),
  KEY PackPages_Component (OrderComponentID),
  CONSTRAINT PackPages_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE,
  CONSTRAINT PackPages_Component FOREIGN KEY (OrderComponentID)
    REFERENCES OrderComponents (OrderComponentID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
