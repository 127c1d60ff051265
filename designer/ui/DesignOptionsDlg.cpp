/*
 * Builds the grid page and its sheet, and carries values between the controls and the designer
 * settings. The page's constructor fills two like groups of controls from the settings; nothing
 * flows back until OK, when the sheet's accept calls the page's Apply. Apply parses the text
 * fields through ReadFloat and ReadInt, which report a bad entry themselves, and its result
 * decides whether the sheet closes.
 */
#include "designer/ui/DesignOptionsDlg.h"

#include "base/errors/ErrorReport.h"
#include "base/ui/ModalDialog.h"
#include "designer/DesignerSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString Id(int id) {
    return QString::number(id);
}

// The focus is set after the message, so it ends on the refused field, with the text selected for
// the next keystroke to replace.
void Refuse(const QString& message, QLineEdit* edit) {
    ShowMessage(message);
    edit->setFocus();
    edit->selectAll();
}

bool ReadFloat(QLineEdit* edit, float& value) {
    bool ok = false;
    const double number = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number) || std::fabs(number) > 3.4e38) {
        Refuse(QObject::tr("Please enter a number."), edit);
        return false;
    }
    value = float(number);
    return true;
}

// toInt yields 0 on failure, so value is overwritten even then and counts only when the result is
// true. "2.5" is refused.
bool ReadInt(QLineEdit* edit, int& value) {
    bool ok = false;
    value = edit->text().trimmed().toInt(&ok);
    if (!ok)
        Refuse(QObject::tr("Please enter an integer."), edit);
    return ok;
}

} // namespace

CDesignOptionsGridPpg::CDesignOptionsGridPpg(QWidget* parent) : QWidget(parent) {
    setWindowTitle(tr("Grid"));
    setObjectName(QStringLiteral("651"));
    // Must exist before makeGroup runs, which adds its box to layout().
    auto* layout = new QVBoxLayout(this);
    // The order of the unit texts matters, because the combo's index is what the settings store:
    // here 0 is inches, 1 centimetres and 2 percent, in the group below 0 is units and 1 percent.
    m_absolute = makeGroup(tr("Layouts"), IDC_ABSOLUTE_AUTO, IDC_ABSOLUTE_SPACING, IDC_ABSOLUTE_UNITS,
                           IDC_ABSOLUTE_SUBDIVISIONS, {tr("Inche(s)"), tr("Cm"), tr("Percent")});
    m_abstract = makeGroup(tr("Designs/Items"), IDC_ABSTRACT_AUTO, IDC_ABSTRACT_SPACING, IDC_ABSTRACT_UNITS,
                           IDC_ABSTRACT_SUBDIVISIONS, {tr("Units"), tr("Percent")});
    layout->addStretch();

    const DesignerSettings& s = TheDesignerSettings();
    m_absolute.automatic->setChecked(s.GridAbsoluteAuto);
    // QString::number gives six significant digits, so a float 0.1, which widens to about
    // 0.1000000015, shows as 0.1.
    m_absolute.spacing->setText(QString::number(double(s.GridAbsoluteSpacing)));
    m_absolute.units->setCurrentIndex(s.GridAbsoluteUnits);
    m_absolute.subdivisions->setText(QString::number(s.GridAbsoluteSubdivisions));
    m_abstract.automatic->setChecked(s.GridAbstractAuto);
    m_abstract.spacing->setText(QString::number(double(s.GridAbstractSpacing)));
    m_abstract.units->setCurrentIndex(s.GridAbstractUnits);
    m_abstract.subdivisions->setText(QString::number(s.GridAbstractSubdivisions));
    // setChecked does not emit clicked, so the first state has to be set by hand.
    updateEnabling();
    for (QCheckBox* box : {m_absolute.automatic, m_abstract.automatic})
        connect(box, &QCheckBox::clicked, this, &CDesignOptionsGridPpg::updateEnabling);
}

// The widgets belong to the box, and so to the page; the returned Group merely points at them.
CDesignOptionsGridPpg::Group CDesignOptionsGridPpg::makeGroup(const QString& title, int autoId, int spacingId,
                                                              int unitsId, int subdivisionsId,
                                                              const QStringList& units) {
    auto* box = new QGroupBox(title, this);
    layout()->addWidget(box);
    auto* form = new QFormLayout(box);
    Group g;
    g.automatic = new QCheckBox(tr("Automatic spacing"), box);
    g.automatic->setObjectName(Id(autoId));
    form->addRow(g.automatic);
    auto* row = new QHBoxLayout;
    g.spacing = new QLineEdit(box);
    g.spacing->setObjectName(Id(spacingId));
    g.units = new QComboBox(box);
    g.units->setObjectName(Id(unitsId));
    g.units->addItems(units);
    row->addWidget(g.spacing);
    row->addWidget(g.units);
    form->addRow(tr("Gridline every:"), row);
    g.subdivisions = new QLineEdit(box);
    g.subdivisions->setObjectName(Id(subdivisionsId));
    form->addRow(tr("Subdivisions:"), g.subdivisions);
    return g;
}

// Disabling leaves the text in place and Apply still reads it, so the manual values are kept while
// automatic spacing is on.
void CDesignOptionsGridPpg::updateEnabling() {
    for (const Group* g : {&m_absolute, &m_abstract}) {
        const bool manual = !g->automatic->isChecked();
        g->spacing->setEnabled(manual);
        g->units->setEnabled(manual);
        g->subdivisions->setEnabled(manual);
    }
}

bool CDesignOptionsGridPpg::Apply() {
    float absoluteSpacing = 0, abstractSpacing = 0;
    int absoluteSubdivisions = 0, abstractSubdivisions = 0;
    // Reading goes into locals and stops at the first refusal, so one message is shown and no
    // setting changes until the four fields have parsed.
    if (!ReadFloat(m_absolute.spacing, absoluteSpacing) || !ReadInt(m_absolute.subdivisions, absoluteSubdivisions) ||
        !ReadFloat(m_abstract.spacing, abstractSpacing) || !ReadInt(m_abstract.subdivisions, abstractSubdivisions))
        return false;
    DesignerSettings& s = TheDesignerSettings();
    s.GridAbsoluteAuto = m_absolute.automatic->isChecked();
    s.GridAbsoluteSpacing = absoluteSpacing;
    s.GridAbsoluteUnits = m_absolute.units->currentIndex();
    s.GridAbsoluteSubdivisions = absoluteSubdivisions;
    s.GridAbstractAuto = m_abstract.automatic->isChecked();
    s.GridAbstractSpacing = abstractSpacing;
    s.GridAbstractUnits = m_abstract.units->currentIndex();
    s.GridAbstractSubdivisions = abstractSubdivisions;
    return true;
}

CDesignOptionsDlg::CDesignOptionsDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Options"));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_grid = new CDesignOptionsGridPpg(m_pages);
    m_pages->addTab(m_grid, m_grid->windowTitle());
    layout->addWidget(m_pages);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so this connection to the base's slot reaches the override.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// The page is brought to the front before Apply, so that a refused field can take the focus in
// view. Returning without QDialog::accept keeps the sheet open.
void CDesignOptionsDlg::accept() {
    m_pages->setCurrentWidget(m_grid);
    if (!m_grid->Apply())
        return;
    QDialog::accept();
}

bool ShowDesignerOptions(QWidget* parent) {
    CDesignOptionsDlg dialog(parent);
    return RunModalDialog(dialog) == QDialog::Accepted;
}
