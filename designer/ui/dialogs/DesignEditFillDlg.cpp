/*
 * Lets the user edit one fill object in a modal dialog. RunEditFillDialog hands the shared fill
 * over, Open copies its settings into the controls, and accept turns the controls back into a
 * FillSettings, has it checked and writes it to the fill. The dialog writes nothing to the fill
 * before that point, so Cancel has nothing to undo. The chosen type decides which controls are
 * enabled. SetFill has to come before Open, and the dialog may be shown once Open has returned
 * true, because accept uses the fill without testing it.
 */
#include "designer/ui/dialogs/DesignEditFillDlg.h"

#include "base/errors/ErrorReport.h"
#include "base/ui/ModalDialog.h"
#include "controls/colour/ColourPicker.h"
#include "controls/edits/SliderButton.h"
#include "controls/lists/MenuList.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// A label whose mnemonic moves the focus to `buddy` (without one, Qt shows
// the "&" as it stands).
QLabel* Label(const QString& text, int id, QWidget* parent, QWidget* buddy = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    // An id of 0 leaves the label without an object name.
    if (id)
        label->setObjectName(QString::number(id));
    return label;
}

} // namespace

// A slider edit whose own changes (steps, its slider) show the value with a
// unit sign ("50%", "+45°"), while the dialog shows plain numbers; reading
// the edit takes its leading number, so the sign is ignored.
class FillSliderEdit : public wcSliderButton {
public:
    FillSliderEdit(QString unit, QWidget* parent) : wcSliderButton(parent), m_unit(std::move(unit)) {}
    // The flag is up just while setText runs, so a FormatValue call made from inside it yields the
    // bare number; later steps get the unit again.
    void ShowPlain(int value) {
        m_plain = true;
        setText(QString::number(value));
        m_plain = false;
    }
    QString FormatValue(int value) const override {
        return m_plain ? wcSliderButton::FormatValue(value) : wcSliderButton::FormatValue(value) + m_unit;
    }

private:
    QString m_unit;
    bool m_plain = false;
};

CDesignEditFillDlg::CDesignEditFillDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Fill"));
    auto* grid = new QGridLayout(this);
    m_type = new CMenuList(this);
    m_type->setObjectName(QStringLiteral("3788"));
    m_type->SetDlgCtrlID(3788);
    m_type->AddItem(Variant::FromInt(pmvImage::FillFlat), tr("normal"));
    m_type->AddItem(Variant::FromInt(pmvImage::FillFountain), tr("fountain"));
    // UpdateEnabling works from the current type alone, so it can run for every notification
    // without looking at its code.
    connect(m_type, &CMenuList::notify, this, [this](const NMHDR&) { UpdateEnabling(); });
    grid->addWidget(Label(tr("T&ype:"), 0, this, m_type), 0, 0);
    grid->addWidget(m_type, 0, 1);

    m_opacity = new FillSliderEdit(QStringLiteral("%"), this);
    m_opacity->setObjectName(QStringLiteral("3791"));
    m_opacity->SetRange(0, 100, true);
    grid->addWidget(Label(tr("&Opacity:"), 0, this, m_opacity), 1, 0);
    grid->addWidget(m_opacity, 1, 1);
    m_angle = new FillSliderEdit(QString(QChar(0x00B0)), this);
    m_angle->setObjectName(QStringLiteral("3792"));
    // Covers 360 whole degrees; 180 is left out because it is the same direction as -180.
    m_angle->SetRange(-180, 179, true);
    m_angleLabel = Label(tr("&Angle:"), 3793, this, m_angle);
    grid->addWidget(m_angleLabel, 2, 0);
    grid->addWidget(m_angle, 2, 1);

    m_from = new CColourPicker(this);
    m_from->setObjectName(QStringLiteral("3789"));
    m_fromField = new QLineEdit(this);
    m_fromField->setObjectName(QStringLiteral("3794"));
    grid->addWidget(Label(tr("&Color (from):"), 0, this, m_from), 3, 0);
    grid->addWidget(m_from, 3, 1);
    grid->addWidget(Label(tr("or  ^"), 0, this), 3, 2);
    grid->addWidget(m_fromField, 3, 3);
    grid->addWidget(Label(tr("^"), 0, this), 3, 4);

    m_to = new CColourPicker(this);
    m_to->setObjectName(QStringLiteral("3790"));
    m_toField = new QLineEdit(this);
    m_toField->setObjectName(QStringLiteral("3795"));
    // These three labels are kept as members because UpdateEnabling greys them together with the
    // row's controls; the labels of the "from" row stay enabled and need no pointer.
    m_toLabels[0] = Label(tr("Color &to:"), 3796, this, m_to);
    m_toLabels[1] = Label(tr("or  ^"), 3797, this);
    m_toLabels[2] = Label(tr("^"), 3798, this);
    grid->addWidget(m_toLabels[0], 4, 0);
    grid->addWidget(m_to, 4, 1);
    grid->addWidget(m_toLabels[1], 4, 2);
    grid->addWidget(m_toField, 4, 3);
    grid->addWidget(m_toLabels[2], 4, 4);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so connecting the base class's slot still runs this dialog's checking
    // override.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 5, 0, 1, 5);
}

