/*
 * Edits what goes into one image hole and how the image in it is treated. RunEditHolderDialog
 * passes the hole and its restriction to SetHole, Open reads the settings and shows them, and
 * accept gathers the controls into a HoleSettings and writes that back. Five radio buttons pick
 * the kind of fill, and three check boxes behave as a group in which at most one is on.
 * UpdateEnabling derives the state of the dependent controls from the same reading that accept
 * writes. SetHole must precede Open, which also switches on the link between hue edit and swatch.
 */
#include "designer/ui/dialogs/DesignEditHolderDlg.h"

#include "base/errors/ErrorReport.h"
#include "base/ui/ModalDialog.h"
#include "controls/edits/UpDownEdit.h"
#include "controls/owner/SepiaHueSwatch.h"
#include "designer/ui/dialogs/ControlIds.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using designer::HoleSettings;
using designer::HoleTreatment;

namespace {

// A label whose mnemonic moves the focus to `buddy` (without one, Qt shows
// the "&" as it stands).
QLabel* LabelFor(const QString& text, QWidget* buddy) {
    // The parent is taken from the buddy, so the buddy must exist and already have its parent when
    // the label is made.
    auto* label = new QLabel(text, buddy->parentWidget());
    label->setBuddy(buddy);
    return label;
}

CUpDownEdit* NumberEdit(QWidget* parent, int id, int minimum, int maximum, bool wrap) {
    auto* edit = Named(new CUpDownEdit(parent), id);
    edit->SetRange(minimum, maximum, 1);
    edit->SetWrapAround(wrap);
    return edit;
}

// The four number edits read an empty edit as 0.
int HolderNumberOf(const CUpDownEdit* edit) {
    // Blanks alone count as empty too, because the text is trimmed first.
    return edit->text().trimmed().isEmpty() ? 0 : edit->GetValue();
}

// Casts sideways from the image interface to the filter interface. The result is null for an image
// that does not implement it and also for a null hole, so callers can pass an unset pointer.
pmvImage::IImageFilterHost* FilterHost(pmvImage::IImage* hole) {
    return dynamic_cast<pmvImage::IImageFilterHost*>(hole);
}

} // namespace

