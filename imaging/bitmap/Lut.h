#pragma once
// pmv::Lut: a look-up table of four 256-entry curves (master, red, green,
// blue) that a Dib applies as out = master[curve_c[in]]. Modes 1 and 2
// differ only in how an editor shows the curves.
#include "imaging/persistence/Persistence.h"
#include "imaging/persistence/Records.h"
#include "imaging/persistence/Variant.h"

#include <QUuid>

#include <memory>

namespace pmv {

class Lut : public pmvImage::Persistent {
public:
    static const QUuid ClassId;     // {12B65E10-171C-11D3-BD0F-0080C8E4AFC3}
    static const QUuid InterfaceId; // {12B65E11-171C-11D3-BD0F-0080C8E4AFC3}
    QUuid classId() const override { return ClassId; }

    static std::shared_ptr<Lut> make() { return std::make_shared<Lut>(); }

    // 1 or 2; anything else throws Error (E_INVALIDARG).
    void setMode(int mode);
    int mode() const { return m_mode; }

    const pmvImage::LutValues& values() const { return m_values; }
    void setValues(const pmvImage::LutValues& values) { m_values = values; }
    // VT_ARRAY|VT_UI1 with bounds [256][4]: each curve's 256 bytes contiguous.
    pmvImage::Variant valuesVariant() const;
    void setValuesVariant(const pmvImage::Variant& values);

    void saveFields(pmvImage::DocumentWriter& writer) const override;
    void loadFields(pmvImage::DocumentReader& reader, const pmvImage::FieldList& fields) override;

private:
    int m_mode = 1;
    pmvImage::LutValues m_values = pmvImage::LutValues::identity();
};

} // namespace pmv
