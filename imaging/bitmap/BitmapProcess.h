#pragma once
// The bitmap-processor protocol: a caller-supplied object that the Dib hands
// every pixel row to, top to bottom, as 24-bit BGR bytes, and writes the row
// back afterwards. A processor implements both interfaces; the Dib finds the
// raster side by asking for it.
//
// The content keys of graphics, masks and backgrounds are MD5 digests over
// these rows, so the row order and the BGR order are a persistent contract.
#include "imaging/persistence/Variant.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

namespace pmvImage {

// One row: exactly width x 3 bytes (the span replaces a 16-bit count, so any
// width works).
struct RowSpan {
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// {B9221BD0-E936-11D0-B5D8-A0332E90214F}
class IBitmapProcess {
public:
    virtual ~IBitmapProcess() = default;
    virtual QString name() = 0;
    // Property 0 must answer 1 and property 1 must answer 5 (one read-write
    // pass over 24-bit pixels).
    virtual Variant property(int id) = 0;
    virtual void begin() = 0;
    virtual void end() = 0;
};

// {B9221BD2-E936-11D0-B5D8-A0332E90214F}
class IBitmapProcessRaster {
public:
    virtual ~IBitmapProcessRaster() = default;
    virtual int flags() = 0;                     // must be 0
    virtual std::array<int, 3> channelMap() = 0; // must be {2, 1, 0}: BGR
    virtual int reserved() = 0;                  // must be 0
    virtual void row(int y, RowSpan span) = 0;
};

// Digests every row into MD5: the content key of a bitmap.
class RowDigestProcessor : public IBitmapProcess, public IBitmapProcessRaster {
public:
    RowDigestProcessor();
    ~RowDigestProcessor() override;
    QString name() override { return QString(); }
    Variant property(int id) override;
    void begin() override {}
    void end() override {}
    int flags() override { return 0; }
    std::array<int, 3> channelMap() override { return {2, 1, 0}; }
    int reserved() override { return 0; }
    void row(int y, RowSpan span) override;

    bool sawRows() const { return m_rows > 0; }
    QByteArray result() const; // 16 bytes

private:
    struct Impl;
    Impl* m_impl;
    int m_rows = 0;
};

} // namespace pmvImage