CDesignEditHolderDlg::CDesignEditHolderDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Hole"));
    auto* grid = new QGridLayout(this);
    // Widgets sharing a grid row pass the row unchanged, and the last one placed in it advances
    // the counter.
    int row = 0;
    grid->addWidget(new QLabel(tr("Fill hole with:"), this), row++, 0, 1, 4);
    // The buttons are stored by fill kind, not by their place on screen; ShowSettings and
    // ReadControls rely on the array index being the value of HoleSettings::fill. Radio buttons
    // with the same parent exclude one another in Qt, so no button group is needed.
    m_fills[designer::HoleFillItemDesign] =
            Named(new QRadioButton(tr("Selected item &design (or image if no design is selected)"), this), 3265);
    grid->addWidget(m_fills[designer::HoleFillItemDesign], row++, 0, 1, 4);
    m_fills[designer::HoleFillNamedDesign] = Named(new QRadioButton(tr("&Explicit item design"), this), 3510);
    m_design = Named(new QLineEdit(this), 3511);
    grid->addWidget(m_fills[designer::HoleFillNamedDesign], row, 0, 1, 2);
    grid->addWidget(Named(LabelFor(tr("- &name"), m_design), 3512), row, 2);
    grid->addWidget(m_design, row++, 3);
    m_fills[designer::HoleFillImage] = Named(new QRadioButton(tr("&Image (without item design)"), this), 3266);
    grid->addWidget(m_fills[designer::HoleFillImage], row++, 0, 1, 4);

    // The doubled ampersand shows as a single one; the one before "black" marks the mnemonic.
    m_blackWhite = Named(new QCheckBox(tr("as &black && white"), this), 3267);
    m_cross = Named(new QCheckBox(tr("as E&6 cross processing"), this), 3276);
    m_sepia = Named(new QCheckBox(tr("as &sepia/colorized"), this), 3268);
    for (QCheckBox* box : {m_blackWhite, m_cross, m_sepia}) {
        grid->addWidget(box, row++, 1, 1, 3);
        // Uses clicked rather than toggled: setChecked does not emit it, so neither loading the
        // settings nor clearing the other boxes in OnTreatment calls back into this handler.
        connect(box, &QCheckBox::clicked, this, [this, box] { OnTreatment(box); });
    }
    m_hue = NumberEdit(this, 3269, 0, 359, true);
    m_swatch = Named(new CSepiaHueSwatchCtl(this), 3272);
    m_swatch->setMinimumSize(120, 16);
    grid->addWidget(Named(LabelFor(tr("&Hue"), m_hue), 3271), row, 1);
    grid->addWidget(m_hue, row, 2);
    grid->addWidget(m_swatch, row++, 3);
    connect(m_hue, &QLineEdit::textChanged, this, [this] {
        // textChanged also fires when ShowSettings fills the edit, so the swatch is left alone
        // until Open has finished loading.
        if (m_initialised) {
            // Brings any typed number into 0 to 359. The remainder of a negative number is
            // negative in C++, hence the added 360: -30 stays -30, becomes 330 and remains 330,
            // while 725 gives 5, then 365, then 5.
            m_swatch->SetHue(((HolderNumberOf(m_hue) % 360) + 360) % 360);
            m_swatch->update();
        }
    });
    // Setting the text triggers the handler above, which hands the same hue back to the swatch.
    // The round trip ends there, because a line edit does not report textChanged for a text it
    // already shows.
    connect(m_swatch, &CSepiaHueSwatchCtl::hueChanged, this,
            [this](int) { m_hue->setText(QString::number(m_swatch->GetHue())); });
    m_intensity = NumberEdit(this, 3516, -40, 40, true);
    m_contrast = NumberEdit(this, 3519, -20, 20, true);
    m_saturation = NumberEdit(this, 3373, -20, 40, true);
    // Each entry holds the label text, the label's id and the edit. The label ids turn up again in
    // UpdateEnabling, so a label is greyed along with its edit.
    const std::pair<QString, std::pair<int, CUpDownEdit*>> numbers[] = {{tr("In&tensity"), {3518, m_intensity}},
                                                                        {tr("&Contrast"), {3521, m_contrast}},
                                                                        {tr("Sat&uration"), {3375, m_saturation}}};
    for (const auto& n : numbers) {
        grid->addWidget(Named(LabelFor(n.first, n.second.second), n.second.first), row, 1);
        grid->addWidget(n.second.second, row++, 2);
    }
    m_noBackground = Named(new QCheckBox(tr("No image back&ground"), this), 3560);
    grid->addWidget(m_noBackground, row++, 1, 1, 3);
    m_fills[designer::HoleFillFolder] = Named(new QRadioButton(tr("&Folder image"), this), 3425);
    m_fills[designer::HoleFillFamily] = Named(new QRadioButton(tr("F&amily image"), this), 3426);
    grid->addWidget(m_fills[designer::HoleFillFolder], row++, 0, 1, 4);
    grid->addWidget(m_fills[designer::HoleFillFamily], row++, 0, 1, 4);
    // clicked reports user action alone; Open therefore calls UpdateEnabling itself after setting
    // the buttons from code.
    for (QRadioButton* radio : m_fills)
        connect(radio, &QRadioButton::clicked, this, &CDesignEditHolderDlg::UpdateEnabling);

    // The pose, view and image number edits are not handled in UpdateEnabling, so they stay usable
    // for every kind of fill.
    m_poses = Named(new QLineEdit(this), 3513);
    m_views = Named(new QLineEdit(this), 4255);
    m_index = Named(new QLineEdit(this), 3514);
    grid->addWidget(LabelFor(tr("&Pose"), m_poses), row, 0);
    grid->addWidget(m_poses, row++, 1, 1, 3);
    grid->addWidget(LabelFor(tr("&View"), m_views), row, 0);
    grid->addWidget(m_views, row++, 1, 1, 3);
    grid->addWidget(LabelFor(tr("Image n&o"), m_index), row, 0);
    grid->addWidget(m_index, row, 1, 1, 2);
    grid->addWidget(new QLabel(tr("(used for collages)"), this), row++, 3);
    grid->addWidget(
            new QLabel(tr("Specify multiple poses or views to match on by separating each with a semicolon ;"), this),
            row++, 0, 1, 4);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, row, 0, 1, 4);
}

// Just stores the two values; Open reads both.
void CDesignEditHolderDlg::SetHole(std::shared_ptr<pmvImage::IImage> hole, designer::HoleRestriction restriction) {
    m_hole = std::move(hole);
    m_restriction = restriction;
}

bool CDesignEditHolderDlg::Open() {
    if (!m_hole || !FilterHost(m_hole.get()))
        return false;
    HoleSettings s;
    RunReported([&] { s = designer::ReadHoleSettings(*m_hole, *FilterHost(m_hole.get()), m_restriction); });
    // The restriction blocks the image choice or both design choices, while folder and family stay
    // available under either. Nothing here enables a blocked button again, so a dialog object
    // serves one Open with one restriction.
    if (m_restriction == designer::HoleDesignOnly)
        m_fills[designer::HoleFillImage]->setEnabled(false);
    if (m_restriction == designer::HoleImageOnly) {
        m_fills[designer::HoleFillItemDesign]->setEnabled(false);
        m_fills[designer::HoleFillNamedDesign]->setEnabled(false);
    }
    ShowSettings(s);
    // Set after ShowSettings, so filling the hue edit does not reach the swatch; the swatch gets
    // its first hue directly below.
    m_initialised = true;
    UpdateEnabling();
    m_swatch->SetHue(s.hue);
    m_swatch->update();
    return true;
}

