// The keys the order import relies on: one customer per customer key, one
// background per job and key, and every row that hangs on an order going
// with it; and a database made before customer keys were unique, brought
// forward with its repeated keys folded into the lowest id.
#include "base/sql/MySql.h"
#include "base/sql/Result.h"
#include "base/sql/SchemaScripts.h"
#include "base/sql/Value.h"
#include "document/schema/JobSchema.h"
#include "orders/portal/ImportStatements_p.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kNewScript = QStringLiteral("1640-customer-key.sql");

class ImportSchemaTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(sql::InitLibrary()); }

    QString Text(const QByteArray& query) {
        const sql::Value value = connection->Execute(query)->GetScalar(false);
        return value.IsNull() ? QString() : value.ToQString();
    }

    // The columns of the table's unique keys, "key(column,...)" joined by " ".
    QString UniqueKeys(const char* table) {
        return Text("SELECT GROUP_CONCAT(k ORDER BY k SEPARATOR ' ') FROM (SELECT CONCAT(INDEX_NAME,'(',"
                    "GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX),')') AS k FROM information_schema.STATISTICS "
                    "WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME='" +
                    QByteArray(table) + "' AND NON_UNIQUE=0 AND INDEX_NAME<>'PRIMARY' GROUP BY INDEX_NAME) AS u");
    }

    testdb::ScratchDatabase scratch{"import_schema"};
    std::shared_ptr<sql::Server> connection{scratch.Connect()};
};

TEST_F(ImportSchemaTest, TheKeysTheImportReliesOn) {
    ASSERT_TRUE(sql::CreateJobSchema(*connection));
    EXPECT_EQ(UniqueKeys("Customers"), "Customers_Key(CustomerKey)");
    EXPECT_EQ(UniqueKeys("Backgrounds"), "Backgrounds_JobKey(JobID,BackgroundKey)");
    // Each table that names an order, and those below its items and
    // components, go with the row they hang on.
    const struct {
        const char* table;
        const char* parent;
    } cascades[] = {
            {"OrderItems", "Orders"},
            {"OrderCosts", "Orders"},
            {"OrderSurcharges", "Orders"},
            {"OrderTaxes", "Orders"},
            {"OrderNoteReads", "Orders"},
            {"Retouches", "Orders"},
            {"DigitalDeliveryQueue", "Orders"},
            {"DigitalDelivery", "Orders"},
            {"OrderComponents", "OrderItems"},
            {"OrderItemText", "OrderItems"},
            {"OrderItemIdentifyStatus", "OrderItems"},
            {"OrderItemIdentifyContacts", "OrderItems"},
            {"OrderItemIdentifySubjects", "OrderItems"},
            {"OrderItemIdentifyFamilies", "OrderItems"},
            {"OrderItemIdentifyFolders", "OrderItems"},
            {"OrderComponentImages", "OrderComponents"},
            {"PackPages", "OrderComponents"},
            {"DigitalDeliveryComponents", "OrderComponents"},
            {"DigitalDeliveryObjects", "OrderComponents"},
            {"OrderComponentFiles", "OrderComponents"},
    };
    for (const auto& c : cascades)
        EXPECT_EQ(Text("SELECT DELETE_RULE FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE "
                       "CONSTRAINT_SCHEMA=DATABASE() AND TABLE_NAME='" +
                       QByteArray(c.table) + "' AND REFERENCED_TABLE_NAME='" + c.parent + "'"),
                  "CASCADE")
                << c.table;
    // Nothing else names an order, an item or a component.
    EXPECT_EQ(Text("SELECT COUNT(*) FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA="
                   "DATABASE() AND REFERENCED_TABLE_NAME IN ('Orders','OrderItems','OrderComponents')"),
              QString::number(std::size(cascades)));
}

// The import leaves these columns out of an INSERT whose rows all hold NULL
// there: each must be nullable with no default but NULL.
TEST_F(ImportSchemaTest, TheColumnsLeftOutWhenNullDefaultToNull) {
    ASSERT_TRUE(sql::CreateJobSchema(*connection));
    const auto columns = importsql::ColumnsLeftOutWhenNull();
    ASSERT_FALSE(columns.empty());
    for (const auto& [table, column] : columns)
        EXPECT_EQ(Text("SELECT CONCAT(IS_NULLABLE,' ',COALESCE(COLUMN_DEFAULT,'none')) FROM "
                       "information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME='" +
                       table + "' AND COLUMN_NAME='" + column + "'")
                          .toStdString(),
                  "YES NULL")
                << table.constData() << "." << column.constData();
}

TEST_F(ImportSchemaTest, RepeatedCustomerKeysFoldIntoTheLowestId) {
    QStringList earlier;
    for (const QString& script : sql::JobSchemaScripts())
        if (sql::ScriptName(script) != kNewScript)
            earlier << script;
    ASSERT_TRUE(sql::CreateSchema(*connection, earlier));
    sql::Server& c = *connection;
    c.Execute("INSERT INTO Jobs (JobID,JobKey,Name) VALUES (1,'JOB12345','Job')");
    c.Execute("INSERT INTO Customers (CustomerID,CustomerKey,Lastname) VALUES (7,'K1','Kept'),(3,'K1','Lowest'),"
              "(9,'k1','Case'),(4,'K2','Alone'),(5,NULL,'No key'),(6,NULL,'No key either')");
    c.Execute("INSERT INTO Orders (OrderID,OrderKey,JobID,CustomerID) VALUES (1,'O1',1,7),(2,'O2',1,9),(3,'O3',1,4)");
    c.Execute("INSERT INTO Tickets (TicketID,JobID,TicketKey,CustomerID) VALUES (1,1,'T1',9)");
    c.Execute("INSERT INTO PreOrders (PreOrderID,CustomerID) VALUES (1,7)");

    EXPECT_EQ(sql::UpgradeJobSchema(c), QStringList({kNewScript}));
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(CONCAT(CustomerID,':',Lastname) ORDER BY CustomerID) FROM Customers"),
              "3:Lowest,4:Alone,5:No key,6:No key either");
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(CustomerID ORDER BY OrderID) FROM Orders"), "3,3,4");
    EXPECT_EQ(Text("SELECT CustomerID FROM Tickets"), "3");
    EXPECT_EQ(Text("SELECT CustomerID FROM PreOrders"), "3");
    EXPECT_EQ(UniqueKeys("Customers"), "Customers_Key(CustomerKey)");
}

} // namespace
