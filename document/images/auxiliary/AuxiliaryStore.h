#pragma once
// The auxiliary bitmap store of a job: large bitmaps (image renditions by
// size, backgrounds, masks, graphics) kept apart from the job database,
// either in a private SQLite file of the job (".auxiliary") or in the shared
// MySQL database named after the job database with "_aux" appended.
//
// Statements are always written for the private file's schema; the shared
// form rewrites them (see MysqlAuxiliary). A store is opened for one piece of
// work and released after it.
#include <QByteArray>
#include <QString>

#include <memory>

namespace sql {
class PreparedStmt;
class Server;
class Sqlite;
} // namespace sql

class AuxiliaryStore {
public:
    virtual ~AuxiliaryStore();

    // True for the private file: its rows belong to one job and carry no
    // JobID. False for the shared database.
    virtual bool IsPrivateFile() const = 0;
    // Prepares a statement on the store (never through the statement cache).
    // The statement keeps the store's connection alive, so it may outlive the
    // store object. Errors are the driver's (sql::Sqlite::Error,
    // sql::MySql::Error).
    virtual std::unique_ptr<sql::PreparedStmt> Prepare(const QByteArray& sql) = 0;
    // The store's connection, for its transactions.
    virtual sql::Server& Connection() = 0;
};

// The private SQLite file.
class SqliteAuxiliary : public AuxiliaryStore {
public:
    explicit SqliteAuxiliary(std::shared_ptr<sql::Sqlite> connection);
    ~SqliteAuxiliary() override;

    bool IsPrivateFile() const override { return true; }
    // The text as given.
    std::unique_ptr<sql::PreparedStmt> Prepare(const QByteArray& sql) override;
    sql::Server& Connection() override;

private:
    std::shared_ptr<sql::Sqlite> m_connection;
};

// The shared database on the job database's own server and connection.
class MysqlAuxiliary : public AuxiliaryStore {
public:
    MysqlAuxiliary(std::shared_ptr<sql::Server> connection, const QString& databaseName);
    ~MysqlAuxiliary() override;

    bool IsPrivateFile() const override { return false; }
    // The text rewritten for the shared database (RewriteStatement).
    std::unique_ptr<sql::PreparedStmt> Prepare(const QByteArray& sql) override;
    sql::Server& Connection() override { return *m_connection; }

    const QString& DatabaseName() const { return m_databaseName; }

    // The private file's statement for the shared database: every "Ext" is
    // removed (ExtImageID becomes ImageID, ...), then each table name
    // ImageSizes, Images, Backgrounds, Masks and Graphics gets the quoted
    // database name and a dot in front. The names are replaced in one pass, so
    // "ImageSizes" is never taken for "Images" and text already inserted (the
    // database name) is never rewritten again.
    static QByteArray RewriteStatement(const QByteArray& sql, const QByteArray& quotedDatabase);

private:
    std::shared_ptr<sql::Server> m_connection;
    QString m_databaseName;
};

// The shared store's database name for a job database: name + "_aux".
QString MakeAuxiliaryDatabaseName(const QString& databaseName);

// The extension of private store files, ".auxiliary".
QString AuxiliaryFileExtension();

// The statements that make the private file's schema, in order.
const QByteArray& AuxiliarySchemaScript();

// Opens a private store file. Writable: read-write; when that fails and the
// file does not exist, with create set, the file is made with its schema (a
// file whose schema cannot be made is removed again). Not writable: read
// only. None when the file cannot be opened; an existing file is never
// replaced. Schema errors propagate as sql::Sqlite::Error.
std::unique_ptr<SqliteAuxiliary> OpenSqliteAuxiliary(const QString& path, bool writable, bool create);

// Makes the private store file of a new job at path: creates the missing
// folders of the path, then the file with its schema. An existing file at
// the path may hold another job's bitmaps: it is replaced only with
// replaceExisting (the operator confirmed), otherwise CMyException
// (HRESULT_FROM_WIN32(ERROR_FILE_EXISTS)) says so and nothing is touched.
// None when the file cannot be made.
std::unique_ptr<SqliteAuxiliary> CreateSqliteAuxiliaryFile(const QString& path, bool replaceExisting);
