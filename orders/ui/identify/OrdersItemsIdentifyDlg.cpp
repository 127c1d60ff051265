// The dialog's window: its panels, connections, keys, posted steps and the
// modal run.
#include "orders/ui/identify/OrdersItemsIdentifyDlg.h"

#include "base/errors/ErrorReport.h"
#include "base/PngResource.h"
#include "base/ui/WindowDisabler.h"
#include "document/orders/OrderItemIdentifyIterator.h"
#include "orders/identify/IdentifyFilter.h"
#include "orders/ui/identify/IdentifyDlgEvents.h"
#include "orders/ui/identify/IdentifyFindWidgets.h"
#include "orders/ui/identify/IdentifyTableItems.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QScreen>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedLayout>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// The dialog's pictures live in the library's own resource file.
static void InitIdentifyPictures() {
    // The macro declares a function from the generated resource code and cannot be used inside a
    // namespace, hence a function at file scope. Without the call, a linker may leave out the
    // resources of a static library and the icons would be missing.
    Q_INIT_RESOURCE(identify);
}

namespace {

QPushButton* MakeButton(const QString& text, const QString& tip, bool takesFocus) {
    auto button = new QPushButton(text);
    button->setToolTip(tip);
    // Push buttons in a QDialog are auto-default otherwise, and Enter could then click one of
    // them; here Enter is meant for identify().
    button->setAutoDefault(false);
    // A button that refuses focus leaves it where it was when clicked, so the keyboard commands go
    // on working from that widget.
    if (!takesFocus)
        button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QCheckBox* MakeFilterBox(const QString& text) {
    auto box = new QCheckBox(text);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

} // namespace

// Builds both panels before RestoreSettings, which writes into their widgets. The items are not
// loaded here but in exec, so a newly built dialog has an empty table.
OrdersItemsIdentifyDlg::OrdersItemsIdentifyDlg(CTheDocument& document, QWidget* parent)
    : QDialog(parent), m_document(document) {
    InitIdentifyPictures();
    setWindowTitle(QApplication::applicationDisplayName());
    m_mainSplitter = new QSplitter(Qt::Horizontal);
    m_mainSplitter->addWidget(BuildItemsPanel());
    m_mainSplitter->addWidget(BuildFindPanel());

    m_done = MakeButton(tr("Done"), QString(), true);
    connect(m_done, &QPushButton::clicked, this, &QDialog::close);
    auto bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_done);
    auto layout = new QVBoxLayout(this);
    layout->addWidget(m_mainSplitter);
    layout->addLayout(bottom);

    RestoreSettings();
    Post(identifyevents::Refresh());
}

// The child widgets still exist at this point, because QWidget's own destructor deletes them
// later, so their state can be read. Saving here covers every way of closing the dialog.
OrdersItemsIdentifyDlg::~OrdersItemsIdentifyDlg() {
    RunReported([this] { SaveSettings(); });
}

// The widgets are made without a parent; the group takes them over through its layouts.
// ConnectItemsPanel has to come last, since it uses the boxes, the table and the buttons created
// above it.
QWidget* OrdersItemsIdentifyDlg::BuildItemsPanel() {
    auto group = new QGroupBox(tr("Order entities"));
    auto layout = new QVBoxLayout(group);

    auto filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(tr("Filter:")));
    m_subjectsOnly = MakeFilterBox(tr("Subjects only"));
    m_familiesOnly = MakeFilterBox(tr("Families only"));
    m_foldersOnly = MakeFilterBox(tr("Folders only"));
    for (QCheckBox* box : {m_subjectsOnly, m_familiesOnly, m_foldersOnly})
        filterRow->addWidget(box);
    auto searchLabel = new QLabel(tr("&Search:"));
    m_search = new QLineEdit;
    searchLabel->setBuddy(m_search);
    m_clear = new QToolButton;
    m_clear->setAutoRaise(true);
    m_clear->setIcon(LoadPngResource(QStringLiteral("CrossSmall")));
    m_clear->setFocusPolicy(Qt::NoFocus);
    filterRow->addWidget(searchLabel);
    filterRow->addWidget(m_search);
    filterRow->addWidget(m_clear);
    layout->addLayout(filterRow);

