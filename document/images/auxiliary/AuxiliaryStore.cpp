/*
 * Gives the auxiliary store's callers one way to prepare statements, whether the store is a SQLite
 * file or a MySQL database. Callers write SQL for the SQLite layout; SqliteAuxiliary passes it on
 * as it is, while MysqlAuxiliary first rewrites the table and column names. Statements from either
 * share ownership of the connection. The functions at the end open or create the SQLite file:
 * CreateSqliteAuxiliaryFile clears the path, then OpenSqliteAuxiliary makes the file and runs the
 * schema script.
 */
#include "document/images/auxiliary/AuxiliaryStore.h"

#include "base/errors/Exception.h"
#include "base/FileUtils.h"
#include "base/PathUtils.h"
#include "document/schema/JobSchema.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Sqlite.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace {

// HRESULT_FROM_WIN32(ERROR_FILE_EXISTS)
constexpr HRESULT kFileExists = static_cast<HRESULT>(0x80070050u);

// A statement of a store that holds on to the store's connection: a SQLite
// connection cannot close while one of its statements lives, so the
// statement may outlive the store object that prepared it.
class StoreStatement : public sql::PreparedStmt {
public:
    StoreStatement(std::shared_ptr<sql::Server> connection, std::unique_ptr<sql::PreparedStmt> statement)
        : m_connection(std::move(connection)), m_statement(std::move(statement)) {}

    void Bind(int index, const sql::ValueRef& reference, bool notNull) override {
        m_statement->Bind(index, reference, notNull);
    }
    void BindValue(int index, const sql::Value& value, bool notNull) override {
        m_statement->BindValue(index, value, notNull);
    }
    void ClearBindings() override { m_statement->ClearBindings(); }
    void SetOption(int key, int value) override { m_statement->SetOption(key, value); }
    std::unique_ptr<sql::Result> Execute() override { return m_statement->Execute(); }
    int ExecuteBatch(sql::Server& connection, const std::vector<sql::BatchRow>& rows) override {
        return m_statement->ExecuteBatch(connection, rows);
    }

private:
    // Must stay declared before m_statement: members are destroyed in reverse order, so the
    // statement goes first and the connection can close after it.
    std::shared_ptr<sql::Server> m_connection; // outlives the statement
    std::unique_ptr<sql::PreparedStmt> m_statement;
};

// exists() follows a link and is false when its target is missing, so the link itself is asked for
// too; a dangling link still takes the path.
bool PathIsTaken(const QFileInfo& info) {
    return info.exists() || info.isSymLink();
}

} // namespace

// ---------------------------------------------------------------------------

AuxiliaryStore::~AuxiliaryStore() = default;

SqliteAuxiliary::SqliteAuxiliary(std::shared_ptr<sql::Sqlite> connection) : m_connection(std::move(connection)) {}

SqliteAuxiliary::~SqliteAuxiliary() = default;

std::unique_ptr<sql::PreparedStmt> SqliteAuxiliary::Prepare(const QByteArray& sql) {
    return std::make_unique<StoreStatement>(m_connection, m_connection->Prepare(sql, -1));
}

// The reference is good only while this store or one of its statements holds the connection.
sql::Server& SqliteAuxiliary::Connection() {
    return *m_connection;
}

MysqlAuxiliary::MysqlAuxiliary(std::shared_ptr<sql::Server> connection, const QString& databaseName)
    : m_connection(std::move(connection)), m_databaseName(databaseName) {}

MysqlAuxiliary::~MysqlAuxiliary() = default;

// Naming the database in front of each table makes the statement independent of the connection's
// current database.
std::unique_ptr<sql::PreparedStmt> MysqlAuxiliary::Prepare(const QByteArray& sql) {
    const QByteArray text = RewriteStatement(sql, m_connection->QuoteIdentifier(m_databaseName));
    return std::make_unique<StoreStatement>(m_connection, m_connection->Prepare(text, -1));
}

// With db as the quoted name, "SELECT Image FROM Images WHERE ExtImageID=?" becomes "SELECT Image
// FROM db.Images WHERE ImageID=?". The column Image stays, as it lacks the final s. Names are
// matched by case and anywhere in the text, even inside a longer word or a literal, so contents
// belong in bound values.
QByteArray MysqlAuxiliary::RewriteStatement(const QByteArray& sql, const QByteArray& quotedDatabase) {
    // "ImageSizes" before "Images": the longer name wins where both start.
    static const QList<QByteArray> tables = {"ImageSizes", "Images", "Backgrounds", "Masks", "Graphics"};

    QByteArray text = sql;
    // Done before the database name is put in, so a database whose own name holds "Ext" keeps it.
    text.replace("Ext", "");

    // The result goes to a second buffer, so an inserted database name is never scanned: one that
    // contains "Images" is not qualified again.
    QByteArray rewritten;
    rewritten.reserve(text.size() + 64);
    int at = 0;
    while (at < text.size()) {
        const QByteArray* table = nullptr;
        for (const QByteArray& name : tables) {
            if (text.mid(at, name.size()) == name) {
                table = &name;
                break;
            }
        }
        if (table) {
            rewritten += quotedDatabase;
            rewritten += '.';
            rewritten += *table;
            // Steps over the whole name, so that no part of it is matched a second time.
            at += table->size();
        } else {
            rewritten += text.at(at++);
        }
    }
    return rewritten;
}

// ---------------------------------------------------------------------------

