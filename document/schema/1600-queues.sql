-- The production queues: a job's queues and their saved sort, and what a
-- queue page holds beside its PackPages row: its owner, the objects it shows
-- (own object row IsDefault 1, listed entries IsDefault NULL ordered by
-- Sequence, the marker of an emptied list IsDefault 0), the composite or
-- group page it prints, its sheet layout and texts, and its print and
-- digital outputs. Every row of a page goes with its PackPages row.
--
-- Also the printers and printer families a product is sent to, the order a
-- digital-delivery entry is worked in and the delivery result of each order
-- component.

CREATE TABLE PackQueues (
  PackQueueID INT UNSIGNED NOT NULL AUTO_INCREMENT,
  JobID       INT UNSIGNED NOT NULL,
  Sequence    INT NOT NULL DEFAULT 0,
  Description VARCHAR(255) NULL,
  PackSetID   INT UNSIGNED NULL,
  PRIMARY KEY (PackQueueID),
  KEY PackQueues_Job (JobID, Sequence),
  CONSTRAINT PackQueues_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE,
  CONSTRAINT PackQueues_PackSet FOREIGN KEY (PackSetID) REFERENCES PackSets (PackSetID) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One saved queue sort per job: four keys of type, by, field and direction.
CREATE TABLE PackQueueSorts (
  JobID          INT UNSIGNED NOT NULL,
  Sort1Type      SMALLINT NOT NULL DEFAULT 0,
  Sort1By        SMALLINT NOT NULL DEFAULT 0,
  Sort1Field     VARCHAR(255) NULL,
  Sort1Ascending TINYINT NOT NULL DEFAULT 1,
  Sort2Type      SMALLINT NOT NULL DEFAULT 0,
  Sort2By        SMALLINT NOT NULL DEFAULT 0,
  Sort2Field     VARCHAR(255) NULL,
  Sort2Ascending TINYINT NOT NULL DEFAULT 1,
  Sort3Type      SMALLINT NOT NULL DEFAULT 0,
  Sort3By        SMALLINT NOT NULL DEFAULT 0,
  Sort3Field     VARCHAR(255) NULL,
  Sort3Ascending TINYINT NOT NULL DEFAULT 1,
  Sort4Type      SMALLINT NOT NULL DEFAULT 0,
  Sort4By        SMALLINT NOT NULL DEFAULT 0,
  Sort4Field     VARCHAR(255) NULL,
  Sort4Ascending TINYINT NOT NULL DEFAULT 1,
  PRIMARY KEY (JobID),
  CONSTRAINT PackQueueSorts_Job FOREIGN KEY (JobID) REFERENCES Jobs (JobID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- At most one owner per page; exactly one of the owner columns is set.
CREATE TABLE PageOwners (
  PackPageID INT UNSIGNED NOT NULL,
  CustomerID INT UNSIGNED NULL,
  TicketID   INT UNSIGNED NULL,
  SubjectID  INT UNSIGNED NULL,
  FamilyID   INT UNSIGNED NULL,
  FolderID   INT UNSIGNED NULL,
  PRIMARY KEY (PackPageID),
  KEY PageOwners_Customer (CustomerID),
  KEY PageOwners_Ticket (TicketID),
  KEY PageOwners_Subject (SubjectID),
  KEY PageOwners_Family (FamilyID),
  KEY PageOwners_Folder (FolderID),
  CONSTRAINT PageOwners_Page FOREIGN KEY (PackPageID) REFERENCES PackPages (PackPageID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The content tables. A listed entry is written by REPLACE on (PackPageID,
-- Sequence) and names no IsDefault, so IsDefault defaults to NULL; the own
-- object row and the marker have a NULL Sequence and never collide.
CREATE TABLE PackPageSubjects (
  PackPageID   INT UNSIGNED NOT NULL,
  IsDefault    TINYINT NULL DEFAULT NULL,
  Sequence     INT NULL,
  SubjectID    INT UNSIGNED NULL,
  Pose         VARCHAR(255) NULL,
  View         VARCHAR(255) NULL,
  ImageID      INT UNSIGNED NULL,
  BackgroundID INT UNSIGNED NULL,
  UNIQUE KEY PackPageSubjects_Entry (PackPageID, Sequence),
  KEY PackPageSubjects_Subject (SubjectID),
  CONSTRAINT PackPageSubjects_Page FOREIGN KEY (PackPageID) REFERENCES PackPages (PackPageID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE PackPageFamilies (
  PackPageID   INT UNSIGNED NOT NULL,
  IsDefault    TINYINT NULL DEFAULT NULL,
  Sequence     INT NULL,
  FamilyID     INT UNSIGNED NULL,
  Pose         VARCHAR(255) NULL,
  View         VARCHAR(255) NULL,
  ImageID      INT UNSIGNED NULL,
  BackgroundID INT UNSIGNED NULL,
  UNIQUE KEY PackPageFamilies_Entry (PackPageID, Sequence),
  KEY PackPageFamilies_Family (FamilyID),
  CONSTRAINT PackPageFamilies_Page FOREIGN KEY (PackPageID) REFERENCES PackPages (PackPageID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE PackPageFolders (
  PackPageID   INT UNSIGNED NOT NULL,
  IsDefault    TINYINT NULL DEFAULT NULL,
  Sequence     INT NULL,
  FolderID     INT UNSIGNED NULL,
  Pose         VARCHAR(255) NULL,
  View         VARCHAR(255) NULL,
  ImageID      INT UNSIGNED NULL,
  BackgroundID INT UNSIGNED NULL,
  UNIQUE KEY PackPageFolders_Entry (PackPageID, Sequence),
  KEY PackPageFolders_Folder (FolderID),
  CONSTRAINT PackPageFolders_Page FOREIGN KEY (PackPageID) REFERENCES PackPages (PackPageID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE PackPageImages (
  PackPageID   INT UNSIGNED NOT NULL,
  IsDefault    TINYINT NULL DEFAULT NULL,
  Sequence     INT NULL,
  ImageID      INT UNSIGNED NULL,
  View         VARCHAR(255) NULL,
  BackgroundID INT UNSIGNED NULL,
  UNIQUE KEY PackPageImages_Entry (PackPageID, Sequence),
  KEY PackPageImages_Image (ImageID),
  CONSTRAINT PackPageImages_Page FOREIGN KEY (PackPageID) REFERENCES PackPages (PackPageID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The composite or group page a queue page prints; SubjectID: the featured
-- subject, NULL for none.
CREATE TABLE PackPageComposites (
  PackPageID      INT UNSIGNED NOT NULL,
  CompositePageID INT UNSIGNED NULL,
  Version         VARCHAR(255) NULL,
  Specialize      VARCHAR(255) NULL,
  SubjectID       INT UNSIGNED NULL,
  PRIMARY KEY (PackPageID),
  KEY PackPageComposites_Composite (CompositePageID),
  CONSTRAINT PackPageComposites_Page FOREIGN KEY (PackPageID) REFERENCES PackPages (PackPageID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE PackPageGroups (
  PackPageID  INT UNSIGNED NOT NULL,
  GroupPageID INT UNSIGNED NULL,
  Version     VARCHAR(255) NULL,
  Specialize  VARCHAR(255) NULL,
  SubjectID   INT UNSIGNED NULL,
  PRIMARY KEY (PackPageID),
  KEY PackPageGroups_Group (GroupPageID),
  CONSTRAINT PackPageGroups_Page FOREIGN KEY (PackPageID) REFERENCES PackPages (PackPageID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A page's sheet layout: pictures across and down, orientation, units,
-- explicit size, gaps, margins and flow.
CREATE TABLE PackPageSheets (
  PackPageID        INT UNSIGNED NOT NULL,
  FormNoAcross      INT NULL,
  FormNoDown        INT NULL,
  FormLandscape     TINYINT NULL,
  FormUnits         INT NULL,
  FormExplicitSize  TINYINT NULL,
  FormWidth         DOUBLE NULL,
  FormHeight        DOUBLE NULL,
  FormGapVertical   DOUBLE NULL,
  FormGapHorizontal DOUBLE NULL,
  FormMarginLeft    DOUBLE NULL,
  FormMarginTop     DOUBLE NULL,
  Flow              INT NULL,
  PRIMARY KEY (PackPageID),
  CONSTRAINT PackPageSheets_Page FOREIGN KEY (PackPageID) REFERENCES PackPages (PackPageID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE PackPageText (
  PackPageID INT UNSIGNED NOT NULL,
  Name       VARCHAR(255) NOT NULL,
  Value      TEXT NULL,
  PRIMARY KEY (PackPageID, Name),
  CONSTRAINT PackPageText_Page FOREIGN KEY (PackPageID) REFERENCES PackPages (PackPageID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Status: 1 not done, -1 done.
CREATE TABLE PrinterPages (
  PackPageID     INT UNSIGNED NOT NULL,
  PageNumber     INT NULL,
  CopiesRequired INT NOT NULL DEFAULT 0,
  Status         INT NULL,
  PRIMARY KEY (PackPageID),
  CONSTRAINT PrinterPages_Page FOREIGN KEY (PackPageID) REFERENCES PackPages (PackPageID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Status: 1 not done, -1 done; DPI, Size1 and Size2 NULL when not set.
CREATE TABLE DigitalPages (
  DigitalPageID INT UNSIGNED NOT NULL AUTO_INCREMENT,
  PackPageID    INT UNSIGNED NOT NULL,
  DPI           INT NULL,
  Size1         INT NULL,
  Size2         INT NULL,
  Email         VARCHAR(255) NULL,
  Status        INT NULL,
  PRIMARY KEY (DigitalPageID),
  UNIQUE KEY DigitalPages_Page (PackPageID),
  CONSTRAINT DigitalPages_Page FOREIGN KEY (PackPageID) REFERENCES PackPages (PackPageID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The delivery result of an order component: Status 2 delivered, 1 failed.
CREATE TABLE DigitalDeliveryComponents (
  OrderComponentID INT UNSIGNED NOT NULL,
  Status           INT NULL,
  StatusDate       DATETIME NULL,
  ErrorLog         TEXT NULL,
  PRIMARY KEY (OrderComponentID),
  CONSTRAINT DigitalDeliveryComponents_Component FOREIGN KEY (OrderComponentID)
    REFERENCES OrderComponents (OrderComponentID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The position of an order in the digital-delivery queue and the process
-- that claimed it.
ALTER TABLE DigitalDeliveryQueue
  ADD COLUMN Sequence INT NULL AFTER OrderID,
  ADD COLUMN ProcessID VARCHAR(64) NULL AFTER Sequence,
  ADD KEY DigitalDeliveryQueue_Sequence (Sequence);

CREATE TABLE Printers (
  PrinterID INT UNSIGNED NOT NULL AUTO_INCREMENT,
  Name      VARCHAR(255) NULL,
  PRIMARY KEY (PrinterID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE PrinterFamilies (
  PrinterFamilyID INT UNSIGNED NOT NULL AUTO_INCREMENT,
  Name            VARCHAR(255) NULL,
  PRIMARY KEY (PrinterFamilyID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The printer or printer family a product is sent to.
ALTER TABLE Products
  ADD COLUMN ToPrinterID INT UNSIGNED NULL,
  ADD COLUMN ToPrinterFamilyID INT UNSIGNED NULL,
  ADD CONSTRAINT Products_Printer FOREIGN KEY (ToPrinterID) REFERENCES Printers (PrinterID) ON DELETE SET NULL,
  ADD CONSTRAINT Products_PrinterFamily FOREIGN KEY (ToPrinterFamilyID)
    REFERENCES PrinterFamilies (PrinterFamilyID) ON DELETE SET NULL;