    auto stateRow = new QHBoxLayout;
    // This order is relied on elsewhere: CurrentFilter passes the boxes by position and the
    // settings code pairs them with its keys by index.
    const QString stateTexts[] = {tr("&Unidentified"), tr("&Deferred"), tr("&Voided"), tr("Id&entified")};
    for (size_t i = 0; i < m_states.size(); ++i) {
        m_states[i] = MakeFilterBox(stateTexts[i]);
        stateRow->addWidget(m_states[i]);
    }
    stateRow->addStretch();
    layout->addLayout(stateRow);

    m_items = new QTableWidget(0, 4);
    m_items->setHorizontalHeaderLabels({tr("Order"), tr("Contact"), tr("Supplied"), tr("Identified")});
    // Hidden but still needed: itemSelected copies both texts into the labels below the table, and
    // the search reads them as well.
    m_items->hideColumn(ColumnOrder);
    m_items->hideColumn(ColumnContact);
    m_items->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected at once, so code meant for a single item has to check the
    // count, as StepFound does.
    m_items->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_items->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_items->setWordWrap(true);
    m_items->setFocusPolicy(Qt::NoFocus);
    m_items->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
    m_items->horizontalHeader()->setStretchLastSection(true);
    m_items->setStyleSheet(QStringLiteral("selection-background-color: lightgray; selection-color: black"));
    layout->addWidget(m_items, 1);

    auto contactGroup = new QGroupBox(tr("Contact details"));
    auto contactLayout = new QVBoxLayout(contactGroup);
    m_contactLabel = new QLabel;
    m_orderLabel = new QLabel;
    contactLayout->addWidget(m_contactLabel);
    contactLayout->addWidget(m_orderLabel);
    layout->addWidget(contactGroup);

    m_next = MakeButton(tr("Next"), tr("Go to next unidentified entity (F3)"), false);
    m_previous = MakeButton(tr("Previous"), tr("Go to previous unidentified entity (Shift+F3)"), false);
    m_confirmAll = MakeButton(tr("Confirm All"), tr("Confirm all suggested entities (Shift+F5)"), false);
    m_confirm = MakeButton(tr("Confirm"), tr("Confirm selected entities (F5)"), true);
    m_defer = MakeButton(tr("Defer"), tr("Defer identify for suggested entity (F7)"), false);
    m_void = MakeButton(tr("Void"), tr("Void identify for suggested entity (F8)"), false);
    m_unidentify = MakeButton(tr("Unidentify"), tr("Unidentify selected entity (Shift+F7)"), false);
    auto buttons = new QHBoxLayout;
    buttons->addWidget(m_next);
    buttons->addWidget(m_previous);
    buttons->addStretch();
    buttons->addWidget(m_confirmAll);
    buttons->addStretch();
    for (QPushButton* b : {m_confirm, m_defer, m_void, m_unidentify})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    ConnectItemsPanel();
    return group;
}

