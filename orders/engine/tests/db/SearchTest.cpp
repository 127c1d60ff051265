// The search and the delivery code reach the server as bound texts: keys
// with a backslash, a quote or LIKE's wildcards find the right orders, in
// the program's strict session and with NO_BACKSLASH_ESCAPES.
#include "orders/engine/Quenvar.h"
#include "orders/engine/tests/db/EngineFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SearchDb : public EngineFixture {
protected:
    // The base comes first, as the inserts need its connection. Four backslashes in the source are
    // two in the SQL text and one in the stored key, so order 21 has the key \X1 and the code A\B;
    // the doubled apostrophe of order 22 is stored as one.
    void SetUp() override {
        EngineFixture::SetUp();
        // Paid online orders, each with one component to print.
        Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID,Paid,DeliveryOptionCode) VALUES "
             "(21,'\\\\X1',2,{J},1,'A\\\\B'),(22,'O''B1',2,{J},1,'O''X'),(23,'a%_1',2,{J},1,NULL),"
             "(24,'ab1',2,{J},1,''),(25,'a',2,{J},1,'A\\\\B')");
        Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,Copies) VALUES (31,21,'S1',1),(32,22,'S2',1),"
             "(33,23,'S3',1),(34,24,'S4',1),(35,25,'S5',1)");
        Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies,Status) VALUES "
             "(61,31,20,1,1),(62,32,20,1,1),(63,33,20,1,1),(64,34,20,1,1),(65,35,20,1,1)");
        engine = std::make_unique<CQuenvar>(connection);
        engine->Start();
    }

    // Leaves out the orders with ids up to 20, so only those inserted by SetUp are compared.
    QStringList OrderKeys() const {
        QStringList keys;
        for (const auto& order : engine->Tree().orders)
            if (order.first.toInt() > 20)
                keys << order.first;
        return keys;
    }

    std::unique_ptr<CQuenvar> engine;
};

TEST_F(SearchDb, QuotesBackslashesAndWildcardsFindTheRightOrders) {
    // The pattern a%_ needs at least one character after the a, so it finds a%_1 and ab1 but not
    // order 25, whose key is just a. In a%\_ the backslash is an ordinary character; taken as an
    // escape it would find order 23.
    const struct {
        const char* search;
        QStringList orders;
    } searches[] = {
            {"\\", {"21"}}, {"O'B", {"22"}}, {"a%_", {"23", "24"}}, // "%" and "_" match as in LIKE
            {"a%\\_", {}},  {"!", {}},
    };
    // A line feed asks for the orders without a code, whether NULL (23) or empty (24).
    const struct {
        const char* code;
        QStringList orders;
    } codes[] = {
            {"A\\B", {"21", "25"}},
            {"O'X", {"22"}},
            {"\n", {"23", "24"}},
    };
    // In the second mode a backslash in an SQL literal escapes nothing, so a text escaped by
    // doubling it would no longer match.
    for (const char* mode : {"STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION",
                             "STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION,NO_BACKSLASH_ESCAPES"}) {
        SCOPED_TRACE(mode);
        connection->Execute(QByteArray("SET SESSION sql_mode='") + mode + "'");
        for (const auto& s : searches) {
            SCOPED_TRACE(s.search);
            EXPECT_TRUE(engine->SetSearch(QString::fromUtf8(s.search)));
            EXPECT_EQ(OrderKeys(), s.orders);
        }
        // The last search found nothing, so the codes can match only once this call has left the
        // search.
        engine->ShowUnprinted();
        for (const auto& c : codes) {
            SCOPED_TRACE(c.code);
            EXPECT_TRUE(engine->SetDeliveryOptionFilter(QString::fromUtf8(c.code)));
            EXPECT_EQ(OrderKeys(), c.orders);
        }
        // Takes the code filter off, so that the next mode's searches start without it.
        engine->SetDeliveryOptionFilter(QString());
    }
}

} // namespace
