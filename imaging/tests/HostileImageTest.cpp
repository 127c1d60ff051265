// Small crafted files that would make a decoder copy or allocate far more
// than they hold, and loads that run out of memory: each answers a failed
// Status with a text and leaves the target as it was, never an exception.
#include "Fixtures.h"
#include "imaging/codecs/DibCodecs.h"
#include "imaging/codecs/ImageFile.h"
#include "imaging/codecs/Metafile.h"

#include <QFile>
#include <QIODevice>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

using namespace pmvImage;
using namespace fixtures;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif
#else
constexpr bool kUnderSanitizer = false;
#endif

struct Entry {
    quint16 tag, type;
    quint32 count, value;
};

// A little-endian TIFF: the directory at byte 8, then the given tail. Entry
// values of more than 4 bytes must point into the tail.
QByteArray tiffOf(const QVector<Entry>& entries, const QByteArray& tail) {
    const quint32 dataAt = 8 + 2 + 12 * quint32(entries.size()) + 4;
    QByteArray bytes(int(dataAt), '\0');
    bytes.replace(0, 4, QByteArray("II*\0", 4));
    qToLittleEndian<quint32>(8, bytes.data() + 4);
    qToLittleEndian<quint16>(quint16(entries.size()), bytes.data() + 8);
    char* e = bytes.data() + 10;
    for (const Entry& entry : entries) {
        qToLittleEndian<quint16>(entry.tag, e);
        qToLittleEndian<quint16>(entry.type, e + 2);
        qToLittleEndian<quint32>(entry.count, e + 4);
        if (entry.type == 3 && entry.count == 1)
            qToLittleEndian<quint16>(quint16(entry.value), e + 8);
        else
            qToLittleEndian<quint32>(entry.value, e + 8);
        e += 12;
    }
    return bytes + tail;
}

// A grey picture of `rows` rows of `width` pixels whose `rows` strips (or
// tiles of one row) each claim the whole file: together they hold far more
// bytes than the file.
QByteArray tiffWithStripsOverTheWholeFile(quint16 compression, bool tiled, quint32 width, quint32 rows) {
    const int listBytes = int(rows) * 4;
    const int entryCount = tiled ? 10 : 9;
    const quint32 offsetsAt = 8 + 2 + 12 * entryCount + 4;
    const quint32 countsAt = offsetsAt + quint32(listBytes);
    const quint32 fileSize = countsAt + quint32(listBytes);
    QByteArray lists(listBytes * 2, '\0');
    for (quint32 i = 0; i < rows; ++i)
        qToLittleEndian<quint32>(fileSize, lists.data() + listBytes + 4 * i); // every offset is 0
    QVector<Entry> entries{{256, 4, 1, width},       {257, 4, 1, rows}, {258, 3, 1, 8},
                           {259, 3, 1, compression}, {262, 3, 1, 1},    {277, 3, 1, 1}};
    if (tiled)
        entries += {{322, 4, 1, width}, {323, 4, 1, 1}, {324, 4, rows, offsetsAt}, {325, 4, rows, countsAt}};
    else
        entries += {{273, 4, rows, offsetsAt}, {278, 4, 1, 1}, {279, 4, rows, countsAt}};
    return tiffOf(entries, lists);
}

// TIFF LZW codes of zero bytes at their densest: after a clear code a
// literal 0, then codes 258 to 4095 each naming the entry the code before
// it made (one byte longer every time), then 4095 again until libtiff's
// table of 5,119 entries is full; `tables` such runs, then the end code.
// `held` gets the bytes the codes hold.
QByteArray densestLzw(int tables, qint64* held) {
    QByteArray codes;
    quint64 pending = 0;
    int pendingBits = 0;
    const auto put = [&](int code, int width) { // high bit first
        pending = (pending << width) | quint64(code);
        pendingBits += width;
        for (; pendingBits >= 8; pendingBits -= 8)
            codes.append(char(pending >> (pendingBits - 8)));
    };
    *held = 0;
    int width = 9;
    for (int table = 0; table < tables; ++table) {
        put(256, width);
        put(0, 9);
        *held += 1;
        for (int entry = 258; entry < 5119; ++entry) {
            // The width grows a code early, as TIFF's LZW does.
            width = entry <= 510 ? 9 : entry <= 1022 ? 10 : entry <= 2046 ? 11 : 12;
            const int code = std::min(entry, 4095);
            put(code, width);
            *held += code - 256;
        }
    }
    put(257, width);
    if (pendingBits > 0)
        codes.append(char(pending << (8 - pendingBits)));
    return codes;
}

// A stream that cannot hand over its bytes for want of memory.
class StarvedDevice : public QIODevice {
public:
    StarvedDevice() { open(QIODevice::ReadOnly); }

protected:
    qint64 readData(char*, qint64) override { throw std::bad_alloc(); }
    qint64 writeData(const char*, qint64) override { return -1; }
};

