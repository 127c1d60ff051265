/*
 * Checks the XML files that describe compound layouts and multi-layouts, from the setters through
 * ToXml and Save to Load. The writers are compared byte for byte with golden files, and the
 * readers are run over tables of accepted and refused documents. Paper sizes get tests of their
 * own, since a size must survive the way to text and back unchanged. The last test reads a
 * multi-layout from a database blob and checks which member names may be joined to a folder.
 */
#include "base/errors/Exception.h"
#include "base/sql/Sqlite.h"
#include "templates/layouts/CompoundLayoutFile.h"
#include "templates/DesignErrors.h"
#include "templates/DesignSource.h"
#include "templates/layouts/MultiLayoutFile.h"
#include "templates/DesignHeader.h"
#include "templates/layouts/NewTemplateSizes.h"
#include "templates/tests/GoldenFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Replaces a file of the same name, so a table of cases can reuse one. The QFile closes and
// flushes when the function returns, before the caller loads the path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Checks that the file is well-formed, by a parser other than the one under test. If xmllint is
// not installed or takes longer than 30 seconds the answer is false, and the calling test fails
// rather than skips.
bool xmllintAccepts(const QString& path) {
    QProcess lint;
    lint.start("xmllint", {"--noout", path});
    return lint.waitForFinished(30000) && lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0;
}

// Holds the same values as compound.pct; change both together. The apostrophe, the ampersand and
// the umlauts make the writer escape and encode. It has no file name, so it serves ToXml but
// cannot be saved as it is.
DesignCompoundLayoutFile goldenCompound() {
    DesignCompoundLayoutFile file;
    file.SetDescription("Kid's pack");
    file.SetKey("K");
    file.SetPriceCode("P1");
    file.SetLimitCode("A;B");
    file.SetPaperSize({PaperMillimetre, 254.5f, LayoutTopDown});
    file.SetLayout(0, "a.plt", true);
    file.SetLayout(1, "b.plt", false);
    // Index 99 is past the end, so this becomes the third layout.
    file.SetLayout(99, QStringLiteral("Größe & Co.plt"), true);
    return file;
}

TEST(CompoundLayoutFile, WriterMatchesGoldenAndReadsBack) {
    QTemporaryDir dir;
    DesignCompoundLayoutFile file = goldenCompound();
    EXPECT_EQ(file.ToXml(), ReadFileBytes(kTemplatesGolden + "/compound.pct"));

    file.New(dir.filePath("pack.pct"), true);
    EXPECT_EQ(file.GetName(), "pack.pct");
    // The assignment replaces the whole object, name included, so the saving below goes through a
    // second object that keeps the name New gave it.
    file = goldenCompound();
    DesignCompoundLayoutFile named;
    named.New(dir.filePath("pack.pct"), false);
    // No pack-layout size known yet: relative 1 by 1, taken as 1 inch.
    EXPECT_EQ(named.GetPaperSize().units, PaperInch);
    EXPECT_FLOAT_EQ(named.GetPaperSize().size, 1.0f);
    pmvImage::MeasuredSize packLayout;
    packLayout.units = pmvImage::UnitsInch;
    packLayout.width = 4;
    packLayout.height = 6;
    // This size is kept outside the file object and is picked up by later calls of New, so the
    // check of the unknown size has to come before it.
    SetNewTemplateSize(DesignKindPackLayout, packLayout);
    named.New(dir.filePath("pack.pct"), true);
    // The paper takes the pack layout's height: 6 inch x 25.4 = 152.4 mm. The cast matters because
    // the record holds a float and is compared exactly.
    EXPECT_EQ(named.GetPaperSize(), (PaperRecord{PaperMillimetre, float(6 * 25.4), LayoutLeftRight}));
    packLayout.units = pmvImage::UnitsAbstract;
    SetNewTemplateSize(DesignKindPackLayout, packLayout);
    named.New(dir.filePath("pack.pct"), true);
    // Abstract units have no length in the real world, so the 4 by 6 is not used and the paper
    // falls back to 10 inch.
    EXPECT_EQ(named.GetPaperSize(), (PaperRecord{PaperInch, 10.0f, LayoutLeftRight}));
    named.SetDescription("Kid's pack");
    named.SetKey("K");
    named.SetPriceCode("P1");
    named.SetLimitCode("A;B");
    named.SetPaperSize({PaperMillimetre, 254.5f, LayoutTopDown});
    named.SetLayout(0, "a.plt", true);
    named.SetLayout(1, "b.plt", false);
    // Index 2 equals the number of layouts and appends, just as 99 does in goldenCompound, so the
    // saved bytes can match the same golden file.
    named.SetLayout(2, QStringLiteral("Größe & Co.plt"), true);
    ASSERT_TRUE(named.IsModified());
    named.Save();
    EXPECT_FALSE(named.IsModified());
    const QString path = dir.filePath("pack.pct");
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(kTemplatesGolden + "/compound.pct"));
    EXPECT_TRUE(xmllintAccepts(path));

    DesignCompoundLayoutFile read;
    ASSERT_TRUE(read.Load(DesignSource::FromFile(path)));
    // The folder is absolute and ends with a slash.
    EXPECT_EQ(read.GetFolder(), QDir(dir.path()).absolutePath() + "/");
    EXPECT_EQ(read.GetDescription(), "Kid's pack");
    EXPECT_EQ(read.GetLimitCode(), "A;B");
    EXPECT_TRUE(read.GetDefaultItem().isEmpty());
    EXPECT_EQ(read.GetPaperSize(), (PaperRecord{PaperMillimetre, 254.5f, LayoutTopDown}));
    ASSERT_EQ(read.GetLayouts().size(), 3);
    EXPECT_EQ(read.GetLayouts()[2].file, QStringLiteral("Größe & Co.plt"));
    EXPECT_FALSE(read.GetLayouts()[1].cutAfter);
    // Writing what was read gives the same bytes, so loading and saving a file does not alter it.
    EXPECT_EQ(read.ToXml(), ReadFileBytes(kTemplatesGolden + "/compound.pct"));
}

