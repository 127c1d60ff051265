#pragma once
// The page the printing benchmarks draw: two 24-megapixel pictures filling
// two holes and a text line on 8 x 10 in paper at 300 dpi; its lower bound
// (the pictures decoded by TurboJPEG in memory, drawn scaled with QPainter,
// one cmsDoTransform over the page); and the pixel comparison of the two.
#include "bench/BenchPictures.h"
#include "bench/BenchWorkload.h"
#include "bench/CmsTransform.h"
#include "bench/TurboJpeg.h"
#include "imaging/design/Composite.h"
#include "imaging/Geometry.h"
#include "imaging/design/Holders.h"
#include "imaging/codecs/JpegCodec.h"
#include "imaging/design/Text.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <stdexcept>

namespace benchprint {

using namespace pmvImage;

const int kPictureWidth = BenchSize(6000, 3000);
const int kPictureHeight = BenchSize(4000, 2000);
constexpr int kJpegQuality = 90;
constexpr double kDpi = 300;
constexpr double kPaperWidth = 8;
constexpr double kPaperHeight = 10;
// How far a pixel may be off, and the share of pixels that may be.
constexpr int kLevels = 2;
constexpr double kPixelShare = 0.001;

struct Hole {
    double cx, cy, w, h;
};
constexpr Hole kHoles[2] = {{4, 2.5, 7, 4.5}, {4, 7.0, 7, 4.5}};
constexpr Hole kText = {4, 9.55, 7, 0.6};

inline QRect Pixels(const Hole& h) {
    return QRect(qRound((h.cx - h.w / 2) * kDpi), qRound((h.cy - h.h / 2) * kDpi), qRound(h.w * kDpi),
                 qRound(h.h * kDpi));
}

// Where a picture filling the hole lands (it overflows the hole's sides).
inline QRect PictureRect(const Hole& h) {
    const double k = std::max(h.w / kPictureWidth, h.h / kPictureHeight);
    return Pixels(Hole{h.cx, h.cy, kPictureWidth * k, kPictureHeight * k});
}

inline TPmvFrame InchFrame(const Hole& h) {
    return TPmvFrame::Make(UnitsInch, h.cx, h.cy, h.w, h.h);
}

inline MeasuredSize Paper() {
    MeasuredSize paper;
    paper.units = UnitsInch;
    paper.width = kPaperWidth;
    paper.height = kPaperHeight;
    return paper;
}

inline QImage WhitePage() {
    QImage page(qRound(kPaperWidth * kDpi), qRound(kPaperHeight * kDpi), QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    return page;
}

// The page's parts on a design image, which takes the paper's size: a
// holder filling each hole, given its properties by
// setProperties(Holder&, hole index), and the text line in its hole.
template <class SetProperties>
void AddPageParts(const std::shared_ptr<Composite>& image, const QString& textLine, SetProperties setProperties,
                  const Hole& textHole = kText) {
    image->setSize(Paper());
    for (int i = 0; i < 2; ++i) {
        auto holder = Holder::make();
        HolderPlacement placement;
        placement.fitMode = FillFill;
        holder->setPlacement(placement);
        setProperties(*holder, i);
        image->addChild(QString(), QString(), InchFrame(kHoles[i]), ClipRecord(), holder);
    }
    auto text = Text::make();
    TextFormat face;
    face.mask = TextFormat::MaskFace;
    std::memcpy(face.face, u"Liberation Sans", sizeof u"Liberation Sans");
    text->insertFormat(face);
    text->setText(textLine);
    TextLayoutSettings layout;
    layout.fitToFrame = true;
    text->setLayout(layout);
    image->addChild(QString(), QString(), InchFrame(textHole), ClipRecord(), text);
}

// The two pictures (textured, banded) as JPEG bytes (Make), also written
// into the folder as photo1.jpg and photo2.jpg (WriteInto).
struct PagePictures {
    QByteArray jpeg[2];

    void Make() {
        jpeg[0] = encodeJpeg(MakeTexturedPicture(kPictureWidth, kPictureHeight), kDpi, kDpi, kJpegQuality);
        jpeg[1] = encodeJpeg(MakeBandedPicture(kPictureWidth, kPictureHeight), kDpi, kDpi, kJpegQuality);
    }
    void WriteInto(const QString& folder) {
        Make();
        for (int i = 0; i < 2; ++i) {
            QFile file(folder + QStringLiteral("/photo%1.jpg").arg(i + 1));
            if (!file.open(QIODevice::WriteOnly) || file.write(jpeg[i]) != jpeg[i].size())
                throw std::runtime_error("the pictures were not written");
        }
    }
};

// The lower bound of printing the page: both pictures decoded, drawn scaled
// into their holes and the page transformed once.
class BoundPage {
public:
    BoundPage(const PagePictures& pictures, const CmsTransform& transform)
        : m_pictures(pictures), m_transform(transform) {}

    void Render(QImage& target) {
        for (int i = 0; i < 2; ++i)
            m_decoders[i].Decode(m_pictures.jpeg[i]);
        target.fill(Qt::white);
        {
            QPainter p(&target);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            for (int i = 0; i < 2; ++i) {
                const QRect to = PictureRect(kHoles[i]);
                p.setClipRect(Pixels(kHoles[i]));
                p.drawImage(to.topLeft(),
                            m_decoders[i].Image().scaled(to.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            }
        }
        m_transform.Run(target);
    }

private:
    const PagePictures& m_pictures;
    const CmsTransform& m_transform;
    TurboDecoder m_decoders[2] = {{kPictureWidth, kPictureHeight}, {kPictureWidth, kPictureHeight}};
};

// The share of pixels outside the excluded rectangles that differ by more
// than kLevels in a channel (1 for pages of different sizes).
inline double ShareOff(const QImage& a, const QImage& b, std::initializer_list<QRect> excluded) {
    if (a.size() != b.size())
        return 1;
    long long off = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (std::any_of(excluded.begin(), excluded.end(), [&](const QRect& r) { return r.contains(x, y); }))
                continue;
            if (std::abs(qRed(ra[x]) - qRed(rb[x])) > kLevels || std::abs(qGreen(ra[x]) - qGreen(rb[x])) > kLevels ||
                std::abs(qBlue(ra[x]) - qBlue(rb[x])) > kLevels)
                ++off;
        }
    }
    return double(off) / (double(a.width()) * a.height());
}

// Whether the page and its bound made the same pixels (the text line, which
// the bound does not draw, left out).
inline bool SamePixels(const QImage& ours, const QImage& bound) {
    return ShareOff(ours, bound, {Pixels(kText)}) <= kPixelShare;
}

} // namespace benchprint
