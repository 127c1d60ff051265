#pragma once
// Content keys of what a job stores once: the MD5 of a bitmap's pixel rows
// (as 24-bit BGR, top to bottom) turned into a 22-character key text, and the
// object keys that name a graphic's drawing object in the render caches.
#include "base/archive/Md5.h"
#include "document/images/BitmapRoutines.h"
#include "document/images/ObjectCaches.h"
#include "imaging/bitmap/BitmapProcess.h"

#include <QString>

// The row processor the bitmap hands its raster to: every row's bytes go
// into an MD5 context, its own or one the caller digests more into.
class CBmpCalcKey : public pmvImage::IBitmapProcess, public pmvImage::IBitmapProcessRaster {
public:
    CBmpCalcKey() : m_context(&m_own) {}
    explicit CBmpCalcKey(Md5Context& context) : m_context(&context) {}

    QString name() override { return QString(); }
    pmvImage::Variant property(int id) override;
    void begin() override {}
    void end() override {}
    int flags() override { return 0; }
    std::array<int, 3> channelMap() override { return {2, 1, 0}; }
    int reserved() override { return 0; }
    void row(int y, pmvImage::RowSpan span) override;

    bool SawRows() const { return m_sawRows; }

private:
    Md5Context m_own;
    Md5Context* m_context;
    bool m_sawRows = false;
};

// Runs the processor over the bitmap's raster into the context; false when
// the run fails or delivers no row.
bool DigestBitmapRaster(const BitmapPtr& bitmap, Md5Context& context);

// The key of a bitmap's pixels; when its raster cannot be run, of its PNG
// bytes; empty for no bitmap or when both fail.
QString CalcBackgroundKey(const BitmapPtr& bitmap);

// The key text of a finished digest.
QString KeyOfDigest(Md5Context& context);

// The object key of a graphic record: MD5 of the ASCII prefix, one zero byte
// and the text's UTF-16 code units, low byte first.
ContentKey GraphicObjectKey(const char* prefix, const QString& text);

// The file-name part of a code or source: the text after its last "/", "\"
// or ":".
QString CodeFileName(const QString& code);

// A full path as stored by any workstation: "/..." , "\\..." (any mix of two
// slashes) or a drive letter with a separator ("X:\").
bool IsFullStoredPath(const QString& path);