// Sequences such as %1 and %2 look like the place markers of QString::arg. If a name were inserted
// first and another arg call followed on the same text, that call would replace parts of the name.
TEST(CompoundLayoutFile, MemberNamesWithPercentMarkersReadBackAsSaved) {
    QTemporaryDir dir;
    const QStringList names = {"a%0.plt", "Sale 50%2off.plt", "%1%2%3.plt", "100%.plt"};
    DesignCompoundLayoutFile file;
    file.New(dir.filePath("percent.pct"), false);
    // The cut flag alternates, so a flag that slipped to a neighbouring layout would show up as
    // well as a damaged name.
    for (int i = 0; i < names.size(); ++i)
        file.SetLayout(i, names[i], i % 2 == 0);
    file.Save();

    DesignCompoundLayoutFile read;
    ASSERT_TRUE(read.Load(DesignSource::FromFile(dir.filePath("percent.pct"))));
    ASSERT_EQ(read.GetLayouts().size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(read.GetLayouts()[i].file, names[i]);
        EXPECT_EQ(read.GetLayouts()[i].cutAfter, i % 2 == 0) << names[i].toStdString();
    }
}

// A tab written as it is in an attribute reads back as a blank.
TEST(CompoundLayoutFile, TabsInValuesReadBackAsSaved) {
    QTemporaryDir dir;
    const QString text = QStringLiteral("Kids\tpack");
    DesignCompoundLayoutFile compound = goldenCompound();
    compound.SetDescription(text);
    compound.SetKey(text);
    compound.SetLayout(0, QStringLiteral("tab\t.plt"), true);
    DesignCompoundLayoutFile compoundRead;
    // ToXml works without a file name, so the test stores its bytes itself instead of calling New
    // and Save. An XML parser keeps a tab in an attribute only when it is written as a character
    // reference.
    ASSERT_TRUE(compoundRead.Load(DesignSource::FromFile(writeFile(dir, "tab.pct", compound.ToXml()))));
    EXPECT_EQ(compoundRead.GetDescription(), text);
    EXPECT_EQ(compoundRead.GetKey(), text);
    EXPECT_EQ(compoundRead.GetLayouts()[0].file, QStringLiteral("tab\t.plt"));
    EXPECT_EQ(compoundRead.ToXml(), compound.ToXml());

    DesignMultiLayoutFile multi;
    multi.SetDescription(text);
    multi.SetKey(text);
    multi.SetLayout(0, QStringLiteral("tab\t.plt"));
    DesignMultiLayoutFile multiRead;
    ASSERT_TRUE(multiRead.Load(DesignSource::FromFile(writeFile(dir, "tab.mlt", multi.ToXml()))));
    EXPECT_EQ(multiRead.GetDescription(), text);
    EXPECT_EQ(multiRead.GetKey(), text);
    // A multi-layout keeps plain file names, with no cut flag beside them.
    EXPECT_EQ(multiRead.GetLayouts(), QStringList{QStringLiteral("tab\t.plt")});
}

