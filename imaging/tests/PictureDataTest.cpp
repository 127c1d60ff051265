// Pictures whose data must back the size their header claims before a
// decoder allocates it: run-length BMP reaching its last row, PNG check sums
// and lengths, PMVB strips of any size unpacked straight into the picture.
// Well-formed files of each kind still read.
#include "Fixtures.h"
#include "imaging/codecs/DibCodecs.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

using namespace pmvImage;
using namespace fixtures;

namespace {

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlack = qRgb(0, 0, 0);

// A run-length BMP of 8 or 4 bits a pixel whose palette is `first` (black
// unless given) and red, its coded pixels `data` (bottom row first).
QByteArray runLengthBmp(int width, int height, int bits, const QByteArray& data, QRgb first = kBlack) {
    constexpr int kPixelsAt = 14 + 40 + 2 * 4;
    QByteArray bmp(kPixelsAt, '\0');
    char* p = bmp.data();
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(quint32(kPixelsAt + data.size()), p + 2);
    qToLittleEndian<quint32>(kPixelsAt, p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(width, p + 18);
    qToLittleEndian<qint32>(height, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(quint16(bits), p + 28);
    qToLittleEndian<quint32>(bits == 8 ? 1 : 2, p + 30);
    qToLittleEndian<quint32>(quint32(data.size()), p + 34);
    qToLittleEndian<quint32>(2, p + 46);   // colours used
    p[kPixelsAt - 8] = char(qBlue(first)); // colour 0: B, G, R, 0
    p[kPixelsAt - 7] = char(qGreen(first));
    p[kPixelsAt - 6] = char(qRed(first));
    p[kPixelsAt - 4 + 2] = char(0xFF); // colour 1
    return bmp + data;
}

QByteArray codes(std::initializer_list<int> bytes) {
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

// CRC-32 as PNG chunks carry it.
quint32 crcOf(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const char* type, const QByteArray& data, quint32 crcFlip = 0) {
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    chunk += QByteArray(type) + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crcOf(chunk.mid(4)) ^ crcFlip, crc.data());
    return chunk + crc;
}

// A zlib stream of the bytes (qCompress puts their length before it).
QByteArray zlibOf(const QByteArray& raw) {
    return qCompress(raw).mid(4);
}

// Where the rows of an interlaced picture's seven passes (Adam7) take their
// pixels: the first column and row, and the steps between them.
struct Pass {
    int x0, y0, dx, dy;
};
const QVector<Pass> kAdam7 = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
const QVector<Pass> kWhole = {{0, 0, 1, 1}};

// The rows of a 2-bit grey picture as PNG packs them before deflating, pass
// by pass when interlaced: each row's filter byte, taken in turn from
// `filters`, then bytes of levels 0, 1, 2, 3 (0x1B, more than any filter
// type, so a row taken at a wrong length shows).
QByteArray twoBitRowsOf(QSize size, bool interlaced, const QByteArray& filters) {
    QByteArray raw;
    int row = 0;
    for (const Pass& pass : interlaced ? kAdam7 : kWhole) {
        const int columns = (size.width() - pass.x0 + pass.dx - 1) / pass.dx;
        const int rows = (size.height() - pass.y0 + pass.dy - 1) / pass.dy;
        for (int y = 0; columns > 0 && y < rows; ++y, ++row)
            raw += filters[row % filters.size()] + QByteArray((columns * 2 + 7) / 8, char(0x1B));
    }
    return raw;
}

// A 2-bit grey PNG of 37 x 5 pixels unless told: levels 0..3 along each row.
constexpr int kPngWidth = 37, kPngHeight = 5;

QByteArray twoBitRows(int rows) {
    return twoBitRowsOf(QSize(kPngWidth, rows), false, QByteArray(1, '\0'));
}

QByteArray twoBitPng(const QByteArray& idats, const QByteArray& before = QByteArray(),
                     QSize size = QSize(kPngWidth, kPngHeight), bool interlaced = false) {
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(size.width()), header.data());
    qToBigEndian<quint32>(quint32(size.height()), header.data() + 4);
    header[8] = 2; // bits a sample
    header[12] = interlaced ? 1 : 0;
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + before + idats +
           pngChunk("IEND", QByteArray());
}

// A version 2 or 3 PMVB of one strip holding every row: zero bytes, so a
// black picture and a clear mask. Version 3 packs them as zstd run-length
// blocks, the last marked as the frame's end unless `whole` is false;
// version 2 as one zlib stream.
QByteArray oneStripPmvb(quint16 version, quint32 width, quint32 height, quint8 format, bool mask, bool whole = true) {
    QByteArray bytes(36, '\0');
    char* p = bytes.data();
    std::memcpy(p, "PMVB", 4);
    qToLittleEndian<quint16>(version, p + 4);
    qToLittleEndian<quint32>(width, p + 6);
    qToLittleEndian<quint32>(height, p + 10);
    p[14] = char(format);
    qToLittleEndian<qint32>(-1, p + 31);
    p[35] = mask ? 1 : 0;
    const qint64 raw = qint64(width) * height * ((format == 1 ? 1 : format == 2 ? 3 : 4) + (mask ? 1 : 0));
    QByteArray strip;
    if (version == 2) {
        strip = zlibOf(QByteArray(int(raw), '\0'));
    } else {
        strip = QByteArray("\x28\xB5\x2F\xFD\x00\x38", 6); // magic; no size; a 128 KiB window
        for (qint64 left = raw; left > 0;) {
            const quint32 size = quint32(std::min<qint64>(left, 128 * 1024));
            left -= size;
            QByteArray block(4, '\0');
            qToLittleEndian<quint32>((size << 3) | (1u << 1) | (whole && left == 0 ? 1u : 0u), block.data());
            block[3] = '\0'; // the byte repeated
            strip += block;
        }
    }
    QByteArray table(12, '\0');
    qToLittleEndian<quint32>(height, table.data());
    qToLittleEndian<quint32>(1, table.data() + 4);
    qToLittleEndian<quint32>(quint32(strip.size()), table.data() + 8);
    return bytes + table + strip;
}

bool allPixels(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != colour)
                return false;
    return true;
}

} // namespace

