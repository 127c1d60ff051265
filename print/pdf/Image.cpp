#include "print/pdf/Image.h"

#include "print/pdf/Document.h"
#include "print/pdf/JpegInfo.h"
#include "print/pdf/StreamObject.h"

#include <QFile>

namespace pdf {

namespace {

constexpr int kColourBitsPerPixel = 24;

// A file specification's path with forward slashes: a doubled backslash (a
// network path's start) and then every single one become "/".
QByteArray FileSpecPath(const QString& path) {
    QByteArray bytes = QFile::encodeName(path);
    bytes.replace("\\\\", "/");
    bytes.replace('\\', '/');
    return bytes;
}

} // namespace

ImageRef Document::AddJpeg(const QString& path, bool byReference, const ImageOptions& options) {
    RequireOpen();
    JpegInfo info;
    if (!ReadJpegInfo(path, &info))
        return ImageRef();
    ImageRef image;
    Guarded([&] {
        const ObjectRef number = NewObjectNumber();
        const bool colour = info.bitsPerPixel >= kColourBitsPerPixel;
        Dictionary dictionary("XObject");
        dictionary["Subtype"] = Object::Name("Image");
        dictionary["Width"] = info.width;
        dictionary["Height"] = info.height;
        dictionary["BitsPerComponent"] = 8;
        dictionary["Interpolate"] = true;
        if (!options.colorSpace.IsNull())
            dictionary["ColorSpace"] = options.colorSpace;
        else
            dictionary["ColorSpace"] = Object::Name(colour ? "DeviceRGB" : "DeviceGray");
        if (!colour) {
            // Grey pictures are the masks, which hold 255 - alpha.
            dictionary["S"] = Object::Name("Alpha");
            dictionary["Decode"] = Array{1, 0};
        }
        if (!options.softMask.IsNull())
            dictionary["SMask"] = options.softMask;
        if (byReference) {
            dictionary["FFilter"] = Object::Name("DCTDecode");
            Dictionary fileSpec("Filespec");
            fileSpec["F"] = Object::Literal(FileSpecPath(path));
            dictionary["F"] = fileSpec;
            WriteStreamObject(number, dictionary, EmptyStreamObject());
        } else {
            dictionary[kFilter] = Object::Name("DCTDecode");
            WriteStreamObject(number, dictionary, FileStreamObject(path));
        }
        image = ImageRef{number, info.width, info.height};
    });
    return image;
}

} // namespace pdf