void CDesignEditHolderDlg::ShowSettings(const HoleSettings& s) {
    // A kind outside 0 to 4 checks no button.
    for (int kind = 0; kind < 5; ++kind)
        m_fills[kind]->setChecked(kind == s.fill);
    m_design->setText(s.design);
    // All three boxes are set from one enum value, so at most one of them ends up checked.
    m_blackWhite->setChecked(s.treatment == HoleTreatment::BlackWhite);
    m_sepia->setChecked(s.treatment == HoleTreatment::Sepia);
    m_cross->setChecked(s.treatment == HoleTreatment::CrossProcess);
    m_hue->setText(QString::number(((s.hue % 360) + 360) % 360));
    m_intensity->setText(QString::number(s.intensity));
    m_contrast->setText(QString::number(s.contrast));
    m_saturation->setText(QString::number(s.saturation));
    m_noBackground->setChecked(s.noBackground);
    m_poses->setText(s.poses);
    m_views->setText(s.views);
    m_index->setText(s.index);
}

HoleSettings CDesignEditHolderDlg::ReadControls() const {
    HoleSettings s;
    // With no button checked, fill keeps the default of a new HoleSettings.
    for (int kind = 0; kind < 5; ++kind)
        if (m_fills[kind]->isChecked())
            s.fill = kind;
    s.design = m_design->text();
    // OnTreatment keeps at most one box checked; were several on, black and white would win over
    // sepia, and sepia over cross processing.
    s.treatment = m_blackWhite->isChecked() ? HoleTreatment::BlackWhite
                  : m_sepia->isChecked()    ? HoleTreatment::Sepia
                  : m_cross->isChecked()    ? HoleTreatment::CrossProcess
                                            : HoleTreatment::None;
    s.hue = ((HolderNumberOf(m_hue) % 360) + 360) % 360;
    s.intensity = HolderNumberOf(m_intensity);
    s.contrast = HolderNumberOf(m_contrast);
    s.saturation = HolderNumberOf(m_saturation);
    s.noBackground = m_noBackground->isChecked();
    s.poses = m_poses->text();
    s.views = m_views->text();
    s.index = m_index->text();
    return s;
}

void CDesignEditHolderDlg::OnTreatment(QCheckBox* checked) {
    // Unchecking a box leaves all three off, which reads as HoleTreatment::None. Radio buttons
    // could not offer that state, which is why the exclusion is done by hand.
    if (checked->isChecked())
        for (QCheckBox* other : {m_blackWhite, m_sepia, m_cross})
            if (other != checked)
                other->setChecked(false);
    UpdateEnabling();
}

void CDesignEditHolderDlg::UpdateEnabling() {
    const HoleSettings s = ReadControls();
    const bool image = s.fill == designer::HoleFillImage;
    const bool treated = image && s.treatment != HoleTreatment::None;
    // Finds controls by their id as object name, since the labels are not kept as members. An id
    // with no matching widget is passed over, so a changed id in the constructor has to be changed
    // here as well.
    auto enable = [this](std::initializer_list<int> ids, bool on) {
        for (int id : ids)
            if (QWidget* w = findChild<QWidget*>(QString::number(id)))
                w->setEnabled(on);
    };
    // For an image fill with sepia, the check boxes, hue, swatch, intensity and contrast are
    // enabled and saturation is grey. Switching to cross processing greys the hue group and
    // enables saturation, and without a treatment the check boxes alone remain. Any other fill
    // disables all of these.
    enable({3267, 3268, 3276, 3560}, image);
    enable({3269, 3271, 3272}, image && s.treatment == HoleTreatment::Sepia);
    enable({3516, 3518, 3519, 3521}, treated);
    enable({3373, 3375}, image && s.treatment == HoleTreatment::CrossProcess);
    enable({3511, 3512}, s.fill == designer::HoleFillNamedDesign);
}

void CDesignEditHolderDlg::accept() {
    // The cast accepts a null hole and returns null, so it can come before the test.
    pmvImage::IImageFilterHost* filters = FilterHost(m_hole.get());
    // Without a hole or filter host nothing is written and the dialog stays open.
    if (!m_hole || !filters)
        return;
    const HoleSettings s = ReadControls();
    // The dialog closes if the write succeeded; otherwise the user keeps the entries.
    if (RunReported([&] { designer::WriteHoleSettings(s, *m_hole, *filters); }))
        QDialog::accept();
}

bool RunEditHolderDialog(QWidget* parent, const std::shared_ptr<pmvImage::IImage>& hole,
                         designer::HoleRestriction restriction) {
    CDesignEditHolderDlg dialog(parent);
    dialog.SetHole(hole, restriction);
    if (!dialog.Open())
        return false;
    return RunModalDialog(dialog) == QDialog::Accepted;
}
