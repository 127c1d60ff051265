#include "document/fields/tests/db/FieldsFixture.h"

#include "base/sql/Server.h"

void FieldsFixture::Exec(const QByteArray& statement) {
    QByteArray text(statement);
    text.replace("{J}", QByteArray::number(jobId));
    connection->Execute(text);
}

void FieldsFixture::SetUp() {
    ResourceFixture::SetUp();
    Exec("INSERT INTO Fields (FieldID,JobID,FieldSet,Sequence,Name,Type,Special) VALUES "
         "(101,{J},2,1,'School',0,NULL),(102,{J},2,2,'Teacher',0,NULL),"
         "(103,{J},3,1,'FirstName',0,2),(104,{J},3,2,'LastName',0,3),(105,{J},3,3,'Teacher',0,NULL)");
    Exec("INSERT INTO Folders (FolderID,JobID,FolderKey,ParentID,Name,CreatedAt) VALUES "
         "(300,{J},'FHILL',NULL,'Hill School',NULL),(301,{J},'F3B',300,'3B','2024-03-05 02:30:00')");
    Exec("INSERT INTO FolderExtras (FolderID,FieldID,TextValue) VALUES "
         "(300,101,'Hill School District'),(301,102,'Ms Folder')");
    Exec("INSERT INTO Subjects (SubjectID,JobID,FolderID,SubjectKey,CreatedAt,CreatedBy) VALUES "
         "(500,{J},301,'S100','2024-03-05 02:30:00','ann@desk'),(501,{J},301,'S501',NULL,NULL),"
         "(502,{J},NULL,'S502',NULL,NULL)");
    Exec("INSERT INTO SubjectExtras (SubjectID,FieldID,TextValue) VALUES "
         "(500,103,'Anna'),(500,104,'Miller'),(501,103,'Tom'),(501,104,'Miller'),(501,105,'Mr Own')");
    Exec("INSERT INTO SubjectFolders (SubjectID,FolderID,Type) VALUES (502,301,0)");
    Exec("INSERT INTO Families (FamilyID,JobID,FamilyKey,FolderID,Name) VALUES "
         "(600,{J},'FAM600',301,'Miller (Anna, Tom)'),(601,{J},'FAM601',NULL,'Other')");
    Exec("INSERT INTO FamilyMembers (FamilyID,SubjectID) VALUES (600,500),(600,501),(601,502)");
    Exec("INSERT INTO Images (ImageID,JobID,ImageKey,Type,Number,Path,Filename) SELECT 700+seq,{J},"
         "CONCAT('IMG',seq),-1,seq,'/photos',CONCAT('IMG_000',seq,'.JPG') FROM seq_1_to_9");
    Exec("UPDATE Images SET CcIntensity=5 WHERE ImageID=705");
    Exec("INSERT INTO GroupPages (GroupPageID,GroupPageKey,JobID,Description) VALUES (40,'G1',{J},'Class 3B')");

    Exec("INSERT INTO Customers (CustomerID,CustomerKey,JobID,Username,Lastname,Firstname,Password,Address,Email,"
         "Phone,Notes) VALUES (900,'C900',{J},'tina','Holder','Tina','secret','Road 1\\nTown','t@example.com',"
         "'555','private')");
    Exec("INSERT INTO Offers (OfferID,OfferKey) VALUES (1,'OFF1')");
    Exec("INSERT INTO Packages (PackageID,OfferID,PackageKey,Code,Name) VALUES (10,1,'PK10','P10','Classic'),"
         "(11,1,'PK11','P11','Alpha'),(12,1,'PK12','P12','Beta'),(13,1,'PK13','P13','Gamma')");
    Exec("INSERT INTO Products (ProductID,ProductKey,Code,Description,Type) VALUES "
         "(20,'PR20','A','Print A',1),(21,'PR21','B','Print B',1)");
    Exec("INSERT INTO Tickets (TicketID,JobID,TicketKey,Name,CustomerID) VALUES (700,{J},'T700','Ticket',900)");
    Exec("INSERT INTO Backgrounds (BackgroundID,JobID,BackgroundKey,Code) VALUES (80,{J},'BG80','Sky')");

    Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID,CustomerID,Firstname,Lastname,ProductsCost,OptionsCost,"
         "Discount,OrderDate,Address,Notes) VALUES "
         "(1,'O1',2,{J},900,'','Holder',10,2.5,NULL,'2024-03-05','Line 1\\nLine 2','a\\nb'),"
         "(2,'O2',0,{J},NULL,NULL,NULL,NULL,NULL,3,NULL,NULL,NULL),"
         "(3,'O3',1,{J},NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL)");
    Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID) SELECT 10+seq,CONCAT('S',seq),seq,{J} FROM seq_0_to_6");
    Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,FamilyID,FolderID,TicketID,JobID,"
         "PackageID,PackageQualifier,Copies) VALUES "
         "(11,1,'I1',500,NULL,NULL,NULL,NULL,10,'<group>G1</group>',2),"
         "(12,1,'I2',NULL,600,NULL,NULL,NULL,10,NULL,1),(13,1,'I3',NULL,NULL,NULL,700,NULL,10,NULL,1),"
         "(14,1,'I4',NULL,NULL,NULL,NULL,NULL,10,NULL,1),(15,1,'I5',NULL,NULL,301,NULL,NULL,10,NULL,1),"
         "(16,1,'I6',NULL,NULL,NULL,NULL,{J},10,NULL,1),"
         "(21,3,'W1',500,NULL,NULL,NULL,NULL,11,NULL,1),(22,3,'W2',501,NULL,NULL,NULL,NULL,12,NULL,2),"
         "(23,3,'W3',NULL,600,NULL,NULL,NULL,13,NULL,3)");
    Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies) VALUES "
         "(31,11,20,1),(32,11,21,1),(33,11,20,1),(34,12,20,1)");
    Exec("INSERT INTO OrderComponentImages (OrderComponentID,Sequence,ImageID,BackgroundID) VALUES "
         "(31,1,701,NULL),(32,1,701,NULL),(32,2,702,80),(33,1,701,NULL),(34,1,703,NULL),(34,2,NULL,80)");
    Exec("INSERT INTO OrderItemIdentifyContacts (OrderItemID,Name,Phone) VALUES (14,'Ann','555')");
}