// One click can raise cellClicked, itemSelectionChanged and currentCellChanged together. Each may
// post a refresh, and event() folds those still waiting into one.
void OrdersItemsIdentifyDlg::ConnectItemsPanel() {
    connect(m_items, &QTableWidget::cellClicked, this, &OrdersItemsIdentifyDlg::resetState);
    connect(m_items, &QTableWidget::itemSelectionChanged, this, &OrdersItemsIdentifyDlg::resetState);
    connect(m_items, &QTableWidget::currentCellChanged, this, &OrdersItemsIdentifyDlg::itemSelected);
    connect(m_items, &QTableWidget::itemDoubleClicked, this, &OrdersItemsIdentifyDlg::confirm);
    for (QCheckBox* box : m_states)
        connect(box, &QCheckBox::stateChanged, this, &OrdersItemsIdentifyDlg::refilterItems);
    connect(m_subjectsOnly, &QCheckBox::stateChanged, this, &OrdersItemsIdentifyDlg::subjectItemsOnly);
    connect(m_familiesOnly, &QCheckBox::stateChanged, this, &OrdersItemsIdentifyDlg::familyItemsOnly);
    connect(m_foldersOnly, &QCheckBox::stateChanged, this, &OrdersItemsIdentifyDlg::folderItemsOnly);
    // textEdited fires for the user's typing but not for changes made by code. The clear button
    // therefore has to call searchItemsClear itself after emptying the field, or the old matches
    // would stay on screen.
    connect(m_search, &QLineEdit::textEdited, this, &OrdersItemsIdentifyDlg::searchItems);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_search->clear();
        searchItemsClear();
    });
    connect(m_next, &QPushButton::clicked, this, &OrdersItemsIdentifyDlg::gotoNextUnidentifiedItem);
    connect(m_previous, &QPushButton::clicked, this, &OrdersItemsIdentifyDlg::gotoPreviousUnidentifiedItem);
    connect(m_confirmAll, &QPushButton::clicked, this, &OrdersItemsIdentifyDlg::confirmAll);
    connect(m_confirm, &QPushButton::clicked, this, &OrdersItemsIdentifyDlg::confirm);
    connect(m_defer, &QPushButton::clicked, this, &OrdersItemsIdentifyDlg::defer);
    connect(m_void, &QPushButton::clicked, this, &OrdersItemsIdentifyDlg::voided);
    connect(m_unidentify, &QPushButton::clicked, this, &OrdersItemsIdentifyDlg::unidentify);

    // Confirm All holds the focus the dialog opens with, and a row picked with
    // the mouse leaves it there: the keys work from it as from the table.
    for (QObject* watched :
         {static_cast<QObject*>(m_search), static_cast<QObject*>(m_items), static_cast<QObject*>(m_confirmAll)})
        watched->installEventFilter(this);
    for (QCheckBox* box : m_states)
        box->installEventFilter(this);
}

int OrdersItemsIdentifyDlg::RunModal() {
    // A local object, so it lives until exec has returned. Without a parent there is no window to
    // disable and null is passed.
    WindowDisabler disabler(parentWidget() ? parentWidget()->window() : nullptr);
    // Disabling the frame disables its child windows too; a window may be
    // enabled on its own again.
    setEnabled(true);
    return exec();
}

// Places the dialog, loads and filters the items, sets the focus and only then enters the modal
// loop. A dialog without a parent skips the placing and leaves its position to the system.
int OrdersItemsIdentifyDlg::exec() {
    if (parentWidget()) {
        // Centred once it has its laid-out size (before, it is the default
        // 100 x 30 and would grow down and right off the screen), and kept on
        // the parent's screen.
        if (!testAttribute(Qt::WA_Resized))
            adjustSize();
        QWidget* frame = parentWidget()->window();
        QRect placed(QPoint(), size());
        placed.moveCenter(frame->geometry().center());
        if (const QScreen* screen = frame->screen()) {
            const QRect available = screen->availableGeometry();
            // QRect::right() is left + width - 1, hence the + 1. On a screen from 0 to 1919, a
            // dialog 1000 wide that would start at 1200 is moved to 1920 - 1000 = 920. One 2200
            // wide gives -280, and the outer max brings it back to 0, so the left edge stays
            // visible. The next statement does the same for the top.
            placed.moveLeft(
                    std::max(available.left(), std::min(placed.left(), available.right() + 1 - placed.width())));
            placed.moveTop(std::max(available.top(), std::min(placed.top(), available.bottom() + 1 - placed.height())));
        }
        move(placed.topLeft());
    }
    RunReported([this] { LoadItems(); });
    // LoadItems shows every row, so the restored boxes take effect only through this call.
    refilterItems();
    // setFocus works in spite of the button's NoFocus policy, which only rules out focus by mouse
    // or Tab. The event filter on this button then receives the keys from the start.
    m_confirmAll->setFocus();
    return QDialog::exec();
}

