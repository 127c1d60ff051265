/*
 * Keeps four curves and a display mode, and moves them between memory, a variant and document
 * fields. The setters and loadFields refuse bad modes or curve data by throwing. Fields with other
 * tags are held on loading and written again on saving.
 */
#include "imaging/bitmap/Lut.h"

namespace pmv {

using namespace pmvImage;

const QUuid Lut::ClassId = QUuid("{12B65E10-171C-11D3-BD0F-0080C8E4AFC3}");
const QUuid Lut::InterfaceId = QUuid("{12B65E11-171C-11D3-BD0F-0080C8E4AFC3}");

namespace {
constexpr std::uint16_t TagMode = 0x0121;
constexpr std::uint16_t TagValues = 0x0122;
} // namespace

void Lut::setMode(int mode) {
    if (mode != 1 && mode != 2)
        fail(E_INVALIDARG, QStringLiteral("Lut::setMode"), QStringLiteral("Unknown LUT mode %1").arg(mode));
    m_mode = mode;
}

Variant Lut::valuesVariant() const {
    return bytesVariant(m_values.toBytes(), 256, 4);
}

// Parses aside first, so a refused variant leaves the current curves in place.
void Lut::setValuesVariant(const Variant& values) {
    LutValues parsed;
    if (!LutValues::fromBytes(variantBytes(values), &parsed))
        fail(E_INVALIDARG, QStringLiteral("Lut::setValues"),
             QStringLiteral("LUT values must be 4 curves of 256 bytes"));
    m_values = parsed;
}

void Lut::saveFields(DocumentWriter& writer) const {
    writer.writeI32(TagMode, m_mode);
    writer.writeRecord(TagValues, m_values);
    appendUnknownFields(writer);
}

// A field that is absent leaves its current value. The mode goes through setMode, so a stored
// value other than 1 or 2 fails the load.
void Lut::loadFields(DocumentReader&, const FieldList& fields) {
    keepUnknownFields(fields, {TagMode, TagValues});
    if (const Field* mode = findField(fields, TagMode))
        setMode(readI32(*mode));
    if (const Field* values = findField(fields, TagValues)) {
        if (!LutValues::fromBytes(values->bytes.toByteArray(), &m_values))
            fail(E_FAIL, QStringLiteral("Lut::load"), QStringLiteral("Damaged LUT values"));
    }
}

} // namespace pmv
