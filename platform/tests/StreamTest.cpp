#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::uint32_t Write(IStream& s, const char* text) {
    std::uint32_t written = 0;
    EXPECT_EQ(s.Write(text, static_cast<std::uint32_t>(std::strlen(text)), &written), S_OK);
    return written;
}

std::uint64_t SeekTo(IStream& s, std::int64_t move, std::uint32_t origin, HRESULT expected = S_OK) {
    std::uint64_t pos = 0xDEAD;
    EXPECT_EQ(s.Seek(move, origin, &pos), expected);
    return pos;
}

} // namespace

TEST(BytesStream, EmptyStreamReadsNothingAndSeeksToZeroFromEnd) {
    CBytes_IStream s;
    char buffer[4];
    std::uint32_t read = 99;
    EXPECT_EQ(s.Read(buffer, 4, &read), S_OK);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(SeekTo(s, 0, STREAM_SEEK_END), 0u);
}

TEST(BytesStream, WritesOverwriteInsideAndGrowAcrossTheEnd) {
    QByteArray bytes("0123456789");
    const QByteArray earlierCopy = bytes;
    {
        CBytes_IStream s(&bytes);
        SeekTo(s, 2, STREAM_SEEK_SET);
        EXPECT_EQ(Write(s, "ab"), 2u);
        EXPECT_EQ(bytes, QByteArray("01ab456789"));
        SeekTo(s, 8, STREAM_SEEK_SET);
        Write(s, "XYZ");
        EXPECT_EQ(s.Position(), 11u);
    }
    // The caller's array keeps every byte written; an earlier copy is unchanged.
    EXPECT_EQ(bytes, QByteArray("01ab4567XYZ"));
    EXPECT_EQ(earlierCopy, QByteArray("0123456789"));
}

TEST(BytesStream, SeekBoundsAndOrigins) {
    QByteArray bytes(12, 'x');
    CBytes_IStream s(&bytes);
    SeekTo(s, 10, STREAM_SEEK_SET);
    EXPECT_EQ(SeekTo(s, -4, STREAM_SEEK_CUR), 6u);
    EXPECT_EQ(SeekTo(s, 0, STREAM_SEEK_END), 12u);
    EXPECT_EQ(SeekTo(s, -12, STREAM_SEEK_END), 0u);
    SeekTo(s, 5, STREAM_SEEK_SET);
    // One past the end, before the start (wraps past the end), and a bad origin.
    SeekTo(s, 13, STREAM_SEEK_SET, STG_E_INVALIDPOINTER);
    SeekTo(s, -6, STREAM_SEEK_CUR, STG_E_INVALIDPOINTER);
    SeekTo(s, 0, 3, STG_E_INVALIDFUNCTION);
    EXPECT_EQ(s.Position(), 5u);
}

TEST(BytesStream, ReadStopsAtTheEnd) {
    QByteArray bytes("hello");
    CBytes_IStream s(&bytes);
    SeekTo(s, 3, STREAM_SEEK_SET);
    char buffer[8] = {};
    std::uint32_t read = 0;
    EXPECT_EQ(s.Read(buffer, 8, &read), S_OK);
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(std::string(buffer, 2), "lo");
    EXPECT_EQ(s.Read(buffer, 8, &read), S_OK);
    EXPECT_EQ(read, 0u);
}

TEST(BytesStream, UnsupportedOperationsAndSetSize) {
    CBytes_IStream s;
    STATSTG stat;
    EXPECT_EQ(s.Stat(&stat, 0), E_NOTIMPL);
    EXPECT_EQ(s.Commit(0), E_NOTIMPL);
    Write(s, "abc");
    EXPECT_EQ(s.SetSize(1), S_OK);
    EXPECT_EQ(s.Bytes(), QByteArray("abc"));
}

TEST(BytesStream, HeapStreamIsFreedByTheLastRelease) {
    auto* s = new CMD5_IStream;
    EXPECT_EQ(s->AddRef(), 2u);
    EXPECT_EQ(s->Release(), 1u);
    EXPECT_EQ(s->Release(), 0u); // freed; a leak checker would report otherwise
}

