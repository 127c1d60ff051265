/*
 * Binds each page by pointers to the fields of its own record in the caller's set, so no copy
 * stands between the controls and the stored effects. A value takes three forms on its way: text
 * in an edit, a whole number in the page's value members, and the stored float. ReadControls fills
 * the middle form from the edits, OnChange converts it into the record and notifies the sheet, and
 * ShowValues carries it back to the edits. Open has to run before a page is used, since it sets
 * the units, ranges and fallbacks; the sheet calls it on pageOpened.
 */
#include "designer/ui/dialogs/DesignEffectsDlg.h"

#include "base/ui/ModalDialog.h"
#include "controls/colour/ColourPicker.h"
#include "controls/lists/MenuList.h"
#include "designer/objects/FillSettings.h"
#include "designer/ui/dialogs/ControlIds.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

using designer::EffectLength;

namespace {

// The pages share these ids, so an id is unique only within one page and a search for a control
// has to start there.
enum PageControl : int {
    IdOn = 3771,
    IdColour = 3772,
    IdUnits = 3774,
    IdOpacity = 3775,
    IdAngle = 3776,
    IdDistance = 3777,
    IdSize = 3778,
    IdSpread = 3779,
    IdChoke = 3780,
};

} // namespace

QString CDesignEffectPpg::wcSliderButton_Percent::FormatValue(int value) const {
    return wcSliderButton::FormatValue(value) + QLatin1Char('%');
}

// The degree sign is given as a code point, so it does not depend on the encoding of the source
// file.
QString CDesignEffectPpg::wcSliderButton_Degrees::FormatValue(int value) const {
    return wcSliderButton::FormatValue(value) + QChar(0x00B0);
}

// Creates and connects the controls but leaves the values to Open. The pointers in fields lead
// into the caller's set, which has to outlive the page.
CDesignEffectPpg::CDesignEffectPpg(CDesignEffectsDlg* sheet, const CDesignEffects& set, CDesignEffects::Effect& effect,
                                   const QString& caption, Fields fields)
    : m_sheet(sheet), m_set(set), m_effect(effect), m_fields(std::move(fields)) {
    setWindowTitle(caption);
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Label and control both go into m_controls, so EnableControls greys them together.
    const auto addRow = [&](const QString& label, QWidget* control) {
        auto* text = new QLabel(label, this);
        text->setBuddy(control);
        grid->addWidget(text, row, 0);
        grid->addWidget(control, row++, 1);
        m_controls.push_back(text);
        m_controls.push_back(control);
    };
    // Placed without addRow to stay out of m_controls: it must remain clickable while the effect
    // is off, or nobody could turn it on again.
    m_on = Named(new QCheckBox(tr("&On"), this), IdOn);
    grid->addWidget(m_on, row++, 0, 1, 2);
    m_opacity = Named(new wcSliderButton_Percent(this), IdOpacity);
    addRow(tr("O&pacity"), m_opacity);
    // Without an angle field m_angle stays null, which is why later uses test it first.
    if (m_fields.angle) {
        m_angle = Named(new wcSliderButton_Degrees(this), IdAngle);
        addRow(tr("&Angle"), m_angle);
    }
    m_colour = Named(new CColourPicker(this), IdColour);
    addRow(tr("&Color"), m_colour);
    m_units = Named(new CMenuList(this), IdUnits);
    m_units->SetDlgCtrlID(IdUnits);
    addRow(tr("units"), m_units);
    // Edits are added in the order of m_fields.lengths; one index then serves the fields, edits,
    // values and fallbacks alike.
    for (const Length& length : m_fields.lengths) {
        auto* edit = Named(new wcSliderButton_Dimension(this), length.id);
        m_lengthEdits.push_back(edit);
        addRow(length.label, edit);
    }
    grid->setRowStretch(row, 1);
    m_lengthValues.assign(m_fields.lengths.size(), 0);
    m_lengthFallbacks.assign(m_fields.lengths.size(), 0);

    // Uses clicked, which setChecked does not emit, so loading the box stays silent. ReadControls
    // comes first because EnableControls goes by m_onValue.
    connect(m_on, &QCheckBox::clicked, this, [this] {
        ReadControls();
        EnableControls();
        OnChange();
    });
    // textChanged also fires when code sets the text; m_loading keeps those changes from reaching
    // the record.
    for (wcSliderButton* edit : m_lengthEdits)
        connect(edit, &QLineEdit::textChanged, this, &CDesignEffectPpg::OnChange);
    connect(m_opacity, &QLineEdit::textChanged, this, &CDesignEffectPpg::OnChange);
    if (m_angle)
        connect(m_angle, &QLineEdit::textChanged, this, &CDesignEffectPpg::OnChange);
    connect(m_colour, &CColourPicker::notify, this, &CDesignEffectPpg::OnChange);
    connect(m_units, &CMenuList::notify, this, &CDesignEffectPpg::OnUnitsChange);
}

