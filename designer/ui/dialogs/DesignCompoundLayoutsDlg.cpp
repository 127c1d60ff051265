/*
 * Edits compound layout files: six description texts, an ordered list of member layouts with a cut
 * flag each, and the paper size and arrangement used to combine them. User edits go at once into
 * m_working, after which EnableButtons is called; ShowWorkingCopy goes the other way and fills the
 * controls from m_working. Filling must not count as editing, so the handlers hang on signals that
 * Qt sends for user actions only, and the member table, which has no such signal, is guarded by
 * m_filling. Table rows and the members of m_working share their indexes.
 */
#include "designer/ui/dialogs/DesignCompoundLayoutsDlg.h"

#include "base/errors/ErrorReport.h"
#include "base/options/Options.h"
#include "base/options/ProfilePaths.h"
#include "base/ui/ModalDialog.h"
#include "designer/ui/dialogs/ControlIds.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include <iterator>

namespace {

constexpr double kMillimetresPerInch = 25.4;

// The leading number of the text, as the C library reads it; 0 without one.
double LeadingNumber(const QString& text) {
    // The match stops at the first character that cannot continue the number: "8.5 in" gives 8.5,
    // "1,5" gives 1, and "5e" gives 5 because an incomplete exponent is left out.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0;
}

// Millimetres get one decimal and other units two, so 215.9 mm reads "215.9" and 8.5 inches reads
// "8.50".
QString PaperText(double size, int units) {
    return QString::number(size, 'f', units == PaperMillimetre ? 1 : 2);
}

LayoutFilesTexts CompoundLayoutTexts() {
    LayoutFilesTexts texts;
    texts.extension = QStringLiteral("pct");
    texts.filterName = CDesignCompoundLayoutsDlg::tr("Compound pack layouts");
    texts.openTitle = CDesignCompoundLayoutsDlg::tr("Open job");
    texts.newTitle = CDesignCompoundLayoutsDlg::tr("New job");
    texts.addTitle = CDesignCompoundLayoutsDlg::tr("Open job");
    texts.deleteQuestion = CDesignCompoundLayoutsDlg::tr("Really delete compound layout file %1?");
    texts.openCaption = CDesignCompoundLayoutsDlg::tr("&Open ...");
    texts.newCaption = CDesignCompoundLayoutsDlg::tr("&New ...");
    texts.deleteCaption = CDesignCompoundLayoutsDlg::tr("D&elete");
    return texts;
}

} // namespace

// Start comes last because showing a layout needs what the earlier calls set up: the fields made
// by LayOutControls and the unit entries added by NameControls. An empty folder means the
// remembered design files folder.
CDesignCompoundLayoutsDlg::CDesignCompoundLayoutsDlg(QWidget* parent, const QString& folder)
    : LayoutFilesDialogOf(CompoundLayoutTexts(), parent), m_paper(Named(new QLineEdit(this), 3538)),
      m_units(Named(new QComboBox(this), 3539)), m_leftRight(Named(new QRadioButton(tr("Le&ft-right"), this), 3540)),
      m_topDown(Named(new QRadioButton(tr("&Top-down"), this), 3541)) {
    setWindowTitle(tr("Compound Layouts"));
    NameControls();
    LayOutControls();
    ConnectControls();
    const QString start = folder.isEmpty() ? SingleFolderPath(SingleFolder::DesignFiles) : folder;
    Start(RemoveTrailingSeparator(start));
}

// The shared controls take their dialog ids; the member table gets its
// columns, the units their choices.
void CDesignCompoundLayoutsDlg::NameControls() {
    Named(m_filesBox, 3350);
    Named(m_layouts, 3351);
    Named(m_open, 3352);
    Named(m_new, 3353);
    Named(m_delete, 3354);
    Named(m_revert, 3355);
    Named(m_add, 3356);
    Named(m_remove, 3357);
    Named(m_up, 3358);
    Named(m_down, 3359);
    Named(m_done, 1);
    m_layouts->setColumnCount(2);
    // Both headers are one translatable string, so a translation has to keep the single bar
    // between them.
    m_layouts->setHorizontalHeaderLabels(tr("Layout|Cut").split(QLatin1Char('|')));
    m_layouts->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Each entry carries its unit code as data. ChosenUnits and ShowWorkingCopy go by that code,
    // so neither the order nor the translated text of the entries matters.
    m_units->addItem(tr("inch"), int(PaperInch));
    m_units->addItem(tr("mm"), int(PaperMillimetre));
}

