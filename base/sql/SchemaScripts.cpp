#include "base/sql/SchemaScripts.h"

#include "base/errors/Exception.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/SqlScript.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace sql {

namespace {

// The (kind, name) rows of an information_schema query.
QList<QPair<QString, QString>> KindsAndNames(Server& connection, const QByteArray& query) {
    QList<QPair<QString, QString>> rows;
    auto result = connection.Execute(query);
    Value kind, name;
    while (result->Next()) {
        result->Get(0, &kind);
        result->Get(1, &name);
        rows.append({kind.ToQString(), name.ToQString()});
    }
    return rows;
}

// Drops every table, view and routine of the current database. Only used on
// a database that was empty before the schema was applied to it.
void DropEverything(Server& connection) {
    const auto tables = KindsAndNames(
            connection, "SELECT TABLE_TYPE,TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()");
    const auto routines = KindsAndNames(
            connection,
            "SELECT ROUTINE_TYPE,ROUTINE_NAME FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA=DATABASE()");
    connection.Execute("SET FOREIGN_KEY_CHECKS=0");
    try {
        for (const auto& table : tables)
            connection.Execute(
                    (table.first == QLatin1String("VIEW") ? "DROP VIEW IF EXISTS " : "DROP TABLE IF EXISTS ") +
                    connection.QuoteIdentifier(table.second));
        for (const auto& routine : routines)
            connection.Execute((routine.first == QLatin1String("PROCEDURE") ? "DROP PROCEDURE IF EXISTS "
                                                                            : "DROP FUNCTION IF EXISTS ") +
                               connection.QuoteIdentifier(routine.second));
    } catch (...) {
        connection.Execute("SET FOREIGN_KEY_CHECKS=1");
        throw;
    }
    connection.Execute("SET FOREIGN_KEY_CHECKS=1");
}

void CreateAppliedScriptsTable(Server& connection, const QByteArray& table) {
    connection.Execute("CREATE TABLE " + table +
                       " (ScriptName VARCHAR(190) NOT NULL, AppliedAt DATETIME NOT NULL, PRIMARY KEY (ScriptName))"
                       " ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci");
}

// Records the names as applied now, all in one statement.
void RecordScripts(Server& connection, const QStringList& names, const QByteArray& table = kAppliedScriptsTable) {
    if (names.isEmpty())
        return;
    QByteArray rows;
    for (int i = 0; i < names.size(); ++i)
        rows += i ? ",(?,UTC_TIMESTAMP())" : "(?,UTC_TIMESTAMP())";
    auto statement =
            connection.Prepare("INSERT INTO " + table + " (ScriptName,AppliedAt) VALUES " + rows, names.size());
    for (int i = 0; i < names.size(); ++i)
        statement->BindValue(i, Value::FromText(names.at(i)));
    statement->Execute();
}

// The record of a database made before it is filled under another name and
// renamed in place in one step: a stop part-way leaves no record at all, so
// the next attempt starts it again, never an empty record that would make
// every script run again.
constexpr char kStartingRecordTable[] = "SchemaScriptsStarting";

void StartRecord(Server& connection, const QStringList& received) {
    connection.Execute(QByteArray("DROP TABLE IF EXISTS ") + kStartingRecordTable);
    CreateAppliedScriptsTable(connection, kStartingRecordTable);
    RecordScripts(connection, received, kStartingRecordTable);
    connection.Execute(QByteArray("RENAME TABLE ") + kStartingRecordTable + " TO " + kAppliedScriptsTable);
}

// Whether the current database has the table.
bool HasTable(Server& connection, const char* table) {
    auto statement = connection.Prepare(
            "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME=?", 1);
    statement->BindValue(0, Value::FromText(QString::fromLatin1(table)));
    return statement->Execute()->GetScalar(true).ToInt() != 0;
}

int RowCount(Server& connection, const char* table) {
    return connection.Execute(QByteArray("SELECT COUNT(*) FROM ") + table)->GetScalar(true).ToInt();
}

// A script read and split before anything is changed.
struct LoadedScript {
    QString name;
    std::vector<QByteArray> statements;
};

void CreateScriptStepsTable(Server& connection) {
    connection.Execute(QByteArray("CREATE TABLE IF NOT EXISTS ") + kScriptStepsTable +
                       " (ScriptName VARCHAR(190) NOT NULL, StatementsApplied INT NOT NULL, PRIMARY KEY (ScriptName))"
                       " ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci");
}

// How many statements of the script an earlier attempt applied; nothing
// when no attempt was begun.
std::optional<int> StatementsApplied(Server& connection, const QString& name) {
    auto statement = connection.Prepare(
            QByteArray("SELECT StatementsApplied FROM ") + kScriptStepsTable + " WHERE ScriptName=?", 1);
    statement->BindValue(0, Value::FromText(name));
    auto result = statement->Execute();
    if (!result->Next())
        return std::nullopt;
    Value count;
    result->Get(0, &count);
    return count.ToInt();
}

void RecordStatementsApplied(Server& connection, const QString& name, int count) {
    auto statement = connection.Prepare(QByteArray("INSERT INTO ") + kScriptStepsTable +
                                                " (ScriptName,StatementsApplied) VALUES (?,?)"
                                                " ON DUPLICATE KEY UPDATE StatementsApplied=VALUES(StatementsApplied)",
                                        2);
    statement->BindValue(0, Value::FromText(name));
    statement->BindValue(1, Value(count));
    statement->Execute();
}

// The script is applied: recorded, and its steps forgotten, together.
void RecordScriptDone(Server& connection, const QString& name) {
    Transaction transaction(connection);
    RecordScripts(connection, {name});
    auto forget = connection.Prepare(QByteArray("DELETE FROM ") + kScriptStepsTable + " WHERE ScriptName=?", 1);
    forget->BindValue(0, Value::FromText(name));
    forget->Execute();
    transaction.Commit();
}

// Earlier releases made the record of an older database first and filled
// it afterwards: one stopped in between left an empty record beside the
// tables of the scripts, a record that says nothing of what the database
// has. A creation stopped before its first script was recorded leaves the
// record empty too, but then that script is begun in the steps, or the
// record's own tables are all the database holds.
bool IsRecordUnfilled(Server& connection) {
    if (RowCount(connection, kAppliedScriptsTable) != 0)
        return false;
    if (HasTable(connection, kScriptStepsTable) && RowCount(connection, kScriptStepsTable) != 0)
        return false;
    auto others = connection.Prepare("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() "
                                     "AND TABLE_NAME NOT IN (?,?,?)",
                                     3);
    others->BindValue(0, Value::FromText(QString::fromLatin1(kAppliedScriptsTable)));
    others->BindValue(1, Value::FromText(QString::fromLatin1(kScriptStepsTable)));
    others->BindValue(2, Value::FromText(QString::fromLatin1(kStartingRecordTable)));
    return others->Execute()->GetScalar(true).ToInt() != 0;
}

// The refusal of a database with an unfilled record whose tables are not
// recognised: nothing tells which scripts it has, so none is applied.
[[noreturn]] void ThrowUnfilledRecord(Server& connection) {
    const QString database = connection.Execute("SELECT DATABASE()")->GetScalar(true).ToQString();
    throw CMyException(E_FAIL, QStringLiteral("The database \"%1\" has tables but an empty record of its schema "
                                              "scripts (table %2), and its tables are not those of a database of "
                                              "this program: nothing tells which scripts it has, so it is left as "
                                              "it is. Restore it from a backup, or choose another database.")
                                       .arg(database, QString::fromLatin1(kAppliedScriptsTable)));
}

// The errors with which a statement answers when it was applied already:
// an attempt may have stopped after a statement took effect but before its
// step was recorded, and the next attempt then runs it again.
bool SaysAlreadyApplied(const Error& error) {
    switch (error.Code()) {
    case 1005: // cannot create table: only for a constraint name in use
        // (errno 121), the answer of ADD CONSTRAINT ... FOREIGN KEY run again
        return error.Message().find("errno: 121 ") != std::string::npos;
    case 1050: // table already exists
    case 1051: // unknown table (dropped already)
    case 1060: // duplicate column name
    case 1061: // duplicate key name
    case 1062: // duplicate entry (rows inserted already)
    case 1091: // cannot drop: the column or key is gone already
    case 1304: // routine already exists
    case 1305: // routine does not exist (dropped already)
    case 1359: // trigger already exists
    case 1826: // duplicate foreign key constraint name
        return true;
    default:
        return false;
    }
}

// The statement as a failure message names it: its first words.
QString StatementHead(const QByteArray& statement) {
    constexpr int kShown = 80;
    const QString text = QString::fromUtf8(statement).simplified();
    return text.size() <= kShown ? text : text.left(kShown) + QStringLiteral("...");
}

// Applies the statements of the script that no earlier attempt applied,
// recording each step, then records the script; beforeDone runs just before
// that record (an attempt stopped before it runs it again).
void ApplyScript(Server& connection, const LoadedScript& script, const AfterScripts& beforeDone = {}) {
    const std::optional<int> begun = StatementsApplied(connection, script.name);
    const int first = begun.value_or(0);
    if (!begun)
        RecordStatementsApplied(connection, script.name, 0);
    const int count = static_cast<int>(script.statements.size());
    for (int i = first; i < count; ++i) {
        try {
            connection.Execute(script.statements[std::size_t(i)]);
        } catch (const Error& e) {
            // Only the statement an earlier attempt may have applied unrecorded.
            if (!(begun && i == first && SaysAlreadyApplied(e)))
                throw CMyException(E_FAIL, QStringLiteral("The schema script %1 could not be applied: its "
                                                          "statement %2 of %3 (%4) failed: %5")
                                                   .arg(script.name, QString::number(i + 1), QString::number(count),
                                                        StatementHead(script.statements[std::size_t(i)]),
                                                        QString::fromUtf8(e.what())));
        }
        RecordStatementsApplied(connection, script.name, i + 1);
    }
    if (beforeDone)
        beforeDone(connection);
    RecordScriptDone(connection, script.name);
}

// Applies the scripts the database has not recorded, in order, each in its
// own step; after runs before the last one is recorded, so that an attempt
// stopped after the scripts but before it completes it next time.
QStringList ApplyMissingScripts(Server& connection, const std::vector<LoadedScript>& loaded, const AfterScripts& after,
                                const ScriptProgress& progress) {
    const QStringList recordedList = AppliedScripts(connection);
    const QSet<QString> recorded(recordedList.begin(), recordedList.end());
    std::vector<const LoadedScript*> missing;
    for (const LoadedScript& script : loaded)
        if (!recorded.contains(script.name))
            missing.push_back(&script);
    // Also when nothing is missing: a database an earlier release made, or
    // one upgraded before the steps were kept, gets the tables a new one has
    // (and one that has them sees no schema statement).
    if (!HasTable(connection, kScriptStepsTable))
        CreateScriptStepsTable(connection);
    if (missing.empty())
        return {};
    QStringList applied;
    for (const LoadedScript* script : missing) {
        if (progress)
            progress(script->name, applied.size() + 1, int(missing.size()));
        try {
            ApplyScript(connection, *script, script == missing.back() ? after : AfterScripts());
        } catch (const CMyException&) {
            throw;
        } catch (const std::exception& e) {
            throw CMyException(E_FAIL, QStringLiteral("The schema script %1 could not be applied: %2")
                                               .arg(script->name, QString::fromUtf8(e.what())));
        }
        applied << script->name;
    }
    return applied;
}

std::vector<LoadedScript> LoadScripts(const QStringList& scripts) {
    std::vector<LoadedScript> loaded;
    for (const QString& script : scripts)
        loaded.push_back({ScriptName(script), SplitSqlScript(ReadScript(script))});
    return loaded;
}

} // namespace

