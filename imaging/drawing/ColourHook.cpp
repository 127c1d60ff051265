/*
 * Converts the pixels of a 32-bit layer in place through a colour transform, and builds such
 * transforms from two ICC profiles with LittleCMS. A layer in another format is first turned into
 * premultiplied ARGB32. Rows are then walked from top to bottom: those that need no alpha
 * arithmetic are gathered into batches, while a premultiplied row with transparency takes a detour
 * through a scratch row. Both paths end in the transform's convert, which must accept the same
 * buffer as input and output.
 */
#include "imaging/drawing/ColourHook.h"

#include "imaging/Error.h"

#include <QFile>

#include <lcms2.h>

#include <vector>

namespace pmvImage {

namespace {

constexpr int kBytesPerPixel = 4;

QByteArray readProfile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(E_INVALIDARG, QStringLiteral("IccTransform"),
             QStringLiteral("The colour profile \"%1\" cannot be opened").arg(path));
    return file.readAll();
}

bool rowIsOpaque(const QRgb* row, int width) {
    for (int x = 0; x < width; ++x)
        if (qAlpha(row[x]) != 255)
            return false;
    return true;
}

// One row with transparency: unpremultiplied into `scratch`, converted
// there, and written back premultiplied with its own alpha.
void convertTranslucentRow(QRgb* row, int width, std::vector<QRgb>& scratch, const ColourTransform& transform) {
    // Stored colours are scaled by alpha, so they must be divided out before conversion: red 20 at
    // alpha 51 goes to the transform as 100.
    for (int x = 0; x < width; ++x)
        scratch[std::size_t(x)] = qUnpremultiply(row[x]);
    auto* bytes = reinterpret_cast<uchar*>(scratch.data());
    transform.convert(bytes, bytes, width);
    for (int x = 0; x < width; ++x) {
        const int alpha = qAlpha(row[x]);
        // The scratch pixel was converted too, but its result is dropped and the stored pixel
        // stays unchanged.
        if (alpha == 0)
            continue;
        const QRgb c = scratch[std::size_t(x)];
        row[x] = qPremultiply(qRgba(qRed(c), qGreen(c), qBlue(c), alpha));
    }
}

} // namespace

IccTransform::IccTransform(const QByteArray& sourceProfile, const QByteArray& deviceProfile, int intent) {
    cmsHPROFILE source = cmsOpenProfileFromMem(sourceProfile.constData(), cmsUInt32Number(sourceProfile.size()));
    cmsHPROFILE device = cmsOpenProfileFromMem(deviceProfile.constData(), cmsUInt32Number(deviceProfile.size()));
    // An intent outside 0 to 3 leaves m_transform null, so it ends in the same error as an
    // unreadable profile.
    if (source && device && intent >= 0 && intent <= 3)
        m_transform = cmsCreateTransform(source, TYPE_BGRA_8, device, TYPE_BGRA_8, cmsUInt32Number(intent),
                                         cmsFLAGS_COPY_ALPHA);
    // The finished transform no longer needs its profiles. They are closed before the check below
    // because a throwing constructor never runs its destructor.
    if (source)
        cmsCloseProfile(source);
    if (device)
        cmsCloseProfile(device);
    if (!m_transform)
        fail(E_INVALIDARG, QStringLiteral("IccTransform"),
             QStringLiteral("The colour profiles cannot be read or joined for intent %1").arg(intent));
}

std::shared_ptr<IccTransform> IccTransform::fromFiles(const QString& sourcePath, const QString& devicePath,
                                                      int intent) {
    return std::make_shared<IccTransform>(readProfile(sourcePath), readProfile(devicePath), intent);
}

IccTransform::~IccTransform() {
    cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_transform));
}

void IccTransform::convert(const uchar* in, uchar* out, int count) const {
    if (count > 0)
        cmsDoTransform(static_cast<cmsHTRANSFORM>(m_transform), in, out, cmsUInt32Number(count));
}

void convertLayer(QImage& layer, const ColourTransform& transform) {
    if (layer.isNull())
        return;
    const QImage::Format format = layer.format();
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_ARGB32 &&
        format != QImage::Format_RGB32)
        layer = layer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = layer.width();
    const int height = layer.height();
    const bool premultiplied = layer.format() == QImage::Format_ARGB32_Premultiplied;
    // Whole rows are contiguous in a 32-bit QImage, so consecutive opaque
    // rows go to the transform in one call.
    const bool contiguous = layer.bytesPerLine() == width * kBytesPerPixel;
    std::vector<QRgb> scratch(premultiplied ? std::size_t(width) : 0);
    int batchStart = -1;
    // Converts the open batch, rows batchStart up to but excluding end, and closes it; -1 means
    // none is open.
    auto flush = [&](int end) {
        if (batchStart < 0)
            return;
        if (contiguous) {
            uchar* first = layer.scanLine(batchStart);
            transform.convert(first, first, width * (end - batchStart));
        } else {
            for (int y = batchStart; y < end; ++y)
                transform.convert(layer.scanLine(y), layer.scanLine(y), width);
        }
        batchStart = -1;
    };
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(layer.scanLine(y));
        if (!premultiplied || rowIsOpaque(row, width)) {
            if (batchStart < 0)
                batchStart = y;
            continue;
        }
        // Closing the batch first keeps this row out of it, or it would be converted twice. With
        // six rows and only row 3 translucent, rows 0 to 2 go here and rows 4 and 5 in the last
        // flush.
        flush(y);
        convertTranslucentRow(row, width, scratch, transform);
    }
    flush(height);
}

} // namespace pmvImage
