/*
 * Builds the main window and ties the screens, engine, delivery and print commands to one
 * document. The screens share one client area and one is shown at a time; ShowScreen switches them
 * and rebuilds the menus, whose items are bound to the screen's own command table or else to the
 * document's. Idle passes refresh command states and the database label. The constructor sets up
 * the parts, OnStartupComplete starts the engine and delivery, and the destructor takes everything
 * down in a fixed order. The document is held by reference and has to outlive the window.
 */
#include "app/MainFrame.h"

#include "app/Application.h"
#include "app/CaptureChannel.h"
#include "app/DatabaseStatus.h"
#include "app/PrintCommands.h"
#include "app/ScreenFactories.h"
#include "app/ScreenMenus.h"
#include "app/TemplateReport.h"
#include "app/ToolsMenu.h"
#include "app/ui/SplashWindow.h"
#include "base/CommandTable.h"
#include "base/options/Options.h"
#include "base/ProgramEvents.h"
#include "base/options/WindowPlacement.h"
#include "base/ui/Busy.h"
#include "base/sql/MySql.h"
#include "delivery/QuenvarDigitalDelivery.h"
#include "delivery/ui/QuenvarDigitalDeliveryFrame.h"
#include "designer/ui/DesignOptionsDlg.h"
#include "document/TheDocument.h"
#include "document/job/shell/FileCommands.h"
#include "document/job/shell/FrameTitle.h"
#include "document/job/shell/RecentFileList.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarPrintEngine.h"
#include "orders/ui/screen/QuenvarFrame.h"
#include "print/PrintEngine.h"
#include "render/ui/ColorManagementDialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

namespace {

constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 768;

// Gives 0 for an unknown code; in the menu definitions an id of 0 stands for a separator.
int ScreenCommand(int code) {
    switch (code) {
    case ScreenOrders:
        return ID_SHOW_ORDERS;
    case ScreenDelivery:
        return ID_SHOW_DELIVERY;
    case ScreenDesigner:
        return ID_SHOW_DESIGNER;
    default:
        return 0;
    }
}

} // namespace

// The engine takes the SQL connection that is current at this moment. The commands are registered
// before ShowScreen builds the first menus, because the menu items are bound to them.
WorkstationFrame::WorkstationFrame(CTheDocument& document, QWidget* parent)
    : QMainWindow(parent), m_document(document), m_engine(std::make_shared<CQuenvar>(sql::GetConnection())),
      m_delivery(std::make_unique<CQuenvarDigitalDelivery>()), m_client(new QWidget(this)) {
    SetMainFrame(this);
    ProgramEventSource().Advise(this);
    AddOwnCommands();
    m_print = new PrintCommands(m_document, this, [this] { OnIdle(); });
    RegisterToolsCommands(m_document, this);
    // Remembered with the window's own ids, so that the destructor takes these commands out of the
    // document's table as well.
    m_ownCommands << QList<int>(std::begin(kToolsCommandIds), std::end(kToolsCommandIds));

    setCentralWidget(m_client);
    m_client->installEventFilter(this);
    const ScreenFactories factories = ScreenFactoriesInUse();
    // Screen() finds a screen at its code minus one, so this order has to match the screen codes.
    m_screens = {factories.orders(m_document, *m_engine),
                 factories.delivery(m_document, *m_engine, *m_delivery->Model()), factories.designer(m_document)};
    for (int i = 0; i < 3; ++i)
        m_screens[i]->Create(m_client, m_client->rect(), i + 1);

    // Which database is in use, always in sight: a misspelt name shows here.
    m_databaseStatus = new QLabel(this);
    statusBar()->addPermanentWidget(m_databaseStatus);
    m_capture = std::make_unique<CaptureChannel>(this);
    // The busy state disables the window and grays its menus.
    CBusyApp::SetMainWindow(this);
    CBusyApp::SetGrayMenus([this](bool gray) { GrayMenus(gray); });

    resize(kDefaultWidth, kDefaultHeight);
    // Comes after the default size: a valid saved placement replaces it, otherwise the default
    // becomes the saved placement.
    ApplySavedPlacement();
    RetitleFromJob();
    ShowScreen(ScreenOrders);
    // The program's application runs the idle passes; elsewhere (tools,
    // tests) the window runs its own.
    if (!dynamic_cast<QuenvarApplication*>(QCoreApplication::instance())) {
        auto* idle = new QTimer(this);
        connect(idle, &QTimer::timeout, this, &WorkstationFrame::OnIdle);
        idle->start(kIdleIntervalMs);
    }
    // Fills the database label and command states at once instead of waiting for the first idle
    // pass.
    OnIdle();
}

