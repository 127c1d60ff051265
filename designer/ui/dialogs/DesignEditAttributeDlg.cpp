/*
 * Edits a labeled holder's label and colour treatment. The order is SetObject, Open, then the
 * modal run: Open reads the holder into a settings value and shows it, and accept reads the
 * controls into a new one and writes that to the holder. The three treatment boxes act as one
 * choice that may also be empty, and they decide which number edits are enabled. Hue edit and
 * swatch follow each other through their change signals.
 */
#include "designer/ui/dialogs/DesignEditAttributeDlg.h"

#include "base/errors/ErrorReport.h"
#include "base/ui/ModalDialog.h"
#include "controls/edits/UpDownEdit.h"
#include "controls/owner/SepiaHueSwatch.h"
#include "imaging/design/Holders.h"
#include "designer/ui/dialogs/ControlIds.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using designer::HoleTreatment;
using designer::LabeledHolderSettings;
using designer::ReducedHue;

namespace {

// Makes a label whose shortcut key moves the focus to its buddy. The buddy must already have its
// parent, since the label takes the same one. An id of 0 or less leaves the label unnamed; a named
// one can be found by UpdateEnabling.
QLabel* LabelFor(const QString& text, QWidget* buddy, int id) {
    auto* label = new QLabel(text, buddy->parentWidget());
    if (id > 0)
        label->setObjectName(QString::number(id));
    label->setBuddy(buddy);
    return label;
}

// The edits keep what is typed; OK clamps.
CUpDownEdit* NumberEdit(QWidget* parent, int id, int minimum, int maximum) {
    auto* edit = Named(new CUpDownEdit(parent), id);
    edit->SetRange(minimum, maximum, 1);
    return edit;
}

// The leading whole number of the text; an empty edit reads 0.
int NumberOf(const CUpDownEdit* edit) {
    return edit->ParseValue(edit->text());
}

} // namespace

// Lays the controls out row by row; the last widget of each row advances the counter. The label
// takes row 0, the boxes 1 to 3, the hue 4, the three numbers 5 to 7 and the buttons 8.
CDesignEditAttributeDlg::CDesignEditAttributeDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Labeled Holder"));
    auto* grid = new QGridLayout(this);
    int row = 0;
    m_label = Named(new QLineEdit(this), 3044);
    grid->addWidget(LabelFor(tr("&Label:"), m_label, -1), row, 0);
    grid->addWidget(m_label, row++, 1, 1, 3);
    m_blackWhite = Named(new QCheckBox(tr("as &black && white"), this), 3267);
    m_cross = Named(new QCheckBox(tr("as E&6 cross processing"), this), 3276);
    m_sepia = Named(new QCheckBox(tr("as &sepia/colorized"), this), 3268);
    for (QCheckBox* box : {m_blackWhite, m_cross, m_sepia}) {
        grid->addWidget(box, row++, 0, 1, 4);
        // clicked is raised by the user and not by setChecked, so clearing the other boxes in
        // OnTreatment, or setting them in ShowSettings, does not come back here.
        connect(box, &QCheckBox::clicked, this, [this, box] { OnTreatment(box); });
    }
    m_hue = NumberEdit(this, 3269, 0, 359);
    m_hue->SetWrapAround(true);
    m_swatch = Named(new CSepiaHueSwatchCtl(this), 3272);
    m_swatch->setMinimumSize(120, 16);
    grid->addWidget(LabelFor(tr("&Hue"), m_hue, 3271), row, 0);
    grid->addWidget(m_hue, row, 1);
    grid->addWidget(m_swatch, row++, 2, 1, 2);
    m_intensity = NumberEdit(this, 3516, -40, 40);
    m_contrast = NumberEdit(this, 3519, -20, 20);
    m_saturation = NumberEdit(this, 3373, -20, 40);
    const struct {
        QString text;
        int labelId;
        CUpDownEdit* edit;
    } numbers[] = {{tr("In&tensity"), 3518, m_intensity},
                   {tr("&Contrast"), 3521, m_contrast},
                   {tr("Sat&uration"), 3375, m_saturation}};
    for (const auto& n : numbers) {
        grid->addWidget(LabelFor(n.text, n.edit, n.labelId), row, 0);
        grid->addWidget(n.edit, row++, 1);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    grid->addWidget(buttons, row, 0, 1, 4);

    connect(buttons, &QDialogButtonBox::accepted, this, &CDesignEditAttributeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_label, &QLineEdit::textChanged, this, [this](const QString& text) { m_ok->setEnabled(!text.isEmpty()); });
    connect(m_hue, &QLineEdit::textChanged, this, [this] {
        // ShowSettings also changes the text. Until Open has set m_initialised the swatch is left
        // alone, and Open then sets it once itself.
        if (m_initialised) {
            m_swatch->SetHue(ReducedHue(NumberOf(m_hue)));
            m_swatch->update();
        }
    });
    // Setting the text runs the handler above, which gives the swatch the same reduced hue.
    // QLineEdit raises textChanged only when the text really differs, so the two cannot keep
    // calling each other.
    connect(m_swatch, &CSepiaHueSwatchCtl::hueChanged, this,
            [this](int) { m_hue->setText(QString::number(ReducedHue(m_swatch->GetHue()))); });
}

