#pragma once
// Dib: a bitmap of the imaging module (also called "bitmap", "image object",
// Bitmap/IBitmap and DibImage by its callers). Pixels are a QImage in one of
// three formats: 8-bit grey, 24-bit RGB (held as Format_RGB32) or 32-bit
// ARGB. A Dib may also carry a transparent colour and an 8-bit mask image
// (255 = opaque), and a resolution.
//
// Colours given to the Dib are COLORREF values (0x00BBGGRR).
#include "imaging/bitmap/BitmapProcess.h"
#include "imaging/bitmap/DibCapabilities.h"
#include "imaging/Error.h"
#include "imaging/design/Object.h"
#include "imaging/persistence/Persistence.h"
#include "imaging/persistence/Records.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>

class QIODevice;
class QPainter;

namespace pmvImage {

struct Decoded;

// File format codes.
enum ImageFormat : int {
    FormatUnknown = 0,
    FormatTiff = 3,
    FormatTga = 4,
    FormatBmp = 6,
    FormatJpeg = 10,
    FormatJpegAlt = 11, // read as JPEG
    FormatPmvb = 17,
    FormatPng = 75,
};

// JPEG quality of a quality code: 95 for 0, else clamp(100 - 5 code, 5, 95).
int jpegQualityForCode(int code);

enum class Resample { Draft, Full };

class Dib : public Persistent,
            public IDibStream,
            public IDibTransform,
            public IRotateWithFill,
            public IProfileKeyer,
            public IRegionKeyer,
            public ISaturation,
            public ILutTarget,
            public IImageResolution,
            public IImageAlpha {
public:
    static const QUuid ClassId;     // {A572BAD2-E936-11D0-B5D8-A0332E90214F}
    static const QUuid InterfaceId; // {A572BAD3-E936-11D0-B5D8-A0332E90214F}
    QUuid classId() const override { return ClassId; }

    Dib();
    ~Dib() override;
    static std::shared_ptr<Dib> make() { return std::make_shared<Dib>(); }

    // Accepted for the callers' sake; they change nothing.
    void initialize(int) {}
    void prepare(int, int) {}
    void setFlags(int, int) {}

    // A white bitmap of w x h at 8, 24 or 32 bits per pixel.
    void create(int width, int height, int bpp, int reserved = 0);
    void attachBitmap(const QImage& image);
    // A copy of the other's pixels, mask and resolution (pixels are shared
    // copy-on-write).
    void copyFrom(const Dib& other);

    int width() const;
    int height() const;
    int bitsPerPixel() const; // 8, 24 or 32; 0 when empty
    bool isNull() const;
    bool hasAlpha() const;
    // The two properties the byte estimate reads: this module never keeps
    // the encoded source, and a bitmap with alpha must be written lossless.
    bool keepsEncodedSource() const { return false; }
    bool keepLossless() const { return hasAlpha(); }
    const QImage& image() const { return m_image; }

    // Loading: bpp 0 keeps the file's depth, 24 forces RGB, 8 grey, 32 ARGB.
    // The format is found by signature. Failures answer a Status and leave
    // the Dib as it was.
    Status loadFile(const QString& path, int bpp = 0);
    // Mask mode: the picture becomes 8-bit grey.
    Status loadMaskFile(const QString& path);
    Status loadBytes(const QByteArray& bytes, int bpp = 0);
    Status loadStream(QIODevice& device, int bpp = 0) override;
    // A fast draft decode whose longer side is at least longSide (JPEG
    // decodes scaled in the DCT; other formats decode fully and resample).
    Status loadFileDraft(const QString& path, int longSide, int bpp = 0);
    // The smallest decode of the file that still covers the size the caller
    // needs, which it works out from the picture's own size (given in
    // fullSize): a JPEG decodes scaled in the DCT to the smallest size whose
    // sides are both at least neededFor's; other formats decode whole.
    Status loadFileCovering(const QString& path, const std::function<QSize(QSize fullSize)>& neededFor, QSize* fullSize,
                            int bpp = 0);

    // Saving throws Error on failure. bpp 0 or -1 keeps the depth, 24 forces
    // RGB, 8 grey. The quality code matters for JPEG only.
    void saveFile(const QString& path, int format, int bpp = 0, int quality = 0) const;
    void saveStream(QIODevice& device, int format, int bpp = 0, int quality = 0) const override;
    QByteArray saveBytes(int format, int bpp = 0, int quality = 0) const;

    // Size and turn.
    void resample(int width, int height, int bpp = 0, Resample quality = Resample::Full);
    // Shrinks (keeping the aspect) until width x height <= maxPixels.
    void limitPixels(std::int64_t maxPixels, int bpp = 0);
    // A positive turn is counter-clockwise on screen. Quarter turns are
    // exact; other angles grow the canvas and fill with white (transparent
    // when the bitmap has alpha).
    void rotate(double turns) override;
    void rotateWithFill(double turns, int reserved, std::uint32_t colorRef) override;

    // Pixels.
    void mirrorH() override; // left to right
    void mirrorV() override; // top to bottom
    // Unsharp mask: kernel is the blur size in pixels, strength in percent.
    void sharpen(int kernel, int strength) override;
    void makeGrey();
    void invert();
    void makeMask(); // to 8-bit grey
    void removeAlpha();

    // Masks.
    void setTransparentColour(std::int32_t colorRef); // -1: none
    std::int32_t transparentColour() const { return m_maskColour; }
    void setMaskImage(const std::shared_ptr<Dib>& mask); // null: none
    void setMaskImage(const QImage& mask);
    const QImage& maskImage() const { return m_mask; }
    void resetMask();
    // 255 - effective alpha as 8-bit grey, or a null image when opaque.
    QImage alphaMask() const override;

    void setResolution(double dpiX, double dpiY) override;
    double dpiX() const { return m_dpiX; }
    double dpiY() const { return m_dpiY; }

    // Drawing on the pixels (GetDC/ReleaseDC). Grey bitmaps become RGB.
    QPainter* painter();
    void release();
    // The packed DIB: BITMAPINFOHEADER followed by the bottom-up rows.
    QByteArray packedDib() const;
    // Copies the src part of the bitmap into dst of the target (rop is the
    // raster operation; only SRCCOPY 0x00CC0020 is known).
    void drawTo(QImage& target, const QRect& dst, const QRect& src, std::uint32_t rop = 0x00CC0020) const;

    // Look and colour.
    void process(IBitmapProcess& processor, int mode) override;
    void applyLut(const LutValues& values) override;
    void applySaturation(double factor) override;

    // Keyers: they give the bitmap an alpha channel.
    void keyHue(double hue, double range, double softRange, double threshold, double softThreshold);
    void keyProfile(const QString& profileText) override;
    void keyRegions(const QString& opaque, const QString& garbage, double turns) override;

    // The MD5 of the processor rows: the content key of the pixels.
    QByteArray pixelKey() const;

    // Saved as its format-17 bytes.
    void saveFields(DocumentWriter& writer) const override;
    void loadFields(DocumentReader& reader, const FieldList& fields) override;

private:
    void setImage(QImage image);
    void turn(double turns, QRgb fill, bool transparentFill);
    void requireImage(const char* operation) const;
    Status takeDecoded(Decoded& decoded, int bpp, const char* operation);
    Status loadFileDraftUnguarded(const QString& path, int longSide, int bpp);
    Status loadFileCoveringUnguarded(const QString& path, const std::function<QSize(QSize)>& neededFor, QSize* fullSize,
                                     int bpp);

    QImage m_image;
    QImage m_mask; // Grayscale8, same size, or null
    std::int32_t m_maskColour = -1;
    double m_dpiX = 0;
    double m_dpiY = 0;
    std::unique_ptr<QPainter> m_painter;
};

// Pixel format helpers shared by the codecs and transforms.
QImage normalisedImage(const QImage& image);
QImage convertToBpp(const QImage& image, int bpp, const char* operation);
QRgb rgbFromColorRef(std::uint32_t colorRef);
std::uint32_t colorRefFromRgb(QRgb rgb);

} // namespace pmvImage