TEST(CompoundLayoutFile, OnlyDescriptionAndKeyWritesNoOptionalCodes) {
    DesignCompoundLayoutFile file;
    // A new file has no codes, and the golden file shows that they are left out. The paper size is
    // set because it is written in this case too.
    file.SetPaperSize({PaperInch, 10.0f, LayoutLeftRight});
    EXPECT_EQ(file.ToXml(), ReadFileBytes(kTemplatesGolden + "/compound-empty.pct"));
    // The C locale, whatever the user's.
    const QLocale saved;
    // German uses a decimal comma, so a writer that followed the default locale would give
    // 0,50inch, a text the reader refuses.
    QLocale::setDefault(QLocale(QLocale::German));
    file.SetPaperSize({PaperInch, 0.5f, LayoutLeftRight});
    // EXPECT and not ASSERT: a failing ASSERT would return before the locale is put back and leave
    // the later tests in German.
    EXPECT_TRUE(file.ToXml().contains("PaperSize='0.50inch'"));
    QLocale::setDefault(saved);
}

TEST(CompoundLayoutFile, SettersMarkModifiedOnlyOnChange) {
    DesignCompoundLayoutFile file;
    // The new file already holds these values, so setting them again is no change. A cut flag for
    // a layout that does not exist is refused and does not mark the file either.
    file.SetDescription("");
    file.SetPaperSize(PaperRecord());
    EXPECT_FALSE(file.SetCutAfter(0, false));
    EXPECT_FALSE(file.IsModified());
    file.SetLayout(0, "a", true);
    file.SetLayout(1, "b", true);
    file.SetLayout(2, "c", true);
    // The return value is the index really used: 99 appends as 3, while 1 names an existing layout
    // and replaces it.
    EXPECT_EQ(file.SetLayout(99, "d", true), 3);
    EXPECT_EQ(file.SetLayout(1, "x", true), 1);
    EXPECT_EQ(file.GetLayouts()[1].file, "x");
    EXPECT_TRUE(file.RemoveLayout(1));
    // After the removal three layouts are left, with indices 0 to 2, so 4 is out of range.
    EXPECT_FALSE(file.RemoveLayout(4));
    EXPECT_THROW(file.Save(), CMyException); // no name
}