bool CDesignEditFillDlg::Open() {
    if (!m_fill)
        return false;
    designer::FillSettings s;
    RunReported([&] { s = designer::ReadFillSettings(*m_fill); });
    m_type->setValue(s.type);
    // Goes through ShowPlain, so 50 appears as "50" until the edit itself changes the value.
    m_opacity->ShowPlain(s.opacityPercent);
    m_angle->ShowPlain(s.angleDegrees);
    m_from->SetColour(s.colourFrom);
    m_to->SetColour(s.colourTo);
    m_fromField->setText(s.colourFromField);
    m_toField->setText(s.colourToField);
    // Called directly, so the enabling fits the loaded type even if setValue sends no
    // notification.
    UpdateEnabling();
    return true;
}

// Reads disabled controls as well: the settings of a flat fill still carry the angle, the second
// colour and its field text as they stand in the dialog.
designer::FillSettings CDesignEditFillDlg::ReadControls() const {
    designer::FillSettings s;
    s.type = m_type->value();
    s.opacityPercent = designer::ReadOpacityPercent(m_opacity->text());
    s.angleDegrees = designer::ReadAngleDegrees(m_angle->text());
    s.colourFrom = m_from->GetColour();
    s.colourTo = m_to->GetColour();
    s.colourFromField = m_fromField->text();
    s.colourToField = m_toField->text();
    return s;
}

void CDesignEditFillDlg::UpdateEnabling() {
    const bool fountain = m_type->value() == pmvImage::FillFountain;
    // The angle and the whole "to" row follow the fountain type; type, opacity and the "from" row
    // apply to both types and are not touched.
    for (QWidget* w : std::initializer_list<QWidget*>{m_angleLabel, m_angle, m_to, m_toField, m_toLabels[0],
                                                      m_toLabels[1], m_toLabels[2]})
        w->setEnabled(fountain);
}

void CDesignEditFillDlg::accept() {
    const designer::FillSettings s = ReadControls();
    // An empty string means the settings were accepted; otherwise it is the message shown to the
    // user, and returning early keeps the dialog and its entries.
    const QString refusal = designer::CheckFillSettings(s);
    if (!refusal.isEmpty()) {
        ShowMessage(refusal);
        return;
    }
    // Closes after a successful write and not before, so a failed write leaves the entries on
    // screen for another try.
    if (RunReported([&] { designer::WriteFillSettings(s, *m_fill); }))
        QDialog::accept();
}

bool RunEditFillDialog(QWidget* parent, const std::shared_ptr<pmvImage::Fill>& fill) {
    CDesignEditFillDlg dialog(parent);
    dialog.SetFill(fill);
    // A missing fill gives the caller the same false as Cancel.
    if (!dialog.Open())
        return false;
    return RunModalDialog(dialog) == QDialog::Accepted;
}