void CDesignEffectPpg::Open() {
    m_loading = true;
    // Abstract units become relative in the record itself on opening, before any edit and without
    // a notification.
    if (m_effect.units == pmvImage::UnitsAbstract)
        m_effect.units = pmvImage::UnitsRelative;
    m_units->ResetContent();
    // Only units that convert into each other share a list: relative stands alone, inch and
    // millimetre come together.
    if (m_effect.units == pmvImage::UnitsRelative) {
        m_units->AddItem(Variant::FromInt(pmvImage::UnitsRelative), tr("relative"), true);
    } else {
        m_units->AddItem(Variant::FromInt(pmvImage::UnitsInch), tr("inch/100"), m_effect.units == pmvImage::UnitsInch);
        m_units->AddItem(Variant::FromInt(pmvImage::UnitsMillimetre), tr("mm/10"),
                         m_effect.units == pmvImage::UnitsMillimetre);
    }
    m_opacity->SetRange(0, 100, true);
    if (m_angle) {
        // These are 360 whole degrees with each direction once, as 180 would equal -180. Wrapping
        // joins the two ends.
        m_angle->SetRange(-180, 179, true);
        m_angle->SetWrapAround(true);
    }
    SetRanges(m_effect.units);

    m_onValue = m_effect.on;
    // Value and fallback start equal, so an emptied edit returns to the number loaded here and not
    // to the last one typed.
    m_opacityValue = m_opacityFallback = designer::ShownOpacityPercent(*m_fields.opacity);
    if (m_fields.angle)
        m_angleValue = m_angleFallback = designer::AngleDegreesFromTurns(*m_fields.angle);
    m_colour->SetColour(*m_fields.colour);
    for (std::size_t i = 0; i < m_fields.lengths.size(); ++i)
        m_lengthValues[i] = m_lengthFallbacks[i] =
                designer::ShownEffectLength(*m_fields.lengths[i].field, m_effect.units);
    ShowValues();
    EnableControls();
    m_loading = false;
}

// The old m_loading is put back instead of false, because Open calls this while its own guard is
// still up. Without the guard, the first edit changed would run OnChange, which would read the old
// text of the remaining edits over the values still to be shown.
void CDesignEffectPpg::ShowValues() {
    const bool loading = m_loading;
    m_loading = true;
    m_on->setChecked(m_onValue);
    m_opacity->ShowValue(m_opacityValue);
    if (m_angle)
        m_angle->ShowValue(m_angleValue);
    for (std::size_t i = 0; i < m_lengthEdits.size(); ++i)
        m_lengthEdits[i]->ShowValue(m_lengthValues[i]);
    m_loading = loading;
}

// The upper bound depends on the size of the set, the unit and the kind of length. The unit is
// also recorded as the one OnUnitsChange converts from.
void CDesignEffectPpg::SetRanges(std::int32_t unit) {
    for (std::size_t i = 0; i < m_lengthEdits.size(); ++i)
        m_lengthEdits[i]->SetRange(0, designer::EffectLengthUpper(m_set.Size(), unit, m_fields.lengths[i].range),
                                   false);
    m_displayUnit = unit;
}

void CDesignEffectPpg::EnableControls() {
    for (QWidget* control : m_controls)
        control->setEnabled(m_onValue);
}

// Fills only the page's own members; the effect record is untouched until OnChange.
void CDesignEffectPpg::ReadControls() {
    m_onValue = m_on->isChecked();
    m_opacityValue = designer::ReadEffectEdit(m_opacity->text(), m_opacityFallback);
    if (m_angle)
        m_angleValue = designer::ReadEffectEdit(m_angle->text(), m_angleFallback);
    for (std::size_t i = 0; i < m_lengthEdits.size(); ++i)
        m_lengthValues[i] = designer::ReadEffectEdit(m_lengthEdits[i]->text(), m_lengthFallbacks[i]);
}

// Rewrites all fields whichever control changed. Each one comes from its whole number, so a stored
// fraction that the edit cannot show is lost at the first change on the page.
void CDesignEffectPpg::OnChange() {
    if (m_loading)
        return;
    ReadControls();
    m_effect.on = m_onValue;
    *m_fields.opacity = designer::StoredOpacity(m_opacityValue);
    if (m_fields.angle)
        *m_fields.angle = static_cast<float>(designer::AngleTurnsFromDegrees(m_angleValue));
    // A unit the list does not offer (twips) stays as it was.
    if (m_units->GetCurSelValue().vt != VT_EMPTY)
        m_effect.units = m_units->value();
    *m_fields.colour = m_colour->GetColour();
    // Needs m_effect.units already updated above, since the stored length is worked out from that
    // unit.
    for (std::size_t i = 0; i < m_lengthEdits.size(); ++i)
        *m_fields.lengths[i].field = designer::StoredEffectLength(m_lengthValues[i], m_effect.units);
    m_sheet->NotifyChange();
}

