// The private auxiliary store file, checked by the sqlite3 command-line tool,
// and the statement rewriting of the shared store.
#include "document/images/auxiliary/AuxiliaryStore.h"

#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the sqlite3 tool on a file with one command; its standard output.
QString Sqlite3(const QString& file, const QString& command) {
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, command});
    // A tool that cannot be started ends up here too, because waitForFinished then returns false.
    // The failure is recorded without stopping the test, and the empty result goes back to the
    // caller's own comparison.
    if (!process.waitForFinished(20000) || process.exitCode() != 0) {
        ADD_FAILURE() << "sqlite3 failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The fatal assertion needs a void function and leaves only this helper, so the calling test goes
// on. The file is flushed and closed when it goes out of scope, before the caller looks at it.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes with every value, zeros among them, as a stored bitmap might hold.
QByteArray BlobBytes(int size, int seed) {
    QByteArray bytes(size, '\0');
    // 7 and 256 have no common factor, so 256 bytes in a row take each value once. Seed 1 starts
    // 1, 8, 15; another seed shifts the pattern, which lets the tests tell blobs apart.
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + seed) % 256);
    return bytes;
}

void PutImage(AuxiliaryStore& store, int imageId, int size, const QByteArray& bytes) {
    // The parameters are bound from index 0 in the order of the column list. REPLACE makes a
    // second write of the same image and size overwrite the first instead of failing.
    auto statement = store.Prepare("REPLACE INTO Images(ExtImageID,Filename,Size,Quality,Image) VALUES(?,?,?,?,?)");
    statement->BindValue(0, sql::Value(imageId));
    statement->BindValue(1, sql::Value::FromText(QStringLiteral("IMG_%1.JPG").arg(imageId)));
    statement->BindValue(2, sql::Value(size));
    statement->BindValue(3, sql::Value(80));
    statement->BindValue(4, sql::Value::FromBlob(bytes));
    statement->Execute();
}

// The largest stored rendition of the image not above the size.
QByteArray GetImage(AuxiliaryStore& store, int imageId, int size) {
    // The size is an upper limit: with 200 and 800 stored, a limit of 799 drops 800 and the
    // descending order then puts 200 first. When no row fits, the tests expect an empty blob.
    auto statement =
            store.Prepare("SELECT Image FROM Images WHERE ExtImageID=? AND Size<=? ORDER BY Size DESC LIMIT 1");
    statement->BindValue(0, sql::Value(imageId));
    statement->BindValue(1, sql::Value(size));
    return statement->Execute()->GetScalar(true).GetBlob();
}

