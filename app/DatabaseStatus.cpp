/*
 * Words the status from the current connection; a missing connection, one of another type or a
 * closed one all give "No database", and only an open one is asked for names.
 */
#include "app/DatabaseStatus.h"

#include "document/schema/JobDatabase.h"
#include "base/sql/MySql.h"

#include <QCoreApplication>

QString DatabaseStatusText() {
    const auto* connection = dynamic_cast<const sql::MySql*>(sql::GetConnection().get());
    if (!connection || !connection->IsOpen())
        return QCoreApplication::translate("DatabaseStatus", "No database");
    return QCoreApplication::translate("DatabaseStatus", "Database: %1 on %2")
            .arg(sql::OpenDatabaseName(), sql::OpenDatabaseHost());
}
