/*
 * Shows the frame of the one selected object, or the size of the page, as editable text, and
 * applies edits back to the design. Canvas events arrive in OnEvent; a selection sets m_mode and
 * the matching pointers, fills the fields and then enables the controls. The text fields hold
 * lengths in m_units, so the two must change together. m_filling marks values the code itself puts
 * in, and m_dirty marks edits not yet applied. Nudge steps take a separate path: they go straight
 * into the designer settings as they are typed.
 */
#include "designer/ui/DesignToolsDlg.h"

#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "base/TextUtils.h"
#include "designer/CanvasEvents.h"
#include "designer/DesignerSettings.h"
#include "designer/ToolsBarApply.h"
#include "designer/ToolsBarValues.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>

namespace {

// Fills a widget without its change signals counting as the operator's.
class Filling {
public:
    // The earlier value is restored rather than false, so fillings can nest: when ShowNudges
    // returns inside FillFromFrame, the flag is still true for the outer one.
    explicit Filling(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~Filling() { m_flag = m_was; }
    Filling(const Filling&) = delete;
    Filling& operator=(const Filling&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

} // namespace

CDesignToolsDlg::CDesignToolsDlg(QWidget* parent)
    : QWidget(parent), m_unitsPicker(new QComboBox(this)), m_angle(new QSpinBox(this)),
      m_apply(new QPushButton(tr("Apply"), this)) {
    setWindowTitle(tr("Tools"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_unitsPicker);
    // A null caption means the field shares the label before it, which gives m_fields the order x,
    // y, width, height used throughout.
    const char* captions[] = {"Offset", nullptr, "Size", nullptr};
    for (int i = 0; i < 4; ++i) {
        if (captions[i])
            layout->addWidget(new QLabel(tr(captions[i]), this));
        m_fields[i] = new QLineEdit(this);
        m_fields[i]->setMaximumWidth(70);
        layout->addWidget(m_fields[i]);
        // textEdited fires for typing but not for setText, so these fields need no m_filling
        // check. Typed text waits for the Apply button or Enter.
        connect(m_fields[i], &QLineEdit::textEdited, this, [this] {
            m_dirty = true;
            EnableControls();
        });
    }
    // The range holds 360 whole degrees, so a direction has one value, and wrapping steps from 179
    // to -180.
    m_angle->setRange(-180, 179);
    m_angle->setWrapping(true);
    m_angle->setSuffix(QString(QChar(0x00B0)));
    layout->addWidget(m_angle);
    // valueChanged also fires for setValue, hence the check; without it, showing a selection would
    // apply a frame to it. A turn by the operator is applied at once and takes text still waiting
    // in the other fields with it.
    connect(m_angle, qOverload<int>(&QSpinBox::valueChanged), this, [this] {
        if (m_filling)
            return;
        m_dirty = true;
        Apply();
    });
    layout->addWidget(m_apply);
    connect(m_apply, &QPushButton::clicked, this, &CDesignToolsDlg::Apply);
    layout->addWidget(new QLabel(tr("Nudge"), this));
    for (QLineEdit*& nudge : m_nudges) {
        nudge = new QLineEdit(this);
        nudge->setMaximumWidth(60);
        layout->addWidget(nudge);
        connect(nudge, &QLineEdit::textEdited, this, &CDesignToolsDlg::OnNudgeEdited);
    }
    layout->addStretch();
    connect(m_unitsPicker, qOverload<int>(&QComboBox::currentIndexChanged), this, &CDesignToolsDlg::OnUnitsPicked);
    EnableControls();
}

long CDesignToolsDlg::OnEvent(EventSource*, Event* event) {
    if (auto* changed = EventAs<ImageCtlSelectionChange>(event))
        OnSelectionChange(changed->selection);
    else if (auto* set = EventAs<ImageCtlSet>(event))
        OnImageSet(set->image);
    return 0;
}

// Shows the stored steps for the image's units, replacing a negative step or one larger than the
// image by the image's extent: with a width of 2, a step of 5 shows as 2. The settings keep their
// value, as setText does not trigger OnNudgeEdited.
void CDesignToolsDlg::OnImageSet(const std::shared_ptr<pmvImage::IImage>& image) {
    if (!image) {
        for (QLineEdit* nudge : m_nudges)
            nudge->clear();
        return;
    }
    const pmvImage::MeasuredSize size = image->size();
    m_nudgeUnits = size.units;
    NudgeStep step = GetNudgeStep(TheDesignerSettings(), size.units);
    if (step.x < 0 || step.x > size.width)
        step.x = size.width;
    if (step.y < 0 || step.y > size.height)
        step.y = size.height;
    Filling filling(m_filling);
    m_nudges[0]->setText(FormatNudge(step.x));
    m_nudges[1]->setText(FormatNudge(step.y));
}

// Anything but exactly one selected item empties the panel. An item whose parent is a composite is
// treated as a child object, otherwise as the page.
void CDesignToolsDlg::OnSelectionChange(const ParseItems& selection) {
    if (selection.size() != 1) {
        m_object.reset();
        m_parent.reset();
        m_page.reset();
        m_mode = ModeNone;
        m_units = -1;
        Filling filling(m_filling);
        m_angle->setValue(0);
        for (QLineEdit* field : m_fields)
            field->clear();
    } else {
        const ParseItemPtr& item = selection.front();
        auto parent =
                item->parent() ? std::dynamic_pointer_cast<pmvImage::Composite>(item->parent()->object()) : nullptr;
        if (parent)
            SelectObject(item->object(), parent);
        else
            SelectPage(item->object());
    }
    // Comes last because it reads the mode and the dirty mark set above.
    EnableControls();
}

// Clearing and filling a combo changes its index, which would make OnUnitsPicked convert the
// fields, so this runs under Filling. The item data holds the units value; when units is not among
// the items, findData gives -1 and the picker shows no choice.
void CDesignToolsDlg::SetPickerUnits(bool abstract, int units) {
    Filling filling(m_filling);
    m_unitsPicker->clear();
    if (abstract) {
        m_unitsPicker->addItem(tr("abstract"), int(pmvImage::UnitsAbstract));
    } else {
        m_unitsPicker->addItem(tr("inch"), int(pmvImage::UnitsInch));
        m_unitsPicker->addItem(tr("mm"), int(pmvImage::UnitsMillimetre));
    }
    m_unitsPicker->setCurrentIndex(m_unitsPicker->findData(units));
}

void CDesignToolsDlg::SelectObject(const std::shared_ptr<pmvImage::IImage>& child,
                                   const std::shared_ptr<pmvImage::Composite>& parent) {
    m_object = child;
    m_parent = parent;
    m_page.reset();
    m_mode = ModeObject;
    // The frame is held by the parent, and the parent's units, not the frame's, decide which
    // choices the picker offers.
    const pmvImage::TPmvFrame frame = parent->childFrame(pmvImage::ChildRef(child));
    SetPickerUnits(parent->size().units == pmvImage::UnitsAbstract, frame.units);
    FillFromFrame(frame);
}

void CDesignToolsDlg::FillFromFrame(const pmvImage::TPmvFrame& frame) {
    // The frame's own units are kept, also those the picker cannot show.
    m_units = frame.units;
    const ToolsFields fields = FieldsFromFrame(frame);
    Filling filling(m_filling);
    m_fields[0]->setText(fields.x);
    m_fields[1]->setText(fields.y);
    m_fields[2]->setText(fields.width);
    m_fields[3]->setText(fields.height);
    const int degrees = DegreesFromTurns(frame.rotation);
    // The text is tested too, because an emptied box can still hold the same value and would
    // otherwise stay blank.
    if (m_angle->text().isEmpty() || m_angle->value() != degrees)
        m_angle->setValue(degrees);
    ShowNudges(frame.units);
    m_dirty = false;
}

void CDesignToolsDlg::ShowNudges(int units) {
    // Remembered so that OnNudgeEdited stores a typed step under the units it was shown in.
    m_nudgeUnits = units;
    const NudgeStep step = GetNudgeStep(TheDesignerSettings(), units);
    Filling filling(m_filling);
    m_nudges[0]->setText(FormatNudge(step.x));
    m_nudges[1]->setText(FormatNudge(step.y));
}

// A page has neither offset nor rotation here, so those fields are emptied and the angle is set to
// 0. Without a design the picker offers inch and mm.
void CDesignToolsDlg::SelectPage(const std::shared_ptr<pmvImage::IImage>& page) {
    m_object.reset();
    m_parent.reset();
    m_page = page;
    m_mode = ModePage;
    const pmvImage::MeasuredSize size = page->size();
    SetPickerUnits(GetDesign() && GetDesign()->ExcludesBarcodes() == 1, size.units);
    m_units = size.units;
    Filling filling(m_filling);
    m_fields[0]->clear();
    m_fields[1]->clear();
    m_fields[2]->setText(FormatLength(size.units, size.width));
    m_fields[3]->setText(FormatLength(size.units, size.height));
    m_angle->setValue(0);
    ShowNudges(size.units);
    m_dirty = false;
}

// Converts what is shown and applies nothing. m_units still names the old units during the
// conversion and is replaced at the end. The nudge texts are converted just between inch and mm,
// and reach the settings when one is next edited.
void CDesignToolsDlg::OnUnitsPicked() {
    if (m_filling || m_unitsPicker->currentIndex() < 0)
        return;
    const int units = m_unitsPicker->currentData().toInt();
    const ToolsFields converted = ConvertFields(
            {m_fields[0]->text(), m_fields[1]->text(), m_fields[2]->text(), m_fields[3]->text()}, m_units, units);
    Filling filling(m_filling);
    m_fields[0]->setText(converted.x);
    m_fields[1]->setText(converted.y);
    m_fields[2]->setText(converted.width);
    m_fields[3]->setText(converted.height);
    if (m_units == pmvImage::UnitsMillimetre && units == pmvImage::UnitsInch)
        for (QLineEdit* nudge : m_nudges)
            nudge->setText(FormatNudge(MillimetresToInchSteps(LeadingDoubleC(nudge->text()))));
    else if (m_units == pmvImage::UnitsInch && units == pmvImage::UnitsMillimetre)
        for (QLineEdit* nudge : m_nudges)
            nudge->setText(FormatNudge(InchesToMillimetreSteps(LeadingDoubleC(nudge->text()))));
    if (units == pmvImage::UnitsInch || units == pmvImage::UnitsMillimetre)
        m_nudgeUnits = units;
    m_units = units;
}

// Both steps are written on an edit of either, since inch and mm share one stored pair with a
// single units mark. The sign is dropped, so -5 is stored as 5; other units store nothing.
void CDesignToolsDlg::OnNudgeEdited() {
    DesignerSettings& settings = TheDesignerSettings();
    const double x = std::fabs(LeadingDoubleC(m_nudges[0]->text()));
    const double y = std::fabs(LeadingDoubleC(m_nudges[1]->text()));
    switch (m_nudgeUnits) {
    case pmvImage::UnitsAbstract:
        settings.NudgeAbstractX = x;
        settings.NudgeAbstractY = y;
        break;
    case pmvImage::UnitsInch:
    case pmvImage::UnitsMillimetre:
        settings.NudgeAbsoluteUnits = m_nudgeUnits == pmvImage::UnitsInch ? NudgeInInches : NudgeInMillimetres;
        settings.NudgeAbsoluteX = x;
        settings.NudgeAbsoluteY = y;
        break;
    default:
        break;
    }
}

// Has to run again after a change of m_mode or m_dirty. Offset and angle need an object; the size
// is also open for a page the design lets be resized.
void CDesignToolsDlg::EnableControls() {
    const bool any = m_mode != ModeNone;
    const bool object = m_mode == ModeObject;
    const bool pageSize = m_mode == ModePage && GetDesign() && GetDesign()->CanResizePage();
    m_unitsPicker->setEnabled(any);
    for (QLineEdit* nudge : m_nudges)
        nudge->setEnabled(any);
    m_fields[0]->setEnabled(object);
    m_fields[1]->setEnabled(object);
    m_angle->setEnabled(object);
    m_fields[2]->setEnabled(object || pageSize);
    m_fields[3]->setEnabled(object || pageSize);
    m_apply->setEnabled(any && m_dirty);
}

// Enter applies without looking at m_dirty, so it works even while the Apply button is disabled.
void CDesignToolsDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        Apply();
    QWidget::keyPressEvent(event);
}

// Both appliers throw on a field that is no number, so they run inside RunReported. With nothing
// selected this does nothing.
void CDesignToolsDlg::Apply() {
    RunReported([this] {
        if (m_mode == ModeObject)
            ApplyObjectFrame();
        else if (m_mode == ModePage)
            ApplyPageSize();
    });
}

// ModeObject is set together with a non-null m_parent, which is why it is dereferenced unchecked.
// The throw comes before the design is touched. The call needs its leading :: because this method
// hides the free function of the same name.
void CDesignToolsDlg::ApplyObjectFrame() {
    QString bad;
    const auto frame =
            FrameFromFields({m_fields[0]->text(), m_fields[1]->text(), m_fields[2]->text(), m_fields[3]->text()},
                            m_units, m_angle->value(), &bad);
    if (!frame)
        throw CMyException(E_INVALIDARG, tr("The %1 field does not hold a number; nothing was applied.").arg(bad));
    ::ApplyObjectFrame(GetDesign(), *m_parent, m_object, *frame);
}

void CDesignToolsDlg::ApplyPageSize() {
    CDesignInstance* design = GetDesign();
    // Enter can lead here while the size fields are disabled, so the right to resize is checked
    // again.
    if (!design || !design->CanResizePage())
        return;
    QString bad;
    const auto size = SizeFromFields({QString(), QString(), m_fields[2]->text(), m_fields[3]->text()}, m_units, &bad);
    if (!size)
        throw CMyException(E_INVALIDARG, tr("The %1 field does not hold a number; nothing was applied.").arg(bad));
    ::ApplyPageSize(*design, GetPurpose(), *m_page, *size);
}
