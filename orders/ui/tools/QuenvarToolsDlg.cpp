// CQuenvarToolsDlg: building the controls, filling the lists, the events.
#include "orders/ui/tools/QuenvarToolsDlg.h"

#include "base/ProgramEvents.h"
#include "document/job/shell/FrameTitle.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarEvents.h"
#include "orders/engine/QuenvarSettings.h"
#include "templates/Designs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The grid only places the label and the list; both belong to the parent widget, which deletes
// them.
QComboBox* AddList(QWidget* parent, QGridLayout* grid, int row, const QString& label) {
    auto* list = new QComboBox(parent);
    grid->addWidget(new QLabel(label, parent), row, 0);
    grid->addWidget(list, row, 1);
    return list;
}

// An empty first text adds no leading row, which lets a second call append to a filled list. With
// negate an id of 5 is stored as -5, so two kinds of id can share one list and still be told
// apart.
void FillIdList(QComboBox* list, const QString& first, const QuenvarIdList& entries, bool negate = false) {
    if (!first.isEmpty())
        list->addItem(first, 0);
    for (const auto& entry : entries)
        list->addItem(entry.first, negate ? -entry.second : entry.second);
}

// The templates of a catalogue by display name, item data their place; the
// one named current selected.
void FillTemplates(QComboBox* list, const CDesignCatalog& catalogue, const QString& current) {
    list->clear();
    for (const CDesignCatalog::Entry& entry : catalogue.Entries()) {
        // The item data is the entry's name, even where a display name is shown, because the name
        // is what the settings hold and what is handed on when a template is picked.
        list->addItem(entry.displayName.isEmpty() ? entry.name : entry.displayName, entry.name);
        if (entry.name == current)
            list->setCurrentIndex(list->count() - 1);
    }
    // QComboBox makes the first item added current by itself. If the wanted template is not in the
    // catalogue, the selection is removed, so that the list does not show a template that is not
    // in the settings.
    if (list->findData(current) < 0)
        list->setCurrentIndex(-1);
}

} // namespace

