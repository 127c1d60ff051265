// Row labels: the styles, the order, the fixed texts and the decorations,
// and the settings kept as the properties of a real template holder.
#include "imaging/design/Holders.h"
#include "pages/RowNames.h"
#include "platform/ComError.h"

#include <gtest/gtest.h>

namespace {

// Checks how row labels follow from a RowNamesSettings value, and how those settings are kept as
// named properties of a holder. On starts from the default settings, switches labelling on and
// sets style and order; tests then change fields of that copy, so a case shows just what differs.
// RowNames works from settings handed to it, while ImageRowNames reads and writes them through the
// holder.
RowNamesSettings On(int naming, int order = 0) {
    RowNamesSettings s;
    s.On = true;
    s.Naming = naming;
    s.Order = order;
    return s;
}

// Settings go in first, because BuildRowNames takes no settings of its own and works from those
// the object holds.
QStringList Labels(const RowNamesSettings& settings, int count) {
    RowNames names;
    names.SetSettings(settings);
    return names.BuildRowNames(count);
}

QStringList List(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

TEST(RowNames, StylesOrdersAndFixedTexts) {
    RowNamesSettings front = On(RowNamingOrdinal);
    front.FrontNameOn = true;
    front.FrontName = QStringLiteral("Front Row");
    front.ReplaceRow = QStringLiteral("Line");
    RowNamesSettings frontBackwards = front;
    frontBackwards.Order = kRowOrderFromFront;
    // Serves two cases. With one row the single-row text wins over the back and front names and
    // gives Everyone; with two rows that text does not apply and the labels are Back and Front.
    RowNamesSettings single = On(0);
    single.Override1On = true;
    single.Override1Single = QStringLiteral("Everyone");
    single.BackNameOn = single.FrontNameOn = true;
    single.BackName = QStringLiteral("Back");
    single.FrontName = QStringLiteral("Front");
    RowNamesSettings fixedEnds = single;
    // Applies to three rows and replaces the second label, leaving Row 1 and Row 3 as they are.
    RowNamesSettings middle = On(0);
    middle.Override3On = true;
    middle.Override3Middle = QStringLiteral("Middle");
    // Both texts go around the finished label, so the word style gives "Row " + "Row One" + ":".
    RowNamesSettings decorated = On(RowNamingWord);
    decorated.Prepend = QStringLiteral("Row ");
    decorated.Append = QStringLiteral(":");
    // Reversing the order turns the numbering round, but the front text keeps the last place in
    // the list. Four rows therefore read Fourth, Third, Second and then Front Line, where First
    // Line would have stood.
    const struct {
        const char* what;
        RowNamesSettings settings;
        int count;
        QStringList labels;
    } cases[] = {
            {"off", RowNamesSettings(), 4, {}},
            {"one", On(0), 1, List({"Row 1"})},
            {"two", On(0), 2, List({"Row 1", "Row 2"})},
            {"two from the front", On(0, kRowOrderFromFront), 2, List({"Row 2", "Row 1"})},
            {"style 7 as style 0", On(7), 3, List({"Row 1", "Row 2", "Row 3"})},
            {"words", On(RowNamingWord), 4, List({"Row One", "Row Two", "Row Three", "Row Four"})},
            {"front line", front, 4, List({"First Line", "Second Line", "Third Line", "Front Line"})},
            {"front line backwards", frontBackwards, 4,
             List({"Fourth Line", "Third Line", "Second Line", "Front Line"})},
            {"the only row", single, 1, List({"Everyone"})},
            {"two fixed ends", fixedEnds, 2, List({"Back", "Front"})},
            {"middle of three", middle, 3, List({"Row 1", "Middle", "Row 3"})},
            {"below one", On(0), 0, {}},
            {"negative", On(0), -3, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Labels(c.settings, c.count), c.labels) << c.what;

    // Out-of-range words stay empty, and are still decorated.
    const QStringList words = Labels(On(RowNamingWord), 21);
    ASSERT_EQ(words.size(), 21);
    EXPECT_EQ(words[18], QStringLiteral("Row Nineteen"));
    EXPECT_EQ(words[19], QString());
    EXPECT_EQ(words[20], QString());
    const QStringList ordinals = Labels(On(RowNamingOrdinal), 21);
    EXPECT_EQ(ordinals[19], QStringLiteral("Twentieth Row"));
    EXPECT_EQ(ordinals[20], QString());
    EXPECT_EQ(Labels(decorated, 21)[20], QStringLiteral("Row :"));
    EXPECT_EQ(Labels(decorated, 2)[0], QStringLiteral("Row Row One:"));
}

TEST(RowNames, TheSuffixStyleLooksAtTheLastDigitOnly) {
    RowNames names;
    names.SetSettings(On(RowNamingSuffix));
    // The last digits 1, 2 and 3 give st, nd and rd, and the rest give th. The label number is the
    // index plus one, so index 2147483646 reaches the largest int without overflowing.
    const struct {
        int row;
        const char* label;
    } cases[] = {{1, "1st Row"},
                 {2, "2nd Row"},
                 {3, "3rd Row"},
                 {4, "4th Row"},
                 {10, "10th Row"},
                 {11, "11st Row"},
                 {12, "12nd Row"},
                 {13, "13rd Row"},
                 {21, "21st Row"},
                 {111, "111st Row"},
                 {2147483647, "2147483647th Row"}};
    for (const auto& c : cases)
        EXPECT_EQ(names.GetRowLabel(c.row - 1), QString::fromLatin1(c.label)) << c.row;
    // Index -1 would be row 0, which has no label.
    EXPECT_EQ(names.GetRowLabel(-1), QString());
}

TEST(RowNames, SettingsLiveOnTheHolder) {
    const auto holder = pmvImage::Holder::make();
    ImageRowNames empty(holder);
    // A holder without any properties reads as switched off, so no labels are built, yet the
    // delimiter still has its default.
    EXPECT_FALSE(empty.GetSettings().On);
    EXPECT_TRUE(empty.BuildRowNames(3).isEmpty());
    EXPECT_EQ(empty.GetSettings().Delimiter, QStringLiteral(": "));

    // A text property converts to a 16-bit integer; one that does not fails.
    const auto texts = pmvImage::Holder::make();
    texts->setNamedValue(QStringLiteral("On"), Variant::FromI2(1));
    texts->setNamedValue(QStringLiteral("Naming"), Variant::FromBstr(QStringLiteral("2")));
    EXPECT_EQ(ImageRowNames(texts).GetSettings().Naming, RowNamingSuffix);
    EXPECT_EQ(ImageRowNames(texts).BuildRowNames(1), List({"1st Row"}));
    texts->setNamedValue(QStringLiteral("Naming"), Variant::FromBstr(QStringLiteral("second")));
    EXPECT_THROW(ImageRowNames(texts).GetSettings(), ComError);

    RowNamesSettings wide = On(0);
    // Cut to 16 bits this becomes 70000 - 65536 = 4464, so a value that went through the holder
    // can be told from one that did not.
    wide.Order = 70000; // beyond 16 bits
    wide.FrontName = QStringLiteral("Front");
    // The order of calls decides the result. This object has read its settings before SetSettings,
    // so it later returns the copy it keeps, with 70000 intact.
    ImageRowNames read(holder);
    read.GetSettings();
    read.SetSettings(wide);
    EXPECT_EQ(read.GetSettings(), wide); // the kept settings
    // Nothing has been read here before SetSettings, so the first GetSettings takes the values
    // from the holder's properties, where the order is 4464.
    ImageRowNames unread(pmvImage::Holder::make());
    unread.SetSettings(wide);
    EXPECT_EQ(unread.GetSettings().Order, static_cast<std::int16_t>(70000)); // read back, cut to 16 bits
    EXPECT_EQ(unread.GetSettings().FrontName, QStringLiteral("Front"));
    // Without a holder, reading throws instead of returning default settings.
    EXPECT_THROW(ImageRowNames(nullptr).GetSettings(), ComError);
}

} // namespace