// The order matters. The callbacks that capture this window are cleared first, the engine is
// stopped and delivery disabled, and only then do the screens and the objects they use go.
WorkstationFrame::~WorkstationFrame() {
    TakePlacement();
    CBusyApp::SetGrayMenus(nullptr);
    CBusyApp::SetMainWindow(nullptr);
    m_engine->Stop();
    // A running delivery task is cancelled before the controller waits for it.
    m_delivery->enable(false);
    // The screens listen to the engine and show the delivery's model: they
    // go before either does.
    for (CChildFrame*& screen : m_screens) {
        delete screen;
        screen = nullptr;
    }
    // Clears the print engine only if it wraps this window's engine; one registered by someone
    // else stays.
    if (auto* registered = dynamic_cast<CQuenvarPrintEngine*>(CurrentPrintEngine().get());
        registered && &registered->Engine() == m_engine.get())
        SetPrintEngine(nullptr);
    m_delivery.reset();
    ProgramEventSource().Unadvise(this);
    delete m_print;
    m_print = nullptr;
    // The handlers capture this window, so they must not stay in a document that lives on.
    for (int id : qAsConst(m_ownCommands))
        m_document.Commands().Remove(id);
    SetMainFrame(nullptr);
}

void WorkstationFrame::AddOwnCommands() {
    CommandTable& commands = m_document.Commands();
    // The window's own commands go into the document's table too, so that
    // they run guarded like every other; the window takes them out again.
    m_ownCommands << ID_OPTIONS << ID_COLOR_MANAGEMENT << ID_APP_EXIT << ID_APP_ABOUT << ID_HELP_TEMPLATE_REPORT
                  << ID_REFRESH_IN_BACKGROUND << ID_SHOW_ORDERS << ID_SHOW_DELIVERY << ID_SHOW_DESIGNER
                  << ID_DESIGNER_OPTIONS;
    commands.Add(ID_OPTIONS, [this] { GetOptions().RunDialog(this, 0); });
    commands.Add(ID_DESIGNER_OPTIONS, [this] { ShowDesignerOptions(this); });
    commands.Add(ID_COLOR_MANAGEMENT, [this] { RunColorManagementDialog(this); });
    // Exit is offered under the same condition that closeEvent checks: no back-end, or one that is
    // not busy. The back-end is tested first, so IsBusy() is asked only when there is one.
    commands.Add(
            ID_APP_EXIT, [this] { close(); },
            [this](CommandTable::State& state) { state.enabled = !m_document.GetBackend() || !m_document.IsBusy(); });
    commands.Add(ID_APP_ABOUT, [this] {
        ShowSplash(false, this);
        WaitForSplash();
    });
    commands.Add(ID_HELP_TEMPLATE_REPORT, [this] { RunTemplateReport(*m_engine, this); });
    // The command flips the option and the check mark is read back from that same option, so the
    // two cannot drift apart.
    commands.Add(
            ID_REFRESH_IN_BACKGROUND,
            [] { GetOptions().YxoPortalEnableRefresh = !GetOptions().YxoPortalEnableRefresh; },
            [](CommandTable::State& state) { state.checked = GetOptions().YxoPortalEnableRefresh; });
    for (int code : {ScreenOrders, ScreenDelivery, ScreenDesigner}) {
        commands.Add(
                ScreenCommand(code), [this, code] { ShowScreen(code); },
                [this, code](CommandTable::State& state) { state.checked = m_current == code; });
    }
}

// Gives null for a code outside the range, which callers use to mean that no screen is current.
CChildFrame* WorkstationFrame::Screen(int code) const {
    return code >= ScreenOrders && code <= ScreenDesigner ? m_screens[code - 1] : nullptr;
}

// Returns false for an unknown code and leaves the current screen alone; asking for the screen
// already shown succeeds without rebuilding anything.
bool WorkstationFrame::ShowScreen(int code) {
    CChildFrame* screen = Screen(code);
    if (!screen)
        return false;
    if (code == m_current)
        return true;
    if (CChildFrame* active = Screen(m_current))
        active->Hide();
    // Set before the menus are built, because CommandsFor looks in the current screen's table
    // first; otherwise the new items would be bound to the old screen's commands.
    m_current = code;
    BuildMenus(screen->GetScreenMenuId());
    screen->setGeometry(m_client->rect());
    screen->Show();
    UpdateCommands();
    return true;
}

