/*
 * Opens SQLite files, prepares statements on them and reads their rows. Prepare hands the
 * sqlite3_stmt to a PreparedStmt, whose Execute resets it, binds the values and takes the first
 * step, so a statement without rows has run when Execute returns. Statement and Result point at
 * each other: whichever goes first clears the other's pointer, and a new execution detaches the
 * earlier result. Prepared statements must be destroyed before their connection. Failures of
 * statements go through RaiseError, while failures to open the file come back as text.
 */
#include "base/sql/Sqlite.h"

#include "base/errors/ErrorReport.h"
#include "base/sql/MySqlConvert.h"
#include "base/sql/Value.h"

#include <sqlite3.h>

namespace sql {

namespace {

// Shared by the exception and the text OpenWith returns, for example "Sqlite Error (14): unable to
// open database file".
std::string ErrorMessage(int code, const std::string& text) {
    return "Sqlite Error (" + std::to_string(code) + "): " + text;
}

} // namespace

Sqlite::Error::Error(int code, const std::string& text) : sql::Error(code, ErrorMessage(code, text)) {}

void Sqlite::RaiseError(int code, const std::string& text) {
    Error error(code, text);
    ShowMessage(QString::fromUtf8(error.what()));
    throw error;
}

// Reads the state left by the connection's latest failed call, so it must run before another call
// on the same handle replaces it.
void Sqlite::RaiseError(sqlite3* handle) {
    RaiseError(sqlite3_errcode(handle), sqlite3_errmsg(handle));
}

Sqlite::~Sqlite() {
    // sqlite3_close refuses to close while a statement of the connection is not finalized.
    sqlite3_close(m_handle);
}

int Sqlite::OpenFile(const QString& path, sqlite3** handle, int flags) {
    const int initialized = sqlite3_initialize();
    if (initialized != SQLITE_OK)
        RaiseError(initialized, "sqlite3_initialize failed");
    // SQLite may set the handle even when opening fails, so the caller has to close it on failure
    // too.
    int rc = sqlite3_open_v2(path.toUtf8().constData(), handle, flags, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    rc = sqlite3_exec(*handle, "PRAGMA LEGACY_FILE_FORMAT=OFF", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    // The rollback journal stays in memory, never in a file beside the store.
    return sqlite3_exec(*handle, "PRAGMA JOURNAL_MODE=MEMORY", nullptr, nullptr, nullptr);
}

std::unique_ptr<Sqlite> Sqlite::OpenWith(const QString& path, int flags, QString* failure) {
    sqlite3* handle = nullptr;
    const int rc = OpenFile(path, &handle, flags);
    if (rc != SQLITE_OK) {
        if (failure) {
            // The message belongs to the handle, so it is copied before the close below. Without a
            // handle, the text for the bare code is used.
            const char* text = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
            *failure = QString::fromStdString(ErrorMessage(rc, text));
        }
        sqlite3_close(handle);
        return nullptr;
    }
    if (!handle)
        return nullptr;
    // The constructor is private, out of reach of std::make_unique.
    return std::unique_ptr<Sqlite>(new Sqlite(handle));
}

// Neither flag includes SQLITE_OPEN_CREATE, which is why a missing file fails here.
std::unique_ptr<Sqlite> Sqlite::Open(const QString& path, bool readOnly, QString* failure) {
    return OpenWith(path, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, failure);
}

std::unique_ptr<Sqlite> Sqlite::Create(const QString& path, QString* failure) {
    return OpenWith(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, failure);
}

std::unique_ptr<Result> Sqlite::Execute(const QByteArray& sql) {
    std::unique_ptr<sql::PreparedStmt> statement = Prepare(sql, 0);
    // Destroying the statement finalizes it and leaves the result without a
    // handle: only IsValid and RowsAffected stay meaningful.
    return statement->Execute();
}

std::unique_ptr<sql::PreparedStmt> Sqlite::Prepare(const QByteArray& sql, int parameterCount) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_handle, sql.constData(), sql.size(), &statement, nullptr) != SQLITE_OK) {
        // After a failed prepare the statement is null, so this does nothing and leaves the error
        // for RaiseError intact.
        sqlite3_finalize(statement);
        RaiseError(m_handle);
    }
    // The new object owns the statement only once it is constructed; if that throws, the statement
    // is finalized here.
    try {
        return std::make_unique<PreparedStmt>(statement, m_handle, parameterCount);
    } catch (...) {
        sqlite3_finalize(statement);
        throw;
    }
}