// Qt's reader allocates a run-length BMP's whole picture before reading a
// code: data that runs out before the last row, without an end of bitmap,
// is refused first, whatever else it holds. Data that gets there, by rows
// or by a delta, reads; the pixels a delta skips are colour 0.
TEST(PictureData, RunLengthBmpMustReachItsLastRow) {
    const struct {
        const char* name;
        int width, height, bits;
        QByteArray data;
        QVector<QVector<QRgb>> rows; // top down; empty: refused
    } cases[] = {
            {"8-bit runs, a literal and ends of line",
             4,
             3,
             8,
             codes({4, 1, 0, 0, 0, 3, 1, 0, 1, 0, 1, 0, 0, 0, 4, 1, 0, 1}),
             {{kRed, kRed, kRed, kRed}, {kRed, kBlack, kRed, kBlack}, {kRed, kRed, kRed, kRed}}},
            {"8-bit, a delta up to the last row",
             4,
             3,
             8,
             codes({4, 1, 0, 0, 0, 2, 0, 1, 4, 1, 0, 1}),
             {{kRed, kRed, kRed, kRed}, {kBlack, kBlack, kBlack, kBlack}, {kRed, kRed, kRed, kRed}}},
            {"4-bit runs and a literal",
             4,
             2,
             4,
             codes({4, 0x10, 0, 0, 0, 4, 0x11, 0x00, 0, 1}),
             {{kRed, kRed, kBlack, kBlack}, {kRed, kBlack, kRed, kBlack}}},
            {"8-bit, the data ending a row short", 4, 3, 8, codes({4, 1, 0, 0, 4, 1}), {}},
            {"8-bit, the data ending after the first row's end of line", 4, 3, 8, codes({4, 1, 0, 0}), {}},
            {"4-bit, the data ending on the first row", 4, 2, 4, codes({4, 0x11}), {}},
    };
    for (const auto& c : cases) {
        Dib target;
        target.attachBitmap(greyPicture());
        const Status status = target.loadBytes(runLengthBmp(c.width, c.height, c.bits, c.data));
        if (c.rows.isEmpty()) {
            EXPECT_TRUE(refusedSaying(status, "its run-length data ends before the last row")) << c.name;
            EXPECT_TRUE(samePixels(target.image(), greyPicture())) << c.name;
            continue;
        }
        ASSERT_TRUE(status.isOk()) << c.name << ": " << status.text().toStdString();
        ASSERT_EQ(target.image().size(), QSize(c.width, c.height)) << c.name;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.rows[y].size(); ++x)
                EXPECT_EQ(target.image().pixel(x, y), c.rows[y][x]) << c.name << " at " << x << ", " << y;
    }
}