void WorkstationFrame::BuildMenus(int menuId) {
    QMenuBar* bar = menuBar();
    // Clearing the bar removes only the menus' actions, not the menus. They are deleted later
    // because the switch may have been started from an item of one of them.
    for (QAction* action : bar->actions()) {
        if (QMenu* menu = action->menu())
            menu->deleteLater();
    }
    bar->clear();
    qDeleteAll(m_accelerators);
    m_accelerators.clear();
    // These point to items of the old menus and would dangle once those are deleted.
    m_recentFiles.clear();

    // The keys the new menu's items show; the old menus are still children
    // of the bar until they are deleted, so their keys do not count.
    QList<QKeySequence> shown;
    for (const ScreenMenu& definition : ScreenMenus(menuId)) {
        QMenu* menu = AddMenu(tr(definition.title));
        for (const ScreenMenuItem& item : definition.items) {
            if (item.id == 0) {
                menu->addSeparator();
                continue;
            }
            AddCommand(menu, item.id, tr(item.text));
            const QKeySequence key(QLatin1String(item.key));
            // AddCommand has just appended exactly one action, so the last one is this item's.
            menu->actions().last()->setShortcut(key);
            if (!key.isEmpty())
                shown << key;
            // The first recent-file item found connects its menu, once per build, so the list is
            // brought up to date each time that menu opens.
            if (item.id >= ID_FILE_MRU_FILE1 && item.id <= ID_FILE_MRU_LAST) {
                if (m_recentFiles.isEmpty())
                    connect(menu, &QMenu::aboutToShow, this, &WorkstationFrame::ShowRecentFiles);
                m_recentFiles << menu->actions().last();
            }
        }
    }
    ShowRecentFiles();
    // Keys without a menu item get actions of their own.
    for (const ScreenAccelerator& accelerator : ScreenAccelerators(menuId)) {
        const QKeySequence key(QLatin1String(accelerator.key));
        // Qt treats a shortcut held by two active actions as ambiguous and triggers neither. If a
        // menu item already has Ctrl+P, the accelerator row for Ctrl+P is skipped; of two rows
        // with the same key the first wins.
        if (shown.contains(key))
            continue;
        shown << key;
        auto* action = new QAction(this);
        action->setShortcut(key);
        // Added to the window itself, because a shortcut works only while its action belongs to a
        // widget.
        addAction(action);
        CommandsFor(accelerator.id).Bind(accelerator.id, action);
        m_accelerators << action;
    }
    // New menus start enabled. When a rebuild happens in the busy state they are grayed here,
    // since GrayMenus returns early when its state has not changed.
    if (m_grayed)
        for (QAction* action : bar->actions())
            action->setEnabled(false);
}

void WorkstationFrame::ShowRecentFiles() {
    const QStringList& entries = ApplicationRecentFiles().Entries();
    for (int i = 0; i < m_recentFiles.size(); ++i) {
        QAction* item = m_recentFiles.at(i);
        item->setText(i < entries.size() ? RecentFileMenuText(i, entries.at(i)) : tr("Recent File"));
        // The first item stays visible even without entries, as a placeholder. With two entries
        // and four items, the first two show files and the last two are hidden.
        item->setVisible(i < entries.size() || i == 0);
    }
}

QMenu* WorkstationFrame::AddMenu(const QString& title) {
    return menuBar()->addMenu(title);
}

// The one way the window adds a menu item: bound to a command of the
// document's table, whose guard reports what the command throws.
void WorkstationFrame::AddCommand(QMenu* menu, int id, const QString& text) {
    QAction* action = menu->addAction(text);
    // Qt ignores a checked state on an action that is not checkable, so each command whose state
    // sets a check mark has to be listed here.
    if (id == ID_BACKGROUND_PRINTING || id == ID_REFRESH_IN_BACKGROUND || ScreenCommand(ScreenOrders) == id ||
        id == ID_SHOW_DELIVERY || id == ID_SHOW_DESIGNER)
        action->setCheckable(true);
    CommandsFor(id).Bind(id, action);
}

// A screen's own command takes precedence over the document's command of the same id, so one id
// can act differently from screen to screen.
CommandTable& WorkstationFrame::CommandsFor(int id) {
    if (CChildFrame* screen = Screen(m_current))
        if (CommandTable* own = screen->GetScreenCommands())
            if (own->Contains(id))
                return *own;
    return m_document.Commands();
}

void WorkstationFrame::UpdateCommands() {
    m_document.Commands().UpdateActions();
    if (CChildFrame* screen = Screen(m_current))
        if (CommandTable* own = screen->GetScreenCommands())
            own->UpdateActions();
}

void WorkstationFrame::GrayMenus(bool gray) {
    if (gray == m_grayed)
        return;
    m_grayed = gray;
    for (QAction* action : menuBar()->actions())
        action->setEnabled(!gray);
    // The delivery screen is not in this list, so graying does not touch it.
    for (int code : {ScreenOrders, ScreenDesigner})
        if (CChildFrame* screen = Screen(code))
            screen->setEnabled(!gray);
}

bool WorkstationFrame::EnableBackgroundPrinting(bool on) {
    return m_print->EnableBackgroundPrinting(on);
}

bool WorkstationFrame::IsBackgroundPrinting() const {
    return m_print->IsBackgroundPrinting();
}

