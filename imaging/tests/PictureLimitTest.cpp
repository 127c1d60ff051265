// Pictures of a few hundred bytes whose headers claim a huge picture, or
// more pixels than their data holds: each loader refuses them from the
// header, before the bitmap is allocated and filled.
#include "Fixtures.h"
#include "imaging/codecs/DibCodecs.h"
#include "imaging/codecs/PictureLimit.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace pmvImage;
using namespace fixtures;

namespace {

// A field of /proc/self/status in bytes ("VmHWM", "VmRSS").
qint64 statusBytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// How much the resident size peaked above where it stood while `run` ran.
template <class F>
qint64 peakGrowth(F run) {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) // resets the peak
        return -1;
    clear.close();
    const qint64 before = statusBytes("VmRSS");
    run();
    return statusBytes("VmHWM") - before;
}

} // namespace

TEST(PictureLimit, HeadersClaimingMoreThanTheirBytesAreRefusedInLittleMemory) {
    const struct {
        const char* file;
        HRESULT hr;
        const char* says;
    } cases[] = {
            {"jpeg-over-limit.jpg", E_FAIL, "65304 x 63979 pixels, more than the 400 megapixels"},
            {"jpeg-short-data.jpg", E_FAIL, "the picture data is damaged"},
            {"jpeg-progressive-short.jpg", E_FAIL, "its 530 bytes cannot hold the picture its header claims"},
            {"tiff-over-limit.tif", E_FAIL, "30000 x 30000 pixels"},
            {"tiff-short-data.tif", E_FAIL, "its strips cannot hold the picture"},
            {"tiff-many-samples.tif", E_FAIL, "its strips cannot hold the picture"},
            {"bmp-truncated.bmp", E_FAIL, "the file ends before the 6711668 x 16 pixels"},
            {"png-short-data.png", E_FAIL, "its data cannot hold the 19000 x 19000 pixels"},
            // 130 KB of filler after the end marker: only the scans count.
            {"jpeg-filler-after-end.jpg", E_FAIL, "the picture data is damaged"},
            // Fax coding claimed for 8-bit RGBA samples.
            {"tiff-fax-rgba.tif", E_FAIL, "its strips cannot hold the picture"},
            {"png-short-idat.png", E_FAIL, "its data cannot hold the 20000 x 19999 pixels"},
            // One strip claiming 1.2 GB, its 40 KB not a zstd frame.
            {"pmvb-huge-strip.pmvb", E_FAIL, "Truncated or corrupt PMVB image data"},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = readFile(goldenPath(QStringLiteral("hostile/") + QLatin1String(c.file)));
        ASSERT_FALSE(bytes.isEmpty()) << c.file;
        Dib target;
        target.attachBitmap(greyPicture());
        Status status;
        const qint64 growth = peakGrowth([&] { status = target.loadBytes(bytes); });
        EXPECT_EQ(status.hr(), c.hr) << c.file << ": " << status.text().toStdString();
        EXPECT_TRUE(status.text().contains(QLatin1String(c.says))) << c.file << ": " << status.text().toStdString();
        EXPECT_LT(growth, 64 << 20) << c.file;
        EXPECT_TRUE(samePixels(target.image(), greyPicture())) << c.file;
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
