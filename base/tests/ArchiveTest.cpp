/*
 * Pins down the byte layout of archives and how they fail, both in memory and over a stream. The
 * layout tests write through Written, compare the bytes as hex and load them into a Reader, so
 * writing and reading are held to the same format; malformed input goes straight into a Reader.
 * HResultOf turns a thrown archive exception into its code for comparison. The later tests cover
 * what differs between a growing block, a caller's fixed block and a reference-counted stream.
 */
#include "base/archive/Archive.h"

#include "platform/Stream.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// Takes everything up to the length, wherever the position stands, as a deep copy that outlives
// the archive.
QByteArray Bytes(const ArchiveMemory& archive) {
    return QByteArray(reinterpret_cast<const char*>(archive.Data()), static_cast<int>(archive.Length()));
}

QByteArray Written(const std::function<void(Archive&)>& write) {
    ArchiveMemory archive;
    write(archive);
    return Bytes(archive);
}

// A fixed archive over a copy of the bytes, kept alive with it.
struct Reader {
    // The non-const data() call detaches the array from the caller's, so the archive works on a
    // private block.
    explicit Reader(const QByteArray& bytes)
        : data(bytes), archive(data.data(), static_cast<std::uint32_t>(data.size())) {}
    // Must stay declared before archive: members are initialised in this order, and the archive is
    // built on a pointer into this array.
    QByteArray data;
    ArchiveMemory archive;
};

// Gives S_OK when nothing is thrown. Exceptions outside the Archive family, such as
// std::invalid_argument, pass through and fail the test.
HRESULT HResultOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Archive::Exception& e) {
        return e.HResult();
    }
    return S_OK;
}

} // namespace

// Up to 254 a count is one byte; then ff and a little-endian word; then ff, ffff and four bytes.
// The word 0xFFFE is reserved as the wide-text marker, so the count 0xFFFE already takes the
// longest form, ff ffff feff0000.
TEST(Archive, CountsUseTheShortestEscape) {
    const struct {
        std::uint32_t count;
        const char* hex;
    } cases[] = {
            {0, "00"},
            {254, "fe"},
            {255, "ffff00"},
            {0xFFFD, "fffdff"},
            {0xFFFE, "fffffffeff0000"},
            {0xFFFF, "ffffffffff0000"},
            {0x12345678, "ffffff78563412"},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = Written([&](Archive& a) { a.WriteCount(c.count); });
        EXPECT_EQ(bytes.toHex(), c.hex) << c.count;
        Reader r(bytes);
        EXPECT_EQ(r.archive.ReadCount(), static_cast<std::int32_t>(c.count));
    }
    // The marker read as a count gives -1, a value ReadString can tell from a length.
    EXPECT_EQ(Reader(QByteArray::fromHex("fffeff")).archive.ReadCount(), -1);
}

// Text within ASCII is stored as a count and one byte per character. One character beyond it, even
// é, which would fit a byte, makes the whole text wide: marker, count of UTF-16 units, then
// little-endian units. So 300 times é starts fffeff, then ff2c01, as 300 is 0x012C.
TEST(Archive, StringLayouts) {
    const QString wide = QString::fromUtf8("Zoë €");
    const struct {
        QString text;
        QByteArray hex;
    } cases[] = {
            {"", "00"},
            {"abc", "03616263"},
            {QString(1, QChar(127)), "017f"},
            {wide, "fffeff05"
                   "5a006f00eb002000ac20"},
            {QString(300, 'x'), "ff2c01" + QByteArray(300, 'x').toHex()},
            {QString(300, QChar(0xE9)), "fffeffff2c01" + QByteArray(300, 'x').toHex().replace("78", "e900")},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = Written([&](Archive& a) { a.WriteString(c.text); });
        EXPECT_EQ(bytes.toHex(), c.hex) << c.text.toStdString();
        Reader r(bytes);
        EXPECT_EQ(r.archive.ReadString(), c.text);
        // The reader must use up the text exactly, or the next field in an archive would start at
        // the wrong byte.
        EXPECT_EQ(r.archive.Position(), r.archive.Length());
    }
}

TEST(Archive, ReadsLegacyAndEmptyWideStrings) {
    // A wide marker with no characters, a legacy 8-bit text in Windows-1252
    // (0x80 is the euro sign, 0xE9 e-acute).
    Reader r(QByteArray::fromHex("fffeff00"
                                 "03"
                                 "8041e9"));
    // The empty text must consume its four bytes and no more, as the second read starts at the 03
    // behind them.
    EXPECT_EQ(r.archive.ReadString(), QString());
    EXPECT_EQ(r.archive.ReadString(), QString::fromUtf8("€Aé"));
}

