// The lab's day runs in the program's own application object, with the
// program's names and settings format; settings and data go to a private
// folder, as in every test executable.
#include "app/Application.h"
#include "app/Registrations.h"
#include "base/ui/MessageBoxes.h"
#include "tests/support/PrivateUserFolders.h"

#include <QSettings>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrivateUserFolders userFolders;
    QuenvarApplication app(argc, argv);
    PrivateUserFolders::NameApplication();
    QSettings::setDefaultFormat(QSettings::IniFormat);
    InstallMessageBoxes();
    RegisterWorkstationParts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
