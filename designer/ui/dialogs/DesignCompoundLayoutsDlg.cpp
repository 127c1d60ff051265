#include "designer/ui/dialogs/DesignCompoundLayoutsDlg.h"

#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "base/FileUtils.h"
#include "base/errors/OperatorQuestion.h"
#include "base/options/Options.h"
#include "base/PathUtils.h"
#include "base/options/ProfilePaths.h"
#include "base/ui/ModalDialog.h"
#include "templates/DesignSource.h"
#include "templates/ui/LayoutListDialogParts.h"
#include "designer/ui/dialogs/ControlIds.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kCompoundExtension = QStringLiteral("pct");
const QString kLayoutExtension = QStringLiteral("plt");
constexpr double kMillimetresPerInch = 25.4;

bool NameBefore(const DesignCompoundLayoutFile& a, const DesignCompoundLayoutFile& b) {
    return a.GetName().compare(b.GetName()) < 0; // ordinal, case-sensitive
}

// The leading number of the text, as the C library reads it; 0 without one.
double LeadingNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0;
}

QString PaperText(double size, int units) {
    return QString::number(size, 'f', units == PaperMillimetre ? 1 : 2);
}

} // namespace

CDesignCompoundLayoutsDlg::CDesignCompoundLayoutsDlg(QWidget* parent, const QString& folder)
    : QDialog(parent), m_filesBox(Named(new QComboBox(this), 3350)), m_layouts(Named(new QTableWidget(this), 3351)),
      m_paper(Named(new QLineEdit(this), 3538)), m_units(Named(new QComboBox(this), 3539)),
      m_leftRight(Named(new QRadioButton(tr("Le&ft-right"), this), 3540)),
      m_topDown(Named(new QRadioButton(tr("&Top-down"), this), 3541)),
      m_open(Named(new QPushButton(tr("&Open ..."), this), 3352)),
      m_new(Named(new QPushButton(tr("&New ..."), this), 3353)),
      m_delete(Named(new QPushButton(tr("D&elete"), this), 3354)),
      m_revert(Named(new QPushButton(tr("&Revert"), this), 3355)), m_add(Named(new QPushButton(this), 3356)),
      m_remove(Named(new QPushButton(this), 3357)), m_up(Named(new QPushButton(this), 3358)),
      m_down(Named(new QPushButton(this), 3359)), m_done(Named(new QPushButton(tr("Done"), this), 1)) {
    setWindowTitle(tr("Compound Layouts"));
    SetUpControls();
    ConnectControls(LayOutControls());

    const QString start = folder.isEmpty() ? SingleFolderPath(SingleFolder::DesignFiles) : folder;
    if (!start.isEmpty())
        RunReported([&] {
            Rescan(RemoveTrailingSeparator(start));
            Select(0);
        });
    EnableControls();
}

// The member buttons' icons and tips, the member table's columns and the
// paper units.
void CDesignCompoundLayoutsDlg::SetUpControls() {
    const std::pair<QPushButton*, QStyle::StandardPixmap> icons[] = {{m_add, QStyle::SP_FileDialogNewFolder},
                                                                     {m_remove, QStyle::SP_TrashIcon},
                                                                     {m_up, QStyle::SP_ArrowUp},
                                                                     {m_down, QStyle::SP_ArrowDown}};
    for (const auto& [button, icon] : icons)
        button->setIcon(style()->standardIcon(icon));
    m_add->setToolTip(tr("Add a layout"));
    m_remove->setToolTip(tr("Remove the layout"));
    m_up->setToolTip(tr("Move the layout up"));
    m_down->setToolTip(tr("Move the layout down"));

    m_layouts->setColumnCount(2);
    m_layouts->setHorizontalHeaderLabels(tr("Layout|Cut").split(QLatin1Char('|')));
    m_layouts->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_layouts->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_layouts->setSelectionMode(QAbstractItemView::SingleSelection);
    m_layouts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_units->addItem(tr("inch"), int(PaperInch));
    m_units->addItem(tr("mm"), int(PaperMillimetre));
}

// Lays out the description fields (each edit goes straight into the working
// copy), the file and member buttons, the member table and the paper group;
// returns the button box.
QDialogButtonBox* CDesignCompoundLayoutsDlg::LayOutControls() {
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
    return buttons;
}

