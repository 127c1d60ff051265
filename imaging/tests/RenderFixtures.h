#pragma once
// Pages, pictures and pixel checks shared by the rendering tests.
#include "imaging/design/Composite.h"
#include "imaging/design/Graphics.h"
#include "imaging/design/Holders.h"
#include "imaging/drawing/RenderTarget.h"
#include "imaging/drawing/Renderer.h"
#include "imaging/tests/DesignFixtures.h"
#include "imaging/tests/Fixtures.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace fixtures {

using namespace pmvImage;

constexpr int kGoldenLevels = 2;            // per channel
constexpr double kGoldenPixelShare = 0.001; // of the pixels

inline std::shared_ptr<Composite> inchPage(double width, double height) {
    auto page = Composite::make();
    MeasuredSize size;
    size.units = UnitsInch;
    size.width = width;
    size.height = height;
    page->setSize(size);
    return page;
}

inline TPmvFrame pageFrame(const IImage& page) {
    const MeasuredSize s = page.size();
    return TPmvFrame::Make(s.units, s.width / 2, s.height / 2, s.width, s.height);
}

inline QImage whiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// The bounds of the dark pixels.
inline QRect inkBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The page at `dpi` into a white bitmap of its size.
inline QImage renderPage(IImage& page, double dpi, int flags = RenderFinal, IRenderIcmCallback* hook = nullptr) {
    const TPmvFrame frame = pageFrame(page);
    const MeasuredSize inches = page.size().ConvertUnits(UnitsInch);
    QImage image = whiteImage(int(std::lround(inches.width * dpi)), int(std::lround(inches.height * dpi)));
    RenderTarget target(image, dpi, dpi);
    FrameMapping mapping;
    mapping.Set(frame, Rect{0, 0, image.width(), image.height()});
    page.renderWithCallback(target, mapping, frame, clipFrame(frame), flags, hook);
    return image;
}

// A 4:3 picture that shows which way it is turned, mirrored and cut: a
// blue-to-cyan left half, an orange right half, a red disc top left, a
// green square bottom right and a white diagonal.
inline QImage orientationPicture(int width = 160, int height = 120) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 2 ? qRgb(20, 60 + 150 * y / height, 200) : qRgb(240, 150, 40));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, height / 20.0));
    p.drawLine(QPointF(0, 0), QPointF(width, height));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 30, 30));
    p.drawEllipse(QPointF(width * 0.22, height * 0.27), height * 0.18, height * 0.18);
    p.setBrush(QColor(30, 160, 60));
    p.drawRect(QRectF(width * 0.7, height * 0.62, width * 0.2, height * 0.28));
    return image;
}

inline std::shared_ptr<BitmapGraphic> graphicOf(const QImage& picture) {
    auto graphic = BitmapGraphic::make();
    graphic->setBitmap(dibOf(picture));
    return graphic;
}

inline std::shared_ptr<Holder> holderWith(const std::shared_ptr<IImage>& image, int fitMode = FillFit) {
    auto holder = Holder::make();
    holder->setImage(image);
    HolderPlacement p;
    p.fitMode = fitMode;
    holder->setPlacement(p);
    return holder;
}

inline TPmvFrame inches(double cx, double cy, double w, double h, double rotation = 0) {
    return TPmvFrame::Make(UnitsInch, cx, cy, w, h, rotation);
}

inline void addChild(Composite& page, const std::shared_ptr<IImage>& object, const TPmvFrame& frame,
                     const ClipRecord& clip = ClipRecord()) {
    page.addChild(QString(), QString(), frame, clip, object);
}

// The share of pixels whose channels differ by more than `levels`.
inline double shareOff(const QImage& a, const QImage& b, int levels) {
    if (a.size() != b.size())
        return 1.0;
    const QImage ca = a.convertToFormat(QImage::Format_ARGB32);
    const QImage cb = b.convertToFormat(QImage::Format_ARGB32);
    std::int64_t off = 0;
    for (int y = 0; y < ca.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(ca.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(cb.constScanLine(y));
        for (int x = 0; x < ca.width(); ++x) {
            const QRgb p = ra[x], q = rb[x];
            if (std::abs(qRed(p) - qRed(q)) > levels || std::abs(qGreen(p) - qGreen(q)) > levels ||
                std::abs(qBlue(p) - qBlue(q)) > levels || std::abs(qAlpha(p) - qAlpha(q)) > levels)
                ++off;
        }
    }
    return double(off) / (double(ca.width()) * ca.height());
}

inline bool closeTo(const QImage& a, const QImage& b) {
    return shareOff(a, b, kGoldenLevels) <= kGoldenPixelShare;
}

// Compares a picture with the golden PNG at path (rewritten when
// regenerating); a differing picture is saved as failed-<file name> in the
// temporary folder.
inline void checkGoldenPngAt(const QString& path, const QImage& rendered) {
    if (regenerateGolden()) {
        ASSERT_TRUE(rendered.convertToFormat(QImage::Format_RGB32).save(path, "PNG")) << qPrintable(path);
    }
    const QImage golden(path);
    ASSERT_FALSE(golden.isNull()) << "missing golden picture " << qPrintable(path);
    const QString name = QFileInfo(path).fileName();
    const double off = shareOff(golden, rendered.convertToFormat(QImage::Format_RGB32), kGoldenLevels);
    if (off > kGoldenPixelShare)
        rendered.save(QDir::temp().filePath(QStringLiteral("failed-") + name));
    EXPECT_LE(off, kGoldenPixelShare) << qPrintable(name) << ": the rendering (saved as failed-" << qPrintable(name)
                                      << " in the temporary folder) differs from its golden picture";
}

// The same for a golden picture of the rendering tests.
inline void checkGoldenPng(const QString& name, const QImage& rendered) {
    checkGoldenPngAt(goldenPath(QStringLiteral("render/") + name), rendered);
}

} // namespace fixtures