// The edits still hold numbers in the old unit, so they are read, converted and shown again before
// OnChange stores them under the new one. One inch is 100 in inch/100 and 254 in mm/10; without
// the conversion that 100 would be stored as 10 mm.
void CDesignEffectPpg::OnUnitsChange() {
    ReadControls();
    const std::int32_t unit = m_units->value();
    const bool inchOrMm = [](std::int32_t u) {
        return u == pmvImage::UnitsInch || u == pmvImage::UnitsMillimetre;
    }(unit);
    if (unit != m_displayUnit && inchOrMm &&
        (m_displayUnit == pmvImage::UnitsInch || m_displayUnit == pmvImage::UnitsMillimetre)) {
        for (std::size_t i = 0; i < m_lengthEdits.size(); ++i) {
            m_lengthValues[i] = designer::ConvertShownLength(m_lengthValues[i], m_displayUnit, unit);
            // The fallbacks change unit too, or an emptied edit would bring back a number of the
            // old unit.
            m_lengthFallbacks[i] = designer::ConvertShownLength(m_lengthFallbacks[i], m_displayUnit, unit);
        }
        // Must follow the loop, which still needs the old m_displayUnit.
        SetRanges(unit);
        ShowValues();
    }
    OnChange();
}

// ---- the four pages ----

CDesignEffectDropShadowPpg::CDesignEffectDropShadowPpg(CDesignEffectsDlg* sheet, CDesignEffects& set)
    : CDesignEffectPpg(sheet, set, set.dropShadow, tr("Drop shadow"),
                       {&set.dropShadow.opacity,
                        &set.dropShadow.angle,
                        &set.dropShadow.colour,
                        {{IdDistance, tr("&Distance"), EffectLength::Distance, &set.dropShadow.distance},
                         {IdSize, tr("&Size"), EffectLength::Size, &set.dropShadow.size},
                         {IdSpread, tr("Sp&read"), EffectLength::Spread, &set.dropShadow.spread}}}) {}

// The null angle makes the base class leave out that row.
CDesignEffectOuterGlowPpg::CDesignEffectOuterGlowPpg(CDesignEffectsDlg* sheet, CDesignEffects& set)
    : CDesignEffectPpg(sheet, set, set.outerGlow, tr("Outer glow"),
                       {&set.outerGlow.opacity,
                        nullptr,
                        &set.outerGlow.colour,
                        {{IdSize, tr("&Size"), EffectLength::Size, &set.outerGlow.size},
                         {IdSpread, tr("Sp&read"), EffectLength::Spread, &set.outerGlow.spread}}}) {}

// Has a choke where the outer glow has a spread, with its own id and range kind.
CDesignEffectInnerGlowPpg::CDesignEffectInnerGlowPpg(CDesignEffectsDlg* sheet, CDesignEffects& set)
    : CDesignEffectPpg(sheet, set, set.innerGlow, tr("Inner glow"),
                       {&set.innerGlow.opacity,
                        nullptr,
                        &set.innerGlow.colour,
                        {{IdSize, tr("&Size"), EffectLength::Size, &set.innerGlow.size},
                         {IdChoke, tr("&Choke"), EffectLength::Choke, &set.innerGlow.choke}}}) {}

CDesignEffectOutlinePpg::CDesignEffectOutlinePpg(CDesignEffectsDlg* sheet, CDesignEffects& set)
    : CDesignEffectPpg(sheet, set, set.outline, tr("Outline"),
                       {&set.outline.opacity,
                        nullptr,
                        &set.outline.colour,
                        {{IdSize, tr("&Size"), EffectLength::Size, &set.outline.size}}}) {}

// ---- the sheet ----

CDesignEffectsDlg::CDesignEffectsDlg(CDesignEffects& set, std::function<void()> onChange, QWidget* parent)
    : CTreePropSheet(tr("Effects"), parent), m_onChange(std::move(onChange)) {
    // EffectPage casts without a check, so only pages derived from CDesignEffectPpg may be added.
    AddPage(new CDesignEffectDropShadowPpg(this, set));
    AddPage(new CDesignEffectOuterGlowPpg(this, set));
    AddPage(new CDesignEffectInnerGlowPpg(this, set));
    AddPage(new CDesignEffectOutlinePpg(this, set));
    connect(this, &CTreePropSheet::pageOpened, this, [this](int index) { EffectPage(index)->Open(); });
}

void CDesignEffectsDlg::NotifyChange() {
    // Calling an empty std::function would throw.
    if (m_onChange)
        m_onChange();
}

// The callback runs during this call, while the sheet is still open, and the pages write into set
// directly.
bool CDesignEffectsDlg::EditEffects(CDesignEffects& set, QWidget* parent, const std::function<void()>& onChange) {
    CDesignEffectsDlg dialog(set, onChange, parent);
    return RunModalDialog(dialog) == QDialog::Accepted;
}
