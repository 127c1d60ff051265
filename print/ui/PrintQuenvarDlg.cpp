/*
 * Lets the operator choose what to print and stores the choice in the CPrint singleton on
 * confirmation. The constructor builds the controls, asks the engine how many orders and packages
 * are selected, lists the pages of a single selected package and loads the settings. From then on
 * the chosen radio button, the ticks and the copies decide through OnWhatChanged and
 * UpdateControls which controls are usable and whether OK is. accept writes the settings and
 * collects the ticked pages, which the caller reads afterwards. The setup button runs a function
 * registered from outside, shared under a mutex.
 */
#include "print/ui/PrintQuenvarDlg.h"

#include "base/ui/BrowseForFolder.h"
#include "print/PrintEngine.h"
#include "print/PrintSettings.h"
#include "print/ui/PrintOutputName.h"
#include "print/ui/PrintPageIcons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>
#include <limits>
#include <mutex>

namespace {

const QString kGridCaption = QStringLiteral("Pages (select to print)|Copies");
const QString kBrowseTitle = QStringLiteral("Path to print file to");
// The component's key is stored in the page cell under this role; accept reads it back from there
// to name the ticked pages.
constexpr int kKeyRole = Qt::UserRole;

// Guards g_setup. It is not recursive, so the runner must not be called while it is held.
std::mutex g_setupMutex;
PrintSetupRunner g_setup;

// The components of the one selected package that the grid lists: all
// but images (kind 4).
class GridRows : public PrintPackageStream {
public:
    // Keeps references only: the grid and the engine must both outlive the walk.
    GridRows(QTableWidget& grid, PrintEngine& engine) : m_grid(grid), m_engine(engine) {}
    bool Component(int productType, const QString& key, int copies, bool, int) override {
        if (productType == ProductTypeImage)
            return true;
        // Rows are appended, so the grid shows the components in the order the engine walks them.
        const int row = m_grid.rowCount();
        m_grid.insertRow(row);
        auto* page = new QTableWidgetItem(PrintPageIcon(productType), m_engine.GetComponentDescription(key));
        page->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        page->setCheckState(Qt::Unchecked);
        page->setData(kKeyRole, key);
        m_grid.setItem(row, CPrintQuenvarDlg::kPageColumn, page);
        auto* count = new QTableWidgetItem;
        // Stored as a number rather than as text, so the cell is edited with a spin box and read
        // back with toInt.
        count->setData(Qt::EditRole, copies);
        count->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable);
        m_grid.setItem(row, CPrintQuenvarDlg::kCopiesColumn, count);
        return true;
    }

private:
    QTableWidget& m_grid;
    PrintEngine& m_engine;
};

// A printer needs a path only when it prints to file.
bool OutputUsesPath(const CPrint& settings) {
    switch (settings.OutputType) {
    case kOutputPrintJobFile:
    case kOutputBitmapFiles:
    case kOutputPdf:
        return true;
    case kOutputPrinter:
        return settings.ToFile != kToPrinter;
    default:
        return false;
    }
}

// Narrower than OutputUsesPath: a print job file has a path but takes no sequential number, and
// the other files take one only when they are named by sequence.
bool OutputUsesNumbers(const CPrint& settings) {
    const bool files = settings.OutputType == kOutputBitmapFiles || settings.OutputType == kOutputPdf ||
                       (settings.OutputType == kOutputPrinter && settings.ToFile != kToPrinter);
    return files && settings.FilenameUse == kNameBySequence;
}

} // namespace

// Hands back the runner it replaces, so a caller can put that one back later.
PrintSetupRunner SetPrintSetupRunner(PrintSetupRunner runner) {
    std::lock_guard<std::mutex> lock(g_setupMutex);
    PrintSetupRunner previous = std::move(g_setup);
    g_setup = std::move(runner);
    return previous;
}

bool HasPrintSetupRunner() {
    std::lock_guard<std::mutex> lock(g_setupMutex);
    return bool(g_setup);
}

