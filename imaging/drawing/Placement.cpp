#include "imaging/drawing/Placement.h"

#include "imaging/bitmap/Dib.h"
#include "imaging/design/Graphics.h"
#include "imaging/persistence/Records.h"
#include "imaging/svg/SvgPicture.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pmvImage {

namespace {

constexpr double kDegreesPerTurn = 360;

bool quarterTurned(double rotation) {
    const double r = std::fabs(std::fmod(rotation, 0.5));
    return r == 0.25;
}

QRect roundedRect(const QRectF& r) {
    const int left = qRound(r.left());
    const int top = qRound(r.top());
    return QRect(QPoint(left, top), QPoint(qRound(r.right()) - 1, qRound(r.bottom()) - 1));
}

// Whether any of the device rectangle lies on the painter's device, whose
// pixels `deviceToLayer` gives. Where that cannot be told, whether it lies
// well within int's range, as any device does.
bool shownOnTarget(const QPainter& painter, const QTransform& deviceToLayer, const QRectF& deviceRect) {
    constexpr double kFarthest = 1 << 30;
    QRectF shown(-kFarthest, -kFarthest, 2 * kFarthest, 2 * kFarthest);
    bool invertible = false;
    const QTransform layerToDevice = deviceToLayer.inverted(&invertible);
    if (const QPaintDevice* device = painter.device(); device && invertible)
        shown = layerToDevice.mapRect(QRectF(0, 0, device->width(), device->height()));
    return deviceRect.intersects(shown);
}

// The part `src` of a bitmap of `from` pixels, as the same fraction of a
// bitmap of `to` pixels (a mask or background of another size).
QRect sameFraction(const QRect& src, const QSize& from, const QSize& to) {
    if (from == to)
        return src;
    const double kx = double(to.width()) / from.width();
    const double ky = double(to.height()) / from.height();
    return QRect(qRound(src.left() * kx), qRound(src.top() * ky), std::max(1, qRound(src.width() * kx)),
                 std::max(1, qRound(src.height() * ky)))
            .intersected(QRect(QPoint(0, 0), to));
}

QImage region(const QImage& image, const QRect& part) {
    return part == image.rect() ? image : image.copy(part);
}

// The part resampled to `out` (smooth in a final render) and flipped.
QImage resampled(const QImage& image, const QRect& part, const QSize& out, bool smooth, bool flipH, bool flipV) {
    QImage picture = region(image, part);
    if (picture.size() != out) {
        const QImage::Format format = picture.format();
        picture =
                picture.scaled(out, Qt::IgnoreAspectRatio, smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
        if (format == QImage::Format_Grayscale8 && picture.format() != format) // masks stay one byte a pixel
            picture = picture.convertToFormat(format);
    }
    if (flipH || flipV)
        picture = picture.mirrored(flipH, flipV);
    return picture;
}

// True when the painter clips to nothing, or to one unturned rectangle (a
// hole's own frame, on whole pixels or not): there its scaled blit picks the
// same pixels as the resampled copy placed one to one.
bool clipsToOneRectangle(const QPainter& painter) {
    if (!painter.hasClipping())
        return true;
    const QPolygonF corners = painter.clipPath().toFillPolygon();
    const QRectF bounds = corners.boundingRect();
    if (corners.size() != 5 || corners.front() != corners.back())
        return false;
    for (int i = 0; i < 4; ++i) {
        const QPointF& a = corners[i];
        const QPointF& b = corners[i + 1];
        const bool onCorner = (a.x() == bounds.left() || a.x() == bounds.right()) &&
                              (a.y() == bounds.top() || a.y() == bounds.bottom());
        if (!onCorner || (a.x() != b.x()) == (a.y() != b.y())) // each side along one axis
            return false;
    }
    return true;
}

QImage greyOf(const QImage& image) {
    return image.format() == QImage::Format_Grayscale8 ? image : image.convertToFormat(QImage::Format_Grayscale8);
}

// The picture with its alpha: the bitmap's own (alpha channel, transparent
// colour, mask image) times the graphic's mask, at the picture's size.
QImage withAlpha(const QImage& picture, const Dib& bitmap, const QRect& src, const Dib* mask, bool smooth, bool flipH,
                 bool flipV) {
    const QSize out = picture.size();
    QImage alpha(out, QImage::Format_Grayscale8);
    alpha.fill(255);
    const QImage inverse = bitmap.alphaMask(); // 255 - alpha, null when opaque
    if (!inverse.isNull()) {
        alpha = resampled(inverse, src, out, smooth, flipH, flipV);
        alpha.invertPixels();
    }
    QImage graphicMask;
    if (mask && !mask->isNull()) {
        const QImage grey = greyOf(mask->image());
        graphicMask = resampled(grey, sameFraction(src, bitmap.image().size(), grey.size()), out, smooth, flipH, flipV);
    }
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        const uchar* a = alpha.constScanLine(y);
        const uchar* m = graphicMask.isNull() ? nullptr : graphicMask.constScanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            int value = a[x];
            if (m)
                value = value * m[x] / 255;
            row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), value);
        }
    }
    return result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QByteArray cacheKey(const void* bitmap, const void* mask, const QRect& src, const QSize& out, bool smooth, bool flipH,
                    bool flipV) {
    QByteArray key;
    const quintptr pointers[2] = {quintptr(bitmap), quintptr(mask)};
    const int values[7] = {src.x(),
                           src.y(),
                           src.width(),
                           src.height(),
                           out.width(),
                           out.height(),
                           (smooth ? 1 : 0) | (flipH ? 2 : 0) | (flipV ? 4 : 0)};
    key.append(reinterpret_cast<const char*>(pointers), sizeof pointers);
    key.append(reinterpret_cast<const char*>(values), sizeof values);
    return key;
}

} // namespace