void CDesignCompoundLayoutsDlg::ConnectControls(QDialogButtonBox* buttons) {
    connect(m_filesBox, QOverload<int>::of(&QComboBox::activated), this, &CDesignCompoundLayoutsDlg::OnFileChosen);
    connect(m_open, &QPushButton::clicked, this, &CDesignCompoundLayoutsDlg::OnOpen);
    connect(m_new, &QPushButton::clicked, this, &CDesignCompoundLayoutsDlg::OnNew);
    connect(m_delete, &QPushButton::clicked, this, &CDesignCompoundLayoutsDlg::OnDelete);
    connect(m_revert, &QPushButton::clicked, this, &CDesignCompoundLayoutsDlg::OnRevert);
    connect(m_add, &QPushButton::clicked, this, &CDesignCompoundLayoutsDlg::OnAddMember);
    connect(m_remove, &QPushButton::clicked, this, &CDesignCompoundLayoutsDlg::OnRemoveMember);
    connect(m_up, &QPushButton::clicked, this, &CDesignCompoundLayoutsDlg::OnMoveUp);
    connect(m_down, &QPushButton::clicked, this, &CDesignCompoundLayoutsDlg::OnMoveDown);
    connect(m_layouts, &QTableWidget::cellChanged, this, &CDesignCompoundLayoutsDlg::OnCutEdited);
    connect(m_layouts, &QTableWidget::currentCellChanged, this, [this] { EnableButtons(); });
    connect(m_paper, &QLineEdit::textEdited, this, &CDesignCompoundLayoutsDlg::OnPaperEdited);
    connect(m_units, QOverload<int>::of(&QComboBox::activated), this, &CDesignCompoundLayoutsDlg::OnUnitsChosen);
    connect(m_leftRight, &QRadioButton::clicked, this, &CDesignCompoundLayoutsDlg::OnArrangementChosen);
    connect(m_topDown, &QRadioButton::clicked, this, &CDesignCompoundLayoutsDlg::OnArrangementChosen);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDesignCompoundLayoutsDlg::accept);
}

void CDesignCompoundLayoutsDlg::Rescan(QString folder) {
    m_folder.clear();
    m_files.clear();
    m_working.Clear();
    m_selection = -1;
    m_filesBox->clear();
    FileFinder finder(CombinePath(folder, QStringLiteral("*.") + kCompoundExtension));
    for (QString name = finder.First(); !name.isEmpty(); name = finder.Next()) {
        DesignCompoundLayoutFile file;
        try {
            if (!file.Load(DesignSource::FromFile(CombinePath(folder, name))))
                continue; // not compound-layout XML
        } catch (...) {
            continue; // a file that cannot be read is left out
        }
        m_files.append(file);
    }
    std::stable_sort(m_files.begin(), m_files.end(), NameBefore);
    for (const DesignCompoundLayoutFile& file : m_files)
        m_filesBox->addItem(file.GetName());
    m_folder = folder;
}

void CDesignCompoundLayoutsDlg::Select(int index) {
    m_filling = true;
    m_layouts->setRowCount(0);
    for (QLineEdit* edit : m_texts)
        edit->clear();
    if (index >= 0 && index < m_files.size()) {
        m_working = m_files[index];
        const QString* values[] = {&m_working.GetDescription(), &m_working.GetKey(),       &m_working.GetPriceCode(),
                                   &m_working.GetSizeCode(),    &m_working.GetLimitCode(), &m_working.GetDefaultItem()};
        for (int i = 0; i < 6; ++i)
            m_texts[i]->setText(*values[i]);
        const PaperRecord& paper = m_working.GetPaperSize();
        m_units->setCurrentIndex(m_units->findData(int(paper.units)));
        m_shownUnits = paper.units;
        // Shown with fewer decimals than it may have; only an edit stores it.
        ShowPaperText(paper);
        m_leftRight->setChecked(paper.orientation == LayoutLeftRight);
        m_topDown->setChecked(paper.orientation == LayoutTopDown);
        for (const DesignCompoundLayoutFile::Layout& member : m_working.GetLayouts())
            AppendMemberRow(member);
        m_selection = index;
        m_filesBox->setCurrentIndex(index);
    } else {
        m_paper->clear();
        m_selection = -1;
        m_filesBox->setCurrentIndex(-1);
        m_working.Clear();
    }
    m_filling = false;
}

