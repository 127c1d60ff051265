// The shell's own tests run inside the program's application object, which
// a process holds once.
#include "app/Application.h"
#include "base/ui/MessageBoxes.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QuenvarApplication app(argc, argv);
    InstallMessageBoxes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