// The screens and the engine already exist; this registers the engine for printing and sets the
// work going. The print engine shares ownership of the engine, so printing and the screens use the
// same object.
void WorkstationFrame::OnStartupComplete() {
    // Print walks the engine the screens show, so it sees their selection.
    SetPrintEngine(std::make_shared<CQuenvarPrintEngine>(m_engine));
    m_engine->Start();
    m_delivery->Start();
    // The factories may supply another kind of screen, in which case this wiring is left out. The
    // check boxes are read once first, because the signals report only later changes.
    if (auto* delivery = dynamic_cast<QuenvarDigitalDeliveryFrame*>(Screen(ScreenDelivery))) {
        m_delivery->enable(delivery->IsProcessChecked());
        m_delivery->autoAddToQueue(delivery->IsAutoAddChecked());
        delivery->ConnectWindow(SIGNAL(enabledChanged(bool)), m_delivery.get(), SLOT(enable(bool)));
        delivery->ConnectWindow(SIGNAL(autoAddChanged(bool)), m_delivery.get(), SLOT(autoAddToQueue(bool)));
    }
    RetitleFromJob();
}

void WorkstationFrame::EnableQueueView(bool enable) {
    if (auto* orders = dynamic_cast<CQuenvarFrame*>(Screen(ScreenOrders)))
        orders->EnableQueueView(enable);
}

void WorkstationFrame::RetitleFromJob() {
    SetFrameBaseTitle(this, QStringLiteral("Quenvar: ") + GetOptions().SqlDbName);
    SetFrameTitle(this, m_document.IsJobOpen() ? m_document.GetJobTitle() : QString());
}

QString WorkstationFrame::DatabaseStatus() const {
    return m_databaseStatus->text();
}

void WorkstationFrame::OnIdle() {
    UpdateCommands();
    const QString database = DatabaseStatusText();
    // The text is compared first, so the label is not set again on every pass when nothing has
    // changed.
    if (m_databaseStatus->text() != database)
        m_databaseStatus->setText(database);
}

long WorkstationFrame::OnEvent(EventSource*, Event* event) {
    // The SQL back-end can always create jobs, so the window never refuses
    // an exit itself.
    if (EventIs<IdleTimeEvent>(event))
        OnIdle();
    return 0;
}

// Keys that type text go to the document's queue one character at a time, so an event with the
// text "ab" makes two calls. Keys without text, such as the arrows, get Qt's usual handling.
void WorkstationFrame::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty()) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    for (const QChar character : text)
        m_document.SendQueueKey(character.unicode(), shift, 1);
    event->accept();
}

// Both refusals come before any change: a busy document or a sink's veto keeps the window open
// with its job untouched. Only after that is the job closed and the placement recorded.
void WorkstationFrame::closeEvent(QCloseEvent* event) {
    if (m_document.GetBackend() && m_document.IsBusy()) {
        event->ignore();
        return;
    }
    if (!QuenvarApplication::CanExit()) {
        event->ignore();
        return;
    }
    if (m_document.IsJobOpen())
        m_document.CloseJob();
    TakePlacement();
    event->accept();
}

// No layout manages the screens, so they are fitted to the client area by hand, hidden ones
// included. The filter is installed before the screens are created, hence the null test. The event
// still goes on to its receiver.
bool WorkstationFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_client && event->type() == QEvent::Resize)
        for (CChildFrame* screen : m_screens)
            if (screen)
                screen->setGeometry(m_client->rect());
    return QMainWindow::eventFilter(watched, event);
}

void WorkstationFrame::ApplySavedPlacement() {
    const WindowPlacement& placement = SavedPlacement();
    if (!placement.IsValid()) {
        TakePlacement();
        return;
    }
    // The saved right and bottom lie one past the last pixel, while QRect's corner is the last
    // pixel itself. With left 100 and right 1124 the rectangle spans 100 to 1123, a width of 1024.
    const QRect normal(QPoint(placement.left, placement.top), QPoint(placement.right - 1, placement.bottom - 1));
    if (normal.isValid())
        setGeometry(normal);
}

void WorkstationFrame::TakePlacement() {
    WindowPlacement placement;
    placement.length = WindowPlacement::kBytes;
    placement.showCommand = isMaximized()   ? WindowPlacement::kShowMaximized
                            : isMinimized() ? WindowPlacement::kShowMinimized
                                            : WindowPlacement::kShowNormal;
    // For a visible window this is the size it has when neither maximised nor minimised, so
    // restoring does not bring back the full-screen size. The 1 added below undoes the subtraction
    // in ApplySavedPlacement.
    const QRect normal = isVisible() ? normalGeometry() : geometry();
    placement.left = normal.left();
    placement.top = normal.top();
    placement.right = normal.right() + 1;
    placement.bottom = normal.bottom() + 1;
    SavedPlacement() = placement;
}
