#include "print/pdf/ColorSpace.h"

#include "print/pdf/Document.h"
#include "print/pdf/Error.h"
#include "print/pdf/StreamObject.h"

namespace pdf {

namespace {

constexpr std::uint32_t kIccHeaderSize = 128;
constexpr int kColourSpaceOffset = 16;
constexpr int kSignatureSize = 4;

} // namespace

IccColorSpace ReadIccColorSpace(const char* profile, std::uint32_t count) {
    IccColorSpace space;
    if (count < kIccHeaderSize)
        return space;
    space.signature = QByteArray(profile + kColourSpaceOffset, kSignatureSize);
    if (space.signature == "GRAY") {
        space.components = 1;
        space.deviceSpace = "DeviceGray";
    } else if (space.signature == "RGB ") {
        space.components = 3;
        space.deviceSpace = "DeviceRGB";
    } else if (space.signature == "CMYK") {
        space.components = 4;
        space.deviceSpace = "DeviceCMYK";
    }
    return space;
}

ObjectRef Document::AddICCColorSpace(const char* profile, std::uint32_t count) {
    RequireOpen();
    const IccColorSpace space = ReadIccColorSpace(profile, count);
    if (space.components == 0)
        throw Error(
                count < kIccHeaderSize
                        ? QStringLiteral("The colour profile of %1 bytes is too short to be an ICC profile").arg(count)
                        : QStringLiteral("The colour profile's colour space \"%1\" is neither grey, RGB nor CMYK")
                                  .arg(QString::fromLatin1(space.signature)));
    ObjectRef colorSpace;
    Guarded([&] {
        colorSpace = NewObjectNumber();
        const ObjectRef stream = NewObjectNumber();
        WriteObjectAt(colorSpace, Array{Object::Name("ICCBased"), stream});
        Dictionary dictionary;
        dictionary["N"] = space.components;
        dictionary["Alternate"] = Object::Name(space.deviceSpace);
        WriteStreamObject(stream, dictionary, IndirectStreamObject(profile, count));
    });
    return colorSpace;
}

} // namespace pdf