bool CDesignEditAttributeDlg::Open() {
    if (!m_holder)
        return false;
    LabeledHolderSettings s;
    // When reading fails, the error is reported and the dialog still opens, showing the default
    // settings in s.
    RunReported([&] { s = designer::ReadLabeledHolderSettings(*m_holder); });
    ShowSettings(s);
    m_initialised = true;
    // Needed besides the textChanged handler: setting an empty label into the empty edit raises no
    // signal, and OK would stay enabled.
    m_ok->setEnabled(!s.label.isEmpty());
    m_swatch->SetHue(ReducedHue(s.treatment.hue));
    m_swatch->update();
    // ShowSettings raises no clicked signal, so the enabling has to be brought in line here.
    UpdateEnabling();
    return true;
}

void CDesignEditAttributeDlg::ShowSettings(const LabeledHolderSettings& s) {
    m_label->setText(s.label);
    // The treatment has a single kind, so at most one box gets checked; with None all three are
    // clear.
    m_blackWhite->setChecked(s.treatment.kind == HoleTreatment::BlackWhite);
    m_sepia->setChecked(s.treatment.kind == HoleTreatment::Sepia);
    m_cross->setChecked(s.treatment.kind == HoleTreatment::CrossProcess);
    m_hue->setText(QString::number(ReducedHue(s.treatment.hue)));
    m_intensity->setText(QString::number(s.treatment.intensity));
    m_contrast->setText(QString::number(s.treatment.contrast));
    m_saturation->setText(QString::number(s.treatment.saturation));
}

LabeledHolderSettings CDesignEditAttributeDlg::ReadControls() const {
    LabeledHolderSettings s;
    s.label = m_label->text();
    // OnTreatment leaves at most one box checked, so the order of these tests does not change the
    // result. No box gives None.
    s.treatment.kind = m_blackWhite->isChecked() ? HoleTreatment::BlackWhite
                       : m_sepia->isChecked()    ? HoleTreatment::Sepia
                       : m_cross->isChecked()    ? HoleTreatment::CrossProcess
                                                 : HoleTreatment::None;
    // The numbers are read even from disabled edits, so a hue is kept in the settings when the
    // treatment is not sepia.
    s.treatment.hue = ReducedHue(NumberOf(m_hue));
    s.treatment.intensity = NumberOf(m_intensity);
    s.treatment.contrast = NumberOf(m_contrast);
    s.treatment.saturation = NumberOf(m_saturation);
    return s;
}

// Checking a box clears the other two; clearing a box leaves none checked, which means no
// treatment. If sepia is on and black and white is clicked, sepia goes off and the hue controls
// are disabled.
void CDesignEditAttributeDlg::OnTreatment(QCheckBox* clicked) {
    if (clicked->isChecked())
        for (QCheckBox* other : {m_blackWhite, m_sepia, m_cross})
            if (other != clicked)
                other->setChecked(false);
    UpdateEnabling();
}

void CDesignEditAttributeDlg::UpdateEnabling() {
    // Edits and labels are found by object name, so these ids must match those given in the
    // constructor. An id without a widget, such as 3270, is skipped. Intensity and contrast are
    // not listed and stay enabled for every treatment.
    for (int id : {3269, 3270, 3271, 3272})
        if (QWidget* w = findChild<QWidget*>(QString::number(id)))
            w->setEnabled(m_sepia->isChecked());
    for (int id : {3373, 3374, 3375})
        if (QWidget* w = findChild<QWidget*>(QString::number(id)))
            w->setEnabled(m_cross->isChecked());
}

void CDesignEditAttributeDlg::accept() {
    // OK is disabled while the label is empty, but accept is public and can be called without the
    // button, so the rule is checked again.
    if (!m_holder || m_label->text().isEmpty())
        return;
    const LabeledHolderSettings s = ReadControls();
    // A failed write is reported and leaves the dialog open, so the
    // operator sees that the holder was not changed as asked.
    if (RunReported([&] { designer::WriteLabeledHolderSettings(s, *m_holder); }))
        QDialog::accept();
}

bool RunEditAttributeDialog(QWidget* parent, const std::shared_ptr<pmvImage::LabeledHolder>& holder) {
    CDesignEditAttributeDlg dialog(parent);
    dialog.SetObject(holder);
    // Without a holder Open fails, and the caller gets the same false as after Cancel, with no
    // dialog shown.
    if (!dialog.Open())
        return false;
    return RunModalDialog(dialog) == QDialog::Accepted;
}
