// What the engine reads of the job database, on a new database and on one
// made before the delivery options and the notes' state were added and then
// upgraded: the order list's statement and the tools-bar lists.
#include "base/sql/MySql.h"
#include "base/sql/Result.h"
#include "base/sql/SchemaScripts.h"
#include "base/sql/Value.h"
#include "document/schema/JobSchema.h"
#include "orders/engine/Quenvar.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kNewScript = QStringLiteral("1630-order-list.sql");

class EngineSchemaTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(sql::InitLibrary()); }

    // The rows every list reads, and two orders with notes.
    void Seed() {
        sql::Server& c = *connection;
        c.Execute("INSERT INTO Accounts (Code,Description) VALUES ('B','Second'),('A','First')");
        c.Execute("INSERT INTO Seasons (Code,Description) VALUES ('S','Summer')");
        c.Execute("INSERT INTO Workspaces (Code,Description) VALUES ('W','Studio')");
        c.Execute("INSERT INTO Printers (Name) VALUES ('Kiosk'),('Dry lab')");
        c.Execute("INSERT INTO PrinterFamilies (Name) VALUES ('Dye')");
        c.Execute("INSERT INTO Offers (OfferKey,Description) VALUES ('OF','Spring offer')");
        c.Execute("INSERT INTO Jobs (JobID,JobKey,Name) VALUES (1,'JOB12345','Job')");
        c.Execute("INSERT INTO Orders (OrderID,OrderKey,Source,JobID,Notes,Paid) VALUES (1,'O1',2,1,'read',1),"
                  "(2,'O2',2,1,'unread',1)");
    }

    // Order 1's notes were read, order 2's not yet.
    void CheckTheEngineReads() {
        connection->Execute("INSERT INTO DeliveryOptions (Code,Description) VALUES ('POST','Post'),"
                            "('COLLECT','Collect'),('POST','Post again')");
        CQuenvar engine(connection);
        EXPECT_EQ(engine.GetAccounts(), QuenvarIdList({{"A: First", 2}, {"B: Second", 1}}));
        EXPECT_EQ(engine.GetSeasons(), QuenvarIdList({{"S: Summer", 1}}));
        EXPECT_EQ(engine.GetWorkspaces(), QuenvarIdList({{"W: Studio", 1}}));
        EXPECT_EQ(engine.GetPrinters(), QuenvarIdList({{"Dry lab", 2}, {"Kiosk", 1}}));
        EXPECT_EQ(engine.GetPrinterFamilies(), QuenvarIdList({{"Dye", 1}}));
        EXPECT_EQ(engine.GetOffers(), QuenvarIdList({{"Spring offer", 1}}));
        EXPECT_EQ(engine.GetDeliveryOptionCodes(), QStringList({"COLLECT", "POST"}));

        QuenvarOrderTree tree;
        QuenvarDetailColumns columns(connection);
        EXPECT_TRUE(columns.LoadOrders("Orders.JobID=1", false, QuenvarNotesFilter(), tree));
        ASSERT_EQ(tree.orders.size(), 2u);
        EXPECT_TRUE(tree.orders.at("1").HasNoteRead);
        EXPECT_TRUE(tree.orders.at("1").NotesRead);
        EXPECT_TRUE(tree.orders.at("2").HasNoteRead);
        EXPECT_FALSE(tree.orders.at("2").NotesRead);
    }

    testdb::ScratchDatabase scratch{"engine_schema"};
    std::shared_ptr<sql::Server> connection{scratch.Connect()};
};

TEST_F(EngineSchemaTest, ANewDatabase) {
    ASSERT_TRUE(sql::CreateJobSchema(*connection));
    Seed();
    // Written by the order import: unread until marked.
    connection->Execute("INSERT INTO OrderNoteReads (OrderID) VALUES (2)");
    connection->Execute("INSERT INTO OrderNoteReads (OrderID,Status) VALUES (1,-1)");
    CheckTheEngineReads();
}

TEST_F(EngineSchemaTest, ADatabaseUpgradedToIt) {
    QStringList earlier;
    for (const QString& script : sql::JobSchemaScripts())
        if (sql::ScriptName(script) != kNewScript)
            earlier << script;
    ASSERT_TRUE(sql::CreateSchema(*connection, earlier));
    Seed();
    connection->Execute("INSERT INTO OrderNoteReads (OrderID,ReadAt,ReadBy) VALUES (1,'2026-05-04 10:00:00','me'),"
                        "(2,NULL,NULL)");
    EXPECT_EQ(sql::UpgradeJobSchema(*connection), QStringList({kNewScript}));
    CheckTheEngineReads();
}

} // namespace
