#include "platform/OleDate.h"
#include <gtest/gtest.h>
#include <limits>

TEST(OleDate, CalendarMomentsAndTheirNumbers) {
    struct Case {
        int y, mo, d, h, mi, s;
        DATE number;
    } cases[] = {
            {1899, 12, 30, 0, 0, 0, 0.0},    {1899, 12, 31, 0, 0, 0, 1.0},
            {1900, 1, 1, 0, 0, 0, 2.0},      {1899, 12, 29, 6, 0, 0, -1.25}, // the fraction counts forward before day 0
            {1899, 12, 28, 18, 0, 0, -2.75}, {2000, 1, 1, 12, 0, 0, 36526.5},
            {100, 1, 1, 0, 0, 0, -657434.0}, {9999, 12, 31, 0, 0, 0, 2958465.0},
    };
    for (const Case& c : cases) {
        DATE number = 0;
        ASSERT_TRUE(OleDateFromParts(c.y, c.mo, c.d, c.h, c.mi, c.s, &number)) << c.y << "-" << c.mo << "-" << c.d;
        EXPECT_DOUBLE_EQ(number, c.number);

        SYSTEMTIME st{};
        ASSERT_TRUE(VariantTimeToSystemTime(c.number, &st)) << c.number;
        EXPECT_EQ(st.wYear, c.y);
        EXPECT_EQ(st.wMonth, c.mo);
        EXPECT_EQ(st.wDay, c.d);
        EXPECT_EQ(st.wHour, c.h);
        EXPECT_EQ(st.wMinute, c.mi);
        EXPECT_EQ(st.wSecond, c.s);
        EXPECT_EQ(st.wMilliseconds, 0);
    }
}

TEST(OleDate, SplittingRoundsToTheSecond) {
    SYSTEMTIME st{};
    // Half a second before midnight of day 1 rounds up into day 2.
    ASSERT_TRUE(VariantTimeToSystemTime(1.0 + 86399.6 / 86400.0, &st));
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wMonth, 1);
    EXPECT_EQ(st.wYear, 1900);
    EXPECT_EQ(st.wHour, 0);
    EXPECT_EQ(st.wSecond, 0);
    // The same before day 0: 29 December 23:59:59.6 is 30 December 00:00.
    ASSERT_TRUE(VariantTimeToSystemTime(-1.0 - 86399.6 / 86400.0, &st));
    EXPECT_EQ(st.wDay, 30);
    EXPECT_EQ(st.wHour, 0);
    // 2000-01-01 was a Saturday.
    ASSERT_TRUE(VariantTimeToSystemTime(36526.0, &st));
    EXPECT_EQ(st.wDayOfWeek, 6);
}

TEST(OleDate, OutOfRangeAndInvalidPartsFail) {
    SYSTEMTIME st{};
    for (DATE d : {-657435.0, 2958466.0, 1e300, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(VariantTimeToSystemTime(d, &st)) << d;

    DATE number = 42;
    EXPECT_FALSE(OleDateFromParts(2023, 2, 29, 0, 0, 0, &number));
    EXPECT_FALSE(OleDateFromParts(99, 12, 31, 0, 0, 0, &number));
    EXPECT_FALSE(OleDateFromParts(10000, 1, 1, 0, 0, 0, &number));
    EXPECT_FALSE(OleDateFromParts(2020, 1, 1, 24, 0, 0, &number));
    EXPECT_FALSE(OleDateFromParts(2020, 1, 1, 0, 60, 0, &number));
    EXPECT_FALSE(OleDateFromParts(0, 0, 0, 12, 0, 0, &number));
    EXPECT_EQ(number, 42);
}