bool isFiniteFrame(const TPmvFrame& f) {
    return std::isfinite(f.cx) && std::isfinite(f.cy) && std::isfinite(f.width) && std::isfinite(f.height) &&
           std::isfinite(f.rotation);
}

QRectF DeviceBox::box() const {
    return QRectF(-deviceFrame.width / 2, -deviceFrame.height / 2, deviceFrame.width, deviceFrame.height).normalized();
}

QPainterPath DeviceBox::devicePath() const {
    QPainterPath path;
    path.addRect(box());
    return toDevice.map(path);
}

DeviceBox deviceBoxOf(const TPmvFrame& frame, const FrameMapping& mapping, const QTransform& mirror) {
    DeviceBox b;
    b.frame = frame;
    b.deviceFrame = mapping.MapFrame(frame);
    QTransform t;
    t.translate(b.deviceFrame.cx, b.deviceFrame.cy);
    // A positive turn is counter-clockwise on the device, where y grows down.
    t.rotate(-b.deviceFrame.rotation * kDegreesPerTurn);
    b.toDevice = t * mirror;
    return b;
}

PictureFit holderFit(const HolderPlacement& placement, const TPmvFrame& hole, const BitmapGraphic* graphic) {
    PictureFit fit;
    if (placement.fitMode >= FillFit && placement.fitMode <= FillStretch)
        fit.fitMode = placement.fitMode;
    if (placement.size.units == UnitsRelative && placement.size.x > 0 && placement.size.y > 0) {
        fit.sizeX = placement.size.x;
        fit.sizeY = placement.size.y;
    }
    if (placement.offset.units == UnitsRelative) {
        fit.offsetX = placement.offset.x;
        fit.offsetY = placement.offset.y;
    } else if (IsPhysicalUnits(placement.offset.units) && IsPhysicalUnits(hole.units) && hole.width != 0 &&
               hole.height != 0) {
        fit.offsetX = ConvertUnits(placement.offset.x, placement.offset.units, hole.units) / hole.width;
        fit.offsetY = ConvertUnits(placement.offset.y, placement.offset.units, hole.units) / hole.height;
    }
    fit.rotation = placement.rotation;
    if (graphic) {
        fit.sizeX *= graphic->scale();
        fit.sizeY *= graphic->scale();
        fit.offsetX += graphic->cropX();
        fit.offsetY += graphic->cropY();
    }
    return fit;
}

