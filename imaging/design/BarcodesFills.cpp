/*
 * Implements the setters, cloning and persistence of three image classes that hold plain data. A
 * setter validates where its value has a limited range, then stores it and calls notifyChanged.
 * Saving writes the common part, one tagged record, the effects and lastly the unknown fields.
 * Loading runs keepUnknown first, then reads the common part, the record and the effects, passing
 * range-limited values through the same setters that callers use.
 */
#include "imaging/design/BarcodesFills.h"

#include "imaging/persistence/ByteCursor.h"

#include <cmath>

namespace pmvImage {

const QUuid Barcode::ClassId{"{305D0CAC-B6B2-11D0-B5D8-A0332E90214F}"};
const QUuid Barcode::InterfaceId{"{305D0CAD-B6B2-11D0-B5D8-A0332E90214F}"};
const QUuid Barcode2D::ClassId{"{305D0CAF-B6B2-11D0-B5D8-A0332E90214F}"};
const QUuid Barcode2D::InterfaceId{"{305D0CAE-B6B2-11D0-B5D8-A0332E90214F}"};
const QUuid Fill::ClassId{"{96B489B0-0CE3-42CC-ADEE-BB0F49E5C113}"};
const QUuid Fill::InterfaceId{"{96B489B1-0CE3-42CC-ADEE-BB0F49E5C113}"};

namespace {

// Each class saves its own data under one of these tags, and loadFields finds it by the same tag,
// so changing a number leaves saved records unfound.
enum DataTag : std::uint16_t { TagBarcode = 0x0401, TagBarcode2D = 0x0411, TagFill = 0x0421 };

// Callers assign straight after this returns, so keeping a refused value out of a field relies on
// fail not coming back.
void check(bool ok, const char* operation, const char* what) {
    if (!ok)
        fail(E_INVALIDARG, QLatin1String(operation), QStringLiteral("Invalid %1").arg(QLatin1String(what)));
}

} // namespace

// ---- Barcode ----

void Barcode::setSymbology(int symbology) {
    // A range test is enough because the enum values run from 0 to 4 without gaps: 4 passes, 5 and
    // -1 are refused.
    check(symbology >= Code39 && symbology <= Codabar, "Barcode::setSymbology", "symbology");
    m_symbology = symbology;
    notifyChanged();
}

void Barcode::setText(const QString& text) {
    m_text = text;
    notifyChanged();
}

void Barcode::setDensity(std::int16_t density) {
    // Zero passes, since it has a meaning of its own; negative densities are refused.
    check(density >= 0, "Barcode::setDensity", "density");
    m_density = density;
    notifyChanged();
}

void Barcode::setColour(std::uint32_t colour) {
    m_colour = colour;
    notifyChanged();
}

void Barcode::setAlignment(int alignment) {
    check(alignment >= BarcodeLeft && alignment <= BarcodeRight, "Barcode::setAlignment", "alignment");
    m_alignment = alignment;
    notifyChanged();
}

// The named values are carried over in a step of their own, with the same context that made the
// copy.
std::shared_ptr<IImage> Barcode::cloneWith(CloneContext& context) const {
    auto copy = context.makeCopy(*this);
    cloneNamedValuesInto(*copy, context);
    return copy;
}

// i32 symbology, text, i16 density, u32 colour, i32 alignment.
void Barcode::saveFields(DocumentWriter& writer) const {
    saveCommon(writer);
    writer.writeField(TagBarcode, [&](ByteWriter& w) {
        // The record has no names or offsets inside, so this order and these widths must match the
        // reads in loadFields exactly.
        w.i32(m_symbology).longText(m_text).put(m_density).u32(m_colour).i32(m_alignment);
    });
    saveEffects(writer);
    appendUnknownFields(writer);
}

void Barcode::loadFields(DocumentReader& reader, const FieldList& fields) {
    // Lists the tags this class reads itself. A tag added to the class belongs here too, or it
    // would be treated as unknown.
    keepUnknown(fields, {TagBarcode, TagEffectList});
    loadCommon(reader, fields);
    // A document without this record leaves the members as they were, which for a new object means
    // their defaults.
    if (const Field* f = findField(fields, TagBarcode)) {
        ByteCursor c(f->bytes, QStringLiteral("barcode"));
        // Stored numbers go through the setters, so a damaged symbology such as 9 is refused as it
        // would be from a caller. Text and colour have no range to check and are assigned
        // directly.
        setSymbology(c.i32());
        m_text = c.longText();
        setDensity(c.record<std::int16_t>());
        m_colour = c.u32();
        setAlignment(c.i32());
    }
    loadEffects(reader, fields);
}

// ---- Barcode2D ----

void Barcode2D::setSymbology(int symbology) {
    check(symbology == QrCode, "Barcode2D::setSymbology", "symbology");
    m_symbology = symbology;
    notifyChanged();
}

void Barcode2D::setText(const QString& text) {
    m_text = text;
    notifyChanged();
}

void Barcode2D::setColour(std::uint32_t colour) {
    m_colour = colour;
    notifyChanged();
}

std::shared_ptr<IImage> Barcode2D::cloneWith(CloneContext& context) const {
    auto copy = context.makeCopy(*this);
    cloneNamedValuesInto(*copy, context);
    return copy;
}

void Barcode2D::saveFields(DocumentWriter& writer) const {
    saveCommon(writer);
    // Shorter than the linear record: there is no density or alignment, so the two layouts cannot
    // be read for one another.
    writer.writeField(TagBarcode2D, [&](ByteWriter& w) { w.i32(m_symbology).longText(m_text).u32(m_colour); });
    saveEffects(writer);
    appendUnknownFields(writer);
}

void Barcode2D::loadFields(DocumentReader& reader, const FieldList& fields) {
    keepUnknown(fields, {TagBarcode2D, TagEffectList});
    loadCommon(reader, fields);
    if (const Field* f = findField(fields, TagBarcode2D)) {
        ByteCursor c(f->bytes, QStringLiteral("2D barcode"));
        // As in Barcode::loadFields, the setter is used for its range check; the read order
        // follows saveFields.
        setSymbology(c.i32());
        m_text = c.longText();
        m_colour = c.u32();
    }
    loadEffects(reader, fields);
}

// ---- Fill ----

void Fill::setType(int type) {
    check(type == FillFlat || type == FillFountain, "Fill::setType", "fill type");
    m_type = type;
    notifyChanged();
}

void Fill::setOpacity(double opacity) {
    // NaN fails both comparisons, so it is refused along with values such as -0.1 and 1.5.
    check(opacity >= 0 && opacity <= 1, "Fill::setOpacity", "opacity");
    m_opacity = opacity;
    notifyChanged();
}

void Fill::setAngle(double angle) {
    // Any finite angle is kept as given, without reduction to a single turn: 1.25 stays 1.25.
    check(std::isfinite(angle), "Fill::setAngle", "angle");
    m_angle = angle;
    notifyChanged();
}

// Both ends change together, so observers get one notification and do not see a half-changed pair.
void Fill::setColours(std::uint32_t from, std::uint32_t to) {
    m_from = from;
    m_to = to;
    notifyChanged();
}

std::shared_ptr<IImage> Fill::cloneWith(CloneContext& context) const {
    auto copy = context.makeCopy(*this);
    cloneNamedValuesInto(*copy, context);
    return copy;
}

// i32 type, f64 opacity, f64 angle, u32 from, u32 to.
void Fill::saveFields(DocumentWriter& writer) const {
    saveCommon(writer);
    writer.writeField(TagFill, [&](ByteWriter& w) { w.i32(m_type).f64(m_opacity).f64(m_angle).u32(m_from).u32(m_to); });
    saveEffects(writer);
    appendUnknownFields(writer);
}

void Fill::loadFields(DocumentReader& reader, const FieldList& fields) {
    keepUnknown(fields, {TagFill, TagEffectList});
    loadCommon(reader, fields);
    if (const Field* f = findField(fields, TagFill)) {
        ByteCursor c(f->bytes, QStringLiteral("fill"));
        setType(c.i32());
        setOpacity(c.f64());
        setAngle(c.f64());
        // Read into a local first because C++ does not fix the order in which arguments are
        // evaluated; two reads inside one call could swap the colours.
        const std::uint32_t from = c.u32();
        setColours(from, c.u32());
    }
    loadEffects(reader, fields);
}

} // namespace pmvImage
