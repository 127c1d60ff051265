/*
 * Implements the two page objects that show a picture, one backed by a Dib and the other by a
 * Metafile. Each derives its natural size from its content, falling back to IImage's when there is
 * none to measure, and duplicates that content when cloned. Saving and loading pass through
 * saveCommon and loadCommon for the IImage part, then tagged fields for the content, then
 * IImageEffects for the effects. BitmapGraphic loads its numbers through its own setters, so file
 * data meets the same limits as a caller's.
 */
#include "imaging/design/Graphics.h"
#include "imaging/svg/SvgPicture.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace pmvImage {

const QUuid BitmapGraphic::ClassId = QUuid("{305D0C86-B6B2-11D0-B5D8-A0332E90214F}");
const QUuid BitmapGraphic::InterfaceId = QUuid("{305D0C87-B6B2-11D0-B5D8-A0332E90214F}");
const QUuid VectorGraphic::ClassId = QUuid("{305D0C8A-B6B2-11D0-B5D8-A0332E90214F}");
const QUuid VectorGraphic::InterfaceId = QUuid("{305D0C8B-B6B2-11D0-B5D8-A0332E90214F}");

namespace {

// These numbers are part of the saved format. They are looked up within one object's fields, so
// Holders.cpp can use 0x0131 and 0x0141 for other data.
enum GraphicTag : std::uint16_t {
    TagBitmap = 0x0131,
    TagAdjust = 0x0132,
    TagTargetSize = 0x0133,
    TagMask = 0x0134,
    TagBackground = 0x0135,
    TagMetafile = 0x0141,
};

// A copy of the bitmap made where the context makes its objects.
std::shared_ptr<Dib> clonedDib(const std::shared_ptr<Dib>& dib, const CloneContext& context) {
    if (!dib)
        return nullptr;
    auto copy = context.make<Dib>();
    copy->copyFrom(*dib);
    return copy;
}

} // namespace

// ---- BitmapGraphic ----

void BitmapGraphic::setAdjust(double cropX, double cropY, double scale) {
    // NaN has to be caught before clamping, as std::clamp would return it unchanged. Nothing is
    // stored until all three values pass.
    if (!std::isfinite(cropX) || !std::isfinite(cropY) || !std::isfinite(scale))
        fail(E_INVALIDARG, QStringLiteral("BitmapGraphic::setAdjust"),
             QStringLiteral("The adjustment values must be finite"));
    // For example, setAdjust(2, -0.5, 0.1) stores 1.5, -0.5 and 0.15.
    m_cropX = std::clamp(cropX, -1.5, 1.5);
    m_cropY = std::clamp(cropY, -1.5, 1.5);
    m_scale = std::clamp(scale, 0.15, 5.0);
}

void BitmapGraphic::setTargetSize(double width, double height, bool resample) {
    // The negated comparisons also reject NaN, for which width >= 0 is false; infinity passes them
    // and is caught by isfinite. Zero is allowed and is the initial value.
    if (!(width >= 0) || !(height >= 0) || !std::isfinite(width) || !std::isfinite(height))
        fail(E_INVALIDARG, QStringLiteral("BitmapGraphic::setTargetSize"), QStringLiteral("Invalid target size"));
    m_targetWidth = width;
    m_targetHeight = height;
    m_resample = resample;
}

MeasuredSize BitmapGraphic::naturalSize() const {
    if (!m_bitmap || m_bitmap->isNull())
        return IImage::naturalSize();
    MeasuredSize s;
    s.units = UnitsDevice;
    s.width = m_bitmap->width();
    s.height = m_bitmap->height();
    return s;
}

std::shared_ptr<IImage> BitmapGraphic::cloneWith(CloneContext& context) const {
    // The new copy still points at this graphic's bitmap and background, so both are replaced
    // below. The mask and effects need no step here, because the copy constructors of IImageMasked
    // and IImageEffects duplicate them.
    auto copy = context.makeCopy(*this);
    cloneNamedValuesInto(*copy, context);
    copy->m_bitmap = clonedDib(m_bitmap, context);
    copy->m_background = clonedDib(m_background, context);
    return copy;
}

