// The shell's own tests run inside the program's application object, which
// a process holds once; settings and data go to a private folder, as in
// every test executable.
#include "app/Application.h"
#include "base/ui/MessageBoxes.h"
#include "tests/support/PrivateUserFolders.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrivateUserFolders userFolders;
    QuenvarApplication app(argc, argv);
    PrivateUserFolders::NameApplication();
    InstallMessageBoxes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
