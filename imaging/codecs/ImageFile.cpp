#include "imaging/codecs/ImageFile.h"

#include "imaging/codecs/DibCodecs.h"

#include <QFile>
#include <QImageReader>

#include "imaging/bitmap/Dib.h"

namespace pmvImage {

const QUuid ImageFile::ClassId = QUuid("{A572BAC2-E936-11D0-B5D8-A0332E90214F}");
const QUuid ImageFile::InterfaceId = QUuid("{A572BAC3-E936-11D0-B5D8-A0332E90214F}");

Status ImageFile::open(const QString& path) {
    m_format = m_bpp = m_width = m_height = 0;
    // A TIFF is read whole: a file too large to hold is a failed Status too.
    return statusOfLoad([&]() -> Status {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return Status(E_FAIL, QStringLiteral("Cannot open image file %1: %2").arg(path, file.errorString()));
        // Headers sit at the start, except that a TIFF directory may be
        // anywhere and a JPEG frame header may follow large metadata blocks.
        QByteArray head = file.read(64 * 1024);
        const int format = detectFormat(head.left(64));
        if (format == FormatTiff)
            head += file.readAll();
        HeaderInfo info;
        if (format == FormatJpeg) {
            // The reader stops after the frame header.
            file.seek(0);
            QImageReader reader(&file, "jpeg");
            reader.setAutoTransform(false); // orientation is the caller's to apply
            const QSize size = reader.size();
            if (!size.isValid())
                return Status(E_FAIL, QStringLiteral("%1: Invalid JPEG header").arg(path));
            m_format = FormatJpeg;
            m_bpp = reader.imageFormat() == QImage::Format_Grayscale8 ? 8 : 24;
            m_width = size.width();
            m_height = size.height();
            return Status::ok();
        }
        const Status status = readImageHeader(head, &info);
        if (!status.isOk())
            return Status(status.hr(), QStringLiteral("%1: %2").arg(path, status.text()));
        m_format = info.format;
        m_bpp = info.bpp;
        m_width = info.width;
        m_height = info.height;
        return Status::ok();
    });
}

} // namespace pmvImage