// An end of bitmap may come before the last row: the rows and pixels after
// it are colour 0 of the palette, as ImageMagick reads them.
TEST(PictureData, RunLengthBmpMayEndItsBitmapBeforeItsLastRow) {
    const QRgb kBlue = qRgb(0, 0, 255);
    const struct {
        const char* name;
        int width, height, bits;
        QByteArray data;
    } cases[] = {
            {"8-bit, a row short", 4, 3, 8, codes({4, 1, 0, 0, 4, 1, 0, 1})},
            {"8-bit, within the first row", 4, 3, 8, codes({2, 1, 0, 1})},
            {"8-bit, at once", 4, 3, 8, codes({0, 1})},
            {"4-bit, on the first row", 4, 2, 4, codes({4, 0x11, 0, 1})},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        const QByteArray bmp = runLengthBmp(c.width, c.height, c.bits, c.data, kBlue);
        Dib target;
        const Status status = target.loadBytes(bmp);
        ASSERT_TRUE(status.isOk()) << c.name << ": " << status.text().toStdString();
        // ImageMagick reads the file too, though it warns of its early end.
        const QString file = dir.filePath(QStringLiteral("early.bmp"));
        const QString rgb = dir.filePath(QStringLiteral("early.rgb"));
        ASSERT_TRUE(writeFile(file, bmp));
        runTool(QStringLiteral("convert"),
                {file, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgb:") + rgb});
        const QByteArray expected = readFile(rgb);
        ASSERT_EQ(expected.size(), c.width * c.height * 3) << c.name;
        ASSERT_EQ(target.image().size(), QSize(c.width, c.height)) << c.name;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const char* pixel = expected.constData() + (y * c.width + x) * 3;
                EXPECT_EQ(target.image().pixel(x, y), qRgb(uchar(pixel[0]), uchar(pixel[1]), uchar(pixel[2])))
                        << c.name << " at " << x << ", " << y;
            }
    }
}

// libpng finds a wrong check sum or data cut short only while it reads the
// rows into the picture Qt allocated: both are found first. A damaged
// ancillary chunk libpng drops, as before.
TEST(PictureData, PngCheckSumsAndLengthAreCheckedBeforeTheDecode) {
    const QByteArray rows = zlibOf(twoBitRows(kPngHeight));
    QByteArray wrongAdler = rows;
    wrongAdler[wrongAdler.size() - 1] = char(wrongAdler[wrongAdler.size() - 1] ^ 0x01);
    const int third = rows.size() / 3;
    const struct {
        const char* name;
        QByteArray png;
        const char* refusal; // empty: read
    } cases[] = {
            {"whole", twoBitPng(pngChunk("IDAT", rows)), ""},
            {"its data in three chunks",
             twoBitPng(pngChunk("IDAT", rows.left(third)) + pngChunk("IDAT", rows.mid(third, third)) +
                       pngChunk("IDAT", rows.mid(2 * third))),
             ""},
            {"a damaged text chunk", twoBitPng(pngChunk("IDAT", rows), pngChunk("tEXt", QByteArray("Title\0x", 7), 1)),
             ""},
            {"the data chunk's CRC wrong", twoBitPng(pngChunk("IDAT", rows, 1)),
             "the check sum of its IDAT chunk does not match its data"},
            {"the data's Adler-32 wrong", twoBitPng(pngChunk("IDAT", wrongAdler)), "its compressed data is damaged"},
            {"a row short", twoBitPng(pngChunk("IDAT", zlibOf(twoBitRows(kPngHeight - 1)))),
             "its data cannot hold the 37 x 5 pixels"},
    };
    for (const auto& c : cases) {
        Dib target;
        target.attachBitmap(colourPicture());
        const Status status = target.loadBytes(c.png);
        if (*c.refusal) {
            EXPECT_TRUE(refusedSaying(status, c.refusal)) << c.name;
            EXPECT_TRUE(samePixels(target.image(), colourPicture())) << c.name;
            continue;
        }
        ASSERT_TRUE(status.isOk()) << c.name << ": " << status.text().toStdString();
        ASSERT_EQ(target.image().size(), QSize(kPngWidth, kPngHeight)) << c.name;
        EXPECT_EQ(qGray(target.image().pixel(0, 4)), 0) << c.name;
        EXPECT_EQ(qGray(target.image().pixel(3, 4)), 255) << c.name;
    }
}

// libpng meets a filter type PNG does not have only as it reads that row
// into the picture Qt allocated: every row's is checked first, pass by
// pass when interlaced (a pass without pixels has no rows).
TEST(PictureData, PngFilterTypesAreCheckedBeforeTheDecode) {
    const QSize size(kPngWidth, kPngHeight);
    const QByteArray everyType("\0\1\2\3\4", 5);
    const QByteArray none(1, '\0');
    // Both layouts end with a whole row: its filter byte and 10 bytes.
    const auto lastRowOf = [](QByteArray rows, char filter) {
        rows[rows.size() - 11] = filter;
        return rows;
    };
    const struct {
        const char* name;
        QSize size;
        bool interlaced;
        QByteArray rows;
        const char* refusal; // empty: read
    } cases[] = {
            {"every filter type, one a row", size, false, twoBitRowsOf(size, false, everyType), ""},
            {"interlaced, every filter type in turn", size, true, twoBitRowsOf(size, true, everyType), ""},
            {"interlaced 3 x 2, three of its passes empty", QSize(3, 2), true,
             twoBitRowsOf(QSize(3, 2), true, everyType), ""},
            {"the last row's filter type 5", size, false, lastRowOf(twoBitRowsOf(size, false, none), 5),
             "one of its rows has the unknown filter type 5"},
            {"the first row's filter type 255", size, false, QByteArray(1, char(255)) + twoBitRows(kPngHeight).mid(1),
             "one of its rows has the unknown filter type 255"},
            {"interlaced, the last pass's last row's filter type 7", size, true,
             lastRowOf(twoBitRowsOf(size, true, none), 7), "one of its rows has the unknown filter type 7"},
    };
    for (const auto& c : cases) {
        Dib target;
        target.attachBitmap(colourPicture());
        const Status status = target.loadBytes(twoBitPng(pngChunk("IDAT", zlibOf(c.rows)), {}, c.size, c.interlaced));
        if (*c.refusal) {
            EXPECT_TRUE(refusedSaying(status, c.refusal)) << c.name;
            EXPECT_TRUE(samePixels(target.image(), colourPicture())) << c.name;
            continue;
        }
        ASSERT_TRUE(status.isOk()) << c.name << ": " << status.text().toStdString();
        EXPECT_EQ(target.image().size(), c.size) << c.name;
    }
}

// PNG as ImageMagick writes it, every colour type at every depth it has,
// plain and interlaced: read with ImageMagick's pixels (16-bit samples
// within a level of its rounding to 8 bits).
TEST(PictureData, PngOfEveryColourTypeAndDepthReads) {
    const QStringList grey = {"-size", "37x23", "gradient:black-white", "-colorspace", "gray"};
    const QStringList colour = {
            "-size", "37x23", "xc:", "-sparse-color", "bilinear", "0,0 red 36,0 blue 0,22 lime 36,22 yellow"};
    const QStringList alpha = {"-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel"};
    const struct {
        int type;
        QVector<int> depths;
        QStringList picture;
        QString fewerLevels; // %1: the levels a depth holds
    } kinds[] = {
            {0, {1, 2, 4}, grey, "-posterize %1"},
            {0, {8, 16}, grey, ""},
            {2, {8, 16}, colour, ""},
            {3, {1, 2, 4, 8}, colour, "+dither -colors %1 -type Palette"},
            {4, {8, 16}, grey + alpha, ""},
            {6, {8, 16}, colour + alpha, ""},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("picture.png"));
    const QString rgba = dir.filePath(QStringLiteral("picture.rgba"));
    for (const auto& kind : kinds)
        for (int depth : kind.depths)
            for (bool interlaced : {false, true}) {
                const std::string name = QStringLiteral("type %1, %2 bits%3")
                                                 .arg(kind.type)
                                                 .arg(depth)
                                                 .arg(interlaced ? ", interlaced" : "")
                                                 .toStdString();
                QStringList args = kind.picture;
                if (!kind.fewerLevels.isEmpty())
                    args += kind.fewerLevels.arg(1 << depth).split(' ');
                args += {"-define",    "png:exclude-chunks=bKGD",
                         "-define",    QStringLiteral("png:color-type=%1").arg(kind.type),
                         "-define",    QStringLiteral("png:bit-depth=%1").arg(depth),
                         "-interlace", interlaced ? "PNG" : "None",
                         png};
                ASSERT_EQ(runTool(QStringLiteral("convert"), args).exitCode, 0) << name;
                const QByteArray bytes = readFile(png);
                ASSERT_GT(bytes.size(), 28) << name;
                EXPECT_EQ(bytes[24], depth) << name;
                EXPECT_EQ(bytes[25], kind.type) << name;
                EXPECT_EQ(bytes[28], interlaced ? 1 : 0) << name;
                ASSERT_EQ(runTool(QStringLiteral("convert"), {png, "-depth", "8", "rgba:" + rgba}).exitCode, 0) << name;
                const QByteArray expected = readFile(rgba);
                ASSERT_EQ(expected.size(), 37 * 23 * 4) << name;

                Dib target;
                const Status status = target.loadBytes(bytes);
                ASSERT_TRUE(status.isOk()) << name << ": " << status.text().toStdString();
                const QImage image = target.image().convertToFormat(QImage::Format_ARGB32);
                ASSERT_EQ(image.size(), QSize(37, 23)) << name;
                int worst = 0;
                for (int y = 0; y < 23; ++y)
                    for (int x = 0; x < 37; ++x) {
                        const auto* want = reinterpret_cast<const uchar*>(expected.constData()) + (y * 37 + x) * 4;
                        const QRgb got = image.pixel(x, y);
                        worst = std::max({worst, std::abs(qRed(got) - want[0]), std::abs(qGreen(got) - want[1]),
                                          std::abs(qBlue(got) - want[2]), std::abs(qAlpha(got) - want[3])});
                    }
                EXPECT_LE(worst, depth == 16 ? 1 : 0) << name;
            }
}

// An interlaced picture's passes are counted as libpng reads them.
TEST(PictureData, InterlacedPngReads) {
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.png"));
    const QString interlaced = dir.filePath(QStringLiteral("interlaced.png"));
    const QImage picture = colourPicture(37, 23);
    dibOf(picture)->saveFile(plain, FormatPng);
    ASSERT_EQ(
            runTool(QStringLiteral("convert"), {plain, QStringLiteral("-interlace"), QStringLiteral("PNG"), interlaced})
                    .exitCode,
            0);
    Dib target;
    const Status status = target.loadFile(interlaced);
    ASSERT_TRUE(status.isOk()) << status.text().toStdString();
    EXPECT_TRUE(samePixels(target.image(), picture));
}

// A strip larger than our writer makes (an old or foreign file's) unpacks
// row by row into the picture: it costs the picture and little more. One
// whose frame never ends is refused before the picture is taken.
TEST(PictureData, PmvbStripsOfAnySizeUnpackIntoThePicture) {
    constexpr quint8 kGrey = 1, kRgb = 2;
    const struct {
        const char* name;
        QByteArray pmvb;
        bool reads;
        bool mask;
    } cases[] = {
            {"zstd, RGB", oneStripPmvb(3, 4000, 2000, kRgb, false), true, false},
            {"zstd, grey with a mask", oneStripPmvb(3, 3000, 2000, kGrey, true), true, true},
            {"zlib, RGB", oneStripPmvb(2, 4000, 2000, kRgb, false), true, false},
            {"zstd, its frame never ending", oneStripPmvb(3, 4000, 2000, kRgb, false, false), false, false},
    };
    for (const auto& c : cases) {
        Dib target;
        Status status;
        const qint64 growth = peakGrowth([&] { status = target.loadBytes(c.pmvb); });
        if (!c.reads) {
            EXPECT_EQ(status.text().toStdString(), "Truncated or corrupt PMVB image data") << c.name;
            EXPECT_LT(growth, 8 << 20) << c.name;
            continue;
        }
        ASSERT_TRUE(status.isOk()) << c.name << ": " << status.text().toStdString();
        const QImage image = target.image();
        EXPECT_LT(growth, image.sizeInBytes() + target.maskImage().sizeInBytes() + (8 << 20)) << c.name;
        EXPECT_TRUE(allPixels(image, kBlack)) << c.name;
        if (c.mask) {
            EXPECT_TRUE(allPixels(target.maskImage(), kBlack)) << c.name;
        }
    }
}