void CDesignCompoundLayoutsDlg::ShowPaperText(const PaperRecord& paper) {
    m_paper->setText(PaperText(paper.size, paper.units));
}

int CDesignCompoundLayoutsDlg::ChosenUnits() const {
    return m_units->currentData().toInt();
}

void CDesignCompoundLayoutsDlg::AppendMemberRow(const DesignCompoundLayoutFile::Layout& member) {
    const bool filling = m_filling;
    m_filling = true;
    const int row = m_layouts->rowCount();
    m_layouts->insertRow(row);
    auto* name = new QTableWidgetItem(member.file);
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    m_layouts->setItem(row, 0, name);
    auto* cut = new QTableWidgetItem;
    cut->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    cut->setCheckState(member.cutAfter ? Qt::Checked : Qt::Unchecked);
    m_layouts->setItem(row, 1, cut);
    m_filling = filling;
}

void CDesignCompoundLayoutsDlg::EnableControls() {
    m_filesBox->setEnabled(m_filesBox->count() > 0);
    const bool selected = m_selection >= 0;
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_layouts, m_paper, m_units, m_leftRight, m_topDown, m_delete})
        control->setEnabled(selected);
    for (QLineEdit* edit : m_texts)
        edit->setEnabled(selected);
    EnableButtons();
}

void CDesignCompoundLayoutsDlg::EnableButtons() {
    EnableLayoutListButtons(*m_layouts, {m_add, m_remove, m_up, m_down, m_revert}, m_working.IsModified());
}

QString CDesignCompoundLayoutsDlg::AskLayoutFile() {
    return ChooseLayoutFile(this, m_folder, LayoutFileChoice::Member, tr("Open job"), tr("Pack layout templates"),
                            kLayoutExtension);
}

QString CDesignCompoundLayoutsDlg::AskCompoundFile(bool save) {
    return ChooseLayoutFile(this, m_folder, save ? LayoutFileChoice::NewList : LayoutFileChoice::OpenList,
                            save ? tr("New job") : tr("Open job"), tr("Compound pack layouts"), kCompoundExtension);
}

void CDesignCompoundLayoutsDlg::AddFile(const QString& name) {
    DesignCompoundLayoutFile file;
    file.New(CombinePath(m_folder, name), GetOptions().UseMetricUnits);
    // A listed name is replaced by the new, empty layout; the file on disk
    // only when the new one is saved.
    for (int i = 0; i < m_files.size(); ++i)
        if (m_files[i].GetName() == file.GetName()) {
            m_files[i] = file;
            Select(i);
            return;
        }
    const int at = int(std::lower_bound(m_files.begin(), m_files.end(), file, NameBefore) - m_files.begin());
    m_files.insert(at, file);
    m_filesBox->insertItem(at, file.GetName());
    Select(at);
}

void CDesignCompoundLayoutsDlg::SaveWorkingCopy() {
    if (m_selection < 0 || !m_working.IsModified())
        return;
    m_working.Save();
    m_files[m_selection] = m_working;
}

void CDesignCompoundLayoutsDlg::OnFileChosen(int index) {
    RunReported([&] {
        SaveWorkingCopy();
        Select(index);
        EnableControls();
    });
}

void CDesignCompoundLayoutsDlg::OnOpen() {
    RunReported([&] {
        SaveWorkingCopy();
        QString folder = AskCompoundFile(false);
        if (folder.isEmpty())
            return;
        QString name;
        SplitFileName(folder, name);
        folder = RemoveTrailingSeparator(folder);
        Rescan(folder);
        SetSingleFolderPath(SingleFolder::DesignFiles, folder);
        Select(m_filesBox->findText(name, Qt::MatchFixedString));
        EnableControls();
    });
}

void CDesignCompoundLayoutsDlg::OnNew() {
    RunReported([&] {
        SaveWorkingCopy();
        QString folder = AskCompoundFile(true);
        if (folder.isEmpty())
            return;
        QString name;
        SplitFileName(folder, name);
        Rescan(RemoveTrailingSeparator(folder));
        AddFile(name);
        EnableControls();
    });
}

