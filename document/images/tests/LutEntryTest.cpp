// Look-up table entries: the stored record byte for byte, a LUT read back
// with its curves and mode (the entry's mode 1 is the LUT's 2), and stored bytes that are refused: another
// class (never created), a negative length, a length beyond the record.
#include "document/images/LutEntry.h"

#include "base/archive/Archive.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/persistence/Persistence.h"

#include <gtest/gtest.h>

namespace {

QByteArray Written(const LutEntry& entry) {
    ArchiveMemory archive;
    WriteLutEntry(archive, entry);
    return QByteArray(reinterpret_cast<const char*>(archive.Data()), int(archive.Length()));
}

LutEntry ReadBack(QByteArray bytes) {
    ArchiveMemory archive(bytes.data(), std::uint32_t(bytes.size()));
    LutEntry entry;
    ReadLutEntry(archive, entry);
    return entry;
}

QByteArray Le32(std::int32_t v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((std::uint32_t(v) >> (8 * i)) & 0xFF);
    return b;
}

// The head of a record: id "k1", name "Warm", the marker.
QByteArray Head() {
    return QByteArray("\x00\x01\x02k1\x04Warm*", 11);
}

TEST(LutEntry, WithoutLutIsIdNameMarkerAndZero) {
    LutEntry entry;
    entry.Id = QStringLiteral("k1");
    entry.Name = QStringLiteral("Warm");
    EXPECT_TRUE(entry.IsEmpty());
    EXPECT_EQ(Written(entry), Head() + Le32(0));
    const LutEntry back = ReadBack(Head() + Le32(0));
    EXPECT_EQ(back.Id, QStringLiteral("k1"));
    EXPECT_EQ(back.Name, QStringLiteral("Warm"));
    EXPECT_TRUE(back.IsEmpty());
}

TEST(LutEntry, LutReadsBackWithItsCurvesAndMode) {
    LutEntry entry;
    entry.Id = QStringLiteral("k1");
    entry.Name = QStringLiteral("Warm");
    entry.SetMode(LutEntry::kLevelsMode);
    pmvImage::LutValues values = pmvImage::LutValues::identity();
    for (int i = 0; i < 256; ++i)
        values.curves[1][i] = std::uint8_t(255 - i);
    entry.GetObject()->setValues(values);
    EXPECT_EQ(entry.GetObject()->mode(), 2);

    const QByteArray bytes = Written(entry);
    const std::int32_t n = bytes.size() - Head().size() - 4;
    EXPECT_EQ(bytes.mid(Head().size(), 4), Le32(n));
    EXPECT_EQ(pmvImage::guidFromBytes(bytes.constData() + Head().size() + 4), pmv::Lut::ClassId);

    const LutEntry back = ReadBack(bytes);
    ASSERT_FALSE(back.IsEmpty());
    EXPECT_EQ(back.Object->mode(), 2);
    EXPECT_EQ(back.Object->values().toBytes(), values.toBytes());
}

TEST(LutEntry, StoredBytesThatAreNotALutAreRefused) {
    // Another class's stand-alone form: a bitmap.
    auto dib = pmvImage::Dib::make();
    dib->create(1, 1, 24);
    const QByteArray foreign = pmvImage::saveToStream(dib);
    // A LUT's form with its class id changed.
    LutEntry lut;
    lut.GetObject();
    QByteArray relabelled = pmvImage::saveToStream(lut.Object);
    pmvImage::writeGuid(QUuid("{12B65E20-171C-11D3-BD0F-0080C8E4AFC3}"), relabelled.data());

    // Read whole (the archive stands after the entry) or not.
    const struct {
        const char* what;
        QByteArray tail;
        bool whole;
    } cases[] = {
            {"another class", Le32(foreign.size()) + foreign, true},
            {"a LUT labelled as another class", Le32(relabelled.size()) + relabelled, true},
            {"a damaged LUT", Le32(20) + pmvImage::guidBytes(pmv::Lut::ClassId) + QByteArray("PMVO"), true},
            {"a negative length", Le32(-1) + QByteArray(8, 'x'), false},
            {"a length beyond the bytes left", Le32(100) + QByteArray(99, 'x'), false},
    };
    for (const auto& c : cases) {
        QByteArray bytes = Head() + c.tail;
        ArchiveMemory archive(bytes.data(), std::uint32_t(bytes.size()));
        LutEntry entry;
        try {
            ReadLutEntry(archive, entry);
            ADD_FAILURE() << c.what << " was read";
        } catch (const LutBytesRefused&) {
            EXPECT_TRUE(c.whole) << c.what;
            EXPECT_EQ(archive.Position(), std::uint32_t(bytes.size())) << c.what;
        } catch (const Archive::BadSchema&) {
            EXPECT_FALSE(c.whole) << c.what;
        }
        EXPECT_TRUE(entry.IsEmpty()) << c.what;
    }

    EXPECT_THROW(ReadBack(QByteArray("\x00\x01\x02k1\x04Warm#", 11) + Le32(0)), Archive::BadSchema);
    EXPECT_THROW(ReadBack(Head() + QByteArray(2, '\0')), Archive::EndOfFile);
}

} // namespace
