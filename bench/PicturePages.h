#pragma once
// Pages for the print back-end benchmarks: a page of the page base showing
// one job picture over the whole page, and its printable wrapper; the
// bounds' picture files, one picture a page or sheets of several holes.
#include "base/sql/Server.h"
#include "bench/CmsTransform.h"
#include "bench/TurboJpeg.h"
#include "imaging/design/Composite.h"
#include "imaging/design/Holders.h"
#include "imaging/codecs/JpegCodec.h"
#include "pages/Page.h"
#include "print/PrintablePage.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace benchpages {

using namespace pmvImage;

// A page of the page base showing one job picture over the whole page, the
// way a package page shows its picture.
class PicturePage : public CPage {
public:
    PicturePage(CTheDocument* document, int imageId, double width, double height)
        : CPage(document), m_imageKey(QString::number(imageId)), m_width(width), m_height(height) {}
    MeasuredSize GetPageSize() override {
        MeasuredSize size;
        size.units = UnitsInch;
        size.width = m_width;
        size.height = m_height;
        return size;
    }
    // The design with the final picture in its hole, for every kind: the
    // picture's content key makes the page's render key (the picture is
    // decoded once, kept in the run's final images for the render).
    std::shared_ptr<IImage> GetImage(int) override {
        if (!m_design) {
            m_design = Composite::make();
            m_design->setSize(GetPageSize());
            auto holder = Holder::make();
            HolderPlacement placement;
            placement.fitMode = FillFill;
            holder->setPlacement(placement);
            holder->setImage(LoadHolderImage(m_imageKey, QString(), QString(), PageImageFinal));
            m_design->addChild(QString(), QString(),
                               TPmvFrame::Make(UnitsInch, m_width / 2, m_height / 2, m_width, m_height), ClipRecord(),
                               holder);
        }
        return m_design;
    }
    void Render(RenderDevice& device, int kind, const FrameMapping& mapping, const TPmvFrame& frame,
                const ClipRecord& clip, int flags, int element) override {
        ++renders;
        CPage::Render(device, kind, mapping, frame, clip, flags, element);
    }
    int renders = 0;

private:
    QString m_imageKey;
    double m_width;
    double m_height;
    std::shared_ptr<Composite> m_design;
};

class PrintedPicture : public PrintablePage {
public:
    PrintedPicture(CTheDocument* document, int imageId, double width, double height)
        : page(document, imageId, width, height), m_name(QString::number(imageId)) {}
    CTheDocument* GetDocument() override { return nullptr; }
    QString GetTitle() override { return m_name; }
    CPage* GetPage() override { return &page; }
    pmvImage::MeasuredSize GetPageSize() override { return page.GetPageSize(); }
    CCutMarks GetCutMarks() override { return page.GetCutMarks(); }
    PicturePage page;

private:
    QString m_name;
};

// The base picture with a patch of its own colour for page i.
inline QImage Distinct(const QImage& base, int i) {
    QImage picture = base.copy();
    QPainter p(&picture);
    p.fillRect(QRect((i % 10) * 200 + 100, (i / 10) * 120 + 100, 160, 100), QColor::fromHsv((i * 37) % 360, 200, 220));
    return picture;
}

// Writes pictures 1..count (the base with its page's patch, as JPEG) into
// files as photoN.jpg and lists them as the job's images 1..count, in the
// sRGB working space. Returns the pictures' JPEG bytes in page order.
inline std::vector<QByteArray> SeedPictureFiles(sql::Server& c, int jobId, const QTemporaryDir& files,
                                                const QImage& base, int count, int jpegQuality) {
    std::vector<QByteArray> jpeg;
    const QByteArray job = QByteArray::number(jobId);
    const QByteArray folder = files.path().toUtf8();
    QByteArray rows;
    for (int i = 1; i <= count; ++i) {
        jpeg.push_back(encodeJpeg(Distinct(base, i), 400, 400, jpegQuality));
        const QString name = QStringLiteral("photo%1.jpg").arg(i);
        QFile file(files.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg.back()) != jpeg.back().size())
            throw std::runtime_error("the pictures were not written");
        const QByteArray id = QByteArray::number(i);
        rows += (i > 1 ? "," : "") + QByteArray("(") + id + "," + job + ",'P" + id + "',-1," + id + ",'" + folder +
                "','" + name.toUtf8() + "')";
    }
    c.Execute("INSERT INTO Images (ImageID,JobID,ImageKey,Type,Number,Path,Filename) VALUES " + rows);
    // The pictures are in the sRGB working space.
    c.Execute("INSERT INTO ImageDefaultColors (JobID,ImageType,ColorSpace) VALUES (" + job + ",-1,1)");
    return jpeg;
}