CPrintQuenvarDlg::CPrintQuenvarDlg(CTheDocument* document, std::shared_ptr<PrintEngine> engine, Mode mode,
                                   QWidget* parent)
    : QDialog(parent), m_document(document), m_engine(std::move(engine)), m_mode(mode) {
    // The controls must exist, and be connected, before anything below fills them.
    Build();
    const CPrint& settings = CPrint::Instance();
    // A failure of the engine leaves what was set up so far.
    try {
        // The two counts come before FillPages, which lists pages only for exactly one package. An
        // exception leaves the counts and rows obtained up to then, and the dialog still opens.
        if (m_engine) {
            m_selectedOrders = m_engine->GetSelectedOrderKeys().size();
            m_selectedPackages = m_engine->GetSelectedItemKeys().size();
        }
        FillPages();
    } catch (const std::exception&) {
    }
    ShowOutput();
    ChooseWhat();
    // One setting with three values is spread over two boxes: at most one of them gets checked
    // here, and neither means printing with headers.
    m_headersOnly->setChecked(settings.Headers == kHeadersOnly);
    m_noHeaders->setChecked(settings.Headers == kNoHeaders);
    m_unprintedOnly->setChecked(settings.UnprintedOnly);
    m_includeHeld->setChecked(settings.IncludeHeld);
    m_nextNo->setValue(settings.FilenameNextNo);
    m_draftsPacks->setChecked(settings.UseDraftsPacks);
    m_draftsComposites->setChecked(settings.UseDraftsComposites);
    m_draftsGroups->setChecked(settings.UseDraftsGroups);
    m_batch->setChecked(settings.BatchPrint != 0);
    m_pages->setEnabled(m_selectedPackages == 1);
    m_packages->setEnabled(m_selectedPackages > 0);
    // A selected package is enough to offer its order, even when no order is selected itself.
    // ChooseWhat applies the same condition.
    m_orders->setEnabled(m_selectedOrders > 0 || m_selectedPackages > 0);
    // ChooseWhat checks a button from code, which does not send idClicked, and the grid was filled
    // with its signals blocked. The dependent controls are therefore brought up to date here once.
    OnWhatChanged();
}

CPrintQuenvarDlg::~CPrintQuenvarDlg() = default;

void CPrintQuenvarDlg::Build() {
    setWindowTitle(m_mode.print ? QStringLiteral("Print") : QStringLiteral("Background Printing"));
    auto* layout = new QVBoxLayout(this);

    auto* printer = new QHBoxLayout;
    m_output = new QLabel(this);
    m_setup = new QPushButton(QStringLiteral("&Setup"), this);
    printer->addWidget(m_output, 1);
    printer->addWidget(m_setup);
    layout->addLayout(printer);

    auto* what = new QGroupBox(QStringLiteral("Print"), this);
    auto* whatLayout = new QVBoxLayout(what);
    m_all = new QRadioButton(QStringLiteral("All"), what);
    m_orders = new QRadioButton(QStringLiteral("Selected order(s)"), what);
    m_packages = new QRadioButton(QStringLiteral("Selected package(s)"), what);
    m_pages = new QRadioButton(QStringLiteral("Specific page(s)"), what);
    auto* group = new QButtonGroup(this);
    int id = 0;
    for (QRadioButton* button : {m_all, m_orders, m_packages, m_pages}) {
        group->addButton(button, id++);
        whatLayout->addWidget(button);
    }
    m_unprintedOnly = new QCheckBox(QStringLiteral("&Unprinted only"), what);
    m_includeHeld = new QCheckBox(QStringLiteral("Include &held"), what);
    m_headersOnly = new QCheckBox(QStringLiteral("The headers only"), what);
    m_noHeaders = new QCheckBox(QStringLiteral("With no headers"), what);
    for (QCheckBox* check : {m_unprintedOnly, m_includeHeld, m_headersOnly, m_noHeaders})
        whatLayout->addWidget(check);
    layout->addWidget(what);

    m_grid = new QTableWidget(0, 2, this);
    const QStringList captions = kGridCaption.split(QLatin1Char('|'));
    m_grid->setHorizontalHeaderLabels(captions);
    m_grid->horizontalHeader()->setSectionResizeMode(kPageColumn, QHeaderView::Stretch);
    m_grid->verticalHeader()->hide();
    // The size of the pixmaps made by PrintPageIcon; the two belong together.
    m_grid->setIconSize(QSize(18, 13));
    layout->addWidget(m_grid);

    auto* files = new QFormLayout;
    auto* pathRow = new QHBoxLayout;
    m_path = new QLineEdit(this);
    m_browse = new QPushButton(QStringLiteral("&Browse"), this);
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(m_browse);
    files->addRow(QStringLiteral("Path:"), pathRow);
    m_nextNo = new QSpinBox(this);
    m_nextNo->setRange(0, std::numeric_limits<int>::max());
    files->addRow(QStringLiteral("Next sequential number:"), m_nextNo);
    layout->addLayout(files);

    auto* drafts = new QGroupBox(QStringLiteral("Use drafts for"), this);
    auto* draftsLayout = new QHBoxLayout(drafts);
    m_draftsPacks = new QCheckBox(QStringLiteral("p&ortrait packs"), drafts);
    m_draftsComposites = new QCheckBox(QStringLiteral("&composite groups"), drafts);
    m_draftsGroups = new QCheckBox(QStringLiteral("&traditional groups"), drafts);
    for (QCheckBox* check : {m_draftsPacks, m_draftsComposites, m_draftsGroups})
        draftsLayout->addWidget(check);
    layout->addWidget(drafts);
    m_batch = new QCheckBox(QStringLiteral("Batch print &1 order at a time"), this);
    layout->addWidget(m_batch);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    // Only the captions change for background printing. "Stop" still rejects the dialog like
    // "Cancel", and "Continue" goes through accept like "Start".
    if (!m_mode.print) {
        m_ok->setText(m_mode.backgroundRunning ? QStringLiteral("Continue") : QStringLiteral("Start"));
        m_cancel->setText(m_mode.backgroundRunning ? QStringLiteral("Stop") : QStringLiteral("Cancel"));
    }
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CPrintQuenvarDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPrintQuenvarDlg::reject);
    connect(group, &QButtonGroup::idClicked, this, [this] { OnWhatChanged(); });
    // Ticking a page and editing its copies both arrive here, so OK follows each change in the
    // grid.
    connect(m_grid, &QTableWidget::itemChanged, this, [this] { UpdateControls(); });
    // Each box clears the other only when it is switched on. The cleared box then signals off and
    // does nothing, so the two handlers cannot chase each other, and both may be off.
    connect(m_headersOnly, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_noHeaders->setChecked(false);
    });
    connect(m_noHeaders, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_headersOnly->setChecked(false);
    });
    connect(m_setup, &QPushButton::clicked, this, &CPrintQuenvarDlg::OnSetup);
    connect(m_browse, &QPushButton::clicked, this, &CPrintQuenvarDlg::OnBrowse);
}

