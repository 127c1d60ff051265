// The shell's own tests run inside the program's application object, which
// a process holds once; settings and data go to a private folder, as in
// every test executable.
#include "app/Application.h"
#include "base/ui/MessageBoxes.h"
#include "tests/support/PrivateUserFolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrivateUserFolders userFolders;
    // The application object is made in memory holding no valid bool: events
    // reach notify() while it is still being made, and under the undefined
    // behaviour sanitizer a flag read there before its initialiser fails
    // every run rather than only where the stack happens to be dirty.
    alignas(QuenvarApplication) static unsigned char storage[sizeof(QuenvarApplication)];
    std::memset(storage, 0x67, sizeof storage);
    auto* app = new (storage) QuenvarApplication(argc, argv);
    PrivateUserFolders::NameApplication();
    InstallMessageBoxes();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    app->~QuenvarApplication();
    return result;
}