// Lets this process map only `headroom` more bytes of address space.
void limitAddressSpace(rlim_t headroom) {
    QFile statm(QStringLiteral("/proc/self/statm"));
    statm.open(QIODevice::ReadOnly);
    const rlim_t pages = statm.readAll().split(' ').value(0).toULongLong();
    const rlimit limit{pages * rlim_t(getpagesize()) + headroom, RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
}

constexpr rlim_t kHeadroom = 384u << 20;

// Run in a child: 0 when every load answers E_OUTOFMEMORY with a text and
// leaves its target empty.
int loadsUnderLimitAnswerOutOfMemory(const QByteArray& pmvb, const QByteArray& tga, const QString& largeFile) {
    limitAddressSpace(kHeadroom);
    Dib target;
    Metafile drawing;
    ImageFile header;
    const Status answers[] = {target.loadBytes(pmvb),      target.loadBytes(tga),
                              target.loadFile(largeFile),  target.loadFileDraft(largeFile, 100),
                              drawing.loadFile(largeFile), header.open(largeFile)};
    for (const Status& status : answers)
        if (status.hr() != E_OUTOFMEMORY || status.text().isEmpty())
            return 1;
    return target.isNull() ? 0 : 1;
}

// Run in a child: 0 when the file is refused as damaged (not for want of
// memory) with little address space to spare.
int refusedAsDamagedUnderLimit(const QByteArray& bytes) {
    limitAddressSpace(kHeadroom);
    Dib target;
    const Status status = target.loadBytes(bytes);
    return status.hr() == E_FAIL && status.text() == QLatin1String("Truncated or corrupt PMVB image data") ? 0 : 1;
}

} // namespace

