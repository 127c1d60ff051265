// The Quenvar workstation: the splash, every module's settings, the job
// document, the main window, the connection to the job database (created
// with its schema when new), the job named on the command line, then the
// event loop; at the end every module's settings are written once.
#include "app/Application.h"
#include "app/BarcodeEventFilter.h"
#include "app/MainFrame.h"
#include "app/Registrations.h"
#include "app/Startup.h"
#include "app/TerminationSignals.h"
#include "document/TheDocument.h"
#include "base/SystemUtils.h"
#include "base/sql/MySql.h"
#include "document/schema/JobDatabase.h"
#include "platform/HeapSettings.h"
#include "print/PrintEngine.h"

#include <QSettings>

#include <cstdio>

namespace {

// First start on this account: point the connection at the local server
// (the socket that MYSQL_UNIX_PORT names, or the system's), as the login
// user, on the database "quenvar".
void SeedConnectionSettings() {
    sql::ConnectionSettings settings = sql::LoadConnectionSettings();
    if (!settings.host.isEmpty())
        return;
    settings.host = QStringLiteral("localhost");
    settings.user = GetUserNameText();
    settings.database = QStringLiteral("quenvar");
    sql::StoreConnectionSettings(settings);
}

class ProgramServices : public StartupServices {
public:
    bool OpenDatabase() override {
        SeedConnectionSettings();
        return StartupServices::OpenDatabase();
    }
    void EndLibrary() override {
        SetPrintEngine(nullptr); // the engine lets the connection go first
        StartupServices::EndLibrary();
    }
};

// Arguments as the process got them, before Qt takes its own ("-platform").
QStringList RawArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char** argv) {
    // Usage needs no display: printed before anything starts.
    if (ParseCommandLine(RawArguments(argc, argv)).help) {
        std::fputs(CommandLineUsage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    KeepFreedHeapMemory(); // before anything is drawn
    QuenvarApplication app(argc, argv);
    // A switch neither Qt nor the program knows ends it before any setting is read.
    const QString unknown = ParseCommandLine(QApplication::arguments()).unknownFlag;
    if (!unknown.isEmpty()) {
        std::fprintf(stderr, "quenvar: unknown switch \"%s\" (quenvar --help lists the switches)\n",
                     unknown.toLocal8Bit().constData());
        return 2;
    }
    QApplication::setOrganizationName(QStringLiteral("Brevamont"));
    QApplication::setApplicationName(QStringLiteral("Quenvar"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    // A scanner typing into any window becomes barcode events.
    BarcodeEventFilter barcodes;
    app.installEventFilter(&barcodes);
    RegisterWorkstationParts();

    ProgramServices services;
    Workstation workstation(services);
    int result = 1;
    if (workstation.Start(QApplication::arguments())) {
        workstation.Frame()->setAttribute(Qt::WA_QuitOnClose, true);
        InstallTerminationHandler([&workstation] { workstation.Frame()->close(); });
        result = QApplication::exec();
    }
    workstation.Shutdown();
    return result;
}
