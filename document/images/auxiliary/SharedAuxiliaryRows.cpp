/*
 * Clears a job's rows out of the shared auxiliary database with a fixed series of deletes on the
 * caller's connection. The bitmap deletes find their rows by joining to the job database's own
 * tables, so the call must come before the job's rows in those tables are deleted.
 */
#include "document/images/auxiliary/SharedAuxiliaryRows.h"

#include "base/sql/MySql.h"
#include "base/sql/Server.h"
#include "document/schema/JobDatabase.h"
#include "document/schema/JobSchema.h"

namespace {

// MySQL's "table doesn't exist".
constexpr int kNoSuchAuxiliaryTable = 1146;

} // namespace

void DeleteSharedAuxiliaryRows(sql::Server& connection, int jobId) {
    auto* mysql = dynamic_cast<sql::MySql*>(&connection);
    if (!mysql)
        return;
    QString database = mysql->DatabaseName();
    if (database.isEmpty())
        database = sql::OpenDatabaseName();
    if (database.isEmpty())
        return;
    const QByteArray aux = connection.QuoteIdentifier(sql::AuxiliaryDatabaseName(database));
    const QByteArray id = QByteArray::number(jobId);
    // Only ImageSizes is filtered by its own JobID; the bitmap tables are reached through the ids
    // they share with the job database.
    const QByteArray steps[] = {
            "DELETE a FROM " + aux + ".Images a INNER JOIN Images i USING (ImageID) WHERE i.JobID=" + id,
            "DELETE FROM " + aux + ".ImageSizes WHERE JobID=" + id,
            "DELETE a FROM " + aux + ".Backgrounds a INNER JOIN Backgrounds b USING (BackgroundID) WHERE b.JobID=" + id,
            "DELETE a FROM " + aux + ".Masks a INNER JOIN Masks m USING (MaskID) WHERE m.JobID=" + id,
            "DELETE a FROM " + aux + ".Graphics a INNER JOIN Graphics g USING (GraphicID) WHERE g.JobID=" + id,
    };
    // A missing table skips just its own step, while another error ends the loop.
    for (const QByteArray& step : steps) {
        try {
            connection.Execute(step);
        } catch (const sql::Error& e) {
            // A database without the image store or without the shared
            // store has no such rows.
            if (e.Code() != kNoSuchAuxiliaryTable)
                throw;
        }
    }
}