// The page transformed to the output profile, encoded and written to path.
inline void WritePageFile(TurboEncoder& encoder, QImage& page, const CmsTransform& transform, const QString& path) {
    transform.Run(page);
    const QByteArray bytes = encoder.Encode(page);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("the bound's file was not written");
}

// The bound of a bitmap back-end: each picture decoded, drawn over the page,
// transformed to the output profile, encoded and written to out as N.jpg.
inline void BoundPictureFiles(TurboDecoder& decoder, TurboEncoder& encoder, QImage& page, const CmsTransform& transform,
                              const std::vector<QByteArray>& jpeg, const QTemporaryDir& out) {
    for (size_t i = 0; i < jpeg.size(); ++i) {
        decoder.Decode(jpeg[i]);
        {
            QPainter p(&page);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(page.rect(), decoder.Image());
        }
        WritePageFile(encoder, page, transform, out.filePath(QStringLiteral("%1.jpg").arg(i + 1)));
    }
}

// One picture of a sheet and the holes (in page pixels) it fills.
struct SheetPicture {
    QByteArray jpeg;
    std::vector<QRect> holes;
};
using Sheet = std::vector<SheetPicture>;

// A decoder for each scale the DCT gives (1, 1/2, 1/4, 1/8) of pictures of
// one size.
class ScaledDecoders {
public:
    explicit ScaledDecoders(QSize picture) : m_picture(picture) {
        for (int d = 1; d <= 8; d *= 2)
            m_decoders.push_back(std::make_unique<TurboDecoder>(picture.width(), picture.height(), d));
    }
    // The smallest decoding that still covers every hole when the picture
    // is cropped to fill it.
    TurboDecoder& Covering(const std::vector<QRect>& holes) {
        double need = 0;
        for (const QRect& hole : holes)
            need = std::max(
                    {need, double(hole.width()) / m_picture.width(), double(hole.height()) / m_picture.height()});
        std::size_t i = 0;
        while (i + 1 < m_decoders.size() && double(m_decoders[i + 1]->Image().width()) / m_picture.width() >= need &&
               double(m_decoders[i + 1]->Image().height()) / m_picture.height() >= need)
            ++i;
        return *m_decoders[i];
    }

private:
    QSize m_picture;
    std::vector<std::unique_ptr<TurboDecoder>> m_decoders;
};

// The part of a picture of `size` that fills a hole of `hole`'s shape: the
// middle, cut on the sides that are too long.
inline QRectF FillingCrop(QSize size, QSize hole) {
    const double picture = double(size.width()) / size.height(), wanted = double(hole.width()) / hole.height();
    if (picture > wanted) {
        const double width = size.height() * wanted;
        return QRectF((size.width() - width) / 2, 0, width, size.height());
    }
    const double height = size.width() / wanted;
    return QRectF(0, (size.height() - height) / 2, size.width(), height);
}

// The bound of a bitmap back-end for sheets of several holes: each sheet's
// pictures decoded at the smallest scale that covers their holes and drawn
// into them over a white page, transformed, encoded and written to out as
// N.jpg.
inline void BoundSheetFiles(ScaledDecoders& decoders, TurboEncoder& encoder, QImage& page,
                            const CmsTransform& transform, const std::vector<Sheet>& sheets, const QTemporaryDir& out) {
    for (size_t i = 0; i < sheets.size(); ++i) {
        page.fill(Qt::white);
        {
            QPainter p(&page);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            for (const SheetPicture& picture : sheets[i]) {
                TurboDecoder& decoder = decoders.Covering(picture.holes);
                decoder.Decode(picture.jpeg);
                for (const QRect& hole : picture.holes)
                    p.drawImage(QRectF(hole), decoder.Image(), FillingCrop(decoder.Image().size(), hole.size()));
            }
        }
        WritePageFile(encoder, page, transform, out.filePath(QStringLiteral("%1.jpg").arg(i + 1)));
    }
}

// The share of pixels of a and b further apart than levels in any channel
// (1 where the sizes differ).
inline double ShareOff(const QImage& a, const QImage& b, int levels) {
    if (a.size() != b.size() || a.isNull())
        return 1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    long long off = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* ra = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* rb = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if (std::abs(qRed(ra[col]) - qRed(rb[col])) > levels ||
                std::abs(qGreen(ra[col]) - qGreen(rb[col])) > levels ||
                std::abs(qBlue(ra[col]) - qBlue(rb[col])) > levels)
                ++off;
    }
    return double(off) / (double(x.width()) * x.height());
}

} // namespace benchpages
