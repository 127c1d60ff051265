/*
 * Shows queue counts in a grid under two sets of radio buttons and writes them to a text file on
 * request. Each count runs from the radios through Recalculate into m_result, and FillGrid copies
 * that result to the grid. Export takes m_result rather than the grid's text, so it writes the
 * last count. The radio handlers store their option before counting again, and the constructor
 * connects them only after its own first count.
 */
#include "orders/ui/statistics/QueueStatisticsDlg.h"

#include "base/errors/ErrorReport.h"
#include "base/options/Options.h"
#include "base/WaitCursor.h"
#include "base/ui/ModalDialog.h"
#include "controls/grid/GridCtrl.h"
#include "document/queues/QueueStatisticsDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The position is the radio's id, the stored GroupBy option and the value cast to
// QueueStatisticsGroup, so reordering these texts would change what a stored option selects.
const char* const kGroupByTexts[] = {"&description", "&price code", "&size code", "&unit"};
const char* const kColumnTitles[] = {"Packs", "Total", "Unprinted", "Held"};
constexpr int kColumnWeights[] = {3, 1, 1, 1};

} // namespace

CQueueStatisticsDlg::CQueueStatisticsDlg(CTheDocument& document, const QString& queueId, QWidget* parent)
    : QDialog(parent), m_document(document), m_queueId(queueId) {
    setWindowTitle(QStringLiteral("Queue Statistics"));
    auto* choices = new QHBoxLayout;
    // All six radios share one parent, and Qt would make them a single exclusive set; the two
    // button groups let one queue choice and one grouping be checked together.
    auto* queues = new QButtonGroup(this);
    choices->addWidget(new QLabel(QStringLiteral("Queues:"), this));
    m_queues[0] = new QRadioButton(QStringLiteral("se&lected queue"), this);
    m_queues[1] = new QRadioButton(QStringLiteral("&all queues"), this);
    for (int i = 0; i < 2; ++i) {
        queues->addButton(m_queues[i], i);
        choices->addWidget(m_queues[i]);
    }
    choices->addSpacing(12);
    choices->addWidget(new QLabel(QStringLiteral("Group by:"), this));
    auto* groupBy = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        m_groupBy[i] = new QRadioButton(QString::fromLatin1(kGroupByTexts[i]), this);
        groupBy->addButton(m_groupBy[i], i);
        choices->addWidget(m_groupBy[i]);
    }
    choices->addStretch();

    m_grid = new CGridCtrl(this);
    m_grid->setMinimumSize(420, 240);
    m_export = new QPushButton(QStringLiteral("&Export ..."), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The action role keeps this button from emitting accepted, so exporting leaves the dialog
    // open.
    buttons->addButton(m_export, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_export, &QPushButton::clicked, this, &CQueueStatisticsDlg::OnExport);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(m_grid, 1);
    layout->addWidget(buttons);

    InitGrid();
    // The radios first, so that the first count is the one they show.
    const COptions& options = GetOptions();
    const int stored = options.GroupBy;
    // A stored value outside 0 to 3, such as 7 or -1, selects the first radio; the option itself
    // stays as it was until a grouping is picked.
    m_groupBy[stored >= 0 && stored < 4 ? stored : 0]->setChecked(true);
    m_queues[options.All ? 1 : 0]->setChecked(true);
    Recalculate();
    // Connected after the radios are set, so restoring the options neither counts nor stores
    // anything. A change toggles one radio off and another on, and acting only on the latter gives
    // one count per change.
    connect(groupBy, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            OnGroupByChanged();
    });
    connect(queues, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            OnQueuesChanged();
    });
}

