#pragma once
// ImageFile: what a picture file is, read from its header only.
#include "imaging/Error.h"
#include "imaging/design/Object.h"

#include <QString>
#include <QUuid>

namespace pmvImage {

class ImageFile : public Object {
public:
    static const QUuid ClassId;     // {A572BAC2-E936-11D0-B5D8-A0332E90214F}
    static const QUuid InterfaceId; // {A572BAC3-E936-11D0-B5D8-A0332E90214F}
    QUuid classId() const override { return ClassId; }

    // Reads the header; a file that cannot be read or is no picture this
    // module knows gives a failure and leaves the values at 0.
    Status open(const QString& path);

    // One of the module's format codes (3, 4, 6, 10, 17, 75).
    int format() const { return m_format; }
    int bitsPerPixel() const { return m_bpp; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    int m_format = 0;
    int m_bpp = 0;
    int m_width = 0;
    int m_height = 0;
};

} // namespace pmvImage
