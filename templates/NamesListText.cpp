#include "templates/NamesListText.h"

#include "imaging/persistence/Persistence.h"
#include "platform/ComError.h"

#include <algorithm>

const QString kFeaturedTextProperty = QStringLiteral("featured-text");
const QString kUnfeaturedTextProperty = QStringLiteral("unfeatured-text");

namespace {

const QString kFeaturedNames = QStringLiteral("[@name|, ]");
const QString kUnfeaturedNames = QStringLiteral("Unfeatured: [@name|, ].");
const QString kNamesFace = QStringLiteral("Times New Roman");
// The font height of the default names text, in the text model's units.
constexpr double kNamesFontHeight = 256;

} // namespace

std::shared_ptr<pmvImage::Text> CreateNamesTextObject(const QString& text) {
    auto object = pmvImage::Text::make();
    pmvImage::TextFormat format;
    format.mask = pmvImage::TextFormat::MaskSize | pmvImage::TextFormat::MaskFace;
    format.size = kNamesFontHeight;
    format.charset = 0; // ANSI
    const int faceLength = std::min<int>(kNamesFace.size(), int(std::size(format.face)) - 1);
    std::copy_n(reinterpret_cast<const char16_t*>(kNamesFace.utf16()), faceLength, format.face);
    object->insertFormat(format);
    object->setText(text);
    return object;
}

QString NamedTextValue(const std::shared_ptr<const pmvImage::Text>& text) {
    QByteArray bytes = pmvImage::saveToStream(text);
    if (bytes.size() % 2)
        bytes.append('\0');
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

std::shared_ptr<pmvImage::Text> GetNamedTextObject(const std::shared_ptr<const pmvImage::IImage>& image,
                                                   const QString& propertyName,
                                                   std::shared_ptr<pmvImage::Text> defaultObject) {
    if (!image)
        throw ComError(E_POINTER);
    const Variant value = image->namedValue(propertyName);
    if (value.vt == VT_EMPTY)
        return defaultObject;
    if (value.vt != VT_BSTR)
        return pmvImage::Text::make();
    // The saved form's bytes are the BSTR's bytes (a trailing pad byte is
    // ignored by the reader).
    const QByteArray bytes(reinterpret_cast<const char*>(value.bstrVal.utf16()), value.bstrVal.size() * 2);
    auto loaded = std::dynamic_pointer_cast<pmvImage::Text>(pmvImage::loadFromStream(bytes));
    if (!loaded)
        throw ComError(E_NOINTERFACE);
    return loaded;
}

std::shared_ptr<pmvImage::Text> SetNamesListText(const std::shared_ptr<const pmvImage::IImage>& image) {
    return GetNamedTextObject(image, kFeaturedTextProperty, CreateNamesTextObject(kFeaturedNames));
}

std::shared_ptr<pmvImage::Text> SetUnfeaturedNamesText(const std::shared_ptr<const pmvImage::IImage>& image) {
    return GetNamedTextObject(image, kUnfeaturedTextProperty, CreateNamesTextObject(kUnfeaturedNames));
}
