#include "base/ui/Busy.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QProgressDialog>
#include <QScreen>
#include <QStringList>
#include <QWidget>

namespace {

// What the dialog showed before a level began, restored when it ends.
struct LevelEntry {
    QString text;
    int minimum;
    int maximum;
    int value;
};

// The one program-wide busy state (user-interface thread only).
struct BusyState {
    QPointer<QWidget> mainWindow;
    std::function<void(bool)> grayMenus;
    QWidget* host = nullptr; // owns the dialog
    QProgressDialog* dialog = nullptr;
    bool wasDisabled = false;
    int level = 0;
    QList<LevelEntry> levels;
};

BusyState& State() {
    static BusyState state;
    return state;
}

void UpdateLabel() {
    BusyState& s = State();
    if (!s.dialog)
        return;
    QStringList lines;
    for (const LevelEntry& entry : s.levels)
        lines << entry.text;
    s.dialog->setLabelText(lines.join(QLatin1Char('\n')));
    // Let the dialog repaint while the operation keeps the thread busy.
    QCoreApplication::processEvents();
}

void RepaintMainWindow() {
    if (QWidget* window = State().mainWindow)
        window->repaint();
}

void BeginOutermostLevel(int delaySeconds) {
    BusyState& s = State();
    delete s.host; // a host left over from an earlier state
    s.host = nullptr;
    // Without a widget application (a command-line run) there is nothing to
    // show; the levels are still counted.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    s.host = new QWidget(nullptr, Qt::Window);
    QWidget* window = s.mainWindow;
    if (window) {
        // The host stands over the main window so that the dialog centres
        // there; it is not a child, since disabling the window would disable
        // the dialog too.
        s.host->setGeometry(window->frameGeometry());
        s.wasDisabled = !window->isEnabled();
        window->setEnabled(false);
    } else {
        // No main window yet (the job database is made at start-up): the
        // host covers the screen, so that the dialog comes up in its middle.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            s.host->setGeometry(screen->availableGeometry());
        s.wasDisabled = false;
    }

    s.dialog = new QProgressDialog(s.host);
    s.dialog->setWindowFlags(s.dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    s.dialog->setWindowModality(Qt::WindowModal);
    s.dialog->setAutoReset(false);
    s.dialog->setAutoClose(false);
    // setValue(minimum) starts the dialog's clock, so the minimum duration
    // set next counts from now.
    s.dialog->setValue(s.dialog->minimum());
    s.dialog->setMinimumDuration(delaySeconds * 1000);
    s.dialog->setRange(0, 0); // an indeterminate busy bar

    if (s.grayMenus)
        s.grayMenus(true);
}

void EndOutermostLevel() {
    BusyState& s = State();
    if (s.grayMenus && s.dialog) // grayed only when the level began with a dialog
        s.grayMenus(false);
    delete s.dialog;
    s.dialog = nullptr;
    if (QWidget* window = s.mainWindow) {
        if (!s.wasDisabled)
            window->setEnabled(true);
    }
    delete s.host;
    s.host = nullptr;
}

} // namespace

CBusyApp::CBusyApp(const QString& text, int delaySeconds) {
    BusyState& s = State();
    if (s.level++ == 0)
        BeginOutermostLevel(delaySeconds);
    if (s.dialog)
        s.levels.append({text, s.dialog->minimum(), s.dialog->maximum(), s.dialog->value()});
    else
        s.levels.append({text, 0, 0, 0});
    UpdateLabel();
    RepaintMainWindow();
}

CBusyApp::~CBusyApp() {
    BusyState& s = State();
    if (!s.levels.isEmpty()) {
        const LevelEntry entry = s.levels.takeLast();
        if (s.dialog) {
            s.dialog->setRange(entry.minimum, entry.maximum);
            s.dialog->setValue(entry.value);
        }
        UpdateLabel();
    }
    if (--s.level == 0)
        EndOutermostLevel();
    RepaintMainWindow();
}

void CBusyApp::SetText(const QString& text) {
    BusyState& s = State();
    if (s.levels.isEmpty())
        return;
    s.levels.last().text = text;
    UpdateLabel();
}

void CBusyApp::SetPercent(int percent) {
    BusyState& s = State();
    if (!s.dialog)
        return;
    s.dialog->setRange(0, 100);
    s.dialog->setValue(percent);
}

bool CBusyApp::IsCancelled() {
    const BusyState& s = State();
    return s.dialog && s.dialog->wasCanceled();
}

void CBusyApp::SetMainWindow(QWidget* window) {
    State().mainWindow = window;
}

void CBusyApp::SetGrayMenus(std::function<void(bool)> grayMenus) {
    State().grayMenus = std::move(grayMenus);
}

QProgressDialog* CBusyApp::Dialog() {
    return State().dialog;
}

int CBusyApp::Level() {
    return State().level;
}

void InstallBusyState() {
    SetDefaultBusyFactory([](const QString& text, int delaySeconds) -> std::unique_ptr<CProgress> {
        return std::make_unique<CBusyApp>(text, delaySeconds);
    });
}