TEST(CompoundLayoutFile, ReaderRules) {
    // The two-argument form of arg fills both markers in one pass, so a percent sign in one text
    // cannot be taken for the other's marker.
    const auto doc = [](const QString& layouts, const QString& header = QString()) {
        return QStringLiteral("<BrevamontDesign Type='CompoundLayout'><CompoundLayout Description='d'%1>%2"
                              "</CompoundLayout></BrevamontDesign>")
                .arg(header, layouts)
                .toUtf8();
    };
    struct Case {
        const char* what;
        QByteArray xml;
        bool accepted;
    };
    // Names of elements, attributes and the type match in any letter case, but a namespace prefix,
    // an unknown attribute, stray text or a second header refuses the whole file. The case cut
    // short keeps 60 bytes, which end inside the name of the Description attribute, so the parser
    // meets the end too early.
    const Case cases[] = {
            {"plain", doc("<Layout File='a'/>"), true},
            {"names in any case",
             "<brevamontdesign TYPE='compoundlayout'><compoundlayout description='d'>"
             "<layout FILE='a' cutafter='0'/></compoundlayout></brevamontdesign>",
             true},
            {"comments, processing instructions, declaration",
             "<?xml version='1.0' encoding='UTF-8'?><!-- c --><BrevamontDesign Type='CompoundLayout'><?pi x?>"
             "<CompoundLayout><Layout File='a'/></CompoundLayout></BrevamontDesign>",
             true},
            {"prefixed element", doc("<x:Layout xmlns:x='urn:x' File='a'/>"), false},
            {"undeclared prefix", doc("<x:Layout File='a'/>"), false},
            {"prefixed attribute", doc("<Layout xmlns:x='urn:x' x:File='a'/>"), false},
            {"CutAfter yes", doc("<Layout File='a' CutAfter='yes'/>"), false},
            {"three attributes", doc("<Layout File='a' CutAfter='1' Cut='1'/>"), false},
            {"unknown layout attribute", doc("<Layout Cut='1'/>"), false},
            {"text in a layout", doc("<Layout File='a'>text</Layout>"), false},
            {"text in the header", doc("text<Layout File='a'/>"), false},
            {"element in a layout", doc("<Layout File='a'><Layout/></Layout>"), false},
            {"unknown header attribute", doc("", " Colour='red'"), false},
            {"multi-layout type", "<BrevamontDesign Type='MultiLayout'><CompoundLayout/></BrevamontDesign>", false},
            {"root with two attributes",
             "<BrevamontDesign Type='CompoundLayout' X='1'><CompoundLayout/></BrevamontDesign>", false},
            {"two headers",
             "<BrevamontDesign Type='CompoundLayout'><CompoundLayout/><CompoundLayout/></BrevamontDesign>", false},
            {"not XML", "PK\x03\x04 zip", false},
            {"cut short", doc("<Layout File='a'/>").left(60), false},
            {"empty", "", false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        DesignCompoundLayoutFile file;
        const QString path = writeFile(dir, "case.pct", c.xml);
        EXPECT_EQ(file.Load(DesignSource::FromFile(path)), c.accepted) << c.what;
        if (!c.accepted) {
            // A refused file leaves no half-read state: neither the name nor the layouts read
            // before the error are kept.
            EXPECT_TRUE(file.GetName().isEmpty() && file.GetLayouts().isEmpty()) << c.what;
        }
    }
    DesignCompoundLayoutFile file;
    ASSERT_TRUE(file.Load(DesignSource::FromFile(writeFile(dir, "a.pct", doc("<Layout File='a'/>")))));
    EXPECT_TRUE(file.GetLayouts()[0].cutAfter); // a missing CutAfter cuts
    // Bytes as a source make Load throw, whereas a file with content that is not XML only answers
    // false.
    EXPECT_THROW(file.Load(DesignSource::FromBytes("x")), CMyException);
}

TEST(CompoundLayoutFile, PaperSizeTexts) {
    struct Case {
        const char* text;
        bool ok;
        // What the record holds after the call, on refusal too.
        float size;
        std::int32_t units;
    };
    // The number is stored before the unit is checked. "10" has no unit, so it is refused although
    // the size is already 10; "10,5mm" stops at the comma in the same way. A number that is not
    // above 0 or does not fit a float leaves the old 7.
    const Case cases[] = {
            {"10.00inch", true, 10, PaperInch},      {"10 inch", true, 10, PaperInch},
            {"254mm", true, 254, PaperMillimetre},   {" 0.50INCH", true, 0.5f, PaperInch},
            {"10", false, 10, PaperMillimetre},      {"-1mm", false, 7, PaperMillimetre},
            {"0.00inch", false, 7, PaperMillimetre}, {"1e-50inch", false, 7, PaperMillimetre}, // 0 as a float
            {"8.125inch", true, 8.125f, PaperInch},  {"abc", false, 7, PaperMillimetre},
            {"10,5mm", false, 10, PaperMillimetre},  {"1e39mm", false, 7, PaperMillimetre}, // would be written as "inf"
    };
    for (const Case& c : cases) {
        // The preset 7 mm tells an untouched record from a written one. Callers must not use the
        // size after a false answer without expecting either.
        PaperRecord record{PaperMillimetre, 7, LayoutLeftRight};
        EXPECT_EQ(ParsePaperSize(c.text, record), c.ok) << c.text;
        EXPECT_FLOAT_EQ(record.size, c.size) << c.text;
        EXPECT_EQ(record.units, c.units) << c.text;
    }
}

// The size a file is saved with reads back as the very same float: two
// decimals where they hold it (the form of every earlier file), more digits
// where they do not.
TEST(CompoundLayoutFile, APaperSizeReadsBackAsSaved) {
    // 8.1 comes back from 8.10 as the same float, so two decimals do. 8.125 would be rounded, and
    // 0.004 would become 0.00, which the reader refuses, so both get more digits. The last two
    // rows are the smallest normal and the largest finite float; the latter is a whole number, so
    // two decimals hold it at full length.
    const struct {
        float size;
        const char* text;
    } cases[] = {
            {10.0f, "10.00inch"},
            {254.5f, "254.50mm"},
            {8.1f, "8.10inch"},
            {8.125f, "8.125inch"},
            {0.004f, "0.004inch"},
            {0.001f, "0.001mm"},
            {1234.5677f, "1234.5677inch"},
            {1e-30f, "1e-30inch"},
            {1.17549435e-38f, "1.1754944e-38mm"},
            {3.4028235e38f, "340282346638528859811704183484516925440.00mm"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        // The unit comes from the expected text, so a row needs no field for it.
        const std::int32_t units = QByteArray(c.text).endsWith("mm") ? PaperMillimetre : PaperInch;
        DesignCompoundLayoutFile file = goldenCompound();
        EXPECT_TRUE(file.SetPaperSize({units, c.size, LayoutTopDown})) << c.text;
        EXPECT_TRUE(file.ToXml().contains(QByteArray("PaperSize='") + c.text + "'")) << c.text;
        DesignCompoundLayoutFile read;
        ASSERT_TRUE(read.Load(DesignSource::FromFile(writeFile(dir, "size.pct", file.ToXml())))) << c.text;
        // The size is compared exactly, with no tolerance: a last digit lost on the way would fail
        // here.
        EXPECT_EQ(read.GetPaperSize(), (PaperRecord{units, c.size, LayoutTopDown})) << c.text;
        EXPECT_EQ(read.ToXml(), file.ToXml()) << c.text;
    }
}

// No file holds a size not above 0: the size is refused and kept, the
// units and the orientation are taken.
TEST(CompoundLayoutFile, APaperSizeNotAboveZeroIsRefused) {
    // NaN compares false with everything, so a test for "not above 0" has to be written so that it
    // catches NaN. Infinity is above 0 but has no text the reader takes, and is refused as well.
    for (const float size :
         {0.0f, -0.0f, -2.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        DesignCompoundLayoutFile file = goldenCompound();
        EXPECT_FALSE(file.SetPaperSize({PaperInch, size, LayoutLeftRight})) << size;
        // From 254.5 mm top-down the record becomes 254.5 inch left-right: the number stays but
        // now counts in the new unit. A caller that ignores the false answer gets a size it did
        // not ask for.
        EXPECT_EQ(file.GetPaperSize(), (PaperRecord{PaperInch, 254.5f, LayoutLeftRight})) << size;
    }
}

TEST(MultiLayoutFile, WriterMatchesGoldenAndReaderRules) {
    QTemporaryDir dir;
    DesignMultiLayoutFile file;
    file.New(dir.filePath("fam.mlt"));
    file.SetDescription("Families <2>");
    file.SetKey("FAM");
    file.SetLayout(0, "two.plt");
    // An index in use inserts here, so "one.plt" moves in front of "two.plt". In a compound layout
    // the same call replaces the entry.
    EXPECT_EQ(file.SetLayout(0, "one.plt"), 0);
    file.Save();
    const QString path = dir.filePath("fam.mlt");
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(kTemplatesGolden + "/multi.mlt"));
    EXPECT_TRUE(xmllintAccepts(path));

    DesignMultiLayoutFile read;
    ASSERT_TRUE(read.Load(DesignSource::FromFile(path)));
    EXPECT_EQ(read.GetLayouts(), QStringList({"one.plt", "two.plt"}));
    EXPECT_EQ(read.GetDescription(), "Families <2>");

    const auto doc = [](const char* header, const char* layouts) {
        return QStringLiteral("<BrevamontDesign Type='MultiLayout'><MultiLayout Key='k'%1>%2</MultiLayout>"
                              "</BrevamontDesign>")
                .arg(QLatin1String(header), QLatin1String(layouts))
                .toUtf8();
    };
    struct Case {
        const char* what;
        QByteArray xml;
        bool accepted;
    };
    // This reader is laxer than the compound one: it accepts paper size, orientation and two of
    // the codes with whatever value they have, and ignores unknown attributes of a layout.
    // LimitCode and DefaultItem are still refused, as are prefixed elements and text.
    const Case cases[] = {
            {"paper and codes read and dropped",
             doc(" PriceCode='p' SizeCode='s' PaperSize='1inch' Orientation='x'", ""), true},
            {"extra layout attributes ignored", doc("", "<Layout File='a' Cut='1' CutAfter='yes'/>"), true},
            {"LimitCode", doc(" LimitCode='x'", ""), false},
            {"DefaultItem", doc(" DefaultItem='x'", ""), false},
            {"prefixed layout", doc("", "<x:Layout xmlns:x='urn:x' File='a'/>"), false},
            {"text", doc("", "<Layout File='a'>t</Layout>"), false},
            {"compound type", "<BrevamontDesign Type='CompoundLayout'><MultiLayout/></BrevamontDesign>", false},
    };
    for (const Case& c : cases) {
        DesignMultiLayoutFile multi;
        EXPECT_EQ(multi.Load(DesignSource::FromFile(writeFile(dir, "case.mlt", c.xml))), c.accepted) << c.what;
    }
    // A compound layout is not a multi-layout and the other way round.
    EXPECT_FALSE(DesignCompoundLayoutFile().Load(DesignSource::FromFile(path)));
    // Both files are valid of their own kind, so the refusal rests on the type, not on damaged
    // content.
    EXPECT_FALSE(DesignMultiLayoutFile().Load(DesignSource::FromFile(kTemplatesGolden + "/compound.pct")));
}

TEST(LayoutSource, BlobKeysAreBoundAndMemberNamesStayInTheFolder) {
    QTemporaryDir dir;
    auto db = sql::Sqlite::Create(dir.filePath("designs.sqlite"));
    ASSERT_TRUE(db);
    db->Execute("CREATE TABLE designs (name TEXT, data BLOB)");
    // The values are bound by position, counted from 0, and the 2 is the number of place markers
    // in the statement.
    auto insert = db->Prepare("INSERT INTO designs VALUES (?, ?)", 2);
    insert->BindValue(0, sql::Value::FromText("fam"));
    insert->BindValue(1, sql::Value::FromBlob(ReadFileBytes(kTemplatesGolden + "/multi.mlt")));
    insert->Execute();

    DesignMultiLayoutFile file;
    ASSERT_TRUE(file.Load(DesignSource::FromBlob(db.get(), "designs", "name", "fam", "data")));
    EXPECT_EQ(file.GetLayouts().size(), 2);
    // A blob has no file path to take a name from.
    EXPECT_TRUE(file.GetName().isEmpty());

    // A key that looks like SQL is just a key: no row.
    QByteArray bytes;
    // Put into the statement as text, this key would close the quote, and the condition '1'='1'
    // would match the row stored above. Bound as a value it equals no name, and the answer is
    // false.
    EXPECT_FALSE(ReadDesignBlob(DesignSource::FromBlob(db.get(), "designs", "name", "x' OR '1'='1", "data"), bytes));
    // ReadDesignBlob answers false for a missing row, but Load throws, so its callers must handle
    // both a false answer and an exception.
    EXPECT_THROW(file.Load(DesignSource::FromBlob(db.get(), "designs", "name", "none", "data")), CMyException);
    // A table name is an identifier, never more SQL.
    EXPECT_ANY_THROW(ReadDesignBlob(
            DesignSource::FromBlob(db.get(), "designs; DROP TABLE designs", "name", "fam", "data"), bytes));
    // The table and its row are still there after the refused table name.
    EXPECT_TRUE(ReadDesignBlob(DesignSource::FromBlob(db.get(), "designs", "name", "fam", "data"), bytes));

    const DesignSource layout = DesignSource::FromFile("/data/fam.mlt");
    // An absolute path, a network share, a drive prefix, and climbs with either slash. In
    // "sub/../../x.plt" the first step up only leaves sub, and the second leaves the folder, so
    // looking at the start of the name alone would miss it.
    for (const char* bad : {"/etc/passwd", "\\\\server\\x.plt", "C:x.plt", "../x.plt", "sub/../../x.plt", "..\\x.plt"})
        EXPECT_THROW(MakeMemberSource(layout, "/data/", bad), CMyException) << bad;
    // A subfolder is allowed. The two sources are equal although /data/ and /DATA/ differ in
    // letter case, so code that compares sources must not count on case to tell them apart.
    EXPECT_EQ(MakeMemberSource(layout, "/data/", "sub/a.plt"), DesignSource::FromFile("/DATA/sub/a.plt"));
}

} // namespace