PictureFit graphicFit(int fillMode, const BitmapGraphic* graphic) {
    PictureFit fit;
    if (fillMode >= FillFit && fillMode <= FillStretch)
        fit.fitMode = fillMode;
    if (graphic) {
        fit.sizeX = fit.sizeY = graphic->scale();
        fit.offsetX = graphic->cropX();
        fit.offsetY = graphic->cropY();
    }
    return fit;
}

TPmvFrame placePicture(const TPmvFrame& hole, const MeasuredSize& natural, const PictureFit& fit) {
    double pw = natural.width;
    double ph = natural.height;
    if (natural.units == UnitsRelative) {
        pw *= hole.width;
        ph *= hole.height;
    } else if (IsPhysicalUnits(natural.units) && IsPhysicalUnits(hole.units)) {
        pw = ConvertUnits(pw, natural.units, hole.units);
        ph = ConvertUnits(ph, natural.units, hole.units);
    }
    const bool turned = quarterTurned(fit.rotation);
    // The space the picture fills, in the picture's own axes.
    const double spaceW = turned ? hole.height : hole.width;
    const double spaceH = turned ? hole.width : hole.height;
    double w = spaceW, h = spaceH;
    if (fit.fitMode != FillStretch && pw > 0 && ph > 0) {
        const double kx = spaceW / pw;
        const double ky = spaceH / ph;
        const double k = fit.fitMode == FillFill ? std::max(kx, ky) : std::min(kx, ky);
        w = pw * k;
        h = ph * k;
    }
    const auto centre = RotatePoint(hole.cx + fit.offsetX * hole.width, hole.cy + fit.offsetY * hole.height, hole.cx,
                                    hole.cy, hole.rotation);
    double rotation = hole.rotation + fit.rotation;
    if (rotation != 0)
        rotation = std::fmod(rotation, 1.0);
    return TPmvFrame::Make(hole.units, centre.first, centre.second, w * fit.sizeX, h * fit.sizeY, rotation);
}

QRect trimmedSource(const Dib& bitmap, const BitmapGraphic& graphic) {
    const QRect whole(0, 0, bitmap.width(), bitmap.height());
    const double tw = graphic.targetWidth();
    const double th = graphic.targetHeight();
    if (!(tw > 0 && th > 0) || whole.isEmpty())
        return whole;
    const double aspect = tw / th;
    if (double(whole.width()) / whole.height() > aspect) {
        const int w = std::max(1, qRound(whole.height() * aspect));
        return QRect((whole.width() - w) / 2, 0, w, whole.height());
    }
    const int h = std::max(1, qRound(whole.width() / aspect));
    return QRect(0, (whole.height() - h) / 2, whole.width(), h);
}

MeasuredSize pictureSize(const BitmapGraphic& graphic) {
    if (!graphic.bitmap() || graphic.bitmap()->isNull())
        return graphic.size();
    const QRect src = trimmedSource(*graphic.bitmap(), graphic);
    MeasuredSize s;
    s.units = UnitsDevice;
    s.width = src.width();
    s.height = src.height();
    return s;
}

QImage* ScaledPictures::find(const QByteArray& key) {
    auto found = m_images.find(key);
    return found == m_images.end() ? nullptr : &found.value();
}

QImage& ScaledPictures::insert(const QByteArray& key, QImage image) {
    return m_images.insert(key, std::move(image)).value();
}