void CPrintQuenvarDlg::FillPages() {
    if (!m_engine || m_selectedPackages != 1)
        return;
    const QString package = m_engine->GetSelectedItemKeys().value(0);
    // Each cell set would otherwise trigger UpdateControls; the constructor calls it once after
    // everything is loaded.
    const QSignalBlocker quiet(m_grid);
    GridRows rows(*m_grid, *m_engine);
    m_engine->EnumComponents(package, rows, kWalkPrint, kWalkReprint);
}

// The settings' choice as far as the selection allows it.
void CPrintQuenvarDlg::ChooseWhat() {
    const bool anything = m_selectedOrders > 0 || m_selectedPackages > 0;
    QRadioButton* chosen = m_all;
    // Each case falls through to the next wider choice when the selection does not support it.
    // With specific pages stored and three packages selected the choice becomes the packages; with
    // only an order selected it becomes the orders; with nothing selected it is all.
    switch (CPrint::Instance().What) {
    case kPrintSpecificPages:
        if (m_selectedPackages == 1) {
            chosen = m_pages;
            break;
        }
        [[fallthrough]];
    case kPrintSelectedPackages:
        if (m_selectedPackages > 0) {
            chosen = m_packages;
            break;
        }
        [[fallthrough]];
    case kPrintSelectedOrders:
        chosen = anything ? m_orders : m_all;
        break;
    default:
        break;
    }
    chosen->setChecked(true);
}

// Run at the start and again after the setup, because the type of output decides its name and
// which of the path and number fields can be used.
void CPrintQuenvarDlg::ShowOutput() {
    const CPrint& settings = CPrint::Instance();
    m_output->setText(PrintOutputName(settings));
    m_setup->setEnabled(HasPrintSetupRunner());
    const bool path = OutputUsesPath(settings);
    m_path->setText(settings.GetOutputPath());
    m_path->setEnabled(path);
    m_browse->setEnabled(path);
    m_nextNo->setEnabled(OutputUsesNumbers(settings));
}

