/*
 * Draws pages onto printers, bitmaps and the screen, and a job's image into a new bitmap. Each
 * route builds a mapping from page or paper measures to a pixel rectangle, then hands it to the
 * page's or device's Render with a frame and a clip; the mapping has to be complete by then. The
 * paper routes first place the page by the device's alignment code, while the preview fits it into
 * a box and paints a background and border around that call. Pixel rectangles exclude their right
 * and bottom edges, which is why one is subtracted wherever Qt wants the last pixel.
 */
#include "pages/PageRendering.h"

#include "base/Globals.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Image.h"
#include "imaging/drawing/RenderTarget.h"
#include "pages/Page.h"
#include "platform/ComError.h"
#include "render/IndexLine.h"
#include "render/MemDC.h"
#include "render/PrintOutput.h"
#include "render/RenderDevices.h"
#include "render/colour/SourceSpaces.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>

using pmvImage::ClipRecord;
using pmvImage::FrameMapping;
using pmvImage::MeasuredSize;
using pmvImage::Rect;
using pmvImage::TPmvFrame;

namespace {

// The alignment codes as the device's GetAlign reports them. A code not listed, such as 0 or 1,
// leaves the page centred both ways in PlaceCentre.
enum Align : int {
    AlignLeftTop = 2,
    AlignLeftBottom = 3,
    AlignRightTop = 4,
    AlignRightBottom = 5,
    AlignLeftMiddle = 6,
    AlignRightMiddle = 7,
    AlignCentreTop = 8,
    AlignCentreBottom = 9,
};

ClipRecord ClipOf(const TPmvFrame& frame) {
    ClipRecord clip;
    clip.kind = 1;
    clip.frame = frame;
    return clip;
}

// Centring the frame on half its size puts the corner of an unrotated one at the origin: 8 by 10
// is centred on 4, 5 and spans 0 to 8 and 0 to 10.
TPmvFrame FrameOfSize(std::int32_t units, double width, double height, double rotation = 0) {
    return TPmvFrame::Make(units, width / 2, height / 2, width, height, rotation);
}

// Dividing by 2.0 keeps the half pixel of an odd size: a rectangle from 0 to 5 is centred on 2.5,
// where integer division would shift it to 2.
TPmvFrame DeviceFrameOf(const Rect& rect) {
    return TPmvFrame::Make(pmvImage::UnitsDevice, (rect.left + rect.right) / 2.0, (rect.top + rect.bottom) / 2.0,
                           rect.right - rect.left, rect.bottom - rect.top);
}

// QRect's two-point constructor counts the second point as inside. A rectangle from 0 to 10
// therefore ends at 9 and stays 10 pixels wide.
QRect ToQRect(const Rect& rect) {
    return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

// The page centre on the paper by the alignment code: left and top take the
// slack off the paper's centre, right and bottom add it.
std::pair<double, double> PlaceCentre(int align, double paperWidth, double paperHeight, float slackX, float slackY) {
    // Slack is half the difference between paper and page. On paper 10 wide, a page of 8 has slack
    // 1: left gives centre 4 and the span 0 to 8, right gives 6 and the span 2 to 10. A page of 12
    // has slack -1, so left gives 6 and the span 0 to 12: the left edge still meets the paper and
    // the excess hangs over on the right.
    double x = paperWidth / 2;
    double y = paperHeight / 2;
    switch (align) {
    case AlignLeftTop:
        x -= slackX, y -= slackY;
        break;
    case AlignLeftBottom:
        x -= slackX, y += slackY;
        break;
    case AlignRightTop:
        x += slackX, y -= slackY;
        break;
    case AlignRightBottom:
        x += slackX, y += slackY;
        break;
    case AlignLeftMiddle:
        x -= slackX;
        break;
    case AlignRightMiddle:
        x += slackX;
        break;
    case AlignCentreTop:
        y -= slackY;
        break;
    case AlignCentreBottom:
        y += slackY;
        break;
    default:
        break;
    }
    return {x, y};
}

double ToInches(double value, std::int32_t units) {
    return pmvImage::ConvertUnits(value, units, pmvImage::UnitsInch);
}

// The one-pixel outline of the pixels from topLeft to bottomRight in the
// pen's colour, as the aliased polygon through the four corners draws it.
// Qt strokes such a polygon pixel by pixel; four filled bands give the same
// pixels at a fraction of the time wherever no clip cuts the outline (at a
// clipped edge the stroker leaves a corner out, so there it strokes).
void DrawPixelOutline(QPainter& painter, const QPoint& topLeft, const QPoint& bottomRight) {
    const QRect ring(topLeft, bottomRight);
    const QPen& pen = painter.pen();
    const bool plainPen = pen.style() == Qt::SolidLine && pen.widthF() <= 1 && pen.color().alpha() == 255 &&
                          painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
                          !painter.testRenderHint(QPainter::Antialiasing);
    const QPaintDevice* device = painter.device();
    // The device's edge cuts an outline just as a clip does, so the moved ring must lie wholly
    // within it. Only a translation is allowed, because scaling or rotating would change the
    // bands' one-pixel thickness or direction.
    const bool unclipped = plainPen && !painter.hasClipping() &&
                           painter.transform().type() <= QTransform::TxTranslate && device &&
                           QRect(0, 0, device->width(), device->height()).contains(painter.transform().mapRect(ring));
    // A ring one pixel wide or high has no separate opposite sides, so it is left to the polygon.
    if (!unclipped || ring.width() < 2 || ring.height() < 2) {
        painter.drawPolygon(QPolygon(QVector<QPoint>{topLeft, QPoint(bottomRight.x(), topLeft.y()), bottomRight,
                                                     QPoint(topLeft.x(), bottomRight.y())}));
        return;
    }
    const QColor colour = pen.color();
    painter.fillRect(QRect(ring.left(), ring.top(), ring.width(), 1), colour);
    painter.fillRect(QRect(ring.left(), ring.bottom(), ring.width(), 1), colour);
    // The side bands leave out the top and bottom rows, which are already painted. A ring 10 high
    // gets sides of 8, and one 2 high gets empty ones, so no pixel is filled twice.
    painter.fillRect(QRect(ring.left(), ring.top() + 1, 1, ring.height() - 2), colour);
    painter.fillRect(QRect(ring.right(), ring.top() + 1, 1, ring.height() - 2), colour);
}

} // namespace

// Works with two mappings: the first takes the paper to the target and serves only to find where
// the placed page lands; the second takes pageFrame straight to that spot. pageFrame also sets the
// clip, while the content frame carries the page's full size, so a smaller pageFrame limits what
// is drawn.
void RenderPageToDC(PrinterDevice& device, const Rect& target, CPage& page, const MeasuredSize& paper,
                    const TPmvFrame& pageFrame, bool mirror) {
    const TPmvFrame paperFrame = FrameOfSize(paper.units, paper.width, paper.height, paper.rotation);
    FrameMapping toDevice(Rect{0, 0, 1, 1});
    toDevice.SetFrames(paperFrame, DeviceFrameOf(target));

    // Both page measures are brought into the paper's units before the slack is taken, since the
    // subtraction below needs like units.
    const float pageWidth = static_cast<float>(pmvImage::ConvertUnits(pageFrame.width, pageFrame.units, paper.units));
    const float pageHeight = static_cast<float>(pmvImage::ConvertUnits(pageFrame.height, pageFrame.units, paper.units));
    const float slackX = (static_cast<float>(paper.width) - pageWidth) / 2;
    const float slackY = (static_cast<float>(paper.height) - pageHeight) / 2;
    const auto centre = PlaceCentre(device.GetAlign(), paper.width, paper.height, slackX, slackY);
    const TPmvFrame placed = TPmvFrame::Make(pmvImage::UnitsInch, centre.first, centre.second, pageWidth, pageHeight);

    FrameMapping onPaper(target);
    onPaper.SetFrames(pageFrame, toDevice.MapFrame(placed));
    const MeasuredSize size = page.GetPageSize();
    const TPmvFrame content = FrameOfSize(pmvImage::UnitsInch, size.width, size.height);
    page.Render(device, PageImageFinal, onPaper, content, ClipOf(pageFrame),
                kPageRenderFinal | (mirror ? kPageRenderMirror : 0), 0);
}

// Paper in abstract units has no physical size to align on, so the page is fitted into the target
// and the function returns before any index text. Otherwise the page is placed on the paper by the
// alignment code.
void RenderPageToBitmapDC(PrinterDevice& device, const Rect& target, CPage& page, const MeasuredSize& paper,
                          bool mirror, const QString* indexText) {
    const MeasuredSize size = page.GetPageSize();
    const int flags = kPageRenderFinal | (mirror ? kPageRenderMirror : 0);
    if (paper.units == pmvImage::UnitsAbstract) { // fit the page into the target
        const TPmvFrame pageFrame =
                FrameOfSize(pmvImage::UnitsInch, ToInches(size.width, size.units), ToInches(size.height, size.units));
        const Rect fitted = DeviceFrameOf(target).FitSize(size).ToRect();
        FrameMapping mapping(fitted);
        mapping.Set(pageFrame, fitted);
        page.Render(device, PageImageFinal, mapping, pageFrame, ClipOf(pageFrame), flags, 0);
        return;
    }
    const MeasuredSize inPaper = size.ConvertUnits(paper.units);
    const float pageWidth = static_cast<float>(ToInches(inPaper.width, paper.units));
    const float pageHeight = static_cast<float>(ToInches(inPaper.height, paper.units));
    const TPmvFrame paperFrame = FrameOfSize(pmvImage::UnitsInch, paper.width, paper.height);
    FrameMapping toDevice(target);
    toDevice.Set(paperFrame, target);

    const float slackX = (static_cast<float>(paper.width) - pageWidth) / 2;
    const float slackY = (static_cast<float>(paper.height) - pageHeight) / 2;
    const auto centre = PlaceCentre(device.GetAlign(), paper.width, paper.height, slackX, slackY);
    const TPmvFrame placed = TPmvFrame::Make(pmvImage::UnitsInch, centre.first, centre.second, pageWidth, pageHeight);
    // The mapping covers the whole paper here, so the page's position comes from the placed frame
    // itself. The same frame is the clip, which keeps the page's drawing off the paper around it.
    page.Render(device, PageImageFinal, toDevice, placed, ClipOf(placed), flags, 0);

    const std::shared_ptr<PrintOutput> output = CurrentPrintOutput();
    // The index line comes after the page, so the page can't paint over it. It needs a text, a
    // current output that asks for the line and a device with a target.
    if (indexText && output && output->GetIndexLine())
        if (pmvImage::RenderTarget* drawn = device.Target()) {
            const int align = device.GetAlign();
            // The lambda borrows locals by reference, so paint has to run it before this block
            // ends.
            drawn->paint([&](QPainter& painter) {
                DrawIndexLine(painter, toDevice, paperFrame, placed, align, *indexText);
            });
        }
}

void DrawPagePreview(DisplayDevice& device, const Rect& target, CPage& page, const MeasuredSize& size, bool dogEar,
                     int element, Rect* out) {
    // The sum relies on the folded-corner style standing one above PreviewFrame, so the two can't
    // be renumbered apart.
    DrawPagePreviewStyled(device, target, page, size, 0, PreviewFrame + (dogEar ? 1 : 0), element, out);
}

void DrawPagePreviewStyled(DisplayDevice& device, const Rect& target, CPage& page, const MeasuredSize& requested,
                           int flags, int style, int element, Rect* out) {
    const int base = SystemDialogBaseUnits().width;
    // The corner's cap is fixed when the program first draws a preview.
    static const int cornerCap = static_cast<int>(base * 7 * 0.25);
    const int width = target.right - target.left;
    const int height = target.bottom - target.top;
    // The corner stays 0 in a small box, and later code then leaves the fold out. With a base
    // width of 8, both sides must exceed 20 pixels. The fold takes a tenth of the shorter side up
    // to the cap: 100 by 80 gives 8, while 300 by 300 stops at a cap of 14 instead of 30.
    int corner = 0;
    if (width > static_cast<int>(base * 10 * 0.25) && height > static_cast<int>(base * 10 * 0.25))
        corner = std::min(static_cast<int>(std::min(width * 0.1f, height * 0.1f)), cornerCap);
    // The margin keeps room inside the target for the border added around the page below. With a
    // base width of 8 it is at most 4 pixels: a shorter side of 80 gives 3, one of 200 gives 4 and
    // not 8.
    const int margin =
            std::min(static_cast<int>(std::min(height * 0.04, width * 0.04)), static_cast<int>(base * 2 * 0.25));
    const Rect inner{target.left + margin, target.top + margin, target.right - margin, target.bottom - margin};

    const MeasuredSize pageSize = page.GetPageSize();
    // A page without width or height can't be fitted. Nothing has been painted yet, and out keeps
    // the caller's value.
    if (pageSize.width == 0 || pageSize.height == 0)
        return;
    MeasuredSize size = requested;
    // A size of exactly 1 by 1 without rotation stands for the page's own size.
    if (size.width == 1 && size.height == 1 && size.rotation == 0)
        size = pageSize;
    const MeasuredSize converted = pageSize.ConvertUnits(size.units);
    const Rect pageRect = DeviceFrameOf(inner).FitSize(converted).GetBounds().ToRect();

    const TPmvFrame frame = FrameOfSize(size.units, size.width, size.height);
    FrameMapping mapping(pageRect);
    mapping.Set(frame, pageRect);
    Rect drawn = mapping.MapFrame(frame).GetBounds().ToRect();
    // These two styles widen the area to be whitened and framed, while pageRect stays as it is for
    // the mapping and for out.
    if (style == PreviewFrame || style == PreviewFoldedCorner)
        drawn = Rect{drawn.left - margin, drawn.top - margin, drawn.right + margin, drawn.bottom + margin};

    pmvImage::RenderTarget* surface = device.Target();
    // The corner has to be copied before the white fill and the page cover it. Copied later, it
    // would bring back page pixels instead of the background.
    QImage savedCorner;
    const QRect cornerRect(QPoint(drawn.right - corner, drawn.top), QSize(corner, corner));
    if (surface) {
        if (style == PreviewFoldedCorner && corner > 0) // the fold is drawn over what was there
            surface->paint([&](QPainter& painter) { CopyDCToBitmap(savedCorner, painter, cornerRect); });
        // With a nonzero element the white fill is left out, since it would wipe what the surface
        // already shows around that element.
        if (element == 0)
            surface->fillRect(ToQRect(drawn), qRgb(255, 255, 255));
    }
    // The page is rendered even when the device has no surface. In that case the border is skipped
    // and out isn't set.
    page.Render(device, PageImagePreview, mapping, frame, ClipOf(frame), flags, element);
    if (!surface)
        return;
    surface->paint([&](QPainter& painter) {
        const QColor grey(0x80, 0x80, 0x80);
        // Without antialiasing the grey lines fall on whole pixels, and DrawPixelOutline can take
        // its faster path, which demands it.
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (style == PreviewFrame || style == PreviewFoldedCorner) {
            painter.setPen(grey);
            painter.setBrush(Qt::NoBrush);
            DrawPixelOutline(painter, QPoint(drawn.left, drawn.top), QPoint(drawn.right - 1, drawn.bottom - 1));
            if (style == PreviewFoldedCorner && corner > 0) {
                // The saved background goes over the outline's corner, so the outline must be
                // drawn first and the fold last.
                if (!savedCorner.isNull())
                    DrawBitmapToDC(savedCorner, painter, cornerRect);
                // The triangle's upright and level sides run just outside the restored square.
                // With the right edge at 100, the top at 0 and a corner of 10, the square covers
                // columns 90 to 99 and rows 0 to 9, and the points are 89,0, 89,10 and 99,10.
                // Above the slanted side the background stays visible.
                const QPolygon fold(QVector<QPoint>{QPoint(drawn.right - corner - 1, drawn.top),
                                                    QPoint(drawn.right - corner - 1, drawn.top + corner),
                                                    QPoint(drawn.right - 1, drawn.top + corner)});
                painter.setBrush(QColor(0xFA, 0xFA, 0xFA));
                painter.drawPolygon(fold);
            }
        } else if (style == PreviewThinFrame) {
            painter.setPen(grey);
            painter.setBrush(Qt::NoBrush);
            // This style gets no margin, so its line is drawn outside the page rectangle and
            // covers none of the page's pixels.
            painter.drawRect(QRect(QPoint(drawn.left - 1, drawn.top - 1), QPoint(drawn.right, drawn.bottom)));
        }
    });
    if (out)
        *out = pageRect;
}

// With an image the bitmap shrinks to the fitted size, so no empty bands surround the picture.
// Without one the result is a white bitmap of the full maximum size.
std::shared_ptr<pmvImage::Dib> RenderJobPreview(CTheDocument* document, const std::shared_ptr<pmvImage::IImage>& image,
                                                int maxWidth, int maxHeight) {
    auto bitmap = pmvImage::Dib::make();
    int width = maxWidth;
    int height = maxHeight;
    Rect fitted{0, 0, maxWidth, maxHeight};
    MeasuredSize size;
    if (image) {
        size = image->size();
        fitted = DeviceFrameOf(Rect{0, 0, maxWidth, maxHeight}).FitSize(size).ToRect();
        // A very long, thin image can shrink to less than a pixel on one side; the bitmap still
        // gets at least one.
        width = std::max(1, fitted.right - fitted.left);
        height = std::max(1, fitted.bottom - fitted.top);
    }
    bitmap->create(width, height, 24);
    // The bitmap's painter is given back on every path.
    struct Release {
        // Refers to the bitmap itself and not to the shared pointer, so it still works at the end
        // of the function when the pointer has been moved into the result. It is declared before
        // the render target and so runs after that is gone.
        pmvImage::Dib& bitmap;
        ~Release() { bitmap.release(); }
    } release{*bitmap};
    QPainter* painter = bitmap->painter();
    painter->fillRect(QRect(0, 0, width, height), Qt::white);
    HRESULT hr = S_OK;
    if (image) {
        pmvImage::RenderTarget target(*painter);
        sRgbDevice device(target);
        const TPmvFrame frame = FrameOfSize(size.units, size.width, size.height);
        // The bitmap starts at 0, 0, whereas the fitted rectangle may lie at an offset within the
        // maximum box, so only its size is used.
        const Rect whole{0, 0, width, height};
        FrameMapping mapping(whole);
        mapping.Set(frame, whole);
        ImageSourceSpace documentSpace(document);
        sRgbSourceSpace srgb;
        // Without a document the image is read as sRGB. The cast gives both branches the same
        // type, so the reference binds to the chosen object and not to a copy.
        IcmSourceSpace& source = document ? static_cast<IcmSourceSpace&>(documentSpace) : srgb;
        hr = device.Render(source, *image, mapping, frame, ClipOf(frame), 0);
    }
    // A failed render gives the caller an exception instead of a blank or half-drawn bitmap.
    if (FAILED(hr))
        throw ComError(hr);
    return bitmap;
}