// Lays out the description fields (each edit goes straight into the working
// copy), the file and member buttons, the member table and the paper group.
void CDesignCompoundLayoutsDlg::LayOutControls() {
    // The order of these entries is shared with setters[] below and with values[] in
    // ShowWorkingCopy. A field added or moved in one of them has to change in all three, along
    // with the count of 6 in both loops, or a text lands in the wrong property.
    const struct {
        int id;
        QString label;
    } texts[] = {{3361, tr("&Description:")},
                 {3362, tr("&Key: (optional)")},
                 {3363, tr("Price &code:")},
                 {3377, tr("&Size code:")},
                 {3414, tr("Li&mit code: (separate multiple with a semicolon ;)")},
                 {4124, tr("Default &item:")}};
    auto* fileButtons = new QHBoxLayout;
    for (QPushButton* button : {m_open, m_new, m_delete, m_revert})
        fileButtons->addWidget(button);
    auto* form = new QFormLayout;
    form->addRow(m_filesBox);
    form->addRow(fileButtons);
    for (int i = 0; i < 6; ++i) {
        m_texts[i] = Named(new QLineEdit(this), texts[i].id);
        form->addRow(texts[i].label, m_texts[i]);
        // textEdited is sent for typing but not for setText or clear, so filling the fields from
        // the working copy does not write back into it.
        connect(m_texts[i], &QLineEdit::textEdited, this, [this, i](const QString& text) {
            RunReported([&] {
                using Setter = void (DesignCompoundLayoutFile::*)(const QString&);
                static constexpr Setter setters[] = {
                        &DesignCompoundLayoutFile::SetDescription, &DesignCompoundLayoutFile::SetKey,
                        &DesignCompoundLayoutFile::SetPriceCode,   &DesignCompoundLayoutFile::SetSizeCode,
                        &DesignCompoundLayoutFile::SetLimitCode,   &DesignCompoundLayoutFile::SetDefaultItem};
                (m_working.*setters[i])(text);
                EnableButtons();
            });
        });
    }
    auto* memberButtons = new QVBoxLayout;
    for (QPushButton* button : {m_add, m_remove, m_up, m_down})
        memberButtons->addWidget(button);
    memberButtons->addStretch();
    auto* members = new QHBoxLayout;
    members->addWidget(m_layouts, 1);
    members->addLayout(memberButtons);
    auto* paper = new QGroupBox(tr("Combine the layouts assuming"), this);
    auto* paperLayout = new QHBoxLayout(paper);
    auto* paperLabel = new QLabel(tr("&Paper size:"), this);
    // The form rows above get their label's buddy from QFormLayout; this label sits in a plain box
    // layout and needs it set for its shortcut key to reach the field.
    paperLabel->setBuddy(m_paper);
    paperLayout->addWidget(paperLabel);
    paperLayout->addWidget(m_paper);
    paperLayout->addWidget(m_units);
    paperLayout->addWidget(m_leftRight);
    paperLayout->addWidget(m_topDown);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_done, QDialogButtonBox::AcceptRole);
    m_done->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(members, 1);
    layout->addWidget(new QLabel(tr("To cut the paper after each layout select the respective Cut option."), this));
    layout->addWidget(paper);
    layout->addWidget(buttons);
    resize(560, 560);
    // The focus moves in the order the dialog has always had.
    QWidget* const order[] = {m_filesBox, m_layouts,  m_paper,    m_units,    m_leftRight, m_topDown,  m_open,
                              m_new,      m_delete,   m_revert,   m_add,      m_remove,    m_up,       m_down,
                              m_done,     m_texts[0], m_texts[1], m_texts[2], m_texts[3],  m_texts[4], m_texts[5]};
    // setTabOrder links one pair at a time, so the pairs must be chained in sequence: the 21
    // controls take 20 calls.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void CDesignCompoundLayoutsDlg::ConnectControls() {
    // cellChanged is also sent when code fills a cell, hence the m_filling test in OnCutEdited.
    // The signals connected below (textEdited, activated, clicked) come from the user only, so
    // ShowWorkingCopy can set those controls without a guard.
    connect(m_layouts, &QTableWidget::cellChanged, this, &CDesignCompoundLayoutsDlg::OnCutEdited);
    connect(m_paper, &QLineEdit::textEdited, this, &CDesignCompoundLayoutsDlg::OnPaperEdited);
    connect(m_units, QOverload<int>::of(&QComboBox::activated), this, &CDesignCompoundLayoutsDlg::OnUnitsChosen);
    connect(m_leftRight, &QRadioButton::clicked, this, &CDesignCompoundLayoutsDlg::OnArrangementChosen);
    connect(m_topDown, &QRadioButton::clicked, this, &CDesignCompoundLayoutsDlg::OnArrangementChosen);
}

