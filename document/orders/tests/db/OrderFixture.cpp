/*
 * Fills the test database with a small job and its orders, and gives the tests short ways to run a
 * statement and read one value back. SetUp lets the base fixture run first, because Exec puts the
 * inherited jobId into its statements and sends them over the inherited connection. The rows have
 * fixed ids and parents go in before the rows that refer to them, so later statements and the
 * tests can name them directly. Exec and Text bypass the order store, so its caches learn nothing
 * of changes made here.
 */
#include "document/orders/tests/db/OrderFixture.h"

#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"

void OrderFixture::Exec(const char* statement) {
    QByteArray text(statement);
    text.replace("{J}", QByteArray::number(jobId));
    connection->Execute(text);
}

// NULL and an empty string compare equal in the result, so queries that must tell them apart wrap
// the column in IFNULL.
QString OrderFixture::Text(const QByteArray& query) {
    const sql::Value value = Scalar(query);
    return value.IsNull() ? QString() : value.ToQString();
}

void OrderFixture::SetUp() {
    JobFixture::SetUp();
    Exec("INSERT INTO Backgrounds (BackgroundID,JobID,BackgroundKey) VALUES (80,{J},'BG80')");
    Exec("INSERT INTO Folders (FolderID,JobID,FolderKey,Name) VALUES (300,{J},'F3A','3A')");
    Exec("INSERT INTO Subjects (SubjectID,JobID,FolderID,SubjectKey) VALUES (500,{J},300,'S500'),"
         "(501,{J},NULL,'S501')");
    Exec("INSERT INTO Families (FamilyID,JobID,FamilyKey,Name) VALUES (500,{J},'FAM500','Doe family')");
    Exec("INSERT INTO Customers (CustomerID,CustomerKey,JobID,Lastname,Firstname) VALUES "
         "(900,'C900',{J},'Holder','Tina')");
    Exec("INSERT INTO Tickets (TicketID,JobID,TicketKey,Name,CustomerID) VALUES (700,{J},'T700','Ticket',900)");
    Exec("INSERT INTO Offers (OfferID,OfferKey) VALUES (1,'OFF1')");
    Exec("INSERT INTO Packages (PackageID,OfferID,PackageKey,Code,Name) VALUES (10,1,'P10','PK','Package')");
    Exec("INSERT INTO Products (ProductID,ProductKey,Code,Description,Type,SubType,VersionCode,TemplateKey) VALUES "
         "(20,'PR20','TPL','Template',1,'S','v1','tmpl-a'),(21,'PR21','RET','Retouch',5,NULL,NULL,NULL)");
    Exec("INSERT INTO PreOrderSets (PreOrderSetID,JobID,Name) VALUES (60,{J},'Spring')");
    Exec("INSERT INTO PreOrders (PreOrderID,PreOrderSetID,SubjectID) VALUES (61,60,500),(62,NULL,501)");
    Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID,CustomerID,Lastname,ProductsCost,OrderDate) VALUES "
         "(1,'O1',1,{J},900,'Holder',12.5,'2026-05-04'),(2,'O2',3,{J},NULL,NULL,NULL,NULL),"
         "(3,'O3',0,{J},NULL,NULL,NULL,NULL)");
    // Each item points at another kind of target: 11 a subject, 12 a ticket, 13 a family and 14 a
    // folder.
    Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,PreOrderID,SubjectID,FamilyID,FolderID,TicketID,"
         "PackageID,PackageOptions,Copies,Cost) VALUES "
         "(11,1,'I1',61,500,NULL,NULL,NULL,10,'<1>subtype=A,version=v1</1>',2,3.5),"
         "(12,1,'I2',NULL,NULL,NULL,NULL,700,NULL,NULL,1,0),"
         "(13,1,'I3',NULL,NULL,500,NULL,NULL,NULL,NULL,1,0),"
         "(14,2,'I4',62,NULL,NULL,300,NULL,NULL,NULL,1,0)");
    // Items 12 and 14 get no components, while item 11 has both a template and a retouch product.
    Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies,DigitalDPI) VALUES "
         "(31,11,20,2,300),(32,11,21,1,0),(33,13,20,5,0)");
    // The sequence runs 1, NULL, 0, so insertion order and sequence order differ.
    Exec("INSERT INTO OrderComponentImages (OrderComponentID,Sequence,ImageID,BackgroundID) VALUES "
         "(31,1,NULL,NULL),(31,NULL,NULL,NULL),(31,0,NULL,80)");
    Exec("INSERT INTO OrderItemText (OrderItemID,Name,Value) VALUES (11,'Note','first'),(11,'Empty',NULL)");
    // Items 12 and 13 have no status row.
    Exec("INSERT INTO OrderItemIdentifyStatus (OrderItemID,Status) VALUES (11,0),(14,1)");
    Exec("INSERT INTO OrderItemIdentifyContacts (OrderItemID,Name,Phone) VALUES (11,'Ann','555')");
    Exec("INSERT INTO OrderItemIdentifySubjects (OrderItemID,Lastname,Firstname) VALUES (11,'Doe','John')");
    Exec("INSERT INTO OrderItemIdentifyFamilies (OrderItemID,Name) VALUES (11,'Doe')");
    Exec("INSERT INTO OrderItemIdentifyFolders (OrderItemID,Name) VALUES (11,'3A')");
    // Pages 41 and 42 belong to item 11 through its components, and page 43 to item 13.
    Exec("INSERT INTO PackPages (PackPageID,JobID,QueueID,OrderComponentID) VALUES (41,{J},NULL,31),(42,{J},7,32),"
         "(43,{J},NULL,33)");
    // The row starts without a subject; its order and product match component 32 of item 11.
    Exec("INSERT INTO Retouches (RetouchID,OrderID,ProductID) VALUES (51,1,21)");
}
