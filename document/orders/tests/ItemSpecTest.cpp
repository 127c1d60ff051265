// Item specifications without a server: the options text both ways, key
// strings, folding products into options and the package options text.
#include "document/orders/ItemSpec.h"

#include <gtest/gtest.h>

namespace {

// The text names portrait before group, but the groups are kept sorted by name, so the written
// text starts with group. The blanks and the line break between elements are skipped when reading
// and are not written back.
TEST(ItemSpec, ParsesGroupsAndWritesThemInMapOrder) {
    const ItemSpec spec =
            ItemSpec::Parse("", "P", "  <portrait>item-key=A,pose=2</portrait>\n<group>subtype=1</group>", 1);
    EXPECT_EQ(spec.options.size(), 2u);
    EXPECT_EQ(spec.ToString(), "<group>subtype=1</group><portrait>item-key=A,pose=2</portrait>");
    EXPECT_TRUE(ItemSpec::Parse("", "", "", 1).options.empty());
    // An element without its closing tag ends the text.
    const ItemSpec cut = ItemSpec::Parse("", "", "<portrait>item-key=A</portrait><composite>subtype", 1);
    EXPECT_EQ(cut.options.size(), 1u);
    EXPECT_EQ(cut.options.at("portrait").at("item-key"), "A");
}

TEST(ItemSpec, ValuesSurviveWritingAndReading) {
    const struct {
        const char* value;
        const char* written;
    } cases[] = {
            {"a,b<c", "a&comma;b&lt;c"},
            {"line\nfeed", "line&#xA;feed"},
            {"&comma;", "&amp;comma;"},
            {"x&y", "x&amp;y"},
    };
    // A comma separates pairs and "<" opens a tag, so neither can stand bare in a value. The
    // ampersand is escaped too, or a value that really holds "&comma;" would come back as a plain
    // comma.
    for (const auto& c : cases) {
        ItemSpec spec;
        spec.options["portrait"]["pose"] = QString::fromUtf8(c.value);
        const QString text = spec.ToString();
        EXPECT_EQ(text, QStringLiteral("<portrait>pose=") + c.written + "</portrait>") << c.value;
        EXPECT_EQ(ItemSpec::Parse("", "", text, 1).options["portrait"]["pose"], QString::fromUtf8(c.value)) << c.value;
    }
    // Read as stored by others: a literal "&comma;" and a character reference.
    const ItemSpec read = ItemSpec::Parse("", "", "<g>a=x&comma;y,b=1&#10;2,c=&#x41;</g>", 1);
    EXPECT_EQ(read.options.at("g").at("a"), "x,y");
    EXPECT_EQ(read.options.at("g").at("b"), "1\n2");
    EXPECT_EQ(read.options.at("g").at("c"), "A");
    // A quoted pair runs to the quote before the comma.
    const ItemSpec quoted = ItemSpec::Parse("", "", "<g>\"k=v,w\",x=1</g>", 1);
    // The quotes enclose key and value together, so the comma in "v,w" does not end the pair. They
    // belong to neither the key nor the value that is read.
    EXPECT_EQ(quoted.options.at("g").at("k"), "v,w");
    EXPECT_EQ(quoted.options.at("g").at("x"), "1");
}

// A key string joins values with "%" at fixed positions. A portrait has item-key at position 1 and
// view at position 3, so a view alone is "%%%V": dropping a separator would turn it into another
// value. A missing group or an unknown kind gives an empty string, not bare separators.
TEST(ItemSpec, KeyStringsLeaveGapsForMissingValues) {
    const struct {
        const char* text;
        int kind;
        const char* keys;
    } cases[] = {
            {"<portrait>view=V</portrait>", ItemSpecPortrait, "%%%V"},
            {"<portrait>item-key=K,view=V</portrait>", ItemSpecPortrait, "%K%%V"},
            {"<composite>version=3</composite>", ItemSpecComposite, "%3"},
            {"<group>subtype=2,version=B</group>", ItemSpecGroup, "2%B"},
            {"<group>subtype=2</group>", ItemSpecComposite, ""},
            {"<portrait>view=V</portrait>", 7, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ItemSpec::Parse("", "", c.text, 1).GetKeyString(c.kind), c.keys) << c.text;
}

TEST(ItemSpec, ParseListFoldsProductsIntoOptions) {
    ItemSpec spec;
    // The first value of the portrait product, T12, becomes the code and its count of 2 the
    // copies. The composite product adds options but does not touch either.
    spec.products = {{ItemSpecPortrait, "T12%K%%V", 2}, {ItemSpecComposite, "1%B", 1}};
    ItemSpec plain;
    // A specification that already has a code keeps it together with its own copies, so the T9 and
    // the count of 1 in its product do not replace P and 3.
    plain.code = "P";
    plain.copies = 3;
    plain.products = {{ItemSpecPortrait, "T9%X", 1}};
    const QList<ItemSpec> folded = ItemSpec::ParseList({spec, plain});
    ASSERT_EQ(folded.size(), 2);
    EXPECT_EQ(folded[0].code, "T12");
    EXPECT_EQ(folded[0].copies, 2);
    EXPECT_TRUE(folded[0].products.isEmpty());
    EXPECT_EQ(folded[0].options.at("portrait"), (std::map<QString, QString>{{"item-key", "K"}, {"view", "V"}}));
    EXPECT_EQ(folded[0].options.at("composite"), (std::map<QString, QString>{{"subtype", "1"}, {"version", "B"}}));
    EXPECT_EQ(folded[1].code, "P");
    EXPECT_EQ(folded[1].copies, 3);
}

TEST(ItemSpec, ProductValuesAndPackageOptionsText) {
    const ItemSpecProduct product{ItemSpecPortrait, "T%K%P", 1};
    EXPECT_EQ(product.GetValue(0), "T");
    EXPECT_EQ(product.GetValue(2), "P");
    // A position past the last value gives an empty text, while -1 asks for the whole key string
    // unsplit.
    EXPECT_EQ(product.GetValue(3), "");
    EXPECT_EQ(product.GetValue(-1), "T%K%P");
    EXPECT_EQ(PackageOptionsText("<a>1</a><b>x&comma;y</b>"), "1; x,y");
    // An element without a name adds nothing. In the next case the unclosed element ends the
    // reading, but the value found before it stays.
    EXPECT_EQ(PackageOptionsText("<>1</>"), "");
    EXPECT_EQ(PackageOptionsText("<a>1</a><b>open"), "1");
}

} // namespace