bool Sqlite::Owns(const sql::PreparedStmt* statement) const {
    // PreparedStmt here means the nested SQLite class, so another driver's statement, or null,
    // gives false.
    return dynamic_cast<const PreparedStmt*>(statement) != nullptr;
}

qint64 Sqlite::LastInsertId() {
    return sqlite3_last_insert_rowid(m_handle);
}

// ---------------------------------------------------------------------------

Sqlite::PreparedStmt::PreparedStmt(sqlite3_stmt* statement, sqlite3* connection, int parameterCount)
    : m_statement(statement), m_connection(connection), m_parameterCount(parameterCount) {}

Sqlite::PreparedStmt::~PreparedStmt() {
    // Detached before finalizing, so that the result keeps no pointer to a freed statement.
    if (m_result)
        m_result->Detach();
    sqlite3_finalize(m_statement);
}

void Sqlite::PreparedStmt::BindParameter(int position, const Value& value) {
    int rc = SQLITE_OK;
    switch (value.GetType()) {
    case Value::Int8:
        rc = sqlite3_bind_int(m_statement, position, value.GetInt8());
        break;
    case Value::Int16:
        rc = sqlite3_bind_int(m_statement, position, value.GetInt16());
        break;
    case Value::Int32:
    // For example, 3000000000 is stored as -1294967296.
    case Value::UInt32: // the 32 bits taken as signed
        rc = sqlite3_bind_int(m_statement, position, value.GetInt32());
        break;
    case Value::UInt8:
        rc = sqlite3_bind_int(m_statement, position, value.GetUInt8());
        break;
    case Value::UInt16:
        rc = sqlite3_bind_int(m_statement, position, value.GetUInt16());
        break;
    case Value::Bool:
        rc = sqlite3_bind_int(m_statement, position, value.GetBool() ? 1 : 0);
        break;
    case Value::Float:
        rc = sqlite3_bind_double(m_statement, position, value.GetFloat());
        break;
    case Value::Double:
        rc = sqlite3_bind_double(m_statement, position, value.GetDouble());
        break;
    case Value::Text: {
        const QByteArray utf8 = value.GetText().ToCodePage(CP_UTF8);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, as the local array is gone before the
        // statement is stepped.
        rc = sqlite3_bind_text(m_statement, position, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
        break;
    }
    case Value::DateTime:
    case Value::Date:
    case Value::Time: {
        const QByteArray iso = value.ToAnsi();
        rc = sqlite3_bind_text(m_statement, position, iso.constData(), iso.size(), SQLITE_TRANSIENT);
        break;
    }
    case Value::Currency: {
        // Locale-independent decimal text, the same as sent to MySQL.
        const QByteArray text = mysqlconvert::CurrencyText(value.GetCurrency());
        rc = sqlite3_bind_text(m_statement, position, text.constData(), text.size(), SQLITE_TRANSIENT);
        break;
    }
    case Value::Blob: {
        // Not copied: the value stays in m_bound until the next execution.
        const QByteArray& blob = value.GetBlob();
        rc = sqlite3_bind_blob(m_statement, position, blob.constData(), blob.size(), SQLITE_STATIC);
        break;
    }
    // Execute has cleared the earlier bindings, so a parameter left unbound reads as NULL.
    case Value::Null:
    case Value::Decimal:
    default:
        break; // stays NULL
    }
    // A position beyond the statement's parameters also ends here, as SQLITE_RANGE.
    if (rc != SQLITE_OK)
        RaiseError(m_connection);
}

void Sqlite::PreparedStmt::BindAll() {
    m_bound.clear();
    // Reserving keeps the stored values in place while blobs bound earlier point into them.
    m_bound.reserve(Bindings().size());
    for (const auto& entry : Bindings()) {
        m_bound.push_back(entry.second.Current());
        // Bindings count from 0, SQLite parameters from 1: key 0 is bound to parameter 1.
        BindParameter(entry.first + 1, m_bound.back());
    }
}

std::unique_ptr<sql::Result> Sqlite::PreparedStmt::Execute() {
    // An earlier result would step this new execution: it stops reading.
    if (m_result)
        m_result->Detach();
    // The result registers itself with this statement. If binding or the first step throws, its
    // destructor removes that registration again.
    auto result = std::make_unique<Result>(this);
    if (!m_statement) { // a text without a statement (blanks, comments)
        result->Detach();
        return result;
    }
    // The code of sqlite3_reset repeats the failure of the previous step,
    // which was raised then; this execution starts afresh.
    sqlite3_reset(m_statement);
    // Dropped before BindAll clears m_bound, so no binding refers to a freed blob. The reset must
    // come first, because SQLite refuses to bind to a statement that is still running.
    sqlite3_clear_bindings(m_statement);
    BindAll();
    result->FirstStep();
    return result;
}

// ---------------------------------------------------------------------------

Sqlite::PreparedStmt::Result::Result(PreparedStmt* statement)
    : m_owner(statement), m_statement(statement->m_statement), m_connection(statement->m_connection) {
    m_owner->m_result = this;
}

Sqlite::PreparedStmt::Result::~Result() {
    // A detached result has no owner, so destroying it late does not unregister its successor.
    if (m_owner)
        m_owner->m_result = nullptr;
}

// Clears the pending first row too, so Next returns false; IsValid and RowsAffected keep their
// values.
void Sqlite::PreparedStmt::Result::Detach() {
    if (m_owner)
        m_owner->m_result = nullptr;
    m_owner = nullptr;
    m_statement = nullptr;
    m_firstRowPending = false;
}

int Sqlite::PreparedStmt::Result::StepDone() {
    m_done = true;
    // Counts the connection's latest INSERT, UPDATE or DELETE, so it is read at once, before
    // another statement changes it.
    return sqlite3_changes(m_connection);
}

void Sqlite::PreparedStmt::Result::FirstStep() {
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        m_firstStepHadRow = true;
    else if (rc == SQLITE_DONE || rc == SQLITE_OK)
        m_rowsAffected = StepDone();
    else
        Sqlite::RaiseError(m_connection);
}

int Sqlite::PreparedStmt::Result::ColumnCount() const {
    return m_statement ? sqlite3_column_count(m_statement) : 0;
}

bool Sqlite::PreparedStmt::Result::Next() {
    // Execute has already taken the first step, so the first call just reports it. With two rows,
    // the calls give true (row one), true after a step, then false.
    if (m_firstRowPending) {
        m_firstRowPending = false;
        return m_firstStepHadRow;
    }
    // Stepping a finished statement would run it again (an INSERT twice).
    if (!m_statement || m_done)
        return false;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE || rc == SQLITE_OK) {
        m_rowsAffected = StepDone();
        return false;
    }
    Sqlite::RaiseError(m_connection);
}