// Not compound-layout XML: not listed.
bool CDesignCompoundLayoutsDlg::LoadListed(DesignCompoundLayoutFile& file, const QString& path) {
    return file.Load(DesignSource::FromFile(path));
}

// The option for metric units decides how a new layout starts out; existing files keep the units
// stored in them.
void CDesignCompoundLayoutsDlg::MakeNew(DesignCompoundLayoutFile& file, const QString& path) {
    file.New(path, GetOptions().UseMetricUnits);
}

void CDesignCompoundLayoutsDlg::RememberFolder(const QString& folder) {
    SetSingleFolderPath(SingleFolder::DesignFiles, folder);
}

void CDesignCompoundLayoutsDlg::ClearFields() {
    for (QLineEdit* edit : m_texts)
        edit->clear();
    m_paper->clear();
}

// Member rows are only appended here, so the table has to be empty beforehand or the old rows
// would stay above the new ones.
void CDesignCompoundLayoutsDlg::ShowWorkingCopy() {
    const QString* values[] = {&m_working.GetDescription(), &m_working.GetKey(),       &m_working.GetPriceCode(),
                               &m_working.GetSizeCode(),    &m_working.GetLimitCode(), &m_working.GetDefaultItem()};
    for (int i = 0; i < 6; ++i)
        m_texts[i]->setText(*values[i]);
    const PaperRecord& paper = m_working.GetPaperSize();
    m_units->setCurrentIndex(m_units->findData(int(paper.units)));
    // Records which unit the paper text is written in; OnUnitsChosen compares with it to decide
    // whether to convert.
    m_shownUnits = paper.units;
    // Shown with fewer decimals than it may have; only an edit stores it.
    ShowPaperText(paper);
    // Qt ignores unchecking the checked button of an exclusive pair; it is checking the other one
    // that clears it. Setting both therefore works whichever was checked before.
    m_leftRight->setChecked(paper.orientation == LayoutLeftRight);
    m_topDown->setChecked(paper.orientation == LayoutTopDown);
    for (const DesignCompoundLayoutFile::Layout& member : m_working.GetLayouts())
        AppendMemberRow(member);
}

void CDesignCompoundLayoutsDlg::ShowPaperText(const PaperRecord& paper) {
    m_paper->setText(PaperText(paper.size, paper.units));
}

int CDesignCompoundLayoutsDlg::ChosenUnits() const {
    return m_units->currentData().toInt();
}