QString MakeAuxiliaryDatabaseName(const QString& databaseName) {
    return sql::AuxiliaryDatabaseName(databaseName);
}

QString AuxiliaryFileExtension() {
    return QStringLiteral(".auxiliary");
}

// OpenSqliteAuxiliary splits this text at each semicolon, so no statement may contain one of its
// own. A table has to come before its indexes. AUTOINCREMENT never gives a row id twice, which
// lets readers take the highest id as the newest row. The unique indexes allow one size row per
// type and size, and one image per image id and size.
const QByteArray& AuxiliarySchemaScript() {
    static const QByteArray script =
            "CREATE TABLE ImageSizes (ImageSizeID INTEGER PRIMARY KEY ON CONFLICT FAIL AUTOINCREMENT,"
            "Type INTEGER NOT NULL,Size INTEGER UNSIGNED NOT NULL,Quality INTEGER UNSIGNED NOT NULL);"
            "CREATE UNIQUE INDEX ImageSizes_TypeSize ON ImageSizes (Type,Size);"
            "CREATE TABLE Images (ImageID INTEGER PRIMARY KEY ON CONFLICT FAIL AUTOINCREMENT,"
            "ExtImageID INTEGER UNSIGNED NOT NULL,Filename CHAR(255) COLLATE NOCASE NOT NULL,"
            "Size INTEGER UNSIGNED NOT NULL,Quality INTEGER UNSIGNED NOT NULL,Image BLOB NOT NULL);"
            "CREATE UNIQUE INDEX Images_ExtImageID_Size ON Images (ExtImageID,Size);"
            "CREATE INDEX Images_Size ON Images (Size);"
            "CREATE TABLE Backgrounds (BackgroundID INTEGER PRIMARY KEY ON CONFLICT FAIL AUTOINCREMENT,"
            "ExtBackgroundID INTEGER UNSIGNED NOT NULL,Filename CHAR(255) COLLATE NOCASE NOT NULL,"
            "Image BLOB NOT NULL);"
            "CREATE TABLE Masks (MaskID INTEGER PRIMARY KEY ON CONFLICT FAIL AUTOINCREMENT,"
            "ExtMaskID INTEGER UNSIGNED NOT NULL,Filename CHAR(255) COLLATE NOCASE NOT NULL,"
            "Image BLOB NOT NULL);"
            "CREATE TABLE Graphics (GraphicID INTEGER PRIMARY KEY ON CONFLICT FAIL AUTOINCREMENT,"
            "ExtGraphicID INTEGER UNSIGNED NOT NULL,Filename CHAR(255) COLLATE NOCASE NOT NULL,"
            "Bitmap BLOB DEFAULT NULL,Vector BLOB DEFAULT NULL,Mask BLOB DEFAULT NULL);";
    return script;
}

// Opens what is there first and creates a file only when that fails, both flags are set and the
// path is free. Null means the store could not be opened or made; an error while the schema runs
// is thrown instead, so callers have to expect both.
std::unique_ptr<SqliteAuxiliary> OpenSqliteAuxiliary(const QString& path, bool writable, bool create) {
    const QString local = ToLocalPath(path);
    if (local.isEmpty())
        return nullptr;

    std::shared_ptr<sql::Sqlite> connection = sql::Sqlite::Open(local, !writable);
    if (!connection) {
        if (!writable || !create || PathIsTaken(QFileInfo(local)))
            return nullptr; // an existing file is never replaced here
        connection = sql::Sqlite::Create(local);
        if (!connection)
            return nullptr;
        try {
            for (const QByteArray& statement : AuxiliarySchemaScript().split(';')) {
                // The script ends with a semicolon, so its 8 statements split into 9 pieces, the
                // last of them empty.
                if (!statement.trimmed().isEmpty())
                    connection->Execute(statement);
            }
        } catch (...) {
            // A file without its schema would be taken for a store later on.
            connection.reset();
            // The connection is released before this, because Windows does not normally delete a
            // file that is still open.
            QFile::remove(local);
            throw;
        }
    }
    return std::make_unique<SqliteAuxiliary>(std::move(connection));
}

// Makes the missing folders, clears the path and creates a new store. Null stands for an empty
// path, a folder that cannot be made, or an old file that cannot be removed.
std::unique_ptr<SqliteAuxiliary> CreateSqliteAuxiliaryFile(const QString& path, bool replaceExisting) {
    const QString local = ToLocalPath(path);
    if (local.isEmpty())
        return nullptr;
    const QString folder = GetFolderPart(local);
    if (!folder.isEmpty() && !CreateFolderPath(folder))
        return nullptr;

    const QFileInfo existing(local);
    if (PathIsTaken(existing)) {
        if (!replaceExisting) {
            // A taken path is thrown, not returned as null, so that the operator learns which file
            // is in the way.
            throw CMyException(kFileExists,
                               QCoreApplication::translate("AuxiliaryStore",
                                                           "The auxiliary file \"%1\" already exists and may hold the "
                                                           "bitmaps of another job. It was left as it is; choose "
                                                           "another name or folder.")
                                       .arg(local));
        }
        // A folder of that name is never removed, even when replacing is allowed.
        if (existing.isDir() || !QFile::remove(local))
            return nullptr;
    }
    // The path has to be free by now, since OpenSqliteAuxiliary does not create a file over a
    // taken one.
    return OpenSqliteAuxiliary(local, true, true);
}