// A PMVB claiming 20,000 x 20,000 pixels whose one strip is filler, not a
// zstd frame: refused before its 1.6 GB bitmap is allocated.
TEST(HostileImages, StripsThatAreNotPackedDataAreRefusedBeforeTheBitmap) {
    if (kUnderSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator cannot run under an address-space limit";
    const QByteArray bytes = readFile(goldenPath(QStringLiteral("hostile/pmvb-huge-strip.pmvb")));
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EXIT(std::_Exit(refusedAsDamagedUnderLimit(bytes)), ::testing::ExitedWithCode(0), "");
}

// 65,536 strips of 4,096 pixels each claim the whole 512 KiB file: copying
// them would take 32 GiB; the directory is refused before any copy.
TEST(HostileImages, StripsClaimingMoreThanTheFileAreRefused) {
    const struct {
        quint16 compression;
        bool tiled;
        const char* label;
    } cases[] = {{1, false, "uncompressed"},
                 {5, false, "LZW"},
                 {32773, false, "PackBits"},
                 {1, true, "uncompressed tiles"},
                 {5, true, "LZW tiles"}};
    const bool plugin = QImageReader::supportedImageFormats().contains("tiff");
    for (const auto& c : cases) {
        const QByteArray file = tiffWithStripsOverTheWholeFile(c.compression, c.tiled, 1u << 12, 1u << 16);
        Dib target;
        target.attachBitmap(greyPicture());
        const Status status = target.loadBytes(file);
        EXPECT_EQ(status.hr(), E_FAIL) << c.label;
        if ((c.compression == 1 && !c.tiled) || plugin) {
            EXPECT_EQ(status.text().toStdString(), "TIFF strips overlap: together they hold more bytes than the file")
                    << c.label;
        }
        EXPECT_TRUE(samePixels(target.image(), greyPicture())) << c.label;
    }
}

// Entries the reader never uses, each listing a megabyte of values over the
// same bytes, are not kept (two thousand would take 16 GiB as numbers): the
// picture beside them loads.
TEST(HostileImages, DirectoryEntriesWeNeverReadCostNothing) {
    const QByteArray good = dibOf(greyPicture())->saveBytes(FormatTiff);
    const quint32 unknownTags = 2000;
    const quint32 valuesEach = 1u << 20;
    QVector<Entry> entries;
    // Our writer's directory, then the unknown entries, all pointing at a
    // shared megabyte placed after the writer's data.
    const auto* p = reinterpret_cast<const uchar*>(good.constData());
    const int own = qFromLittleEndian<quint16>(p + 8);
    const quint32 shift = 12 * unknownTags; // the directory grows, the data moves
    for (int i = 0; i < own; ++i) {
        const uchar* e = p + 10 + 12 * i;
        Entry entry{qFromLittleEndian<quint16>(e), qFromLittleEndian<quint16>(e + 2), qFromLittleEndian<quint32>(e + 4),
                    qFromLittleEndian<quint32>(e + 8)};
        const int size = entry.type == 3 ? 2 : entry.type == 5 ? 8 : 4;
        if (entry.tag == 273 || quint64(size) * entry.count > 4)
            entry.value += shift; // strip offset or out-of-line value
        entries.append(entry);
    }
    const quint32 oldDataAt = 8 + 2 + 12 * quint32(own) + 4;
    const quint32 sharedAt = quint32(good.size()) + shift;
    for (quint32 t = 0; t < unknownTags; ++t)
        entries.append({quint16(40000 + t), 1, valuesEach, sharedAt});
    const QByteArray file = tiffOf(entries, good.mid(int(oldDataAt)) + QByteArray(int(valuesEach), '\x11'));

    Dib target;
    const Status status = target.loadBytes(file);
    ASSERT_TRUE(status.isOk()) << status.text().toStdString();
    EXPECT_TRUE(samePixels(target.image(), greyPicture()));
}

// A stream whose bytes cannot be held answers E_OUTOFMEMORY with a text.
TEST(HostileImages, RunningOutOfMemoryWhileReadingIsAStatus) {
    StarvedDevice device;
    Dib target;
    target.attachBitmap(greyPicture());
    const Status status = target.loadStream(device);
    EXPECT_EQ(status.hr(), E_OUTOFMEMORY);
    EXPECT_FALSE(status.text().isEmpty());
    EXPECT_TRUE(samePixels(target.image(), greyPicture()));
}

// Real allocation failures, in a child process with little address space:
// decoders asking for their pixel buffers and loaders (the header reader
// included) reading a large TIFF whole.
TEST(HostileImages, AllocationFailuresInEveryLoaderAreAStatus) {
    if (kUnderSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator cannot run under an address-space limit";
    // PMVB promising 16384 x 24000 ARGB pixels (within the picture limit):
    // one zlib strip (version 2) with enough bytes to make that plausible.
    QByteArray pmvb = dibOf(alphaPicture())->saveBytes(FormatPmvb).left(36);
    qToLittleEndian<quint16>(2, pmvb.data() + 4);
    qToLittleEndian<quint32>(16384, pmvb.data() + 6);
    qToLittleEndian<quint32>(24000, pmvb.data() + 10);
    const QByteArray strip = QByteArray("\x78\x9C", 2) + QByteArray(3 << 20, '\0');
    QByteArray table(12, '\0');
    qToLittleEndian<quint32>(24000, table.data());
    qToLittleEndian<quint32>(1, table.data() + 4);
    qToLittleEndian<quint32>(quint32(strip.size()), table.data() + 8);
    pmvb += table + strip;
    // Run-length TGA promising 65535 x 6000 RGB pixels, 128 per packet.
    QByteArray tga(18, '\0');
    tga[2] = 10;
    qToLittleEndian<quint16>(65535, tga.data() + 12);
    qToLittleEndian<quint16>(6000, tga.data() + 14);
    tga[16] = 24;
    tga += QByteArray(5 << 20, '\xFF');
    // A file larger than the address space left.
    QTemporaryDir dir;
    const QString large = dir.filePath(QStringLiteral("large.tif"));
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(dibOf(greyPicture())->saveBytes(FormatTiff));
    ASSERT_TRUE(file.resize(qint64(1) << 30)); // sparse: costs no disk
    file.close();

    EXPECT_EXIT(std::_Exit(loadsUnderLimitAnswerOutOfMemory(pmvb, tga, large)), ::testing::ExitedWithCode(0), "");
}

// Qt's plug-in takes a whole tile's memory before reading it: a tile is held
// to the picture limit, and its data must be able to fill it, edges and
// all. A tile larger than a small picture, as writers make them, reads.
TEST(HostileImages, TiffTilesAreHeldAsThePictureIs) {
    if (!QImageReader::supportedImageFormats().contains("tiff"))
        GTEST_SKIP() << "no TIFF plug-in";
    const auto deflatedTile = [](quint32 side) {
        QByteArray tile(int(side * side), '\0');
        for (quint32 y = 0; y < side; ++y)
            for (quint32 x = 0; x < side; ++x)
                tile[int(y * side + x)] = char(x * 13 + y * 7);
        return qCompress(tile).mid(4); // a zlib stream
    };
    // 16 x 16 grey pixels, deflated, in one tile of `side` pixels a side,
    // its place named by tile entries or by strip entries (libtiff takes
    // either for a tiled picture).
    const auto tiled = [](quint32 side, const QByteArray& data, bool stripEntries) {
        constexpr quint32 kDataAt = 8 + 2 + 12 * 10 + 4;
        const quint32 size = quint32(data.size());
        QVector<Entry> entries{{256, 3, 1, 16}, {257, 3, 1, 16}, {258, 3, 1, 8}, {259, 3, 1, 8}, {262, 3, 1, 1}};
        if (stripEntries)
            entries += {{273, 4, 1, kDataAt}, {277, 3, 1, 1}, {279, 4, 1, size}, {322, 4, 1, side}, {323, 4, 1, side}};
        else
            entries += {{277, 3, 1, 1}, {322, 4, 1, side}, {323, 4, 1, side}, {324, 4, 1, kDataAt}, {325, 4, 1, size}};
        return tiffOf(entries, data);
    };
    const QByteArray fourMegabytes = qCompress(QByteArray(4 << 20, '\0')).mid(4);
    const struct {
        const char* name;
        QByteArray file;
        const char* refusal; // empty: read
    } cases[] = {
            {"a 256-pixel tile", tiled(256, deflatedTile(256), false), ""},
            {"a tile of 20,000 pixels a side from 4 KB", tiled(20000, fourMegabytes, false),
             "its strips cannot hold the picture"},
            {"a tile of 65,520 pixels a side", tiled(65520, fourMegabytes, false),
             "a tile of 65520 x 65520 pixels is more than the 400 megapixels"},
            {"tiles named by strip entries", tiled(20000, fourMegabytes, true), "its strips cannot hold the picture"},
    };
    for (const auto& c : cases) {
        Dib target;
        const Status status = target.loadBytes(c.file);
        if (*c.refusal) {
            EXPECT_TRUE(refusedSaying(status, c.refusal)) << c.name;
            continue;
        }
        ASSERT_TRUE(status.isOk()) << c.name << ": " << status.text().toStdString();
        ASSERT_EQ(target.image().size(), QSize(16, 16));
        EXPECT_EQ(qGray(target.image().pixel(15, 3)), (15 * 13 + 3 * 7) % 256) << c.name;
    }
}

// An LZW strip holds at most what its codes can name, about 1,628 bytes for
// each of its bytes: a picture claiming more is refused before Qt's plug-in
// allocates it, and the densest strip libtiff reads, or ImageMagick writes,
// reads.
TEST(HostileImages, LzwStripsAreHeldToWhatTheirCodesCanHold) {
    if (!QImageReader::supportedImageFormats().contains("tiff"))
        GTEST_SKIP() << "no TIFF plug-in";
    qint64 held = 0;
    const QByteArray codes = densestLzw(2, &held); // 22.6 MB in 13.9 KB
    const auto greyLzw = [&](quint32 width, quint32 height) {
        constexpr quint32 kDataAt = 8 + 2 + 12 * 9 + 4;
        return tiffOf({{256, 4, 1, width},
                       {257, 4, 1, height},
                       {258, 3, 1, 8},
                       {259, 3, 1, 5},
                       {262, 3, 1, 1},
                       {273, 4, 1, kDataAt},
                       {277, 3, 1, 1},
                       {278, 4, 1, height},
                       {279, 4, 1, quint32(codes.size())}},
                      codes);
    };
    constexpr quint32 kWidth = 4000;
    const quint32 rows = quint32(held / kWidth);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString flat = dir.filePath(QStringLiteral("flat.tif"));
    ASSERT_EQ(runTool(QStringLiteral("convert"), {"-size", "4000x4000", "xc:black", "-depth", "8", "-type", "grayscale",
                                                  "-define", "tiff:rows-per-strip=4000", "-compress", "lzw", flat})
                      .exitCode,
              0);
    const struct {
        const char* name;
        QByteArray file;
        QSize size;
        const char* refusal; // empty: read, every pixel black
    } cases[] = {
            {"the densest codes libtiff reads", greyLzw(kWidth, rows), QSize(kWidth, rows), ""},
            {"ImageMagick's one strip of one grey", readFile(flat), QSize(4000, 4000), ""},
            {"the densest codes claiming a tenth more", greyLzw(kWidth, rows + rows / 10), QSize(),
             "its strips cannot hold the picture"},
    };
    for (const auto& c : cases) {
        Dib target;
        const Status status = target.loadBytes(c.file);
        if (*c.refusal) {
            EXPECT_TRUE(refusedSaying(status, c.refusal)) << c.name;
            continue;
        }
        ASSERT_TRUE(status.isOk()) << c.name << ": " << status.text().toStdString();
        const QImage image = target.image();
        ASSERT_EQ(image.size(), c.size) << c.name;
        ASSERT_EQ(image.format(), QImage::Format_Grayscale8) << c.name;
        bool black = true;
        for (int y = 0; y < image.height() && black; ++y)
            black = std::all_of(image.constScanLine(y), image.constScanLine(y) + image.width(),
                                [](uchar level) { return level == 0; });
        EXPECT_TRUE(black) << c.name;
    }
}