void drawBitmapGraphic(QPainter& painter, const QTransform& deviceToLayer, const BitmapGraphic& graphic,
                       const DeviceBox& box, bool final, ScaledPictures& cache) {
    const std::shared_ptr<Dib>& bitmap = graphic.bitmap();
    if (!bitmap || bitmap->isNull() || box.box().isEmpty())
        return;
    const QRect src = trimmedSource(*bitmap, graphic);
    const Dib* mask = graphic.mask() && !graphic.mask()->isNull() ? graphic.mask().get() : nullptr;
    const bool needsAlpha = mask || bitmap->transparentColour() >= 0 || !bitmap->maskImage().isNull();

    // A picture shrunk into its box is resampled once to the box's device
    // size (never larger than the bitmap itself) and, in an unturned box,
    // copied one to one onto whole device pixels. A picture enlarged into
    // its box is drawn by the painter from the bitmap's own pixels, which
    // touches only the layer: a huge frame costs no more than its bitmap.
    const bool aligned = box.isAxisAligned();
    // Measured in doubles, rounded as qRound does: a huge frame's pixels
    // pass the range of int.
    const auto rounded = [](double x) { return std::floor(x + 0.5); };
    const QRectF bounds = aligned ? box.deviceBounds() : QRectF();
    const QSizeF wanted =
            aligned ? QSizeF(rounded(bounds.right()) - rounded(bounds.left()),
                             rounded(bounds.bottom()) - rounded(bounds.top()))
                    : QSizeF(std::max(1.0, rounded(box.box().width())), std::max(1.0, rounded(box.box().height())));
    if (!(wanted.width() > 0 && wanted.height() > 0))
        return;
    const bool shrink = wanted.width() <= src.width() && wanted.height() <= src.height() && (aligned || final);
    // A shrunk box is no larger than the bitmap; it becomes whole pixels
    // only where the target shows it.
    const bool copy = shrink && aligned;
    if (copy && !shownOnTarget(painter, deviceToLayer, bounds))
        return;
    const QRect target = copy ? roundedRect(bounds) : QRect();
    const QSize out = shrink ? wanted.toSize() : src.size();
    const bool flipH = copy && box.toDevice.m11() < 0;
    const bool flipV = copy && box.toDevice.m22() < 0;

    auto pictureOf = [&](const Dib& dib, const Dib* alphaMask, const QRect& part, bool alpha) -> const QImage& {
        const QByteArray key = cacheKey(&dib, alphaMask, part, out, final, flipH, flipV);
        if (QImage* found = cache.find(key))
            return *found;
        QImage picture = resampled(dib.image(), part, out, final, flipH, flipV);
        if (alpha)
            picture = withAlpha(picture, dib, part, alphaMask, final, flipH, flipV);
        return cache.insert(key, std::move(picture));
    };

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, final);
    painter.setTransform(copy ? deviceToLayer : box.toDevice * deviceToLayer);
    const QRectF destination = copy ? QRectF(target) : box.box();
    const std::shared_ptr<Dib>& background = graphic.background();
    const bool hasBackground = background && !background->isNull();
    if (hasBackground) {
        const QRect part = sameFraction(src, bitmap->image().size(), background->image().size());
        painter.drawImage(destination, pictureOf(*background, nullptr, part, false));
    }
    // Shrunk unsmoothed onto whole pixels, an opaque colour picture needs no
    // copy of its own: the painter's scaled blit picks the same nearest
    // pixels the copy would hold, straight from the bitmap. (Under any other
    // clip the painter samples another way, so the copy is made there.)
    if (copy && !final && !hasBackground && !needsAlpha && !flipH && !flipV && clipsToOneRectangle(painter) &&
        bitmap->image().format() == QImage::Format_RGB32)
        painter.drawImage(destination, bitmap->image(), QRectF(src));
    else
        painter.drawImage(destination, pictureOf(*bitmap, mask, src, needsAlpha));
    painter.restore();
}

void drawVectorGraphic(QPainter& painter, const QTransform& deviceToLayer, const VectorGraphic& graphic,
                       const DeviceBox& box) {
    const std::shared_ptr<Metafile>& metafile = graphic.metafile();
    if (!metafile || metafile->format() != Metafile::Svg)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(box.toDevice * deviceToLayer);
    svg::render(painter, metafile->bytes(), box.box());
    painter.restore();
}

void applyMask(QImage& layer, const QPoint& layerOrigin, const Dib& mask, const DeviceBox& box) {
    if (layer.isNull() || mask.isNull())
        return;
    const QImage grey = greyOf(mask.image());
    QImage alpha(grey.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* in = grey.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(alpha.scanLine(y));
        for (int x = 0; x < grey.width(); ++x)
            out[x] = qPremultiply(qRgba(0, 0, 0, in[x]));
    }
    QImage coverage(layer.size(), QImage::Format_ARGB32_Premultiplied);
    coverage.fill(Qt::transparent);
    {
        QPainter p(&coverage);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(box.toDevice * QTransform::fromTranslate(-layerOrigin.x(), -layerOrigin.y()));
        p.drawImage(box.box(), alpha);
    }
    QPainter p(&layer);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, coverage);
}

} // namespace pmvImage