// Adds the row at the end, so the member has to be the last one for row and member index to agree.
// The previous value of m_filling is put back instead of false, so a caller that is itself filling
// stays guarded after the call.
void CDesignCompoundLayoutsDlg::AppendMemberRow(const DesignCompoundLayoutFile::Layout& member) {
    const bool filling = m_filling;
    m_filling = true;
    const int row = m_layouts->rowCount();
    m_layouts->insertRow(row);
    auto* name = new QTableWidgetItem(member.file);
    // Leaving out the editable flag keeps the file name from being typed over in the table.
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    m_layouts->setItem(row, 0, name);
    auto* cut = new QTableWidgetItem;
    cut->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    cut->setCheckState(member.cutAfter ? Qt::Checked : Qt::Unchecked);
    m_layouts->setItem(row, 1, cut);
    m_filling = filling;
}

void CDesignCompoundLayoutsDlg::EnableFields(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{m_paper, m_units, m_leftRight, m_topDown})
        control->setEnabled(enabled);
    for (QLineEdit* edit : m_texts)
        edit->setEnabled(enabled);
}

// An index equal to the current count puts the new member after the last one, with its cut flag
// on. The row is built from the stored member, not from the argument, so it shows what the working
// copy holds.
void CDesignCompoundLayoutsDlg::AddMember(const QString& layout) {
    const int at = m_working.SetLayout(int(m_working.GetLayouts().size()), layout, true);
    AppendMemberRow(m_working.GetLayouts().at(at));
}

void CDesignCompoundLayoutsDlg::CopyMember(int from, int at) {
    // Taken as a copy, because SetLayout changes the list that a reference would point into.
    const DesignCompoundLayoutFile::Layout member = m_working.GetLayouts().at(from);
    m_working.SetLayout(at, member.file, member.cutAfter);
}

// Only the check box in column 1 can change a member, and the row number serves directly as the
// member index.
void CDesignCompoundLayoutsDlg::OnCutEdited(int row, int column) {
    if (m_filling || column != 1)
        return;
    RunReported([&] {
        if (const QTableWidgetItem* cut = m_layouts->item(row, 1))
            m_working.SetCutAfter(row, cut->checkState() == Qt::Checked);
        EnableButtons();
    });
}

void CDesignCompoundLayoutsDlg::OnPaperEdited(const QString& text) {
    RunReported([&] {
        // Starting from the stored record keeps the orientation while size and units are replaced.
        // Text without a leading number stores a size of 0.
        PaperRecord paper = m_working.GetPaperSize();
        paper.units = ChosenUnits();
        paper.size = static_cast<float>(LeadingNumber(text));
        m_working.SetPaperSize(paper);
        EnableButtons();
    });
}

void CDesignCompoundLayoutsDlg::OnUnitsChosen(int) {
    RunReported([&] {
        const int units = ChosenUnits();
        // activated is also sent when the current entry is chosen again; without this test the
        // size would be converted a second time.
        if (units == m_shownUnits)
            return;
        // Converts the shown text, not the stored size, so rounding can add up: 210.0 mm becomes
        // 8.27 inches, and going back gives 210.1 mm.
        const double size = LeadingNumber(m_paper->text());
        m_paper->setText(units == PaperInch ? PaperText(size / kMillimetresPerInch, PaperInch)
                                            : PaperText(size * kMillimetresPerInch, PaperMillimetre));
        m_shownUnits = units;
        // setText sends no textEdited, so the converted size and its new unit are stored by
        // calling the handler directly.
        OnPaperEdited(m_paper->text());
    });
}

void CDesignCompoundLayoutsDlg::OnArrangementChosen() {
    RunReported([&] {
        PaperRecord paper = m_working.GetPaperSize();
        // clicked arrives after the button's state has changed, so reading one of the two
        // exclusive buttons is enough for both.
        paper.orientation = m_topDown->isChecked() ? LayoutTopDown : LayoutLeftRight;
        m_working.SetPaperSize(paper);
        EnableButtons();
    });
}

void RunCompoundLayoutsDialog(QWidget* parent) {
    CDesignCompoundLayoutsDlg dialog(parent);
    RunModalDialog(dialog);
}