TEST(Archive, TruncatedOrCorruptInputThrows) {
    const struct {
        const char* hex;
        const char* what; // 'E' end of file, 'B' bad schema
    } cases[] = {
            {"", "E"},                 // no count
            {"ff", "E"},               // escape without its word
            {"ffff", "E"},             // half a word
            {"ffffff0100", "E"},       // 4-byte count cut short
            {"0561", "E"},             // 8-bit text shorter than its count
            {"fffeff0361006200", "E"}, // wide text shorter than its count
            {"fffefffffeff", "B"},     // a second wide marker as the count
            {"ffffffffffff7f", "E"},   // a huge count with no data: no huge block
    };
    for (const auto& c : cases) {
        Reader r(QByteArray::fromHex(c.hex));
        try {
            r.archive.ReadString();
            ADD_FAILURE() << c.hex << " read";
        } catch (const Archive::EndOfFile&) {
            EXPECT_STREQ(c.what, "E") << c.hex;
        } catch (const Archive::BadSchema&) {
            EXPECT_STREQ(c.what, "B") << c.hex;
        }
    }
    // Fixed-size reads do not hand back a partial value: one byte of two, or three of four,
    // throws.
    Reader shortWord(QByteArray::fromHex("01"));
    EXPECT_THROW(shortWord.archive.ReadWord(), Archive::EndOfFile);
    Reader shortInt(QByteArray::fromHex("010203"));
    EXPECT_THROW(shortInt.archive.ReadInt(), Archive::EndOfFile);
}

TEST(Archive, ExceptionMessages) {
    EXPECT_STREQ(Archive::EndOfFile().what(), "End of file");
    const std::string bad = Archive::BadSchema("/src/base/Record.cpp", 52).what();
    // Only the file name is kept from the path; the next case checks the same with backslashes.
    EXPECT_EQ(bad, "Archive Exception [Bad schema]\nRecord.cpp(52)");
    const std::string unknown = Archive::Exception(static_cast<HRESULT>(0x80040201), "C:\\src\\a.cpp", 7).what();
    EXPECT_EQ(unknown, "Archive Exception [Unknown error]\na.cpp(7)");
    const Archive::Exception pointer(E_POINTER, "x.cpp", 1);
    EXPECT_EQ(pointer.HResult(), E_POINTER);
    // The description between the brackets is left open here, and only the text around it is
    // checked.
    EXPECT_EQ(std::string(pointer.what()).rfind("Archive Exception [", 0), 0u);
    EXPECT_NE(std::string(pointer.what()).find("]\nx.cpp(1)"), std::string::npos);
    // Part of the iostream failure family, so generic handlers catch it.
    EXPECT_THROW(throw Archive::BadSchema("f", 1), std::ios_base::failure);
}

TEST(ArchiveMemory, ReadingAndWriting) {
    ArchiveMemory archive;
    // Reading before anything was written is an error, whereas reading at the end of existing data
    // returns 0.
    EXPECT_EQ(HResultOf([&] {
                  char c;
                  archive.Read(&c, 1);
              }),
              static_cast<HRESULT>(0x800706F8));
    archive.WriteInt(0x04030201);
    EXPECT_EQ(archive.Capacity(), ArchiveMemory::DefaultGranularity);
    EXPECT_EQ(archive.Length(), 4u);
    char buffer[8] = {};
    EXPECT_EQ(archive.Read(buffer, 8), 0u); // at the length
    archive.Seek(1, 0);
    // A raw Read gives what is left, 3 of the 8 bytes asked for, and does not throw as the typed
    // reads do.
    EXPECT_EQ(archive.Read(buffer, 8), 3u);
    EXPECT_EQ(QByteArray(buffer, 3).toHex(), "020304");
    // Writing past the length leaves zeros in the gap.
    archive.Seek(6, 0);
    archive.WriteWord(0xBBAA);
    EXPECT_EQ(Bytes(archive).toHex(), "0102030400"
                                      "00aabb");
    EXPECT_THROW(archive.Seek(0, 3), std::invalid_argument);
    try {
        archive.Seek(0, 3);
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Archive Origin");
    }
    // Growth in steps of the granularity.
    const QByteArray big(5000, 'z');
    // The position is 8 after the word, so 5008 bytes are needed and the capacity is rounded up to
    // 8000.
    archive.Write(big.constData(), 5000);
    EXPECT_EQ(archive.Capacity(), 8000u);
}

