// What every reader expects of the process: a Qt application (image
// plug-ins, fonts) on the offscreen platform, settings kept out of the
// user's home.
#include "fuzz/FuzzTarget.h"

#include <QDir>
#include <QGuiApplication>
#include <QSettings>
#include <QStandardPaths>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QDir::tempPath());
    static QGuiApplication application(*argc, *argv);
    return 0;
}

// Qt's offscreen platform keeps its screen to the end of the process: the
// leak checker run at exit would report it for every file replayed alone.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libqoffscreen.so\nleak:QScreen::QScreen\nleak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n";
}