// Queues the step for the event loop, so the caller finishes first. The event must come from new,
// because Qt's queue takes ownership and deletes it after delivery.
void OrdersItemsIdentifyDlg::Post(int type) {
    QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(type)));
}

void OrdersItemsIdentifyDlg::PostRefresh() {
    Post(identifyevents::Refresh());
}

// Runs the dialog's own posted steps and leaves other events to QDialog. Each step goes through
// RunReported, and the event counts as handled even if the step fails.
bool OrdersItemsIdentifyDlg::event(QEvent* e) {
    const int type = e->type();
    if (type == identifyevents::Refresh()) {
        // Drops the refreshes still waiting, so three posts in a row cost one UpdateButtons. It is
        // done before the update, so a refresh posted during the update is still delivered.
        QCoreApplication::removePostedEvents(this, identifyevents::Refresh());
        RunReported([this] { UpdateButtons(); });
        return true;
    }
    if (type == identifyevents::SuggestStep()) {
        RunReported([this] { SuggestStep(); });
        return true;
    }
    if (type == identifyevents::SearchStep()) {
        // A failed step ends the search; the next selection or typing
        // starts another.
        if (!RunReported([this] { SearchStep(); }))
            m_candidates.reset();
        return true;
    }
    return QDialog::event(e);
}

// Gives the watched widgets one common set of keys. Returning true keeps the key from the widget
// itself: Up and Down in the items table, for example, move through the found list and not through
// the table's rows. Other keys and other events pass on unchanged.
bool OrdersItemsIdentifyDlg::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, e);
    const auto key = static_cast<QKeyEvent*>(e);
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    // True for the check boxes and line edits of the find fields, told apart by class. Only the
    // Tab case asks for it.
    const bool findWidget = qobject_cast<OrdersItemsIdentifyDlgFindCheckbox*>(watched) ||
                            qobject_cast<OrdersItemsIdentifyDlgFindLineEdit*>(watched);
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // In the find fields Tab keeps its usual job of moving the focus. Elsewhere it walks the
        // items, backward when Shift is held; Qt normally reports Shift+Tab as Key_Backtab, and
        // the test accepts either form.
        if (findWidget)
            return QDialog::eventFilter(watched, e);
        (key->key() == Qt::Key_Backtab || shift) ? gotoPreviousItem() : gotoNextItem();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        identify();
        return true;
    case Qt::Key_Up:
        previousFound();
        return true;
    case Qt::Key_Down:
        nextFound();
        return true;
    case Qt::Key_F3:
        shift ? gotoPreviousUnidentifiedItem() : gotoNextUnidentifiedItem();
        return true;
    case Qt::Key_F5:
        shift ? confirmAll() : confirm();
        return true;
    // Ends the dialog as the Done button does. RunIdentifyOrderEntities does not look at the
    // dialog's result, so both ways out are equal to it.
    case Qt::Key_F6:
        accept();
        return true;
    case Qt::Key_F7:
        shift ? unidentify() : defer();
        return true;
    case Qt::Key_F8:
        voided();
        return true;
    default:
        return QDialog::eventFilter(watched, e);
    }
}

QTableWidget* OrdersItemsIdentifyDlg::FoundTable() const {
    return m_found;
}

// value() returns a default FindField for a number that is not in the container, where operator[]
// would not be a valid access.
QLineEdit* OrdersItemsIdentifyDlg::FindEdit(int field) const {
    return m_findFields.value(field).edit;
}

// Compares the full text, so any & shortcut mark and the translated wording must match exactly.
// The search covers nested children in both panels and returns the first match, or null if there
// is none.
QPushButton* OrdersItemsIdentifyDlg::Button(const QString& text) const {
    for (QPushButton* b : findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}
