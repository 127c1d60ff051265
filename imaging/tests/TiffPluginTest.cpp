// TIFFs our own reader does not take (compressed, 16-bit, palette, tiled)
// open through Qt's plug-in. ImageMagick makes them from our uncompressed
// file, so the decoded pixels must equal the picture we wrote.
#include "Fixtures.h"
#include "imaging/codecs/DibCodecs.h"
#include "imaging/codecs/ImageFile.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdlib>

#include <gtest/gtest.h>

using namespace pmvImage;
using namespace fixtures;

namespace {

// One way of rewriting the plain file. The name goes into file names and failure messages;
// bitsPerSample times the picture's channels is the depth the header must report.
struct TiffKind {
    const char* name;
    QStringList options; // for convert, between input and output
    int bitsPerSample;
};

// Both the decoding test and the truncation test run over this table, so a new row is covered by
// each of them.
const TiffKind kKinds[] = {
        {"lzw", {"-compress", "LZW"}, 8},
        {"deflate", {"-compress", "Zip"}, 8},
        {"packbits", {"-compress", "RLE"}, 8},
        {"16-bit", {"-depth", "16", "-compress", "Zip"}, 16},
        {"big-endian-tiled", {"-endian", "MSB", "-define", "tiff:tile-geometry=16x16", "-compress", "LZW"}, 8},
        {"uncompressed-tiled", {"-define", "tiff:tile-geometry=16x16", "-compress", "None"}, 8},
};

// Our uncompressed file of the picture, rewritten by convert; empty on failure.
QString convertedTiff(const QTemporaryDir& dir, const QString& name, const QImage& picture,
                      const QStringList& options) {
    auto dib = dibOf(picture);
    // The two resolutions differ on purpose: a reader that swapped the axes would otherwise pass.
    dib->setResolution(300, 150);
    const QString plain = dir.filePath(name + QStringLiteral("-plain.tif"));
    const QString out = dir.filePath(name + QStringLiteral(".tif"));
    dib->saveFile(plain, FormatTiff);
    // The options stand after the input file, so they act on the picture already read and on how
    // it is written, not on how the input is opened.
    const ToolResult result = runTool(QStringLiteral("convert"), QStringList{plain} + options + QStringList{out});
    return result.exitCode == 0 ? out : QString();
}

// Qt's plug-in hands 8-bit unassociated alpha over premultiplied, so the
// colour of faint pixels comes back rounded: compare what would be drawn.
bool samePremultiplied(const QImage& a, const QImage& b) {
    // The loops below take their bounds from the first picture alone, so unequal sizes must be
    // turned away before any pixel is read.
    if (a.size() != b.size())
        return false;
    // Red 200 at alpha 10 premultiplies to 8 and comes back unpremultiplied as 204. The plain
    // values differ by 4, yet both give 8 again here, so such a pixel counts as equal.
    const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pa.height(); ++y) {
        for (int x = 0; x < pa.width(); ++x) {
            const QRgb p = pa.pixel(x, y);
            const QRgb q = pb.pixel(x, y);
            // Alpha is not rounded by premultiplying and must match exactly; each colour may be
            // one step off.
            if (qAlpha(p) != qAlpha(q) || std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1 ||
                std::abs(qBlue(p) - qBlue(q)) > 1)
                return false;
        }
    }
    return true;
}

// Where the single-valued entry `tag` of a little-endian file's first
// directory keeps its value; 0 when absent.
int entryValueAt(const QByteArray& tiff, quint16 tag) {
    // Expects a whole file, since the offsets found in it are followed as they stand. The
    // directory's offset is at byte 4; the directory starts with a two-byte count, followed by
    // entries of 12 bytes. With the directory at 8, entry 3 starts at 8 + 2 + 36 = 46 and its
    // value at 54.
    const auto* p = reinterpret_cast<const uchar*>(tiff.constData());
    const quint32 ifd = qFromLittleEndian<quint32>(p + 4);
    const int count = qFromLittleEndian<quint16>(p + ifd);
    for (int i = 0; i < count; ++i) {
        const quint32 e = ifd + 2 + quint32(i) * 12;
        // A single value of up to four bytes lies in the entry itself, whereas a longer list is
        // stored elsewhere and the entry holds only its offset. Entries with another count are
        // therefore passed over.
        if (qFromLittleEndian<quint16>(p + e) == tag && qFromLittleEndian<quint32>(p + e + 4) == 1)
            return int(e + 8);
    }
    return 0;
}

} // namespace