void BitmapGraphic::saveFields(DocumentWriter& writer) const {
    saveCommon(writer);
    writer.writeU32(TagBitmap, writer.reference(m_bitmap));
    // Three doubles make 24 bytes, and the target size below makes 8 + 8 + 1 = 17. loadFields
    // passes these totals and the matching offsets to readF64, so writer and reader must change
    // together.
    writer.writeField(TagAdjust, [&](ByteWriter& w) { w.f64(m_cropX).f64(m_cropY).f64(m_scale); });
    writer.writeField(TagTargetSize,
                      [&](ByteWriter& w) { w.f64(m_targetWidth).f64(m_targetHeight).u8(m_resample ? 1 : 0); });
    // The mask goes out under this class's own tag instead of through saveMask, and loadFields
    // reads it back the same way.
    writer.writeU32(TagMask, writer.reference(mask()));
    writer.writeU32(TagBackground, writer.reference(m_background));
    saveEffects(writer);
    appendUnknownFields(writer);
}

void BitmapGraphic::loadFields(DocumentReader& reader, const FieldList& fields) {
    // Each tag this class reads belongs in the list, including TagEffectList, which loadEffects
    // looks up; one left out would count as unknown.
    keepUnknown(fields, {TagBitmap, TagAdjust, TagTargetSize, TagMask, TagBackground, TagEffectList});
    loadCommon(reader, fields);
    m_bitmap = reader.objectAs<Dib>(referenceField(fields, TagBitmap), "bitmap");
    setMask(reader.objectAs<Dib>(referenceField(fields, TagMask), "mask"));
    m_background = reader.objectAs<Dib>(referenceField(fields, TagBackground), "background");
    loadEffects(reader, fields);
    if (const Field* adjust = findField(fields, TagAdjust))
        setAdjust(readF64(*adjust, 0, 24), readF64(*adjust, 8, 24), readF64(*adjust, 16, 24));
    if (const Field* target = findField(fields, TagTargetSize))
        setTargetSize(readF64(*target, 0, 17), readF64(*target, 8, 17), target->bytes.at(16) != 0);
}

// ---- VectorGraphic ----

// The drawing's extent in its own units (SVG user units).
MeasuredSize VectorGraphic::naturalSize() const {
    if (!m_metafile || m_metafile->format() != Metafile::Svg)
        return IImage::naturalSize();
    const QSize extent = svg::defaultSize(m_metafile->bytes());
    // QSize::isEmpty is true when either side is zero or less, so a drawing with only one usable
    // dimension also falls back.
    if (extent.isEmpty())
        return IImage::naturalSize();
    MeasuredSize s;
    s.units = UnitsAbstract;
    s.width = extent.width();
    s.height = extent.height();
    return s;
}

std::shared_ptr<IImage> VectorGraphic::cloneWith(CloneContext& context) const {
    auto copy = context.makeCopy(*this);
    cloneNamedValuesInto(*copy, context);
    // A new Metafile replaces the shared one, so changing the drawing in one graphic does not
    // reach the other.
    if (m_metafile)
        copy->m_metafile = std::make_shared<Metafile>(*m_metafile);
    return copy;
}

void VectorGraphic::saveFields(DocumentWriter& writer) const {
    saveCommon(writer);
    writer.writeU32(TagMetafile, writer.reference(m_metafile));
    saveEffects(writer);
    appendUnknownFields(writer);
}

void VectorGraphic::loadFields(DocumentReader& reader, const FieldList& fields) {
    keepUnknown(fields, {TagMetafile, TagEffectList});
    loadCommon(reader, fields);
    m_metafile = reader.objectAs<Metafile>(referenceField(fields, TagMetafile), "drawing");
    loadEffects(reader, fields);
}

} // namespace pmvImage
