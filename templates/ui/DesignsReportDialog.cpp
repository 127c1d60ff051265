/*
 * Shows a designs report as a table and narrows it by hiding rows instead of removing them. Grid
 * row r therefore always matches report row r, and the filter can be asked by index. The search
 * box and the switches write to m_filter and reset m_nextRow; a zero-interval timer then walks the
 * rows, one per tick. Export passes the same m_filter to the report, so its result does not depend
 * on how far that walk has come.
 */
#include "templates/ui/DesignsReportDialog.h"

#include "base/errors/ErrorReport.h"
#include "base/PathUtils.h"
#include "templates/ui/DialogHooks.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor kFolderBackground(230, 230, 230);
const QColor kIssueBackground(255, 230, 230);
// The share of the width each column takes.
constexpr int kColumnWeights[CDesignsReportDlg::ColumnCount] = {6, 1, 2, 2};
// Gives the minimum widths: 60 pixels for the type column (weight 1), 120 each for key and issue
// (weight 2).
constexpr int kWidthPerWeight = 60; // pixels

// Leaves out the editable flag; the table owns the item once it has been set there.
QTableWidgetItem* ReadOnlyItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

CDesignsReportDlg::CDesignsReportDlg(const CDesignSets& designs, bool checkDuplicateKeys, QWidget* parent)
    : QDialog(parent), m_report(designs, checkDuplicateKeys), m_search(new QLineEdit(this)),
      m_foldersOnly(new QCheckBox(tr("Show &folders only"), this)),
      m_issuesOnly(new QCheckBox(tr("Show &issues only"), this)), m_grid(new QTableWidget(this)),
      m_summary(new QLabel(this)), m_export(new QPushButton(tr("&Export ..."), this)), m_filterTimer(new QTimer(this)) {
    setWindowTitle(tr("Template Report"));

    auto* searchLabel = new QLabel(tr("&Search:"), this);
    searchLabel->setBuddy(m_search);
    auto* top = new QHBoxLayout;
    top->addWidget(searchLabel);
    top->addWidget(m_search, 1);
    top->addWidget(m_foldersOnly);
    top->addWidget(m_issuesOnly);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->addButton(m_export, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_summary);
    layout->addWidget(new QLabel(tr("Note: The ID of a template is its filename - they should be unique."), this));
    layout->addWidget(buttons);
    resize(900, 620);

    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setWordWrap(false);
    m_grid->setColumnCount(ColumnCount);
    m_grid->setHorizontalHeaderLabels({tr("Folder/Filename (description)"), tr("Type"), tr("Key"), tr("Issue")});
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The rows must be in place before the widths are worked out, because resizeColumnToContents
    // measures the items.
    Fill();
    // The columns share the width by weight, none narrower than its texts.
    for (int column = ColumnType; column < ColumnCount; ++column) {
        m_grid->resizeColumnToContents(column);
        // For the key column this is 2 * 60 = 120: contents needing 80 pixels are widened to 120,
        // contents needing 150 keep their 150.
        const int byWeight = kColumnWeights[column] * kWidthPerWeight;
        if (m_grid->columnWidth(column) < byWeight)
            m_grid->setColumnWidth(column, byWeight);
    }
    // The name column takes what the others leave and follows the dialog's width.
    m_grid->horizontalHeader()->setSectionResizeMode(ColumnName, QHeaderView::Stretch);

    // One row per pass of the event loop, so typing stays responsive and a
    // new search cancels the pass under way.
    m_filterTimer->setInterval(0);
    connect(m_filterTimer, &QTimer::timeout, this, &CDesignsReportDlg::FilterNextRow);
    connect(m_search, &QLineEdit::textChanged, this, &CDesignsReportDlg::OnSearchChanged);
    connect(m_foldersOnly, &QCheckBox::toggled, this, &CDesignsReportDlg::OnSwitchToggled);
    connect(m_issuesOnly, &QCheckBox::toggled, this, &CDesignsReportDlg::OnSwitchToggled);
    connect(m_export, &QPushButton::clicked, this, &CDesignsReportDlg::Export);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The clicked column is ignored, so a double click anywhere in the row counts.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { SelectRow(row); });
    m_search->setFocus();
}