// Each test gets its own temporary folder, which is removed with the files in it when the fixture
// is destroyed.
class AuxiliaryFile : public ::testing::Test {
protected:
    QString PathOf(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

TEST_F(AuxiliaryFile, IsMadeWithItsSchemaInMissingFoldersAndPassesTheIntegrityCheck) {
    const QString path = PathOf(QStringLiteral("season/job/Spring.auxiliary"));
    // The returned store is a temporary that ends with this statement, so the test no longer holds
    // the file open when the command-line tool reads it.
    ASSERT_TRUE(CreateSqliteAuxiliaryFile(path, false));

    ASSERT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(Sqlite3(path, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    // The filter leaves out the objects SQLite names itself, such as automatic indexes. Ordering
    // by rowid lists the rest as they were created, so a change in the order of the schema script
    // fails here as well.
    EXPECT_EQ(Sqlite3(path, QStringLiteral("SELECT type||':'||name FROM sqlite_master WHERE name NOT LIKE "
                                           "'sqlite_%' ORDER BY rowid;")),
              QStringLiteral("table:ImageSizes\nindex:ImageSizes_TypeSize\ntable:Images\n"
                             "index:Images_ExtImageID_Size\nindex:Images_Size\ntable:Backgrounds\n"
                             "table:Masks\ntable:Graphics"));
    const QString schema = Sqlite3(path, QStringLiteral(".schema Graphics"));
    EXPECT_TRUE(schema.contains(QStringLiteral("ExtGraphicID INTEGER UNSIGNED NOT NULL"))) << schema.toStdString();
    EXPECT_TRUE(schema.contains(
            QStringLiteral("Bitmap BLOB DEFAULT NULL,Vector BLOB DEFAULT NULL,Mask BLOB DEFAULT NULL")));
    EXPECT_TRUE(Sqlite3(path, QStringLiteral(".schema Images"))
                        .contains(QStringLiteral("Filename CHAR(255) COLLATE NOCASE")));
}

TEST_F(AuxiliaryFile, BlobsRoundTripAndTheLargestFittingSizeIsRead) {
    const QString path = PathOf(QStringLiteral("Spring.auxiliary"));
    const QByteArray small = BlobBytes(3000, 1), large = BlobBytes(70000, 2), other = BlobBytes(10, 3);
    {
        // The inner block closes the writing store before the file is opened again, so what is
        // read below comes from the file.
        auto store = OpenSqliteAuxiliary(path, true, true);
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->IsPrivateFile());
        PutImage(*store, 42, 200, small);
        PutImage(*store, 42, 800, large);
        PutImage(*store, 43, 200, other);
        PutImage(*store, 43, 200, large); // REPLACE keeps one row per (image, size)
    }

    auto store = OpenSqliteAuxiliary(path, false, false);
    ASSERT_TRUE(store);
    // The limits cover each side of the stored sizes 200 and 800: 1000 is above both, 799 falls
    // just short of the larger one, and 100 is below the smaller one.
    EXPECT_EQ(GetImage(*store, 42, 1000), large);
    EXPECT_EQ(GetImage(*store, 42, 799), small);
    EXPECT_TRUE(GetImage(*store, 42, 100).isEmpty());
    EXPECT_EQ(GetImage(*store, 43, 200), large);
    // An independent reader sees the same bytes.
    EXPECT_EQ(Sqlite3(path, QStringLiteral("SELECT hex(Image) FROM Images WHERE ExtImageID=42 AND Size=200;")),
              QString::fromLatin1(small.toHex().toUpper()));
    // Four writes leave three rows, because the second write of image 43 at size 200 took the
    // place of the first.
    EXPECT_EQ(Sqlite3(path, QStringLiteral("SELECT COUNT(*) FROM Images;")), QStringLiteral("3"));

    // Opened read-only, the store refuses writes.
    ScopedReportCapture reports;
    // The helper both prepares and executes, so the test leaves open which of the two steps
    // throws.
    EXPECT_THROW(PutImage(*store, 44, 200, small), sql::Error);
}

TEST_F(AuxiliaryFile, AStatementOutlivesItsStore) {
    auto store = OpenSqliteAuxiliary(PathOf(QStringLiteral("a.auxiliary")), true, true);
    ASSERT_TRUE(store);
    auto statement = store->Prepare("SELECT COUNT(*) FROM ImageSizes");
    // The statement has not run yet at this point. It can still run below only because it shares
    // ownership of the connection.
    store.reset();
    EXPECT_EQ(statement->Execute()->GetScalar(true).ToInt(), 0);
}

TEST_F(AuxiliaryFile, OpeningNeverMakesOrReplacesAFileUnasked) {
    const QString missing = PathOf(QStringLiteral("missing.auxiliary"));
    EXPECT_FALSE(OpenSqliteAuxiliary(missing, false, false));
    EXPECT_FALSE(OpenSqliteAuxiliary(missing, false, true)); // read-only never creates
    EXPECT_FALSE(OpenSqliteAuxiliary(missing, true, false));
    // Checked after all three attempts, since SQLite can leave a new file behind when it is opened
    // with the create flag.
    EXPECT_FALSE(QFileInfo::exists(missing));

    // A file that is no store is not taken over, even with create set.
    const QString foreign = PathOf(QStringLiteral("foreign.auxiliary"));
    // The text lacks the header of an SQLite file, so it stands for a user's file that happens to
    // have the store's name.
    WriteFile(foreign, "not a database, but somebody's data");
    EXPECT_FALSE(OpenSqliteAuxiliary(foreign, true, true));
    EXPECT_EQ(ReadFile(foreign), QByteArray("not a database, but somebody's data"));
}

TEST_F(AuxiliaryFile, ANewJobsFileNeverReplacesAnExistingOneUnlessConfirmed) {
    const QString path = PathOf(QStringLiteral("Spring.auxiliary"));
    {
        auto store = CreateSqliteAuxiliaryFile(path, false);
        ASSERT_TRUE(store);
        PutImage(*store, 1, 200, BlobBytes(100, 9));
    }
    // The bytes are taken after the block above has closed the store, so the comparison below sees
    // a file at rest.
    const QByteArray before = ReadFile(path);

    try {
        CreateSqliteAuxiliaryFile(path, false);
        ADD_FAILURE() << "an existing file was accepted";
    } catch (const CMyException& e) {
        // 0x80070050 is HRESULT_FROM_WIN32(ERROR_FILE_EXISTS): Win32 error 80 (0x50) under the
        // prefix 0x8007. The cast is needed because an HRESULT is signed and this one is negative.
        EXPECT_EQ(static_cast<quint32>(e.GetHResult()), 0x80070050u);
        EXPECT_TRUE(e.GetText().contains(path)) << e.GetText().toStdString();
        EXPECT_TRUE(e.GetText().contains(QStringLiteral("already exists")));
    }
    EXPECT_EQ(ReadFile(path), before);

    // Confirmed by the operator: a fresh, empty store takes its place.
    auto store = CreateSqliteAuxiliaryFile(path, true);
    ASSERT_TRUE(store);
    // Image 1 was stored at size 200, which a limit of 1000 would find, so an empty answer shows
    // that the old rows are gone.
    EXPECT_TRUE(GetImage(*store, 1, 1000).isEmpty());
    EXPECT_EQ(Sqlite3(path, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
}

TEST(AuxiliaryRewrite, StatementsAddressTheSharedDatabase) {
    struct Case {
        const char* statement;
        const char* rewritten;
    };
    // The pairs also hold words that must stay as they are: the columns Image and Mask are close
    // to table names, and ImageID, left once "Ext" is gone, must not be taken for Images.
    const Case cases[] = {
            {"SELECT Image FROM Images WHERE ExtImageID=? AND Size<=? ORDER BY Size DESC LIMIT 1",
             "SELECT Image FROM `jobs_aux`.Images WHERE ImageID=? AND Size<=? ORDER BY Size DESC LIMIT 1"},
            {"REPLACE INTO Images(ExtImageID,Filename,Size,Quality,Image) VALUES(?,?,?,?,?)",
             "REPLACE INTO `jobs_aux`.Images(ImageID,Filename,Size,Quality,Image) VALUES(?,?,?,?,?)"},
            // ImageSizes is rewritten once, never again as Images.
            {"DELETE FROM ImageSizes WHERE Type=? AND JobID=?",
             "DELETE FROM `jobs_aux`.ImageSizes WHERE Type=? AND JobID=?"},
            {"SELECT Bitmap,Vector,Mask FROM Graphics WHERE ExtGraphicID=?",
             "SELECT Bitmap,Vector,Mask FROM `jobs_aux`.Graphics WHERE GraphicID=?"},
            {"SELECT Image FROM Backgrounds WHERE ExtBackgroundID=? UNION SELECT Image FROM Masks WHERE ExtMaskID=?",
             "SELECT Image FROM `jobs_aux`.Backgrounds WHERE BackgroundID=? UNION SELECT Image FROM `jobs_aux`.Masks "
             "WHERE MaskID=?"},
    };
    // The function is static and takes the database name already quoted, so the rewriting is
    // tested without a server.
    for (const Case& c : cases)
        EXPECT_EQ(MysqlAuxiliary::RewriteStatement(c.statement, "`jobs_aux`"), QByteArray(c.rewritten)) << c.statement;

    // A database whose name holds a table name is not rewritten inside.
    EXPECT_EQ(MysqlAuxiliary::RewriteStatement("SELECT Size FROM ImageSizes JOIN Images", "`Images_aux`"),
              QByteArray("SELECT Size FROM `Images_aux`.ImageSizes JOIN `Images_aux`.Images"));
    // The suffix goes on the plain name; quoting is a separate step for whoever puts the name into
    // a statement.
    EXPECT_EQ(MakeAuxiliaryDatabaseName(QStringLiteral("jobs")), QStringLiteral("jobs_aux"));
}

} // namespace
