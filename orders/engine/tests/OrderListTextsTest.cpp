// What the order list reads out of its text columns, without a server: the
// kind of an item, display names, item texts and product options.
#include "orders/engine/QuenvarDetailColumns.h"
#include "orders/engine/QuenvarItemKind.h"

#include <gtest/gtest.h>

namespace {

TEST(QuenvarItemKind, TheFirstTargetPresentElseTheJob) {
    const struct {
        QuenvarItemTargets targets;
        QuenvarItemKind kind;
    } cases[] = {
            {{true, true, true, true, true}, QuenvarItemSubject},
            {{false, true, true, true, false}, QuenvarItemFamily},
            {{false, false, true, true, true}, QuenvarItemFolder},
            {{false, false, false, true, true}, QuenvarItemTicket},
            {{false, false, false, false, false}, QuenvarItemJob},
            {{false, false, false, false, true}, QuenvarItemJobToIdentify},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuenvarItemKindOf(c.targets), c.kind) << c.kind;
}

TEST(QuenvarDisplayName, FullNameThenTheNamePartsThenTheId) {
    const struct {
        const char *full, *first, *middle, *last, *id, *name;
    } cases[] = {
            {"", "Ann", "", "Lee", "417", "Ann  Lee, 417"},
            {"Ann Lee ", "", "", "", "7", "Ann Lee, 7"},
            {"", "", "", "", "", ""},
            {"", "", "", "", "9", "9"},
            {" The Does", " Ann", "B", "Doe ", "", "The Does, Ann B Doe"},
            {"   ", "", "", "", "", ""},
            {"", "Zo\xc3\xab ", "", "M\xc3\xbcller", "", "Zo\xc3\xab  M\xc3\xbcller"},
    };
    QByteArray buffer;
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(QuenvarDisplayName(QString::fromUtf8(c.full), QString::fromUtf8(c.first), QString::fromUtf8(c.middle),
                                     QString::fromUtf8(c.last), QString::fromUtf8(c.id)),
                  name)
                << c.name;
        // The order list makes the same name from the columns' bytes.
        EXPECT_EQ(QuenvarDisplayNameFromUtf8(c.full, c.first, c.middle, c.last, c.id, buffer), name) << c.name;
    }
}

TEST(QuenvarItemTexts, PartsWithAColonAndTheirEscapes) {
    const OrderItemTexts texts = ParseQuenvarItemTexts("a&colon;b:x&upright;y|c|A&colon;B:second|d:|:e");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts.at("a:b"), "x|y"); // the first of names equal but for case stays
    EXPECT_EQ(texts.at("d"), "");
    EXPECT_EQ(texts.at(""), "e");
    EXPECT_TRUE(ParseQuenvarItemTexts("").empty());
}

TEST(QuenvarProductOptions, NamesTrimmedAndLowerCasedTheFirstOneStays) {
    const QMap<QString, QString> options =
            ParseQuenvarProductOptions("Size=8x10, Finish=Gloss,size=5x7,=x,\"Note=a,b\",Flag,Text=1&comma;2");
    const QMap<QString, QString> expected{
            {"size", "8x10"}, {"finish", "Gloss"}, {"note", "a,b"}, {"flag", ""}, {"text", "1,2"}};
    EXPECT_EQ(options, expected);
    EXPECT_TRUE(ParseQuenvarProductOptions("").isEmpty());
}

} // namespace
