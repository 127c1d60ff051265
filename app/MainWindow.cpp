/*
 * Builds a window whose menu items are bound to commands in the document's command table, then
 * keeps them current by running the table's update rules on a timer. The constructor puts the
 * window's own, print and tools commands into the table before it makes their menu items, and the
 * destructor takes out the ids gathered in m_ownCommands. Characters that reach the window
 * unhandled go on to the document's queue views. The same idle pass that updates the commands also
 * keeps the database name in the status bar.
 */
#include "app/MainWindow.h"

#include "app/DatabaseStatus.h"
#include "app/ToolsMenu.h"
#include "base/Options.h"
#include "app/PrintCommands.h"
#include "base/CommandTable.h"
#include "document/job/FileCommands.h"
#include "document/job/FrameTitle.h"
#include "document/TheDocument.h"
#include "document/images/ImageSelection.h"
#include "render/ui/ColorManagementDialog.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

namespace {
// The idle pass that runs the commands' update rules.
constexpr int kIdleIntervalMs = 250;
} // namespace

MainWindow::MainWindow(CTheDocument& document, QWidget* parent)
    : QMainWindow(parent), m_document(document), m_idleTimer(new QTimer(this)) {
    SetMainFrame(this);
    SetFrameBaseTitle(this, QStringLiteral("Quenvar"));
    SetFrameTitle(this, QString());

    QMenu* file = menuBar()->addMenu(tr("&File"));
    AddCommand(file, ID_FILE_NEW, tr("&New job..."), QKeySequence::New);
    AddCommand(file, ID_FILE_OPEN, tr("&Open job..."), QKeySequence::Open);
    AddCommand(file, ID_FILE_CLOSE, tr("&Close"));
    file->addSeparator();
    AddCommand(file, ID_FILE_DELETE, tr("&Delete job"));
    file->addSeparator();
    // Made before the three print items are bound, because its constructor is what adds their
    // commands to the table. The window is its parent and so deletes it, and its own destructor
    // removes those commands; that is why their ids are not in m_ownCommands.
    m_print = new PrintCommands(m_document, this, [this] { OnIdle(); });
    AddCommand(file, ID_PRINT, tr("&Print"), QKeySequence(Qt::CTRL | Qt::Key_P));
    AddCommand(file, ID_BACKGROUND_PRINTING, tr("&Background printing"),
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    // This must directly follow the call that adds the background printing item, since last()
    // picks the newest action. Without it the checked state set by the command's update rule would
    // show no check mark.
    file->actions().last()->setCheckable(true);
    AddCommand(file, ID_FILE_PRINT_SETUP, tr("Print set&up ..."));
    file->addSeparator();
    // The window's own commands go into the document's table too, so that
    // they run guarded like every other; the window takes them out again.
    m_ownCommands << ID_OPTIONS << ID_COLOR_MANAGEMENT << ID_APP_EXIT;
    m_document.Commands().Add(ID_OPTIONS, [this] { GetOptions().RunDialog(this, 0); });
    AddCommand(file, ID_OPTIONS, tr("Options ..."));
    m_document.Commands().Add(ID_COLOR_MANAGEMENT, [this] { RunColorManagementDialog(this); });
    AddCommand(file, ID_COLOR_MANAGEMENT, tr("Color management ..."));
    file->addSeparator();
    // Exit is disabled only while a backend exists and the document is busy; with no backend,
    // IsBusy is not asked.
    m_document.Commands().Add(
            ID_APP_EXIT, [this] { close(); },
            [this](CommandTable::State& state) { state.enabled = !m_document.GetBackend() || !m_document.IsBusy(); });
    AddCommand(file, ID_APP_EXIT, tr("E&xit"), QKeySequence::Quit);

    QMenu* subjects = menuBar()->addMenu(tr("&Subjects"));
    AddCommand(subjects, ID_LOOKUP_SUBJECT, tr("&Look up subject..."));

    QMenu* images = menuBar()->addMenu(tr("&Images"));
    AddCommand(images, ID_EDIT_IMAGE, tr("&Edit image ..."), QKeySequence(Qt::CTRL | Qt::Key_E));

    QMenu* tools = menuBar()->addMenu(tr("&Tools"));
    RegisterToolsCommands(m_document, this);
    // The tools handlers are removed by the same loop in the destructor as the window's own.
    m_ownCommands << QList<int>(std::begin(kToolsCommandIds), std::end(kToolsCommandIds));
    AddCommand(tools, ID_TEMPLATE_REPORT, tr("&Template report ..."));
    AddCommand(tools, ID_EDIT_ASPECT_RATIOS, tr("&Aspect ratios ..."));
    AddCommand(tools, ID_EDIT_MULTI_LAYOUTS, tr("&Multi-layouts ..."));

    auto* placeholder = new QLabel(tr("Open a job with File > Open job, or create one with File > New job."), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
    // Which database is in use, always in sight: a misspelt name shows here.
    m_databaseStatus = new QLabel(this);
    statusBar()->addPermanentWidget(m_databaseStatus);
    resize(1024, 768);

    connect(m_idleTimer, &QTimer::timeout, this, &MainWindow::OnIdle);
    m_idleTimer->start(kIdleIntervalMs);
    // The first timeout comes only after 250 ms, so this call sets the item states and database
    // name at once. It has to come after m_databaseStatus is made, because OnIdle reads that
    // label.
    OnIdle();
}

// The handlers capture this window while the table belongs to the document, so they must not
// outlive the window. The document in turn has to outlive the window, including the deletion of
// its children, as PrintCommands still uses the table then.
MainWindow::~MainWindow() {
    for (int id : qAsConst(m_ownCommands))
        m_document.Commands().Remove(id);
    SetMainFrame(nullptr);
}

QString MainWindow::DatabaseStatus() const {
    return m_databaseStatus->text();
}

// Keys without text, such as arrows or a bare Shift, take the normal Qt path. Otherwise each
// UTF-16 unit is sent on its own: Shift+A arrives as the text "A" and makes one call with 65 and
// shift true.
void MainWindow::keyPressEvent(QKeyEvent* event) {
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

void MainWindow::OnIdle() {
    m_document.Commands().UpdateActions();
    const QString database = DatabaseStatusText();
    if (m_databaseStatus->text() != database)
        m_databaseStatus->setText(database);
}

// The one way the window adds a menu item: bound to a command of the
// document's table, whose guard reports what the command throws.
void MainWindow::AddCommand(QMenu* menu, int id, const QString& text, const QKeySequence& shortcut) {
    QAction* action = menu->addAction(text);
    action->setShortcut(shortcut);
    // The prompt is "status text\ntool tip".
    const QString prompt = FileCommandPrompt(id);
    // A prompt without a line break gives an empty second section, and QAction then falls back to
    // the item's text as its tool tip.
    action->setStatusTip(prompt.section(QLatin1Char('\n'), 0, 0));
    action->setToolTip(prompt.section(QLatin1Char('\n'), 1, 1));
    m_document.Commands().Bind(id, action);
}
