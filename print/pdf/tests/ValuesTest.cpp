// The text form of values: what each kind writes, at levels 0, 1 and 2,
// and the two number notations (file reals and content-stream numbers).
#include "print/pdf/Error.h"
#include "print/pdf/Numbers.h"
#include "print/pdf/Object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pdf;

namespace {

Dictionary PageDictionary() {
    Dictionary page("Page");
    page["Parent"] = ObjectRef{2};
    page["MediaBox"] = Array{0.0, 0.0, 612.0, 792.0};
    Dictionary images;
    images["Img1"] = ObjectRef{3};
    Dictionary resources;
    resources["XObject"] = images;
    page["Resources"] = resources;
    page["Contents"] = ObjectRef{4};
    return page;
}

Dictionary Empty() {
    return Dictionary();
}

struct TextCase {
    const char* what;
    Object value;
    int level;
    QByteArray text;
};

TEST(PdfValues, TextFormOfEachKindAndLevel) {
    Dictionary withArrayOfDictionaries;
    withArrayOfDictionaries["Kids"] = Array{PageDictionary(), Empty()};
    const TextCase cases[] = {
            {"true", true, 0, "true"},
            {"false", false, 0, "false"},
            {"integer", 612, 0, "612"},
            {"negative integer", -3, 0, "-3"},
            {"whole real", 612.0, 0, "612.0"},
            {"zero real", 0.0, 0, "0.0"},
            {"real rounded to one digit", 0.25, 0, "0.2"},
            {"negative real", -0.5, 0, "-0.5"},
            {"literal with escapes", Object::Literal("a\\b(c)"), 0, "(a\\\\b\\(c\\))"},
            {"byte string", Object::Bytes(QByteArray("\x00\xAB\x7F", 3)), 0, "<00ab7f>"},
            {"name", Object::Name("DeviceRGB"), 0, "/DeviceRGB"},
            {"reference", ObjectRef{7}, 0, "7 0 R"},
            {"empty array", Array{}, 0, "[ ]"},
            {"array", Array{1, 2.0, Object::Name("X")}, 2, "[ 1 2.0 /X ]"},
            {"dictionary at level 0", PageDictionary(), 0,
             "<< /Type /Page /Parent 2 0 R /MediaBox [ 0.0 0.0 612.0 792.0 ] "
             "/Resources << /XObject << /Img1 3 0 R >> >> /Contents 4 0 R >>"},
            {"empty dictionary at level 0", Empty(), 0, "<< >>"},
            {"dictionary at level 1", PageDictionary(), 1,
             "<<\r\n\t/Type /Page\r\n\t/Parent 2 0 R\r\n\t/MediaBox [ 0.0 0.0 612.0 792.0 ]\r\n"
             "\t/Resources <<\r\n\t\t/XObject <<\r\n\t\t\t/Img1 3 0 R\r\n\t\t>>\r\n\t>>\r\n"
             "\t/Contents 4 0 R\r\n>>"},
            {"dictionary at level 2", PageDictionary(), 2,
             "<<\r\n\t\t/Type /Page\r\n\t\t/Parent 2 0 R\r\n\t\t/MediaBox [ 0.0 0.0 612.0 792.0 ]\r\n"
             "\t\t/Resources <<\r\n\t\t\t/XObject <<\r\n\t\t\t\t/Img1 3 0 R\r\n\t\t\t>>\r\n\t\t>>\r\n"
             "\t\t/Contents 4 0 R\r\n\t>>"},
            {"empty dictionary at level 1", Empty(), 1, "<<\r\n>>"},
            {"empty dictionary at level 2", Empty(), 2, "<<\r\n\t>>"},
            {"dictionaries in an array stay flat", withArrayOfDictionaries, 1,
             "<<\r\n\t/Kids [ << /Type /Page /Parent 2 0 R /MediaBox [ 0.0 0.0 612.0 792.0 ] "
             "/Resources << /XObject << /Img1 3 0 R >> >> /Contents 4 0 R >> << >> ]\r\n>>"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.value.Text(c.level), c.text) << c.what;
}

TEST(PdfValues, DictionaryKeepsFirstOrderAndTypeFirst) {
    Dictionary page = PageDictionary();
    page["Parent"] = ObjectRef{9};
    EXPECT_EQ(Object(page).Text(0), "<< /Type /Page /Parent 9 0 R /MediaBox [ 0.0 0.0 612.0 792.0 ] "
                                    "/Resources << /XObject << /Img1 3 0 R >> >> /Contents 4 0 R >>");
    ASSERT_NE(page.Find("Contents"), nullptr);
    EXPECT_EQ(page.Find("Contents")->GetKind(), Object::Kind::Reference);
    EXPECT_EQ(page.Find("Missing"), nullptr);
}

TEST(PdfValues, ContentNumbersAreShortGeneralFormWithoutExponent) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
            {612, "612"},     {0.5, "0.5"},          {0, "0"},
            {-0.0, "-0"},     {1.0 / 3, "0.333333"}, {123456.7, "123457"},
            {-2.25, "-2.25"}, {2.5e-5, "0.000025"},  {1e-9, "0"},
            {-1e-9, "-0"},    {1234567, "1234567"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatContentNumber(c.value), QByteArray(c.text)) << c.value;
}

TEST(PdfValues, NumbersAPdfCannotHoldAreRefused) {
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(FormatContentNumber(bad), Error);
        EXPECT_THROW(Object(bad).Text(), Error);
    }
}

} // namespace
