#include "app/MainWindow.h"

#include "document/job/FileCommands.h"
#include "document/job/FrameTitle.h"
#include "document/TheDocument.h"

#include <QAction>
#include <QApplication>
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
    file->addAction(tr("E&xit"), this, &QWidget::close, QKeySequence::Quit);

    auto* placeholder = new QLabel(tr("Open a job with File > Open job, or create one with File > New job."), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
    statusBar();
    resize(1024, 768);

    connect(m_idleTimer, &QTimer::timeout, this, [this] { m_document.Commands().UpdateActions(); });
    m_idleTimer->start(kIdleIntervalMs);
    m_document.Commands().UpdateActions();
}

MainWindow::~MainWindow() {
    SetMainFrame(nullptr);
}

void MainWindow::AddCommand(QMenu* menu, int id, const QString& text, const QKeySequence& shortcut) {
    QAction* action = menu->addAction(text);
    action->setShortcut(shortcut);
    // The prompt is "status text\ntool tip".
    const QString prompt = FileCommandPrompt(id);
    action->setStatusTip(prompt.section(QLatin1Char('\n'), 0, 0));
    action->setToolTip(prompt.section(QLatin1Char('\n'), 1, 1));
    m_document.Commands().Bind(id, action);
}