// Disabling a box does not clear it: "Unprinted only" keeps its tick while another choice is
// active, and accept stores that tick.
void CPrintQuenvarDlg::OnWhatChanged() {
    m_grid->setEnabled(m_pages->isChecked());
    m_unprintedOnly->setEnabled(m_all->isChecked());
    UpdateControls();
}

// OK needs at least one row that is both ticked and has more than 0 copies, but only for specific
// pages. A single ticked row with 0 copies leaves it disabled; setting the copies to 2 enables it.
// The other choices need no row.
void CPrintQuenvarDlg::UpdateControls() {
    m_batch->setEnabled(m_all->isChecked() || m_orders->isChecked());
    bool ok = true;
    if (m_pages->isChecked()) {
        ok = false;
        for (int row = 0; row < m_grid->rowCount() && !ok; ++row)
            ok = m_grid->item(row, kPageColumn)->checkState() == Qt::Checked &&
                 m_grid->item(row, kCopiesColumn)->data(Qt::EditRole).toInt() > 0;
    }
    m_ok->setEnabled(ok);
}

// The runner is copied under the lock and called after it is released. Holding the mutex during
// the call would block anyone who sets or asks for a runner meanwhile.
void CPrintQuenvarDlg::OnSetup() {
    PrintSetupRunner runner;
    {
        std::lock_guard<std::mutex> lock(g_setupMutex);
        runner = g_setup;
    }
    if (runner)
        runner(this);
    // Takes the same mutex through HasPrintSetupRunner, another reason why the lock above has its
    // own block.
    ShowOutput();
}

void CPrintQuenvarDlg::OnBrowse() {
    m_path->setText(BrowseForFolder(this, m_path->text(), kBrowseTitle));
}

// Falls back to all when none of the other three buttons is checked.
int CPrintQuenvarDlg::What() const {
    if (m_orders->isChecked())
        return kPrintSelectedOrders;
    if (m_packages->isChecked())
        return kPrintSelectedPackages;
    if (m_pages->isChecked())
        return kPrintSpecificPages;
    return kPrintAll;
}

// The reverse of What: a value without a button of its own gives the button for all.
QRadioButton* CPrintQuenvarDlg::WhatButton(int what) const {
    switch (what) {
    case kPrintSelectedOrders:
        return m_orders;
    case kPrintSelectedPackages:
        return m_packages;
    case kPrintSpecificPages:
        return m_pages;
    default:
        return m_all;
    }
}

void CPrintQuenvarDlg::accept() {
    // accept can also be called without a click on OK, so the rule from UpdateControls is enforced
    // here too.
    if (!m_ok->isEnabled())
        return;
    // Emptied first, so the result stays empty for every choice but specific pages and holds
    // nothing from an earlier call.
    m_selected.clear();
    const int what = What();
    if (what == kPrintSpecificPages)
        for (int row = 0; row < m_grid->rowCount(); ++row) {
            const QTableWidgetItem* page = m_grid->item(row, kPageColumn);
            const int copies = m_grid->item(row, kCopiesColumn)->data(Qt::EditRole).toInt();
            // A ticked row with 0 copies is left out even though another row made OK available.
            // Ticked rows with the same key share one entry, in which the last row's copies count.
            if (page->checkState() == Qt::Checked && copies > 0)
                m_selected[page->data(kKeyRole).toString()] = copies;
        }
    CPrint& settings = CPrint::Instance();
    settings.What = what;
    // "The headers only" is asked first; with neither box checked the headers are printed along
    // with the pages.
    settings.Headers = m_headersOnly->isChecked() ? kHeadersOnly : m_noHeaders->isChecked() ? kNoHeaders : kWithHeaders;
    settings.UnprintedOnly = m_unprintedOnly->isChecked();
    settings.IncludeHeld = m_includeHeld->isChecked();
    settings.SetOutputPath(m_path->text());
    settings.FilenameNextNo = m_nextNo->value();
    settings.UseDraftsPacks = m_draftsPacks->isChecked();
    settings.UseDraftsComposites = m_draftsComposites->isChecked();
    settings.UseDraftsGroups = m_draftsGroups->isChecked();
    // Loaded as on for any value but 0, stored as 1 or 0.
    settings.BatchPrint = m_batch->isChecked() ? 1 : 0;
    QDialog::accept();
}
