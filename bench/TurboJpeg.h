#pragma once
// libjpeg-turbo's TurboJPEG API as the benchmarks' lower bound: a handle
// that frees itself, and a decoder that works into one buffer made once.
#include <QByteArray>
#include <QImage>

#include <turbojpeg.h>

#include <memory>
#include <stdexcept>

struct TjFree {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjFree>;

// Decodes a JPEG of width x height pixels, scaled by 1/denominator in the
// DCT, into BGRX rows (a Format_RGB32 QImage).
class TurboDecoder {
public:
    TurboDecoder(int width, int height, int denominator = 1)
        : m_handle(tjInitDecompress()), m_width(TJSCALED(width, (tjscalingfactor{1, denominator}))),
          m_height(TJSCALED(height, (tjscalingfactor{1, denominator}))),
          m_image(m_width, m_height, QImage::Format_RGB32) {}
    bool Decode(const QByteArray& jpeg) {
        return tjDecompress2(m_handle.get(), reinterpret_cast<const unsigned char*>(jpeg.constData()),
                             static_cast<unsigned long>(jpeg.size()), m_image.bits(), m_width, m_image.bytesPerLine(),
                             m_height, TJPF_BGRX, TJFLAG_ACCURATEDCT) == 0;
    }
    const QImage& Image() const { return m_image; }

private:
    TjHandle m_handle;
    int m_width;
    int m_height;
    QImage m_image;
};

// Encodes BGRX rows (a Format_RGB32 QImage) at the quality, 4:2:0.
class TurboEncoder {
public:
    explicit TurboEncoder(int quality) : m_handle(tjInitCompress()), m_quality(quality) {}
    QByteArray Encode(const QImage& image) {
        unsigned char* out = nullptr;
        unsigned long size = 0;
        if (tjCompress2(m_handle.get(), image.constBits(), image.width(), image.bytesPerLine(), image.height(),
                        TJPF_BGRX, &out, &size, TJSAMP_420, m_quality, TJFLAG_ACCURATEDCT) != 0)
            throw std::runtime_error("tjCompress2 failed");
        QByteArray bytes(reinterpret_cast<const char*>(out), int(size));
        tjFree(out);
        return bytes;
    }

private:
    TjHandle m_handle;
    int m_quality;
};
