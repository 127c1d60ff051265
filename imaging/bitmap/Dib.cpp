// Dib: making, copying, format helpers, masks, resolution and drawing.
#include "imaging/bitmap/Dib.h"

#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace pmvImage {

const QUuid Dib::ClassId = QUuid("{A572BAD2-E936-11D0-B5D8-A0332E90214F}");
const QUuid Dib::InterfaceId = QUuid("{A572BAD3-E936-11D0-B5D8-A0332E90214F}");

int jpegQualityForCode(int code) {
    if (code == 0)
        return 95;
    return std::clamp(100 - 5 * code, 5, 95);
}

QRgb rgbFromColorRef(std::uint32_t c) {
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

std::uint32_t colorRefFromRgb(QRgb rgb) {
    return static_cast<std::uint32_t>(qRed(rgb)) | (static_cast<std::uint32_t>(qGreen(rgb)) << 8) |
           (static_cast<std::uint32_t>(qBlue(rgb)) << 16);
}

QImage normalisedImage(const QImage& image) {
    if (image.isNull())
        return QImage();
    switch (image.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return image;
    case QImage::Format_Grayscale16:
        return image.convertToFormat(QImage::Format_Grayscale8);
    case QImage::Format_Indexed8:
        if (image.isGrayscale() && !image.hasAlphaChannel())
            return image.convertToFormat(QImage::Format_Grayscale8);
        break;
    default:
        break;
    }
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

QImage convertToBpp(const QImage& image, int bpp, const char* operation) {
    switch (bpp) {
    case 0:
    case -1:
        return image;
    case 8:
        return image.format() == QImage::Format_Grayscale8 ? image : image.convertToFormat(QImage::Format_Grayscale8);
    case 24:
        return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    case 32:
        return image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    default:
        fail(E_INVALIDARG, QString::fromLatin1(operation), QStringLiteral("Unsupported bits per pixel: %1").arg(bpp));
    }
}

Dib::Dib() = default;
Dib::~Dib() = default;

void Dib::setImage(QImage image) {
    m_painter.reset();
    m_image = std::move(image);
    if (!m_mask.isNull() && m_mask.size() != m_image.size())
        m_mask = m_mask.scaled(m_image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void Dib::requireImage(const char* operation) const {
    if (m_image.isNull())
        fail(E_UNEXPECTED, QString::fromLatin1(operation), QStringLiteral("The bitmap is empty"));
}

void Dib::create(int width, int height, int bpp, int) {
    if (width <= 0 || height <= 0)
        fail(E_INVALIDARG, QStringLiteral("Dib::create"),
             QStringLiteral("Invalid bitmap size %1 x %2").arg(width).arg(height));
    QImage::Format format = QImage::Format_RGB32;
    if (bpp == 8)
        format = QImage::Format_Grayscale8;
    else if (bpp == 32)
        format = QImage::Format_ARGB32;
    else if (bpp != 24 && bpp != 0)
        fail(E_INVALIDARG, QStringLiteral("Dib::create"), QStringLiteral("Unsupported bits per pixel: %1").arg(bpp));
    QImage image(width, height, format);
    if (image.isNull())
        fail(E_OUTOFMEMORY, QStringLiteral("Dib::create"),
             QStringLiteral("No memory for a %1 x %2 bitmap").arg(width).arg(height));
    image.fill(Qt::white);
    m_mask = QImage();
    m_maskColour = -1;
    setImage(std::move(image));
}

void Dib::attachBitmap(const QImage& image) {
    m_mask = QImage();
    m_maskColour = -1;
    setImage(normalisedImage(image));
    if (image.dotsPerMeterX() > 0) {
        m_dpiX = image.dotsPerMeterX() * 0.0254;
        m_dpiY = image.dotsPerMeterY() * 0.0254;
    }
}

void Dib::copyFrom(const Dib& other) {
    m_painter.reset();
    m_image = other.m_image;
    m_mask = other.m_mask;
    m_maskColour = other.m_maskColour;
    m_dpiX = other.m_dpiX;
    m_dpiY = other.m_dpiY;
}

int Dib::width() const {
    return m_image.width();
}
int Dib::height() const {
    return m_image.height();
}
bool Dib::isNull() const {
    return m_image.isNull();
}

int Dib::bitsPerPixel() const {
    switch (m_image.format()) {
    case QImage::Format_Grayscale8:
        return 8;
    case QImage::Format_RGB32:
        return 24;
    case QImage::Format_ARGB32:
        return 32;
    default:
        return 0;
    }
}

bool Dib::hasAlpha() const {
    return m_image.format() == QImage::Format_ARGB32;
}

// ---- masks and resolution ----

void Dib::setTransparentColour(std::int32_t colorRef) {
    m_maskColour = colorRef < 0 ? -1 : (colorRef & 0xFFFFFF);
}

void Dib::setMaskImage(const std::shared_ptr<Dib>& mask) {
    setMaskImage(mask ? mask->image() : QImage());
}

void Dib::setMaskImage(const QImage& mask) {
    if (mask.isNull()) {
        m_mask = QImage();
        return;
    }
    requireImage("Dib::setMaskImage");
    QImage grey = mask.convertToFormat(QImage::Format_Grayscale8);
    if (grey.size() != m_image.size())
        grey = grey.scaled(m_image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_mask = grey;
}

void Dib::resetMask() {
    m_mask = QImage();
    m_maskColour = -1;
}

QImage Dib::alphaMask() const {
    if (m_image.isNull())
        return QImage();
    const bool alpha = hasAlpha();
    if (!alpha && m_mask.isNull() && m_maskColour < 0)
        return QImage();
    const QRgb key = m_maskColour >= 0 ? rgbFromColorRef(static_cast<std::uint32_t>(m_maskColour)) & 0xFFFFFF : 0;
    QImage out(m_image.size(), QImage::Format_Grayscale8);
    bool transparentSeen = false;
    for (int y = 0; y < m_image.height(); ++y) {
        uchar* dst = out.scanLine(y);
        const uchar* mask = m_mask.isNull() ? nullptr : m_mask.constScanLine(y);
        const QRgb* rgb = m_image.format() == QImage::Format_Grayscale8
                                  ? nullptr
                                  : reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
        const uchar* grey = rgb ? nullptr : m_image.constScanLine(y);
        for (int x = 0; x < m_image.width(); ++x) {
            int a = alpha ? qAlpha(rgb[x]) : 255;
            if (mask)
                a = a * mask[x] / 255;
            if (m_maskColour >= 0) {
                const QRgb colour = rgb ? (rgb[x] & 0xFFFFFF) : (qRgb(grey[x], grey[x], grey[x]) & 0xFFFFFF);
                if (colour == key)
                    a = 0;
            }
            dst[x] = static_cast<uchar>(255 - a);
            transparentSeen = transparentSeen || a != 255;
        }
    }
    return transparentSeen ? out : QImage();
}

void Dib::setResolution(double dpiX, double dpiY) {
    if (dpiX < 0 || dpiY < 0)
        fail(E_INVALIDARG, QStringLiteral("Dib::setResolution"), QStringLiteral("Negative resolution"));
    m_dpiX = dpiX;
    m_dpiY = dpiY;
    if (!m_image.isNull() && dpiX > 0 && dpiY > 0) {
        m_image.setDotsPerMeterX(qRound(dpiX / 0.0254));
        m_image.setDotsPerMeterY(qRound(dpiY / 0.0254));
    }
}

// ---- drawing ----

QPainter* Dib::painter() {
    requireImage("Dib::painter");
    if (!m_painter) {
        if (m_image.format() == QImage::Format_Grayscale8)
            m_image = m_image.convertToFormat(QImage::Format_RGB32);
        m_painter = std::make_unique<QPainter>(&m_image);
    }
    return m_painter.get();
}

void Dib::release() {
    m_painter.reset();
}

QByteArray Dib::packedDib() const {
    requireImage("Dib::packedDib");
    const QImage rgb =
            m_image.format() == QImage::Format_ARGB32 ? m_image : m_image.convertToFormat(QImage::Format_RGB32);
    const int bpp = hasAlpha() ? 32 : 24;
    const int stride = ((m_image.width() * bpp + 31) / 32) * 4;
    std::vector<uchar> buffer(static_cast<size_t>(40 + stride * m_image.height()), 0);
    uchar* p = buffer.data();
    qToLittleEndian<quint32>(40, p);
    qToLittleEndian<qint32>(m_image.width(), p + 4);
    qToLittleEndian<qint32>(m_image.height(), p + 8);
    qToLittleEndian<quint16>(1, p + 12);
    qToLittleEndian<quint16>(static_cast<quint16>(bpp), p + 14);
    qToLittleEndian<quint32>(static_cast<quint32>(stride * m_image.height()), p + 20);
    qToLittleEndian<qint32>(qRound(m_dpiX / 0.0254), p + 24);
    qToLittleEndian<qint32>(qRound(m_dpiY / 0.0254), p + 28);
    for (int y = 0; y < m_image.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* dst = p + 40 + stride * (m_image.height() - 1 - y);
        for (int x = 0; x < m_image.width(); ++x) {
            *dst++ = static_cast<uchar>(qBlue(src[x]));
            *dst++ = static_cast<uchar>(qGreen(src[x]));
            *dst++ = static_cast<uchar>(qRed(src[x]));
            if (bpp == 32)
                *dst++ = static_cast<uchar>(qAlpha(src[x]));
        }
    }
    return QByteArray(reinterpret_cast<const char*>(buffer.data()), static_cast<int>(buffer.size()));
}

void Dib::drawTo(QImage& target, const QRect& dst, const QRect& src, std::uint32_t rop) const {
    requireImage("Dib::drawTo");
    if (rop != 0x00CC0020)
        fail(E_INVALIDARG, QStringLiteral("Dib::drawTo"),
             QStringLiteral("Unsupported raster operation 0x%1").arg(rop, 8, 16, QLatin1Char('0')));
    QPainter p(&target);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(dst, m_image, src.isNull() ? m_image.rect() : src);
}

} // namespace pmvImage