// Creates the grid rows once, in report order. Later code changes only their visibility, so the
// indexes stay valid for the life of the dialog.
void CDesignsReportDlg::Fill() {
    const QVector<DesignsReportRow>& rows = m_report.Rows();
    m_grid->setRowCount(rows.size());
    QFont bold = m_grid->font();
    bold.setWeight(QFont::Bold);
    for (int r = 0; r < rows.size(); ++r) {
        const DesignsReportRow& row = rows[r];
        // Folder rows get an empty header, so only templates appear numbered.
        auto* number = ReadOnlyItem(row.isFolder ? QString() : QString::number(row.number));
        m_grid->setVerticalHeaderItem(r, number);
        QTableWidgetItem* name = ReadOnlyItem(row.name);
        m_grid->setItem(r, ColumnName, name);
        m_grid->setItem(r, ColumnType, ReadOnlyItem(row.type));
        m_grid->setItem(r, ColumnKey, ReadOnlyItem(row.key));
        m_grid->setItem(r, ColumnIssue, ReadOnlyItem(row.IssueText()));
        if (row.isFolder) {
            name->setFont(bold);
            name->setToolTip(row.path);
            for (int column = 0; column < ColumnCount; ++column)
                m_grid->item(r, column)->setBackground(kFolderBackground);
            // Folder rows stop here without a path under Qt::UserRole; SelectRow relies on that to
            // tell them from templates.
            continue;
        }
        name->setData(Qt::UserRole, row.path);
        // The issues are bit flags, so one row can have both its name and its key cell marked. The
        // name cell carries the identifier issue because a template's file name is its identifier.
        if (row.issues & IssueDuplicateId)
            name->setBackground(kIssueBackground);
        if (row.issues & IssueDuplicateKey)
            m_grid->item(r, ColumnKey)->setBackground(kIssueBackground);
    }
    m_grid->setTextElideMode(Qt::ElideMiddle); // long paths keep both ends
    m_summary->setText(m_report.Summary());
}

bool CDesignsReportDlg::IsFiltering() const {
    // The timer runs exactly as long as a pass is pending, so no separate flag is needed.
    return m_filterTimer->isActive();
}

// Serves both switches, so it reads both boxes. Starting again at row 0 gives rows already visited
// under the old filter a second look; rows not yet reached keep their earlier visibility until
// their tick.
void CDesignsReportDlg::OnSwitchToggled() {
    m_filter.foldersOnly = m_foldersOnly->isChecked();
    m_filter.issuesOnly = m_issuesOnly->isChecked();
    m_nextRow = 0;
    m_filterTimer->start();
}

void CDesignsReportDlg::OnSearchChanged(const QString& text) {
    // Needed for the empty text: the loop below does the whole job at once, so no pass may be left
    // running when it returns.
    m_filterTimer->stop();
    m_filter.search = text;
    m_nextRow = 0;
    if (text.isEmpty()) {
        // The switches still apply here, since ApplyFilter uses the whole of m_filter and not just
        // the search text.
        for (int row = 0; row < m_grid->rowCount(); ++row)
            ApplyFilter(row);
        return;
    }
    m_filterTimer->start();
}

void CDesignsReportDlg::FilterNextRow() {
    // Covers a pass started on an empty grid, where there is no row to filter.
    if (m_nextRow >= m_grid->rowCount()) {
        m_filterTimer->stop();
        return;
    }
    ApplyFilter(m_nextRow++);
    // Stops right after the last row instead of one tick later: with 3 rows the third tick raises
    // m_nextRow to 3 and ends the pass.
    if (m_nextRow >= m_grid->rowCount())
        m_filterTimer->stop();
}

void CDesignsReportDlg::ApplyFilter(int row) {
    m_grid->setRowHidden(row, !m_report.Passes(row, m_filter));
}

void CDesignsReportDlg::SelectRow(int row) {
    const QTableWidgetItem* name = m_grid->item(row, ColumnName);
    const QString path = name ? name->data(Qt::UserRole).toString() : QString();
    // True for folder rows, which carry no path, and for a row index without an item. The dialog
    // then stays open.
    if (path.isEmpty()) {
        QApplication::beep();
        return;
    }
    // Stored before accept(), so the path is ready when the caller's exec() returns.
    m_selectedPath = path;
    accept();
}

void CDesignsReportDlg::Export() {
    FileChoice choice;
    choice.parent = this;
    choice.title = tr("Text file to export designs report");
    choice.folder = GetDesignsReportPath();
    choice.filters =
            QStringList{tr("Text Files") + QStringLiteral(" (*.txt)"), tr("All Files") + QStringLiteral(" (*)")};
    choice.defaultSuffix = QStringLiteral("txt");
    choice.save = true;
    const QString path = ChooseFile(choice);
    if (path.isEmpty())
        return;
    // Remembered before writing, so the next export starts in this folder even if this one fails.
    SetDesignsReportPath(GetFolderPart(path));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool written = m_report.Export(path, m_filter, error);
    // Restored before any message, so the error box does not appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!written)
        ShowMessage(error, ReportIcon::Error);
}