// Column 0 is a narrow fixed margin, column 1 holds the group's text and columns 2 to 4 the
// integer counts. Titles and weights are therefore indexed by column minus one: column 2 takes
// kColumnTitles[1], "Total".
void CQueueStatisticsDlg::InitGrid() {
    m_grid->SetColumnCount(5);
    m_grid->SetRowCount(1);
    m_grid->SetFixedRowCount(1);
    m_grid->SetFixedColumnCount(1);
    const QFontMetrics metrics(font());
    m_grid->SetRowHeight(0, metrics.height() + 4);
    m_grid->SetColumnWidth(0, metrics.averageCharWidth() * 2);
    for (int column = 1; column <= 4; ++column) {
        m_grid->SetItemText(0, column, QString::fromLatin1(kColumnTitles[column - 1]));
        if (column >= 2) {
            GRID_ITEM item;
            item.mask = GRID_MASK_KIND;
            item.kind = GRID_KIND_INTEGER;
            m_grid->SetColumnItem(column, item);
        }
        m_grid->SetColumnWidth(column, kColumnWeights[column - 1]);
    }
    m_grid->FitColumnsToWidth();
}

int CQueueStatisticsDlg::GroupBy() const {
    for (int i = 0; i < 4; ++i)
        if (m_groupBy[i]->isChecked())
            return i;
    return 0;
}

// The count writes straight into m_result. On an exception the grid is filled before the error is
// shown, so it already matches m_result while the message is up; the report stays inside the
// handler because it needs the exception in flight.
void CQueueStatisticsDlg::Recalculate() {
    try {
        CountQueueStatistics(m_document, m_queueId, m_queues[1]->isChecked(),
                             static_cast<QueueStatisticsGroup>(GroupBy()), GetOptions().UseMetricUnits, m_result);
    } catch (...) {
        FillGrid();
        ShowCurrentException();
        return;
    }
    FillGrid();
}

// Row 0 is the fixed header and survives the deletion. Three groups give four rows, filled from 1
// to 3; an empty result leaves just the header.
void CQueueStatisticsDlg::FillGrid() {
    m_grid->SetRedraw(false);
    m_grid->DeleteNonFixedRows();
    m_grid->SetRowCount(1 + static_cast<int>(m_result.size()));
    int row = 1;
    for (const auto& [text, entry] : m_result) {
        // The placeholder exists in the grid alone; m_result keeps the empty text, and that is
        // what the export receives.
        m_grid->SetItemText(row, 1, text.isEmpty() ? QStringLiteral("[none]") : text);
        m_grid->SetItemText(row, 2, QString::number(entry.Total));
        m_grid->SetItemText(row, 3, QString::number(entry.Unprinted));
        m_grid->SetItemText(row, 4, QString::number(entry.Held));
        ++row;
    }
    m_grid->SetRedraw(true);
}

void CQueueStatisticsDlg::OnGroupByChanged() {
    GetOptions().GroupBy = GroupBy();
    Recalculate();
}

void CQueueStatisticsDlg::OnQueuesChanged() {
    GetOptions().All = m_queues[1]->isChecked();
    Recalculate();
}

void CQueueStatisticsDlg::OnExport() {
    QFileDialog dialog(this, QStringLiteral("Text file to export queue statistics"), GetOptions().ExportPath);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*.*)")});
    // A name typed without an extension gets this one: "week" becomes "week.txt".
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    // Reached only after a file was chosen, so cancelling keeps the old folder. It is stored
    // before writing and thus remembered even when the export fails.
    GetOptions().ExportPath = QFileInfo(path).absolutePath() + QLatin1Char('/');
    ExportTo(path);
}

bool CQueueStatisticsDlg::ExportTo(const QString& path) {
    WaitCursor wait;
    return RunReported([&] { ExportQueueStatistics(m_result, path); });
}

void InstallQueueStatisticsDialog() {
    // The dialog lives on the stack for one modal run, so every call starts with fresh radios and
    // a fresh count.
    SetDefaultQueueStatisticsDialog([](CTheDocument& document, const QString& queueId, QWidget* parent) {
        CQueueStatisticsDlg dialog(document, queueId, parent);
        RunModalDialog(dialog);
    });
}