bool Sqlite::PreparedStmt::Result::Get(unsigned column, Value* out) {
    const int index = static_cast<int>(column);
    if (!out)
        return m_statement && sqlite3_column_type(m_statement, index) != SQLITE_NULL;
    Value& target = *out;
    // Cleared first, so that a false return leaves null and not an old value.
    target = Value();
    if (!m_statement)
        return false;
    switch (sqlite3_column_type(m_statement, index)) {
    case SQLITE_INTEGER:
        // There is no 64-bit value type: wider values keep their low 32 bits.
        target = Value(sqlite3_column_int(m_statement, index));
        return true;
    case SQLITE_FLOAT:
        target = Value(sqlite3_column_double(m_statement, index));
        return true;
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, index));
        // The bytes are copied, since SQLite's pointer ends with the next step, reset or finalize.
        target = Value::FromEncodedText(EncodedText(CP_UTF8, QByteArray(text)));
        return true;
    }
    case SQLITE_BLOB: {
        const void* data = sqlite3_column_blob(m_statement, index);
        const int size = sqlite3_column_bytes(m_statement, index);
        target = Value::FromBlob(QByteArray(static_cast<const char*>(data), size));
        return true;
    }
    case SQLITE_NULL:
        return true;
    default:
        return false;
    }
}

} // namespace sql