// The order matters: controls are built, then set from the settings, then filled, and connected
// only after that. Were they connected earlier, setting a check box would run its handler and
// write settings back while the others still had their first state.
CQuenvarToolsDlg::CQuenvarToolsDlg(CQuenvar& engine, QObject* titleFrame, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_titleFrame(titleFrame) {
    BuildControls();
    const QuenvarSettings& settings = TheQuenvarSettings();
    m_packs->setChecked(settings.IncludePacks);
    m_composites->setChecked(settings.IncludeComposites);
    m_groups->setChecked(settings.IncludeGroups);
    m_itemStrips->setChecked(settings.ItemStripInclude);
    m_orderHeaders->setChecked(settings.OrderHeaderInclude);
    // Set by hand, because the toggled handlers that otherwise keep the template lists in step are
    // not connected yet.
    m_itemStripList->setEnabled(settings.ItemStripInclude);
    m_orderHeaderList->setEnabled(settings.OrderHeaderInclude);
    ShowChoices();
    // A bar made with its screen, before the database opens, fills its lists
    // when the engine starts.
    if (m_engine.IsStarted()) {
        FillFilterLists();
        FillTemplateLists();
    }
    ConnectControls();
    // The bar listens to two sources, the program and the engine, and both deliver to OnEvent.
    ProgramEventSource().Advise(this);
    m_engine.Advise(this);
}

// Both sources must forget the bar before it is gone, or their next event would reach a destroyed
// object.
CQuenvarToolsDlg::~CQuenvarToolsDlg() {
    ProgramEventSource().Unadvise(this);
    m_engine.Unadvise(this);
}

// Creates the controls in their starting state and connects nothing. Everything gets a parent
// widget or a layout, so Qt deletes it together with the bar.
void CQuenvarToolsDlg::BuildControls() {
    auto* layout = new QVBoxLayout(this);

    auto* jobsBox = new QGroupBox(QStringLiteral("Jobs"), this);
    auto* jobsGrid = new QGridLayout(jobsBox);
    m_jobsGroup = new QButtonGroup(this);
    // A button's id is its place in this list, and ConnectControls compares that id with JobsAll
    // and JobsSpecific. The order of the texts must therefore agree with those values.
    const char* const jobTexts[] = {"All", "Specific", "Filtered"};
    for (int i = 0; i < 3; ++i) {
        m_jobs[i] = new QRadioButton(QString::fromLatin1(jobTexts[i]), jobsBox);
        m_jobsGroup->addButton(m_jobs[i], i);
        jobsGrid->addWidget(m_jobs[i], i, 0, 1, 2);
    }
    // The three buttons take rows 0 to 2 across both columns, so the lists follow from row 3 with
    // label and list side by side.
    m_season = AddList(jobsBox, jobsGrid, 3, QStringLiteral("S"));
    m_workspace = AddList(jobsBox, jobsGrid, 4, QStringLiteral("W"));
    m_account = AddList(jobsBox, jobsGrid, 5, QStringLiteral("A"));
    layout->addWidget(jobsBox);

    auto* viewBox = new QGroupBox(QStringLiteral("View"), this);
    auto* viewGrid = new QGridLayout(viewBox);
    m_viewGroup = new QButtonGroup(this);
    // Here too the place is the id: OnViewChanged takes the checked id as the view choice, so a
    // text moved in this list would select another view.
    const char* const viewTexts[] = {"Unprinted", "Today's", "Yesterday's", "Previous"};
    for (int i = 0; i < 4; ++i) {
        m_view[i] = new QRadioButton(QString::fromLatin1(viewTexts[i]), viewBox);
        m_viewGroup->addButton(m_view[i], i);
        viewGrid->addWidget(m_view[i], i, 0, 1, 3);
    }
    m_days = new QLineEdit(QStringLiteral("7"), viewBox);
    // Admits whole numbers from 0 to 9999. The field can still be empty while it is being edited,
    // which OnViewChanged reads as 0.
    m_days->setValidator(new QIntValidator(0, 9999, m_days));
    viewGrid->addWidget(m_days, 4, 1);
    viewGrid->addWidget(new QLabel(QStringLiteral("days"), viewBox), 4, 2);
    m_notes = new QCheckBox(QStringLiteral("With/without notes"), viewBox);
    m_notes->setTristate(true);
    // Set before the signals are connected, so that the starting state sends no filter to the
    // engine.
    m_notes->setCheckState(Qt::PartiallyChecked);
    viewGrid->addWidget(m_notes, 5, 0, 1, 3);
    layout->addWidget(viewBox);

    layout->addWidget(new QLabel(QStringLiteral("Order/Customer/Shoot key"), this));
    auto* searchRow = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_searchButton = new QToolButton(this);
    // The button shows the small picture only; the style's whole icon would
    // decode its two larger pictures at every start as well.
    m_searchButton->setIcon(QIcon(style()->standardPixmap(QStyle::SP_FileDialogContentsView, nullptr, m_searchButton)));
    m_searchButton->setToolTip(QStringLiteral("Search"));
    // Matches the empty search field; the textChanged handler enables it from the second character
    // on.
    m_searchButton->setEnabled(false);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_searchButton);
    layout->addLayout(searchRow);

    auto* listsGrid = new QGridLayout;
    listsGrid->setColumnStretch(1, 1);
    m_printer = AddList(this, listsGrid, 0, QStringLiteral("Printer / Printer Family"));
    m_offer = AddList(this, listsGrid, 1, QStringLiteral("Offer"));
    m_delivery = AddList(this, listsGrid, 2, QStringLiteral("Delivery Option"));
    layout->addLayout(listsGrid);

    auto* printBox = new QGroupBox(QStringLiteral("Print"), this);
    auto* printLayout = new QVBoxLayout(printBox);
    m_packs = new QCheckBox(QStringLiteral("Portrait packs"), printBox);
    m_composites = new QCheckBox(QStringLiteral("Composites groups"), printBox);
    m_groups = new QCheckBox(QStringLiteral("Traditional groups"), printBox);
    m_itemStrips = new QCheckBox(QStringLiteral("item strips"), printBox);
    m_itemStripList = new QComboBox(printBox);
    m_orderHeaders = new QCheckBox(QStringLiteral("order headers"), printBox);
    m_orderHeaderList = new QComboBox(printBox);
    // The element type is written out because the pointers are of different classes, from which no
    // common list type can be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{m_packs, m_composites, m_groups, m_itemStrips,
                                                            m_itemStripList, m_orderHeaders, m_orderHeaderList})
        printLayout->addWidget(control);
    layout->addWidget(printBox);
    layout->addStretch();
}