TEST(Md5Stream, DigestCoversAllBytesWhateverThePosition) {
    const auto hex = [](const CMD5_IStream& s) {
        unsigned char digest[16];
        EXPECT_EQ(s.GetDigest(digest), digest);
        return QByteArray(reinterpret_cast<const char*>(digest), 16).toHex();
    };
    CMD5_IStream s;
    EXPECT_EQ(hex(s), "d41d8cd98f00b204e9800998ecf8427e");
    Write(s, "abc");
    SeekTo(s, 1, STREAM_SEEK_SET);
    EXPECT_EQ(hex(s), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(hex(s), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(BytesLockBytes, ReadWriteAndSizeCases) {
    enum Op { ReadAt, WriteAt, SetSize };
    const struct {
        const char* label;
        Op op;
        std::uint64_t offset; // the size for SetSize
        QByteArray data;      // written, or the expected read
        QByteArray after;     // the array afterwards
    } cases[] = {
            {"read inside", ReadAt, 2, "cde", "abcdef"},
            {"read across the end", ReadAt, 4, "ef", "abcdef"},
            {"read at the end", ReadAt, 6, "", "abcdef"},
            {"read past the end", ReadAt, 99, "", "abcdef"},
            {"read through the low half only", ReadAt, 0x100000001ull, "bcd", "abcdef"},
            {"write inside", WriteAt, 1, "XY", "aXYdef"},
            {"write across the end", WriteAt, 5, "XYZ", "abcdeXYZ"},
            {"write past the end zeroes the gap", WriteAt, 8, "XY", QByteArray("abcdef\0\0XY", 10)},
            {"shrink", SetSize, 2, "", "ab"},
            {"grow with zeros", SetSize, 9, "", QByteArray("abcdef\0\0\0", 9)},
    };
    for (const auto& c : cases) {
        QByteArray bytes("abcdef");
        bytes.reserve(64);
        std::memset(bytes.data() + 6, 'U', 58); // garbage a growth must not reveal
        CBytes_ILockBytes lockBytes(&bytes);
        std::uint32_t count = 999;
        switch (c.op) {
        case ReadAt: {
            char buffer[8] = {};
            EXPECT_EQ(lockBytes.ReadAt(c.offset, buffer, 3, &count), S_OK) << c.label;
            EXPECT_EQ(QByteArray(buffer, static_cast<int>(count)), c.data) << c.label;
            break;
        }
        case WriteAt:
            EXPECT_EQ(lockBytes.WriteAt(c.offset, c.data.constData(), c.data.size(), &count), S_OK) << c.label;
            EXPECT_EQ(count, static_cast<std::uint32_t>(c.data.size())) << c.label;
            break;
        case SetSize:
            EXPECT_EQ(lockBytes.SetSize(c.offset), S_OK) << c.label;
            break;
        }
        STATSTG stat;
        EXPECT_EQ(lockBytes.Stat(&stat, 0), S_OK);
        EXPECT_EQ(stat.type, STGTY_LOCKBYTES);
        EXPECT_EQ(stat.cbSize, static_cast<std::uint64_t>(c.after.size())) << c.label;
        EXPECT_EQ(bytes, c.after) << c.label;
    }
}

TEST(BytesLockBytes, TheCallersArrayOutlivesTheObject) {
    QByteArray bytes;
    const QByteArray earlierCopy = bytes;
    auto* lockBytes = new CBytes_ILockBytes(&bytes);
    EXPECT_EQ(lockBytes->AddRef(), 2u);
    lockBytes->WriteAt(3, "xyz", 3, nullptr);
    EXPECT_EQ(lockBytes->Flush(), S_OK);
    EXPECT_EQ(lockBytes->LockRegion(0, 1, 0), S_OK);
    EXPECT_EQ(lockBytes->UnlockRegion(0, 1, 0), S_OK);
    EXPECT_EQ(lockBytes->Release(), 1u);
    EXPECT_EQ(lockBytes->Release(), 0u); // deleted; the array stays
    EXPECT_EQ(bytes, QByteArray("\0\0\0xyz", 6));
    EXPECT_TRUE(earlierCopy.isEmpty());
}
