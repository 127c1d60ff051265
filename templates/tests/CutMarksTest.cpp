#include "base/archive/Archive.h"
#include "templates/layouts/CutMarks.h"
#include "templates/file/CompoundFile.h"
#include "templates/file/CompoundStorage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using pmvImage::UnitsInch;
using pmvImage::UnitsMillimetre;
using pmvImage::UnitsTwip;

namespace {

// Version, axis 1, inches, two marks: 2.0 hard, 0.5 soft with SecondFlag.
const QByteArray kGolden = QByteArray::fromHex("0001"
                                               "01"
                                               "03000000"
                                               "02000000"
                                               "0000000000000040"
                                               "01"
                                               "000000000000e03f"
                                               "02");

CCutMarks sampleMarks() {
    CCutMarks marks;
    marks.units = UnitsInch;
    marks.marks = {{2.0, true, false}, {0.5, false, true}};
    return marks;
}

CCutMarks readBytes(QByteArray bytes) {
    ArchiveMemory archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    CCutMarks marks;
    marks.Read(archive);
    return marks;
}

TEST(CutMarksRecord, GoldenBytesRoundTrip) {
    ArchiveMemory archive;
    sampleMarks().Write(archive);
    QByteArray written(static_cast<int>(archive.Seek(0, 2)), '\0');
    archive.Seek(0, 0);
    archive.Read(written.data(), static_cast<std::uint32_t>(written.size()));
    EXPECT_EQ(written.toHex(), kGolden.toHex());
    EXPECT_EQ(readBytes(kGolden), sampleMarks());
}

TEST(CutMarksRecord, DamagedRecordsAreRefused) {
    QByteArray badVersion = kGolden;
    badVersion[1] = 0x02;
    EXPECT_THROW(readBytes(badVersion), Archive::BadSchema);
    QByteArray negative = kGolden;
    negative[10] = static_cast<char>(0x80);
    EXPECT_THROW(readBytes(negative), Archive::BadSchema);
    // A count the bytes left cannot hold is refused before any mark is read.
    QByteArray huge = kGolden;
    huge[9] = 0x7F;
    EXPECT_THROW(readBytes(huge), Archive::EndOfFile);
    for (int cut = 0; cut < kGolden.size(); ++cut)
        EXPECT_THROW(readBytes(kGolden.left(cut)), Archive::EndOfFile) << cut;
}

TEST(CutMarksRecord, EqualityAndReset) {
    CCutMarks a = sampleMarks();
    CCutMarks b = sampleMarks();
    b.dirty = true;
    EXPECT_EQ(a, b);
    b.marks[1].SecondFlag = false;
    EXPECT_NE(a, b);
    b = a;
    b.alongHorizontal = false;
    EXPECT_NE(a, b);

    a.dirty = true;
    a.Reset(true);
    EXPECT_TRUE(a.IsEmpty() && a.alongHorizontal && a.dirty);
    EXPECT_EQ(a.units, UnitsMillimetre);
    a.Reset(false);
    EXPECT_EQ(a.units, UnitsInch);
}

TEST(CutMarksFormat, StripTable) {
    struct Strip {
        double centre;
        double length;
        std::vector<float> soft;
        int closing;
    };
    struct Case {
        const char* what;
        QVector<CutMark> marks;
        std::vector<Strip> strips;
    };
    // Inch marks on an 8 by 2 inch sheet, formatted in twips.
    const Case cases[] = {
            {"no marks", {}, {{5760, 11520, {}, 0}}},
            {"hard at 2", {{2, true, false}}, {{1440, 2880, {}, 0}, {7200, 8640, {}, 0}}},
            {"hard at 0 gives no empty strip",
             {{0, true, false}, {2, true, false}},
             {{1440, 2880, {}, 0}, {7200, 8640, {}, 0}}},
            {"hard at the edge closes the last strip", {{8, true, true}}, {{5760, 11520, {}, 1}}},
            {"hard beyond the edge", {{2, true, true}, {9, true, false}}, {{1440, 2880, {}, 1}, {7200, 8640, {}, 0}}},
            {"soft positions from the strip start",
             {{1, false, false}, {2, true, false}, {3, false, false}},
             {{1440, 2880, {1440}, 0}, {7200, 8640, {1440}, 0}}},
            {"soft beyond the edge stops the collection",
             {{1, false, false}, {9, false, true}, {3, false, false}},
             {{5760, 11520, {1440}, 1}}},
    };
    for (const Case& c : cases) {
        CCutMarks marks;
        marks.units = UnitsInch;
        marks.marks = c.marks;
        const QVector<CutStrip> strips = marks.Format(UnitsTwip, 11520, 2880);
        ASSERT_EQ(strips.size(), static_cast<int>(c.strips.size())) << c.what;
        for (int i = 0; i < strips.size(); ++i) {
            const CutStrip& s = strips[i];
            EXPECT_EQ(s.frame.units, UnitsTwip);
            EXPECT_NEAR(s.frame.cx, c.strips[i].centre, 1e-6) << c.what << " strip " << i;
            EXPECT_NEAR(s.frame.width, c.strips[i].length, 1e-6) << c.what << " strip " << i;
            EXPECT_DOUBLE_EQ(s.frame.cy, 1440);
            EXPECT_DOUBLE_EQ(s.frame.height, 2880);
            EXPECT_DOUBLE_EQ(s.frame.rotation, 0);
            EXPECT_EQ(std::vector<float>(s.softPositions.begin(), s.softPositions.end()), c.strips[i].soft)
                    << c.what << " strip " << i;
            EXPECT_EQ(s.closingFlag, c.strips[i].closing) << c.what << " strip " << i;
            EXPECT_EQ(s.direction, CutAlongHorizontal);
        }
    }
}

TEST(CutMarksFormat, VerticalAxisInMillimetres) {
    CCutMarks marks;
    marks.alongHorizontal = false;
    marks.units = UnitsMillimetre;
    marks.marks = {{50, true, false}};
    const QVector<CutStrip> strips = marks.Format(UnitsMillimetre, 100, 150);
    ASSERT_EQ(strips.size(), 2);
    EXPECT_EQ(strips[1].direction, CutAlongVertical);
    EXPECT_DOUBLE_EQ(strips[1].frame.cx, 50);
    EXPECT_DOUBLE_EQ(strips[1].frame.width, 100);
    EXPECT_DOUBLE_EQ(strips[1].frame.cy, 100);
    EXPECT_DOUBLE_EQ(strips[1].frame.height, 100);
}

TEST(CutMarksStream, MissingStreamResetsAndDirtyControlsWriting) {
    QTemporaryDir dir;
    auto file = cfile::CompoundFile::create(dir.filePath("c.cf"));
    CCutMarks marks = sampleMarks();
    ReadCutMarks(&file->root(), marks, true);
    EXPECT_TRUE(marks.IsEmpty());
    EXPECT_EQ(marks.units, UnitsMillimetre);

    marks = sampleMarks();
    WriteCutMarks(&file->root(), marks, false); // not dirty: nothing written
    EXPECT_FALSE(file->root().hasStream(kCutMarksStreamName));
    marks.dirty = true;
    WriteCutMarks(&file->root(), marks, false);
    EXPECT_FALSE(marks.dirty);
    EXPECT_EQ(file->root().readStream(kCutMarksStreamName), kGolden);

    // The stream is written from its start and not shortened.
    marks.marks.removeLast();
    WriteCutMarks(&file->root(), marks, true);
    const QByteArray stream = file->root().readStream(kCutMarksStreamName);
    EXPECT_EQ(stream.size(), kGolden.size());
    CCutMarks back;
    ReadCutMarks(&file->root(), back, false);
    EXPECT_EQ(back, marks);
}

} // namespace