// The choice of signal decides what may run a handler. The job and view buttons use idClicked and
// the template lists activated, which only the operator causes. The filter lists use
// currentIndexChanged, which code causes too, so refilling them needs blocked signals.
void CQuenvarToolsDlg::ConnectControls() {
    connect(m_jobsGroup, &QButtonGroup::idClicked, this, [this](int id) {
        if (id == JobsAll)
            OnAllJobs();
        else if (id == JobsSpecific)
            OnSpecificJob();
        else
            OnFilteredJobs();
    });
    for (QComboBox* list : {m_season, m_workspace, m_account})
        connect(list, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CQuenvarToolsDlg::OnJobGroupChanged);
    connect(m_viewGroup, &QButtonGroup::idClicked, this, &CQuenvarToolsDlg::OnViewChanged);
    // Fires for each keystroke: typing 14 into an empty field asks for 1 day and then for 14.
    connect(m_days, &QLineEdit::textChanged, this, &CQuenvarToolsDlg::OnViewChanged);
    connect(m_notes, &QCheckBox::stateChanged, this, &CQuenvarToolsDlg::OnNotesChanged);
    // More than one character is the same limit that OnSearch applies, so an enabled button always
    // leads to a search.
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_searchButton->setEnabled(text.size() > 1); });
    connect(m_search, &QLineEdit::returnPressed, this, &CQuenvarToolsDlg::OnSearch);
    connect(m_searchButton, &QToolButton::clicked, this, &CQuenvarToolsDlg::OnSearch);
    for (QComboBox* list : {m_printer, m_offer, m_delivery})
        connect(list, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CQuenvarToolsDlg::OnListFilterChanged);
    for (QCheckBox* box : {m_packs, m_composites, m_groups})
        connect(box, &QCheckBox::toggled, this, &CQuenvarToolsDlg::OnPackageInclude);
    connect(m_itemStrips, &QCheckBox::toggled, this, &CQuenvarToolsDlg::OnItemStripInclude);
    connect(m_orderHeaders, &QCheckBox::toggled, this, &CQuenvarToolsDlg::OnOrderHeaderInclude);
    // Filling the list or selecting its current template in code does not emit activated, so
    // showing the setting never writes it.
    connect(m_itemStripList, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { SetItemStripTemplate(m_itemStripList->itemData(index).toString()); });
    connect(m_orderHeaderList, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { SetOrderHeaderTemplate(m_orderHeaderList->itemData(index).toString()); });
}

// Rebuilds the six filter lists from the engine and puts each back on its first row. The earlier
// selections are lost and the engine is not told.
void CQuenvarToolsDlg::FillFilterLists() {
    // Without the blockers, clearing and refilling would emit currentIndexChanged for half-filled
    // lists, and the handlers would end search mode and set filters from them. The blockers
    // release the lists when the function returns.
    const QSignalBlocker season(m_season), workspace(m_workspace), account(m_account);
    const QSignalBlocker printer(m_printer), offer(m_offer), delivery(m_delivery);
    for (QComboBox* list : {m_season, m_workspace, m_account, m_printer, m_offer, m_delivery})
        list->clear();
    FillIdList(m_season, QStringLiteral("*"), m_engine.GetSeasons());
    FillIdList(m_workspace, QStringLiteral("*"), m_engine.GetWorkspaces());
    FillIdList(m_account, QStringLiteral("*"), m_engine.GetAccounts());
    FillIdList(m_printer, QStringLiteral("-"), m_engine.GetPrinters());
    // The families follow the printers in the same list with negated ids; OnListFilterChanged
    // reads the sign to tell which filter to set.
    FillIdList(m_printer, QString(), m_engine.GetPrinterFamilies(), true);
    FillIdList(m_offer, QStringLiteral("-"), m_engine.GetOffers());
    m_delivery->addItem(QStringLiteral("-"), QString());
    // This row carries a lone line break as its data, which sets it apart from the row above and
    // from rows whose data is a delivery code.
    m_delivery->addItem(QStringLiteral("[none]"), QStringLiteral("\n"));
    for (const QString& code : m_engine.GetDeliveryOptionCodes())
        m_delivery->addItem(code, code);
    for (QComboBox* list : {m_season, m_workspace, m_account, m_printer, m_offer, m_delivery})
        list->setCurrentIndex(0);
}

// Takes the catalogues from the engine on every call, and the selected names from the settings, so
// after a change of designs a template that still exists stays selected.
void CQuenvarToolsDlg::FillTemplateLists() {
    CTemplateDesigns& designs = m_engine.GetDesigns();
    const QuenvarSettings& settings = TheQuenvarSettings();
    FillTemplates(m_itemStripList, designs.OrderItemStrips(), settings.ItemStrip);
    FillTemplates(m_orderHeaderList, designs.OrderHeaders(), settings.OrderHeader);
}

// The frame given to the constructor comes first; without one the main window is looked up at each
// call, so it may be set after the bar was made.
QObject* CQuenvarToolsDlg::TitleFrame() const {
    return m_titleFrame ? m_titleFrame.data() : MainFrame();
}

// A start of the engine fills all lists, which covers a bar built before the engine was started. A
// change of designs refills only the template lists, so the filters the operator has chosen stay.
long CQuenvarToolsDlg::OnEvent(EventSource* source, Event* event) {
    if (EventIs<QuenvarStartEvent>(event)) {
        FillFilterLists();
        FillTemplateLists();
    } else if (EventIs<DesignsChange>(event)) {
        // The engine's own catalogue first, so that the lists show the new one.
        m_engine.RescanDesigns();
        FillTemplateLists();
    }
    return 0;
}
