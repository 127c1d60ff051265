#include "base/EmailAddress.h"
#include "base/FitCentred.h"
#include "base/SaturatingAtoi.h"
#include "base/SystemUtils.h"

#include <QSysInfo>

#include <gtest/gtest.h>

#include <climits>
#include <unistd.h>

TEST(SystemUtilsTest, OperatorIdentityIsLoginAtHost) {
    EXPECT_FALSE(GetUserNameText().isEmpty());
    EXPECT_EQ(GetComputerNameText(), QSysInfo::machineHostName());
    EXPECT_EQ(GetUserAtComputer(), GetUserNameText() + QLatin1Char('@') + GetComputerNameText());
}

TEST(SystemUtilsTest, RandomIntStaysInItsRange) {
    InitRandom();
    InitRandom();
    bool seen[7] = {};
    for (int i = 0; i < 2000; ++i) {
        const int v = RandomInt(6, true);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        seen[v] = true;
    }
    for (int v = 1; v <= 6; ++v)
        EXPECT_TRUE(seen[v]) << v;
    for (int i = 0; i < 200; ++i) {
        const int v = RandomInt(INT_MAX, false);
        ASSERT_GE(v, 0);
        const int w = RandomInt(-10, false);
        ASSERT_GE(w, -10);
        ASSERT_LE(w, 0);
    }
    EXPECT_EQ(RandomInt(0, false), 0);
    EXPECT_EQ(RandomInt(1, true), 1);
}

TEST(SystemUtilsTest, RandomBytesFillOddLengths) {
    unsigned char buffer[67] = {};
    RandomBytes(buffer, sizeof buffer);
    int nonZero = 0;
    for (unsigned char b : buffer)
        nonZero += b != 0;
    EXPECT_GT(nonZero, 40); // all-zero tails would show a short fill
    EXPECT_NE(buffer[66] | buffer[65] | buffer[64], 0);
}

TEST(SystemUtilsTest, ValidateEmailAddresses) {
    struct {
        const char* text;
        bool valid;
    } cases[] = {
            {"anna@example.com;bob.smith@mail.example.org", true},
            {"anna@example.com,bob@example.com", true},
            {"anna@example.com; bob@example.com", false}, // blank after the separator
            {"anna@example.com;", false},
            {"anna@localhost", false}, // no dot in the domain
            {"", false},
            {"a b@example.com", false},
            {"o'neil+tag@example.co.uk", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidateEmailAddresses(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(SystemUtilsTest, FitCentredKeepsProportionsAndCentres) {
    EXPECT_EQ(FitCentred(QRect(0, 0, 100, 50), 1, 1), QRect(25, 0, 50, 50));
    EXPECT_EQ(FitCentred(QRect(10, 20, 100, 50), 0, 3), QRect(10, 20, 100, 50));
    // An odd spare pixel goes to the left margin: 101 - 50 = 51 -> 26 left.
    EXPECT_EQ(FitCentred(QRect(0, 0, 101, 50), 1, 1), QRect(26, 0, 50, 50));
    EXPECT_EQ(FitCentred(QRect(0, 0, 30, 90), 2, 3), QRect(0, 23, 30, 45));
    EXPECT_EQ(ScaleCentred(QRect(0, 0, 10, 10), 1.5f, 3, 3), QRect(3, 3, 5, 5));
}

TEST(SystemUtilsTest, SaturatingAtoiClampsInsteadOfWrapping) {
    struct {
        const char* text;
        int value;
    } cases[] = {
            {"42", 42},
            {"  -17xyz", -17},
            {"+8", 8},
            {"", 0},
            {"abc", 0},
            {"- 5", 0},
            {"2147483647", INT_MAX},
            {"2147483648", INT_MAX},
            {"-2147483648", INT_MIN},
            {"-2147483649", INT_MIN},
            {"99999999999999999999999", INT_MAX},
            {"4294967297", INT_MAX},
            {"\t\n 007", 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaturatingAtoi(c.text), c.value) << c.text;
        EXPECT_EQ(SaturatingAtoi(QString::fromUtf8(c.text)), c.value) << c.text;
    }
    EXPECT_EQ(SaturatingAtoi(static_cast<const char*>(nullptr)), 0);
}
