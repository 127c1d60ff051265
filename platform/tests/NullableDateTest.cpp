// The nullable date, made from what a date column gives.
#include "platform/NullableDate.h"
#include "platform/Variant.h"

#include <gtest/gtest.h>

TEST(NullableDateTest, FromAColumnValue) {
    DATE may4 = 0;
    ASSERT_TRUE(OleDateFromParts(2026, 5, 4, 0, 0, 0, &may4));
    DATE may4Noon = 0;
    ASSERT_TRUE(OleDateFromParts(2026, 5, 4, 12, 30, 0, &may4Noon));
    const struct {
        Variant value;
        DATE date;
        int isNull;
    } cases[] = {
            {Variant::FromDate(may4), may4, 0},
            {Variant::FromR8(may4Noon), may4Noon, 0},
            {Variant::FromBstr(QStringLiteral("2026-05-04T12:30:00")), may4Noon, 0},
            {Variant::FromBstr(QStringLiteral("not a date")), 0, 1},
            {Variant::Null(), 0, 1},
            {Variant(), 0, 1},
    };
    for (const auto& c : cases) {
        const NullableDate date(c.value);
        EXPECT_EQ(date.value, c.date);
        EXPECT_EQ(date.isNull, c.isNull);
    }
}
