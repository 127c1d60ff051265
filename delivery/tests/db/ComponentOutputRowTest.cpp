// A component's product and resolution as the job database holds them.
#include "delivery/ComponentOutput.h"
#include "document/orders/tests/db/OrderFixture.h"

#include <gtest/gtest.h>

namespace {

class ComponentOutputRowDb : public OrderFixture {};

TEST_F(ComponentOutputRowDb, ReadsTheProductAndTheComponentsResolution) {
    Exec("INSERT INTO Products (ProductID,ProductKey,Type,Specialize) VALUES (22,'PR22',4,'<size>800:600</size>')");
    // Each of these rows on item 11 leaves one column NULL: 34 its DigitalDPI, 35 its ProductID.
    // The table below expects both to read back as 0.
    Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies,DigitalDPI) VALUES "
         "(34,11,22,1,NULL),(35,11,NULL,1,150)");
    // Component 999 is the case without a row. Component 35 expects the same type 0 and empty
    // text, yet with found true, so a missing product and a missing component can be told apart
    // only by found.
    const struct {
        quint32 component;
        bool found;
        int type;
        const char* specialize;
        int dpi;
    } cases[] = {
            {31, true, 1, "", 300},
            {34, true, 4, "<size>800:600</size>", 0},
            {35, true, 0, "", 150}, // no product
            {999, false, 0, "", 0},
    };
    for (const auto& c : cases) {
        const ComponentOutputRow row = ReadComponentOutputRow(*connection, c.component);
        EXPECT_EQ(row.found, c.found) << c.component;
        EXPECT_EQ(row.productType, c.type) << c.component;
        EXPECT_EQ(row.specialize, QString::fromUtf8(c.specialize)) << c.component;
        EXPECT_EQ(row.digitalDpi, c.dpi) << c.component;
    }
}

} // namespace