bool HasScriptRecord(Server& connection) {
    return HasTable(connection, kAppliedScriptsTable);
}

QString ScriptName(const QString& path) {
    return QFileInfo(path).fileName();
}

QStringList AppliedScripts(Server& connection) {
    QStringList names;
    if (!HasScriptRecord(connection))
        return names;
    auto result =
            connection.Execute(QByteArray("SELECT ScriptName FROM ") + kAppliedScriptsTable + " ORDER BY ScriptName");
    Value name;
    while (result->Next()) {
        result->Get(0, &name);
        names << name.ToQString();
    }
    return names;
}

QByteArray ReadScript(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CMyException(E_FAIL, QStringLiteral("The schema script %1 cannot be read.").arg(path));
    return file.readAll();
}

QStringList ScriptsOfFolder(const QString& path) {
    const QDir folder(path);
    QStringList scripts;
    for (const QString& name : folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        scripts << folder.filePath(name);
    return scripts;
}

namespace {

// Runs GET_LOCK or RELEASE_LOCK on the schema lock's name of the database
// (the current one when empty); the answer.
int RunSchemaLockCall(Server& connection, const char* call, const char* wait, const QString& database) {
    const QByteArray name = database.isEmpty() ? QByteArray("DATABASE()") : QByteArray("?");
    auto statement =
            connection.Prepare(QByteArray("SELECT ") + call + "(CONCAT('Quenvar schema '," + name + ")" + wait + ")",
                               database.isEmpty() ? 0 : 1);
    if (!database.isEmpty())
        statement->BindValue(0, Value::FromQString(database));
    return statement->Execute()->GetScalar(true).ToInt();
}

} // namespace

SchemaLock::SchemaLock(Server& connection) : SchemaLock(connection, QString()) {}

SchemaLock::SchemaLock(Server& connection, const QString& database) : m_connection(connection), m_database(database) {
    if (RunSchemaLockCall(m_connection, "GET_LOCK", ",60", m_database) != 1)
        throw CMyException(E_FAIL, QStringLiteral("The database schema is being changed elsewhere; try again later."));
}

SchemaLock::~SchemaLock() {
    try {
        RunSchemaLockCall(m_connection, "RELEASE_LOCK", "", m_database);
    } catch (...) {
    }
}

bool IsDatabaseEmpty(Server& connection) {
    auto result =
            connection.Execute("SELECT (SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE())"
                               "+(SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA=DATABASE())"
                               "+(SELECT COUNT(*) FROM information_schema.EVENTS WHERE EVENT_SCHEMA=DATABASE())");
    return result->GetScalar(true).ToInt() == 0;
}

bool CreateSchema(Server& connection, const QStringList& scripts, const AfterScripts& after,
                  const ScriptProgress& progress) {
    // Read everything first: a script that cannot be read changes nothing.
    const std::vector<LoadedScript> loaded = LoadScripts(scripts);

    // Workstations that start together on a new database create it once.
    SchemaLock lock(connection);
    if (!IsDatabaseEmpty(connection))
        return false;
    try {
        // The record first, in one statement: from here on the database is
        // one of ours, and a creation stopped part-way (schema statements
        // commit on their own) is completed by the next upgrade from what
        // the record and the steps say.
        CreateAppliedScriptsTable(connection, kAppliedScriptsTable);
        ApplyMissingScripts(connection, loaded, after, progress);
    } catch (...) {
        // A statement failed (the connection still works): undo by hand.
        try {
            DropEverything(connection);
        } catch (...) {
        }
        throw;
    }
    return true;
}

QStringList UpgradeSchema(Server& connection, const QStringList& scripts, const UnrecordedScripts& unrecorded,
                          const AfterScripts& after, const ScriptProgress& progress) {
    const std::vector<LoadedScript> loaded = LoadScripts(scripts);

    // Workstations that open the database together apply each script once.
    SchemaLock lock(connection);
    if (IsDatabaseEmpty(connection))
        return {};
    const bool recorded = HasScriptRecord(connection);
    const bool unfilled = recorded && IsRecordUnfilled(connection);
    if (!recorded || unfilled) {
        const std::optional<QStringList> received = unrecorded ? unrecorded(connection) : std::nullopt;
        if (!received && unfilled)
            ThrowUnfilledRecord(connection);
        if (!received)
            return {}; // not a database of this schema
        // The empty record goes first: a stop before the full one is in
        // place leaves no record, which the next attempt starts again.
        if (unfilled)
            connection.Execute(QByteArray("DROP TABLE ") + kAppliedScriptsTable);
        StartRecord(connection, *received);
    }
    return ApplyMissingScripts(connection, loaded, after, progress);
}

} // namespace sql