// Runs the three pictures through the six kinds, 18 files in all, and checks each twice: decoded
// as a Dib, and by its header alone through ImageFile. A failed ASSERT ends the whole test, while
// a failed EXPECT lets the remaining files be tried.
TEST(TiffPlugin, ForeignTiffsDecodeToTheWrittenPixels) {
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("tiff"))
            << "Qt's TIFF plug-in is missing (Debian package qt5-image-formats-plugins)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Picture {
        const char* name;
        QImage image;
        int channels;
    };
    // 37 by 23 is no multiple of the 16-pixel tiles, so it needs 3 by 2 tiles with partly filled
    // ones at the right and bottom. The other two pictures are smaller than one tile.
    const Picture pictures[] = {
            {"rgb", colourPicture(37, 23), 3}, {"argb", alphaPicture(9, 7), 4}, {"grey", greyPicture(5, 3), 1}};
    for (const Picture& picture : pictures) {
        for (const TiffKind& kind : kKinds) {
            // Picture and kind together, as in "rgb-lzw", keep the files from overwriting one
            // another in the shared directory.
            const QString name = QStringLiteral("%1-%2").arg(picture.name, kind.name);
            const QString path = convertedTiff(dir, name, picture.image, kind.options);
            ASSERT_FALSE(path.isEmpty()) << qPrintable(name);

            Dib dib;
            const Status status = dib.loadFile(path);
            ASSERT_TRUE(status.isOk()) << qPrintable(name) << ": " << qPrintable(status.text());
            const bool same = picture.image.hasAlphaChannel() ? samePremultiplied(dib.image(), picture.image)
                                                              : samePixels(dib.image(), picture.image);
            EXPECT_TRUE(same) << qPrintable(name);
            EXPECT_EQ(dib.hasAlpha(), picture.image.hasAlphaChannel()) << qPrintable(name);
            // These are the values convertedTiff set on the plain file, so they must survive both
            // the conversion and the load.
            EXPECT_DOUBLE_EQ(dib.dpiX(), 300) << qPrintable(name);
            EXPECT_DOUBLE_EQ(dib.dpiY(), 150) << qPrintable(name);

            ImageFile header;
            ASSERT_TRUE(header.open(path).isOk()) << qPrintable(name);
            EXPECT_EQ(header.format(), FormatTiff) << qPrintable(name);
            EXPECT_EQ(header.width(), picture.image.width()) << qPrintable(name);
            EXPECT_EQ(header.height(), picture.image.height()) << qPrintable(name);
            // The depth is that of the file, not of the decoded picture: the 16-bit kind gives 48
            // for rgb, 64 for argb and 16 for grey.
            EXPECT_EQ(header.bitsPerPixel(), picture.channels * kind.bitsPerSample) << qPrintable(name);
        }
    }
}

TEST(TiffPlugin, PaletteTiffDecodes) {
    QTemporaryDir dir;
    // 35 pixels have at most 35 colours, which fit a palette of 256, so the conversion need not
    // lose any and an exact comparison is fair.
    const QImage picture = colourPicture(7, 5);
    const QString path =
            convertedTiff(dir, QStringLiteral("palette"), picture, {"-type", "Palette", "-compress", "LZW"});
    ASSERT_FALSE(path.isEmpty());
    // Proves that convert really wrote a palette file; had it chosen another form, the test would
    // pass without trying the palette path.
    ASSERT_EQ(runTool(QStringLiteral("identify"), {"-format", "%[tiff:photometric]", path}).output,
              QStringLiteral("palette"));
    Dib dib;
    ASSERT_TRUE(dib.loadFile(path).isOk());
    EXPECT_TRUE(samePixels(dib.image(), picture));
}

