#include "base/errors/Exception.h"
#include "base/errors/SystemMessages.h"
#include "platform/ComError.h"

#include <gtest/gtest.h>

namespace {

constexpr auto kUnknown = static_cast<std::uint32_t>(0x80040200u);
constexpr auto kFileNotFound = static_cast<std::uint32_t>(STG_E_FILENOTFOUND);

} // namespace

TEST(SystemMessages, AnUnknownNumberFailsInEachForm) {
    QByteArray bytes("old");
    EXPECT_FALSE(FormatSystemMessageA(bytes, kUnknown));
    EXPECT_TRUE(bytes.isEmpty());

    QString text = QStringLiteral("old");
    EXPECT_FALSE(FormatSystemMessageW(text, kUnknown));
    EXPECT_EQ(text, QStringLiteral("old"));

    try {
        FormatSystemMessage(text, kUnknown, QStringLiteral("x"));
        FAIL() << "no throw";
    } catch (const CMyException& error) {
        EXPECT_EQ(error.GetHResult(), HRESULT_FROM_WIN32(ERROR_MR_MID_NOT_FOUND));
        EXPECT_EQ(error.GetHResult(), static_cast<HRESULT>(0x8007013Du));
    }
    EXPECT_TRUE(text.isEmpty());
}

TEST(SystemMessages, TextsLoseTheirLineBreakAndTakeInsertsOnlyWhenGiven) {
    // The table's texts end with CR LF, as the system's do.
    ASSERT_TRUE(SystemMessageText(E_INVALIDARG).endsWith(QLatin1String("\r\n")));
    QByteArray bytes;
    EXPECT_TRUE(FormatSystemMessageA(bytes, static_cast<std::uint32_t>(E_INVALIDARG)));
    EXPECT_EQ(bytes, QByteArray("The parameter is incorrect."));

    QString text;
    EXPECT_TRUE(FormatSystemMessageW(text, kFileNotFound));
    EXPECT_EQ(text, QStringLiteral("%1 could not be found."));
    const QStringList arguments{QStringLiteral("/tmp/t.oht")};
    EXPECT_TRUE(FormatSystemMessageW(text, kFileNotFound, &arguments));
    EXPECT_EQ(text, QStringLiteral("/tmp/t.oht could not be found."));
    // A Win32 code finds the text of its HRESULT (5 is E_ACCESSDENIED's).
    EXPECT_TRUE(FormatSystemMessageW(text, 5));
    EXPECT_EQ(text, QStringLiteral("Access is denied."));

    FormatSystemMessage(text, kFileNotFound, QStringLiteral("/tmp/t.oht"));
    EXPECT_EQ(text, QStringLiteral("/tmp/t.oht could not be found."));
    // An insert holding "%1" is not expanded again; a missing one is empty.
    FormatSystemMessage(text, kFileNotFound, QStringLiteral("%1"));
    EXPECT_EQ(text, QStringLiteral("%1 could not be found."));
    FormatSystemMessage(text, kFileNotFound);
    EXPECT_EQ(text, QStringLiteral(" could not be found."));
}

TEST(SystemMessages, Win32CodesBecomeHresults) {
    EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
    EXPECT_EQ(HRESULT_FROM_WIN32(-5), -5);
    EXPECT_EQ(HRESULT_FROM_WIN32(5), E_ACCESSDENIED);
    EXPECT_EQ(HRESULT_FROM_WIN32(0x1000E), E_OUTOFMEMORY);
}
