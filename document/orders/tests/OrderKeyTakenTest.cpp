// Telling an order stored by another connection from other refusals: only
// the Orders row's own key counts, whatever the refused entry's text holds.
#include "base/sql/Server.h"
#include "document/orders/OrderTables.h"

#include <gtest/gtest.h>

namespace {

TEST(OrderKeyTaken, OnlyTheOrdersKeyCounts) {
    const struct {
        int code;
        const char* message;
        bool taken;
    } cases[] = {
            {1062, "MySQL Error (1062): Duplicate entry 'R1' for key 'Orders_Key'", true},
            {1062, "MySQL Error (1062): Duplicate entry 'R1' for key 'Orders.Orders_Key'", true},
            {1062, "MySQL Error (1062): Duplicate entry 'R1-1' for key 'OrderItems_Key'", false},
            {1062, "MySQL Error (1062): Duplicate entry 'x for key 'Orders_Key'' for key 'OrderItems_Key'", false},
            {1213, "MySQL Error (1213): Deadlock found when trying to get lock; for key 'Orders_Key'", false},
            {1062, "MySQL Error (1062): Duplicate entry", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ordertables::IsOrderKeyTaken(sql::Error(c.code, c.message)), c.taken) << c.message;
}

} // namespace
