#include "platform/ComError.h"
#include "platform/Guid.h"
#include <gtest/gtest.h>

TEST(Guid, TextFormRoundTrips) {
    const GUID g = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    EXPECT_EQ(g.ToString(), QStringLiteral("{12345678-9ABC-DEF0-0123-456789ABCDEF}"));
    GUID back{};
    ASSERT_TRUE(GUID::FromString(QStringLiteral("{12345678-9abc-def0-0123-456789abcdef}"), &back));
    EXPECT_EQ(back, g);
    ASSERT_TRUE(GUID::FromString(QStringLiteral("12345678-9ABC-DEF0-0123-456789ABCDEF"), &back));
    EXPECT_EQ(back, g);
    ASSERT_TRUE(GUID::FromString(GUID_NULL.ToString(), &back));
    EXPECT_TRUE(back.IsNull());

    for (const char* bad : {"", "{12345678-9ABC-DEF0-0123-456789ABCDE}", "{1234567G-9ABC-DEF0-0123-456789ABCDEF}",
                            "12345678-9ABC-DEF0-0123-456789ABCDEF}"})
        EXPECT_FALSE(GUID::FromString(QString::fromLatin1(bad), &back)) << bad;

    const GUID a = GUID::Create();
    EXPECT_FALSE(a.IsNull());
    EXPECT_NE(a, GUID::Create());
}

TEST(ComError, MessagesAndErrorInfo) {
    struct Case {
        HRESULT hr;
        const char* message;
    } cases[] = {
            {E_FAIL, "Unspecified error"},
            {E_INVALIDARG, "The parameter is incorrect."},
            {DISP_E_OVERFLOW, "Out of present range."},
            {static_cast<HRESULT>(0x80040201u), "IDispatch error #1"},
            {static_cast<HRESULT>(0x8FFF0001u), "Unknown error 0x8FFF0001"},
    };
    for (const Case& c : cases) {
        const ComError e(c.hr);
        EXPECT_EQ(e.Error(), c.hr);
        EXPECT_EQ(e.ErrorMessage(), QLatin1String(c.message));
        EXPECT_STREQ(e.what(), c.message);
        EXPECT_FALSE(e.HasErrorInfo());
        EXPECT_TRUE(e.Description().isEmpty());
    }

    const GUID iid = GUID::Create();
    try {
        ThrowComError(E_ACCESSDENIED, ErrorInfo{QStringLiteral("No access"), QStringLiteral("Store"), iid});
        FAIL() << "no throw";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Error(), E_ACCESSDENIED);
        EXPECT_TRUE(e.HasErrorInfo());
        EXPECT_EQ(e.Description(), QStringLiteral("No access"));
        EXPECT_EQ(e.Source(), QStringLiteral("Store"));
        EXPECT_EQ(e.Guid(), iid);
    }
}