// A compressed file cut anywhere fails with a text and leaves the target as
// it was; damaged compressed data never crashes.
TEST(TiffPlugin, TruncatedOrDamagedCompressedTiffsFailCleanly) {
    QTemporaryDir dir;
    for (const TiffKind& kind : kKinds) {
        const QString path = convertedTiff(dir, QString::fromLatin1(kind.name), colourPicture(64, 48), kind.options);
        ASSERT_FALSE(path.isEmpty()) << kind.name;
        const QByteArray whole = readFile(path);
        // Starts with no bytes at all and stops short of the whole file. The step keeps it to at
        // most 97 cuts: 5000 bytes give a step of 52, and a file under 97 bytes is cut at every
        // length.
        for (int keep = 0; keep < whole.size(); keep += 1 + whole.size() / 97) {
            Dib target;
            // The target starts with a known picture, so a load that stores anything before it
            // fails shows up in the comparison below.
            target.attachBitmap(greyPicture());
            const Status status = target.loadBytes(whole.left(keep));
            EXPECT_TRUE(status.failed()) << kind.name << " " << keep;
            EXPECT_FALSE(status.text().isEmpty()) << kind.name << " " << keep;
            EXPECT_TRUE(samePixels(target.image(), greyPicture())) << kind.name << " " << keep;
        }
    }
}

// The directory survives but promises strip data the file does not hold, or
// the strip holds garbage.
TEST(TiffPlugin, StripDataCutOrGarbled) {
    QTemporaryDir dir;
    // 48 rows per strip is the picture's full height, so there is one strip, and its offset and
    // byte count are single values as entryValueAt needs.
    const QString path = convertedTiff(dir, QStringLiteral("one-strip"), colourPicture(64, 48),
                                       {"-define", "tiff:rows-per-strip=48", "-compress", "LZW"});
    ASSERT_FALSE(path.isEmpty());
    const QByteArray whole = readFile(path);
    const int offsetAt = entryValueAt(whole, 273);
    const int countAt = entryValueAt(whole, 279);
    ASSERT_TRUE(offsetAt > 0 && countAt > 0);
    const quint32 stripAt = qFromLittleEndian<quint32>(whole.constData() + offsetAt);
    const quint32 stripSize = qFromLittleEndian<quint32>(whole.constData() + countAt);

    QByteArray cut = whole;
    // Only the promised byte count changes. The strip starts after the file header, so a count
    // equal to the whole file's size must run past the end: in a file of 1000 bytes, a strip at 8
    // would reach 1008.
    qToLittleEndian<quint32>(quint32(whole.size()), cut.data() + countAt);
    Dib target;
    target.attachBitmap(greyPicture());
    const Status status = target.loadBytes(cut);
    EXPECT_EQ(status.hr(), E_FAIL);
    EXPECT_EQ(status.text().toStdString(), "Truncated TIFF image");
    EXPECT_TRUE(samePixels(target.image(), greyPicture()));

    for (char fill : {'\0', '\xFF', '\x5A'}) {
        QByteArray garbled = whole;
        // The filling is as long as the strip it replaces, so the directory and all offsets stay
        // valid and only the compressed data is wrong.
        garbled.replace(int(stripAt), int(stripSize), QByteArray(int(stripSize), fill));
        Dib dib;
        const Status result = dib.loadBytes(garbled);
        // Either outcome is accepted, because a decoder may make some picture out of garbage. Only
        // a refusal has a further duty, to explain itself.
        if (!result.isOk()) {
            EXPECT_FALSE(result.text().isEmpty());
        }
    }
}
