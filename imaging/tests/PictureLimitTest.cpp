// Pictures of a few hundred bytes to a hundred kilobytes whose headers
// claim a huge picture, or more pixels than their data holds, or more work
// than their pixels need: each loader refuses them from the header and the
// data's layout, before the bitmap is allocated and filled, or as soon as
// the decoder finds the data short.
#include "Fixtures.h"
#include "imaging/codecs/DibCodecs.h"
#include "imaging/codecs/PictureLimit.h"

#include <QTemporaryDir>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

using namespace pmvImage;
using namespace fixtures;

TEST(PictureLimit, HeadersClaimingMoreThanTheirBytesAreRefusedInLittleMemory) {
    const struct {
        const char* file;
        HRESULT hr;
        const char* says;
    } cases[] = {
            {"jpeg-over-limit.jpg", E_FAIL, "65304 x 63979 pixels, more than the 400 megapixels"},
            {"jpeg-short-data.jpg", E_FAIL, "its 671 bytes cannot hold the picture its header claims"},
            {"jpeg-progressive-short.jpg", E_FAIL, "its 530 bytes cannot hold the picture its header claims"},
            {"tiff-over-limit.tif", E_FAIL, "30000 x 30000 pixels"},
            {"tiff-short-data.tif", E_FAIL, "its strips cannot hold the picture"},
            {"tiff-many-samples.tif", E_FAIL, "its strips cannot hold the picture"},
            {"bmp-truncated.bmp", E_FAIL, "the file ends before the 6711668 x 16 pixels"},
            {"png-short-data.png", E_FAIL, "its data cannot hold the 19000 x 19000 pixels"},
            // 130 KB of filler after the end marker: only the scans count.
            {"jpeg-filler-after-end.jpg", E_FAIL, "its 131100 bytes cannot hold the picture its header claims"},
            // Fax coding claimed for 8-bit RGBA samples.
            {"tiff-fax-rgba.tif", E_FAIL, "its strips cannot hold the picture"},
            {"png-short-idat.png", E_FAIL, "its data cannot hold the 20000 x 19999 pixels"},
            // One strip claiming 1.2 GB, its 40 KB not a zstd frame.
            {"pmvb-huge-strip.pmvb", E_FAIL, "Truncated or corrupt PMVB image data"},
            // 16,384 x 16,384 pixels of one run and an end of line, the data
            // ending there without its end of bitmap.
            {"bmp-rle-cut.bmp", E_FAIL, "its run-length data ends before the last row of the 16384 x 16384"},
            // 11,585 x 11,585 pixels, 131 KB of zero bytes for its first scan,
            // then 600 empty scans.
            {"jpeg-empty-scans.jpg", E_FAIL, "it has more than the 500 scans a picture may have"},
            // 4,000 x 4,000 pixels, 16 KB of zero bytes for the first codes of
            // its 1.5 million blocks.
            {"jpeg-zero-dc.jpg", E_FAIL, "its 16166 bytes cannot hold the picture its header claims"},
            // 20,000 x 20,000 pixels in one strip of zstd run-length blocks,
            // its frame never ended.
            {"pmvb-zstd-runs.pmvb", E_FAIL, "Truncated or corrupt PMVB image data"},
            // 20,000 x 20,000 pixels of 2 bits, the data's check sum wrong.
            {"png-2bit-bad-crc.png", E_FAIL, "the check sum of its IDAT chunk does not match its data"},
            // 16 x 16 pixels in a tile of 65,520 x 65,520.
            {"tiff-huge-tile.tif", E_FAIL, "a tile of 65520 x 65520 pixels is more than the 400 megapixels"},
            // 11,585 x 11,585 RGB pixels (402 MB) in one LZW strip of 98 KB
            // whose codes, as dense as a writer makes them, hold a third.
            {"tiff-lzw-third.tif", E_FAIL, "its strips cannot hold the picture"},
            // 20,000 x 20,000 pixels of 2 bits, every check sum right, the
            // last row's filter type 5.
            {"png-2bit-bad-filter.png", E_FAIL, "one of its rows has the unknown filter type 5"},
            // 640 x 480 pixels in arithmetic codes, cut after a third of them.
            {"jpeg-arithmetic-cut.jpg", E_FAIL, "the file ends before the picture does"},
            // The first 208 bytes of the same, its header claiming 20,000 x
            // 19,999 pixels.
            {"jpeg-arithmetic-huge-cut.jpg", E_FAIL, "the file ends before the picture does"},
            // 4,096 x 4,096 grey pixels in 500 scans, all but two of them
            // refinements of an empty band, a few bytes each.
            {"jpeg-refinement-scans.jpg", E_FAIL, "its scans pass over its blocks 500 times"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        const QByteArray bytes = readFile(goldenPath(QStringLiteral("hostile/") + QLatin1String(c.file)));
        ASSERT_FALSE(bytes.isEmpty()) << c.file;
        const QString path = dir.filePath(QLatin1String(c.file));
        ASSERT_TRUE(writeFile(path, bytes)) << c.file;
        // Every loader, the draft and covering ones (which decode a JPEG
        // scaled) among them.
        const std::pair<const char*, std::function<Status(Dib&)>> loaders[] = {
                {"loadBytes", [&](Dib& dib) { return dib.loadBytes(bytes); }},
                {"loadFile", [&](Dib& dib) { return dib.loadFile(path); }},
                {"loadMaskFile", [&](Dib& dib) { return dib.loadMaskFile(path); }},
                {"loadFileDraft", [&](Dib& dib) { return dib.loadFileDraft(path, 64); }},
                {"loadFileCovering",
                 [&](Dib& dib) {
                     QSize full;
                     return dib.loadFileCovering(
                             path, [](QSize size) { return size / 4; }, &full);
                 }},
        };
        for (const auto& loader : loaders) {
            Dib target;
            target.attachBitmap(greyPicture());
            Status status;
            double cpu = 0;
            const qint64 growth = peakGrowth([&] { cpu = cpuSeconds([&] { status = loader.second(target); }); });
            EXPECT_EQ(status.hr(), c.hr) << c.file << " " << loader.first << ": " << status.text().toStdString();
            EXPECT_TRUE(status.text().contains(QLatin1String(c.says)))
                    << c.file << " " << loader.first << ": " << status.text().toStdString();
            EXPECT_LT(growth, 64 << 20) << c.file << " " << loader.first;
            EXPECT_LT(cpu, 1.0) << c.file << " " << loader.first;
            EXPECT_TRUE(samePixels(target.image(), greyPicture())) << c.file << " " << loader.first;
        }
    }
}

// The limit is the program's to set; a picture within it loads.
TEST(PictureLimit, ALowerLimitRefusesWhatTheDefaultTakes) {
    const QByteArray bytes = dibOf(colourPicture())->saveBytes(FormatJpeg);
    Dib target;
    ASSERT_TRUE(target.loadBytes(bytes).isOk());
    setPictureLimit(colourPicture().width() * colourPicture().height() - 1);
    const Status refused = target.loadBytes(bytes);
    setPictureLimit(kDefaultPictureLimit);
    EXPECT_EQ(refused.hr(), E_FAIL);
    EXPECT_TRUE(target.loadBytes(bytes).isOk());
}
