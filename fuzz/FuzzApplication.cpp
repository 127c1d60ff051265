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

// Leaks that are not ours. Qt's offscreen platform keeps its screen to the
// end of the process: the leak checker run at exit would report it for
// every file replayed alone. libgsf (1.14.50) loses the directory entries
// of some damaged compound files it opens, a few hundred bytes each, inside
// gsf_infile_msole_new; the leak checker sees that name only through full
// stacks of each allocation (GLib keeps no frame pointers).
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libqoffscreen.so\nleak:QScreen::QScreen\nleak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\nleak:gsf_infile_msole_new\n";
}
