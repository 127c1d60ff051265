/*
 * Makes a component's picture in three calls that the caller runs in order: PlanComponentPicture
 * sizes it, RenderComponentBitmap draws the page into a bitmap of that size, and
 * EncodeComponentJpeg turns the bitmap into bytes. The plan carries pixels, resolution and page
 * area from the first call to the second.
 */
#include "delivery/ComponentPicture.h"

#include "base/errors/Exception.h"
#include "imaging/design/Composite.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Holders.h"
#include "imaging/design/Graphics.h"
#include "imaging/drawing/RenderTarget.h"
#include "pages/Page.h"
#include "pages/PageRendering.h"
#include "render/BitmapDC.h"
#include "render/RenderDevices.h"

#include <QBuffer>

namespace {

// JPEG, as the imaging module numbers its formats; the further save
// arguments (0 and 3) pick its default depth and quality 85.
constexpr int kJpegFormat = 10;

// Only a BitmapGraphic that has its bitmap can be measured; a null image or another kind of
// graphic fails both tests and throws.
QSize PixelSize(const std::shared_ptr<pmvImage::IImage>& image) {
    const auto graphic = std::dynamic_pointer_cast<pmvImage::BitmapGraphic>(image);
    if (graphic && graphic->bitmap())
        return QSize(graphic->bitmap()->width(), graphic->bitmap()->height());
    throw CMyException(E_FAIL, QStringLiteral("Missing image."));
}

} // namespace

QSize FirstHeldPictureSize(CPage& page) {
    const auto composite = std::dynamic_pointer_cast<pmvImage::Composite>(page.GetImage(PageImageFinal));
    if (!composite)
        throw CMyException(E_FAIL, QStringLiteral("Missing image."));
    for (int i = 0; i < composite->childCount(); ++i) {
        // The first holder decides even when its image cannot be measured: PixelSize then throws
        // and no later child is tried.
        if (const auto holder = std::dynamic_pointer_cast<pmvImage::Holder>(composite->childAt(i).object))
            return PixelSize(holder->image());
    }
    // An image page (an image product's page) holds its picture as its one
    // item, without a holder around it.
    for (int i = 0; i < composite->childCount(); ++i) {
        // Reached only when no child is a holder, so a holder anywhere in the composite wins over
        // a bare picture placed before it.
        if (const auto picture = std::dynamic_pointer_cast<pmvImage::BitmapGraphic>(composite->childAt(i).object))
            return PixelSize(picture);
    }
    throw CMyException(E_POINTER, "E_POINTER", nullptr, 0);
}

ComponentBitmapPlan PlanComponentPicture(CPage& page, quint32 componentId, const ComponentOutput& output) {
    // The size is passed as a function so that the page's final image is fetched only under the
    // image rule. The lambda refers to page, which outlives this call.
    return PlanComponentBitmap(componentId, output, page.GetPageSize(), [&] { return FirstHeldPictureSize(page); });
}

QImage RenderComponentBitmap(CPage& page, const ComponentBitmapPlan& plan) {
    CBitmapDC bitmap;
    bitmap.SetBackground(Qt::white);
    if (!bitmap.Create(plan.resolution, plan.resolution, plan.width, plan.height))
        throw CMyException(
                E_OUTOFMEMORY,
                QStringLiteral("The picture of %1 x %2 pixels cannot be made.").arg(plan.width).arg(plan.height));
    {
        // The inner block ends the device and then the target, both of which draw through the
        // bitmap's painter, before DetachBitmap takes the image away.
        pmvImage::RenderTarget target(*bitmap.Painter());
        sRgbPrinterDevice device(target);
        RenderPageToBitmapDC(device, pmvImage::Rect{0, 0, plan.width, plan.height}, page, plan.frame, false, nullptr);
    }
    QImage image;
    bitmap.DetachBitmap(&image);
    return image;
}

QByteArray EncodeComponentJpeg(const QImage& bitmap, int resolution) {
    const auto dib = pmvImage::Dib::make();
    dib->initialize(0);
    dib->attachBitmap(bitmap);
    dib->setResolution(resolution, resolution);
    QByteArray bytes;
    // The buffer writes straight into bytes, so the encoded picture is there once saveStream
    // returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    dib->saveStream(buffer, kJpegFormat, 0, 3);
    return bytes;
}