TEST(ArchiveMemory, FixedBlockIsNeverGrownOrResized) {
    QByteArray block("abcd");
    ArchiveMemory archive(block.data(), 4);
    archive.Seek(2, 0);
    archive.WriteWord(0x5958);
    EXPECT_EQ(block, QByteArray("abXY"));
    archive.Seek(3, 0);
    // One byte is left for a two-byte word. The write is refused as a whole, leaving both the
    // block and the position as they were.
    EXPECT_EQ(HResultOf([&] { archive.WriteWord(0); }), static_cast<HRESULT>(0x8007007A));
    EXPECT_EQ(block, QByteArray("abXY"));
    EXPECT_EQ(archive.Position(), 3u);
    // Even shrinking is refused, though it would need no new memory.
    EXPECT_EQ(HResultOf([&] { archive.SetSize(2); }), E_UNEXPECTED);
    EXPECT_EQ(archive.Length(), 4u);
}

TEST(ArchiveMemory, SizeTruncateAndClear) {
    ArchiveMemory archive;
    const QByteArray twenty(20, 'q');
    archive.Write(twenty.constData(), 20);
    archive.Seek(0, 0);
    char buffer[10];
    archive.Read(buffer, 10);
    // Truncate cuts at the position, here 10 after the read, so the unread half is dropped.
    EXPECT_EQ(archive.Truncate(), 10u);
    EXPECT_EQ(archive.Length(), 10u);
    EXPECT_EQ(archive.Position(), 10u);

    // Growing by SetSize fills the two added bytes with zeros.
    EXPECT_EQ(archive.SetSize(12), 12u);
    EXPECT_EQ(Bytes(archive).toHex(), "71717171717171717171"
                                      "0000");
    EXPECT_EQ(archive.Clear(), 0u);
    EXPECT_EQ(archive.Length(), 0u);
    EXPECT_EQ(archive.Position(), 0u);
    // Still usable after being emptied.
    EXPECT_EQ(archive.Read(buffer, 1), 0u);
    archive.WriteString("hi");
    EXPECT_EQ(Bytes(archive).toHex(), "026869");
}

TEST(ArchiveMemory, CopiesDuplicateOwnedBlocksAndShareFixedOnes) {
    ArchiveMemory owned;
    owned.WriteString("abc");
    ArchiveMemory copy(owned);
    copy.Seek(1, 0);
    // The word lands little-endian on offsets 1 and 2, turning ab into XY in the copy while the
    // source keeps its text.
    copy.WriteWord(0x5958);
    EXPECT_EQ(Bytes(owned).toHex(), "03616263");
    EXPECT_EQ(Bytes(copy).toHex(), "03585963");
    EXPECT_EQ(copy.Capacity(), owned.Capacity());

    QByteArray block("wxyz");
    ArchiveMemory fixed(block.data(), 4);
    // Assignment replaces the copy's own block with the caller's, so block must outlive both
    // archives.
    copy = fixed;
    EXPECT_TRUE(copy.IsFixed());
    EXPECT_EQ(copy.Data(), fixed.Data());
    // Self-assignment must leave the archive as it was.
    copy = copy;
    EXPECT_EQ(copy.Length(), 4u);

    ArchiveMemory empty;
    ArchiveMemory emptyCopy(empty);
    EXPECT_EQ(emptyCopy.Data(), nullptr);
}

TEST(ArchiveStream, ForwardsToTheStreamAndReportsItsFailures) {
    EXPECT_EQ(HResultOf([] { ArchiveStream archive(nullptr); }), E_POINTER);

    // Held by a plain pointer with one reference of our own, so the stream can still be inspected
    // after the archive is gone.
    auto* stream = new CBytes_IStream;
    {
        ArchiveStream archive(stream);
        archive.WriteString("abc");
        archive.WriteInt(7);
        EXPECT_EQ(archive.Seek(0, 0), 0u);
        EXPECT_EQ(archive.ReadString(), "abc");
        EXPECT_EQ(archive.ReadInt(), 7);
        EXPECT_THROW(archive.ReadInt(), Archive::EndOfFile);
        // Origin 1 counts from the position, which is at the end after the reads. The stream
        // refuses to go past it, while ArchiveMemory allows that and fills the gap on writing.
        EXPECT_EQ(HResultOf([&] { archive.Seek(1, 1); }), STG_E_INVALIDPOINTER);
        EXPECT_EQ(HResultOf([&] { archive.Seek(0, 3); }), STG_E_INVALIDFUNCTION);
    }
    // The archive gave its reference back: ours is the last.
    EXPECT_EQ(stream->Bytes().toHex(), "03616263"
                                       "07000000");
    // A result of 2 shows that only our reference was left; the two releases below undo this one
    // and the one from creation.
    EXPECT_EQ(stream->AddRef(), 2u);
    stream->Release();
    stream->Release();
}
