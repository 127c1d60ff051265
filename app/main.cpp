// The Quenvar workstation. Start-up connects to the job database (creating
// its schema when the database is new); the screens arrive with the
// application shell.
#include "base/sql/JobDatabase.h"
#include "base/sql/MySql.h"
#include "base/SystemUtils.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QSettings>

namespace {

// First start on this account: point the connection at the local server
// (the socket that MYSQL_UNIX_PORT names, or the system's), as the login
// user, on the database "quenvar".
void SeedConnectionSettings()
{
    sql::ConnectionSettings settings = sql::LoadConnectionSettings();
    if (!settings.host.isEmpty())
        return;
    settings.host = QStringLiteral("localhost");
    settings.user = GetUserNameText();
    settings.database = QStringLiteral("quenvar");
    sql::StoreConnectionSettings(settings);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brevamont"));
    QApplication::setApplicationName(QStringLiteral("Quenvar"));
    QSettings::setDefaultFormat(QSettings::IniFormat);

    if (!sql::InitLibrary())
        return 1;
    SeedConnectionSettings();
    if (!sql::OpenDatabase(nullptr)) {
        sql::EndLibrary();
        return 1;
    }

    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Quenvar - %1").arg(sql::OpenDatabaseName()));
    auto* label = new QLabel(QStringLiteral("No job open"), &frame);
    label->setAlignment(Qt::AlignCenter);
    frame.setCentralWidget(label);
    frame.resize(1024, 768);
    frame.show();
    const int result = app.exec();
    sql::EndLibrary();
    return result;
}
