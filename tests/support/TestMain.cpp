// Entry point of every test executable: widgets run on the offscreen
// platform so that no test needs a display; settings and data go to a
// private folder, never into the user's home; the program's message boxes
// are the defaults, as in the program.
#include "base/ui/MessageBoxes.h"
#include "tests/support/PrivateUserFolders.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrivateUserFolders userFolders;
    QApplication app(argc, argv);
    PrivateUserFolders::NameApplication();
    InstallMessageBoxes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
