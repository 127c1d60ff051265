// The Quenvar workstation. Start-up connects to the job database (creating
// its schema when the database is new), makes the job document on the SQL
// back-end and shows the main window with the File commands; the three
// screens arrive with the application shell.
#include "app/BarcodeEventFilter.h"
#include "app/MainWindow.h"
#include "app/Registrations.h"
#include "app/StartupJob.h"
#include "base/SystemUtils.h"
#include "document/schema/JobDatabase.h"
#include "base/sql/MySql.h"
#include "document/TheDocument.h"
#include "document/sql/TheDocumentSQL.h"
#include "orders/engine/QuenvarPrintEngine.h"

#include <QApplication>
#include <QSettings>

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

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brevamont"));
    QApplication::setApplicationName(QStringLiteral("Quenvar"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    // A scanner typing into any window becomes barcode events.
    BarcodeEventFilter barcodes;
    app.installEventFilter(&barcodes);

    RegisterWorkstationParts();
    LoadStartupOptions();
    if (!sql::InitLibrary())
        return 1;
    SeedConnectionSettings();
    if (!sql::OpenDatabase(nullptr)) {
        sql::EndLibrary();
        return 1;
    }

    // The production engine prints orders; it holds the connection until the end.
    RegisterQuenvarPrintEngine();
    int result = 0;
    {
        CTheDocumentSQL::RegisterBackendFactory();
        CTheDocument document(1);
        MainWindow frame(document);
        frame.show();
        // A job named on the command line is opened at once.
        const QStringList args = QApplication::arguments();
        if (args.size() > 1)
            OpenStartupJob(document, args.at(1));
        result = app.exec();
    }
    SaveShutdownSettings();
    SetPrintEngine(nullptr);
    sql::EndLibrary();
    return result;
}