void CDesignCompoundLayoutsDlg::OnDelete() {
    RunReported([&] {
        if (m_working.GetName().isEmpty())
            return;
        OperatorQuestion question;
        question.parent = this;
        question.text = tr("Really delete compound layout file %1?").arg(m_working.GetName());
        if (!AskOperator(question))
            return;
        QFile file(CombinePath(m_working.GetFolder(), m_working.GetName()));
        if (file.exists() && !file.remove())
            throw CMyException(E_FAIL, tr("%1 cannot be deleted: %2").arg(file.fileName(), file.errorString()));
        m_working.Clear();
        if (m_selection >= 0) {
            const int removed = m_selection;
            m_files.removeAt(removed);
            m_filesBox->removeItem(removed);
            Select(std::min(removed, int(m_files.size()) - 1));
        }
        EnableControls();
    });
}

void CDesignCompoundLayoutsDlg::OnRevert() {
    RunReported([&] {
        Select(m_filesBox->currentIndex());
        EnableButtons();
    });
}

void CDesignCompoundLayoutsDlg::OnAddMember() {
    RunReported([&] {
        const QString name = AskLayoutFile();
        if (name.isEmpty())
            return;
        const int at = m_working.SetLayout(int(m_working.GetLayouts().size()), name, true);
        AppendMemberRow(m_working.GetLayouts().at(at));
        m_layouts->setCurrentCell(m_layouts->rowCount() - 1, 0);
        EnableButtons();
    });
}

void CDesignCompoundLayoutsDlg::OnRemoveMember() {
    RunReported([&] {
        const int row = m_layouts->currentRow();
        if (row < 0)
            return;
        m_working.RemoveLayout(row);
        m_layouts->removeRow(row);
        EnableButtons();
    });
}

void CDesignCompoundLayoutsDlg::SwapRows(int a, int b) {
    m_filling = true;
    for (int column = 0; column < 2; ++column) {
        QTableWidgetItem* first = m_layouts->takeItem(a, column);
        QTableWidgetItem* second = m_layouts->takeItem(b, column);
        m_layouts->setItem(a, column, second);
        m_layouts->setItem(b, column, first);
    }
    m_filling = false;
}

void CDesignCompoundLayoutsDlg::OnMoveUp() {
    RunReported([&] {
        const int row = m_layouts->currentRow();
        if (row < 1)
            return;
        const DesignCompoundLayoutFile::Layout member = m_working.GetLayouts().at(row);
        m_working.SetLayout(row - 1, member.file, member.cutAfter);
        m_working.RemoveLayout(row + 1);
        SwapRows(row, row - 1);
        m_layouts->setCurrentCell(row - 1, 0);
        EnableButtons();
    });
}

void CDesignCompoundLayoutsDlg::OnMoveDown() {
    RunReported([&] {
        const int row = m_layouts->currentRow();
        if (row < 0 || row + 1 >= m_layouts->rowCount())
            return;
        const DesignCompoundLayoutFile::Layout member = m_working.GetLayouts().at(row);
        m_working.SetLayout(row + 2, member.file, member.cutAfter);
        m_working.RemoveLayout(row);
        SwapRows(row, row + 1);
        m_layouts->setCurrentCell(row + 1, 0);
        EnableButtons();
    });
}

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
        if (units == m_shownUnits)
            return;
        const double size = LeadingNumber(m_paper->text());
        m_paper->setText(units == PaperInch ? PaperText(size / kMillimetresPerInch, PaperInch)
                                            : PaperText(size * kMillimetresPerInch, PaperMillimetre));
        m_shownUnits = units;
        OnPaperEdited(m_paper->text());
    });
}

void CDesignCompoundLayoutsDlg::OnArrangementChosen() {
    RunReported([&] {
        PaperRecord paper = m_working.GetPaperSize();
        paper.orientation = m_topDown->isChecked() ? LayoutTopDown : LayoutLeftRight;
        m_working.SetPaperSize(paper);
        EnableButtons();
    });
}

void CDesignCompoundLayoutsDlg::accept() {
    // A failed save keeps the dialog open.
    if (RunReported([&] { SaveWorkingCopy(); }))
        QDialog::accept();
}

void RunCompoundLayoutsDialog(QWidget* parent) {
    CDesignCompoundLayoutsDlg dialog(parent);
    RunModalDialog(dialog);
}
