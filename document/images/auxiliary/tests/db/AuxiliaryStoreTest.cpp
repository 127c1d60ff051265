// The job's auxiliary store on the real server: the shared "_aux" database
// next to the job database, and private files whose image sizes come from
// the job database's sub-samples.
#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "document/schema/JobSchema.h"
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/images/auxiliary/AuxiliaryStore.h"
#include "document/backend/TheDocumentSQL.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The Size of each ladder entry, in order.
QList<int> SizesOf(const ImageSizes& ladder) {
    // The order of the ladder is kept and nothing is sorted here, so the comparisons in the tests
    // also check that sizes come in ascending order.
    QList<int> sizes;
    for (const AuxiliaryImageSize& size : ladder)
        sizes.append(size.Size);
    return sizes;
}

// Gives the tests a public way to name the open job, so that they can bind the backend to a row
// they inserted themselves.
class AuxiliaryBackend : public CTheDocumentSQL {
public:
    using CTheDocumentSQL::CTheDocumentSQL;
    using JobIdentity = JobStore::JobIdentity;
    void SetOpenJob(const JobIdentity& job) { Jobs().SetOpenJob(job); }
};

class AuxiliaryStoreDb : public ::testing::Test {
protected:
    AuxiliaryStoreDb() : db("auxstore"), connection(db.Connect()) {}

    // The backend goes first, while the connection it shares is still there. The shared database
    // has to be dropped by hand because it is a second database beside the scratch one;
    // auxDatabase stays empty in tests that never made it.
    ~AuxiliaryStoreDb() override {
        backend.reset();
        if (!auxDatabase.isEmpty())
            Exec("DROP DATABASE IF EXISTS " + auxDatabase);
    }

    void SetUp() override {
        // The schema comes first, since the rows below go into its tables. The assertion ends the
        // set-up at once if it cannot be made.
        ASSERT_TRUE(sql::CreateJobSchema(*connection));
        jobId = InsertJob("Spring", "SPRNG234");
        otherJobId = InsertJob("Autumn", "AUTMN234");
        // Type -1: "Studio" is the default; type -2 has none, so the smaller id.
        Exec("INSERT INTO SubSamples (SubSampleID,Type,Description,IsDefault) VALUES "
             "(1,-1,'Small',0),(2,-1,'Studio',1),(3,-2,'Group A',0),(4,-2,'Group B',0)");
        Exec("INSERT INTO SubSampleSizes (SubSampleID,Size,Quality) VALUES "
             "(1,800,85),(1,200,70),(2,1000,90),(2,300,75),(3,500,80),(4,600,60)");
        // The expected values in the tests follow from the rows above. For type -1, sub-sample 1
        // gives 200 and 800, and the default, sub-sample 2, gives 300 and 1000. Type -2 has no
        // default, so sub-sample 3 with its single size 500 is used. The larger sizes were
        // inserted first, so an ascending ladder cannot come from insertion order.
        backend = std::make_shared<AuxiliaryBackend>(connection, nullptr);
        AuxiliaryBackend::JobIdentity job;
        job.JobID = jobId;
        job.Name = QStringLiteral("Spring");
        job.Key = QStringLiteral("SPRNG234");
        backend->SetOpenJob(job);
    }

    void Exec(const QByteArray& sql) { connection->Execute(sql); }

    int InsertJob(const char* name, const char* key) {
        Exec(QByteArray("INSERT INTO Jobs (JobKey,Name) VALUES ('") + key + "','" + name + "')");
        // The id is per connection and belongs to its latest insert, so it must be read before
        // another row is inserted.
        return static_cast<int>(connection->LastInsertId());
    }

    // The shared store's database with the tables the store uses (opening a
    // job database makes it beside it; these tests work on a scratch one).
    void MakeSharedDatabase() {
        // The name is kept in quoted form, ready to be joined into statements. It is set before
        // the database is created, so the destructor also cleans up when one of the statements
        // below fails.
        auxDatabase = connection->QuoteIdentifier(MakeAuxiliaryDatabaseName(db.Name()));
        Exec("CREATE DATABASE " + auxDatabase);
        // JobID is part of this key because the jobs share the table. The Images table below has
        // no JobID: its image ids come from the job database and are already unique across jobs.
        Exec("CREATE TABLE " + auxDatabase +
             ".ImageSizes (JobID INT UNSIGNED NOT NULL, Type SMALLINT NOT NULL, Size INT UNSIGNED NOT NULL,"
             " Quality INT UNSIGNED NOT NULL, PRIMARY KEY (JobID,Type,Size))");
        Exec("CREATE TABLE " + auxDatabase +
             ".Images (ImageID INT UNSIGNED NOT NULL, Filename VARCHAR(255) NOT NULL, Size INT UNSIGNED NOT NULL,"
             " Quality INT UNSIGNED NOT NULL, Image LONGBLOB NOT NULL, PRIMARY KEY (ImageID,Size))");
    }

    // "type:size:quality" rows of a store's ImageSizes table, by type and size.
    static QString SizeRows(AuxiliaryStore& store, const QByteArray& where = QByteArray()) {
        // The condition is put in as text because the two kinds of store need different ones: the
        // shared table is filtered by JobID, a column the private file does not have. Type -2
        // sorts before -1, which gives the order of the expected strings.
        auto statement = store.Prepare("SELECT Type,Size,Quality FROM ImageSizes " + where + " ORDER BY Type,Size");
        auto result = statement->Execute();
        QStringList rows;
        sql::Value type, size, quality;
        while (result->Next()) {
            result->Get(0, &type);
            result->Get(1, &size);
            result->Get(2, &quality);
            rows.append(QStringLiteral("%1:%2:%3").arg(type.ToInt()).arg(size.ToInt()).arg(quality.ToInt()));
        }
        return rows.join(QLatin1Char(','));
    }

    // Members are destroyed from the bottom up, so the backend and the connection are gone before
    // the scratch database is.
    testdb::ScratchDatabase db;
    std::shared_ptr<sql::Server> connection;
    std::shared_ptr<AuxiliaryBackend> backend;
    QByteArray auxDatabase;
    int jobId = 0;
    int otherJobId = 0;
};

TEST_F(AuxiliaryStoreDb, SharedStoreKeepsEachJobsSizesAndReadsAndWritesItsOwnDatabase) {
    MakeSharedDatabase();
    // A row of another job with a size found in no sub-sample. It must survive each change below
    // and never show up in this job's ladder.
    Exec("INSERT INTO " + auxDatabase + ".ImageSizes VALUES (" + QByteArray::number(otherJobId) + ",-1,50,10)");

    // An empty name and path select the shared database. The last argument is the chosen
    // sub-sample, here 1; it belongs to type -1, so type -2 falls back to its own default.
    ASSERT_TRUE(backend->CreateAuxiliary(QString(), QString(), 1));
    EXPECT_TRUE(backend->HasAuxiliary());
    EXPECT_TRUE(backend->GetAuxiliaryName().isEmpty());
    EXPECT_EQ(SizesOf(backend->Images().GetImageSizes(-1)), QList<int>({200, 800})); // the chosen sub-sample
    EXPECT_EQ(SizesOf(backend->Images().GetImageSizes(-2)), QList<int>({500}));      // the type's default

    // Setting a type's sizes again replaces them.
    auto store = backend->OpenAuxiliary(true, false);
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->IsPrivateFile());
    // Sub-sample 0 stands for the type's default, which is sub-sample 2 for type -1. Its sizes 300
    // and 1000 take the place of 200 and 800, while the row of type -2 stays.
    backend->SetImageSizes(*store, -1, 0);
    EXPECT_EQ(SizeRows(*store, "WHERE JobID=" + QByteArray::number(jobId)),
              QStringLiteral("-2:500:80,-1:300:75,-1:1000:90"));
    EXPECT_EQ(SizeRows(*store, "WHERE JobID=" + QByteArray::number(otherJobId)), QStringLiteral("-1:50:10"));

    // A replacement that fails half-way leaves the sizes as they were, in the
    // store and in memory.
    Exec("CREATE TRIGGER " + auxDatabase +
         ".RefuseSize BEFORE INSERT ON ImageSizes FOR EACH ROW IF NEW.Size=800 THEN SIGNAL SQLSTATE '45000' SET "
         "MESSAGE_TEXT='refused'; END IF");
    // Sub-sample 1 has the sizes 200 and 800, and the trigger refuses 800. The old rows must be
    // back afterwards, whatever had been deleted or inserted by then.
    EXPECT_ANY_THROW(backend->SetImageSizes(*store, -1, 1));
    EXPECT_EQ(SizeRows(*store, "WHERE JobID=" + QByteArray::number(jobId)),
              QStringLiteral("-2:500:80,-1:300:75,-1:1000:90"));
    EXPECT_EQ(SizesOf(backend->Images().GetImageSizes(-1)), QList<int>({300, 1000}));
    Exec("DROP TRIGGER " + auxDatabase + ".RefuseSize");

    // A blob written through the private file's statements lands in the shared
    // database, keyed by the job database's image id.
    const QByteArray bitmap = QByteArray::fromHex("00ff10203040ff00") + QByteArray(100000, 'x');
    {
        // The blocks end each statement before the store is released. The text uses ExtImageID on
        // purpose, to send the private file's wording through the rewriting.
        auto put = store->Prepare("REPLACE INTO Images(ExtImageID,Filename,Size,Quality,Image) VALUES(?,?,?,?,?)");
        put->BindValue(0, sql::Value(42));
        put->BindValue(1, sql::Value::FromText(QStringLiteral("IMG_42.JPG")));
        put->BindValue(2, sql::Value(300));
        put->BindValue(3, sql::Value(75));
        put->BindValue(4, sql::Value::FromBlob(bitmap));
        put->Execute();
    }
    {
        auto get = store->Prepare("SELECT Image FROM Images WHERE ExtImageID=? AND Size<=? ORDER BY Size DESC LIMIT 1");
        get->BindValue(0, sql::Value(42));
        get->BindValue(1, sql::Value(1000));
        EXPECT_EQ(get->Execute()->GetScalar(true).GetBlob(), bitmap);
    }
    // Counted directly on the job's connection under the column name ImageID, so the check does
    // not depend on the rewriting it is meant to prove.
    EXPECT_EQ(connection->Execute("SELECT COUNT(*) FROM " + auxDatabase + ".Images WHERE ImageID=42")
                      ->GetScalar(true)
                      .ToInt(),
              1);
    store.reset();

    // Attaching after a reset reads this job's rows only.
    backend->ResetAuxiliaryState();
    EXPECT_FALSE(backend->HasAuxiliary());
    EXPECT_TRUE(SizesOf(backend->Images().GetImageSizes(-1)).isEmpty());
    // Without a bound store there is nothing to open, even though the shared database still exists
    // on the server.
    EXPECT_FALSE(backend->OpenAuxiliary(false, false));
    ASSERT_TRUE(backend->AttachAuxiliary(QString(), QString()));
    // The ladder was empty after the reset, so these sizes were read back from the table. The
    // other job's size 50 would appear here if the rows were not filtered by job.
    EXPECT_EQ(SizesOf(backend->Images().GetImageSizes(-1)), QList<int>({300, 1000}));
    EXPECT_EQ(SizesOf(backend->Images().GetImageSizes(-2)), QList<int>({500}));
    // Attaching again does not add the rows a second time.
    ASSERT_TRUE(backend->AttachAuxiliary(QString(), QString()));
    EXPECT_EQ(SizesOf(backend->Images().GetImageSizes(-1)), QList<int>({300, 1000}));
}

TEST_F(AuxiliaryStoreDb, PrivateFileHoldsTheSizesWithoutJobAndIsAttachedReadOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("season/Spring/Spring.auxiliary"));

    // The folders season and Spring do not exist yet and are made on the way. Sub-sample 0 picks
    // the defaults, hence 300 and 1000 for type -1.
    ASSERT_TRUE(backend->CreateAuxiliary(QStringLiteral("Spring"), path, 0));
    EXPECT_EQ(backend->GetAuxiliaryName(), QStringLiteral("Spring"));
    EXPECT_EQ(backend->GetAuxiliaryPath(), path);
    EXPECT_EQ(SizesOf(backend->Images().GetImageSizes(-1)), QList<int>({300, 1000}));
    {
        // Opened past the backend to see what is in the file itself. No condition is passed, as
        // the private table has no JobID to filter by.
        auto store = OpenSqliteAuxiliary(path, false, false);
        ASSERT_TRUE(store);
        EXPECT_EQ(SizeRows(*store), QStringLiteral("-2:500:80,-1:300:75,-1:1000:90"));
    }

    backend->ResetAuxiliaryState();
    ASSERT_TRUE(backend->AttachAuxiliary(QStringLiteral("Spring"), path));
    EXPECT_EQ(SizesOf(backend->Images().GetImageSizes(-1)), QList<int>({300, 1000}));
    EXPECT_EQ(SizesOf(backend->Images().GetImageSizes(-2)), QList<int>({500}));
    auto store = backend->OpenAuxiliary(false, false);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->IsPrivateFile());
    // Released so that this test holds no store on the file while its bytes are compared and the
    // file is later replaced.
    store.reset();

    // Another new job naming the same file must not wipe this job's bitmaps.
    const QByteArray before = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Sub-sample 1 would have given 200 and 800. The unchanged bytes and the ladder still at 300
    // and 1000 show that the refusal came before the file or the sizes in memory were touched.
    EXPECT_THROW(backend->CreateAuxiliary(QStringLiteral("Spring"), path, 1), CMyException);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(SizesOf(backend->Images().GetImageSizes(-1)), QList<int>({300, 1000}));

    // Confirmed, the file is made anew with the chosen sizes.
    ASSERT_TRUE(backend->CreateAuxiliary(QStringLiteral("Spring"), path, 1, true));
    EXPECT_EQ(SizesOf(backend->Images().GetImageSizes(-1)), QList<int>({200, 800}));
}

TEST_F(AuxiliaryStoreDb, AFailedCreationLeavesNoFileAndKeepsTheBoundStore) {
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("First.auxiliary"));
    ASSERT_TRUE(backend->CreateAuxiliary(QStringLiteral("First"), first, 1));

    // With the table gone the sizes of the new store cannot be read, so the creation below has to
    // fail for a reason that has nothing to do with the file.
    Exec("DROP TABLE SubSampleSizes");
    const QString second = dir.filePath(QStringLiteral("Second.auxiliary"));
    {
        ScopedReportCapture reports;
        EXPECT_THROW(backend->CreateAuxiliary(QStringLiteral("Second"), second, 0), sql::Error);
    }
    // No half-made file may stay behind, since a later attempt at the same path would be refused
    // because of it. The name, path and sizes must still be those of the first store.
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_EQ(backend->GetAuxiliaryName(), QStringLiteral("First"));
    EXPECT_EQ(backend->GetAuxiliaryPath(), first);
    EXPECT_EQ(SizesOf(backend->Images().GetImageSizes(-1)), QList<int>({200, 800}));
}

TEST_F(AuxiliaryStoreDb, AFailedSharedCreationKeepsTheJobsRows) {
    MakeSharedDatabase();
    ASSERT_TRUE(backend->CreateAuxiliary(QString(), QString(), 1));
    // The second type's rows cannot be written.
    Exec("DELETE FROM " + auxDatabase + ".ImageSizes WHERE Type=-2");
    // The server checks existing rows when a constraint is added, so the type -2 row had to be
    // deleted first. From here on each insert of type -2 fails, while type -1 can still be
    // written.
    Exec("ALTER TABLE " + auxDatabase + ".ImageSizes ADD CONSTRAINT NoGroups CHECK (Type <> -2)");
    {
        ScopedReportCapture reports;
        // Sub-sample 2 would change type -1 to 300 and 1000. If each type were committed by
        // itself, that change would remain when type -2 fails.
        EXPECT_THROW(backend->CreateAuxiliary(QString(), QString(), 2), sql::Error);
    }
    // No filter by job is needed, because this test writes rows for one job only.
    EXPECT_EQ(connection
                      ->Execute("SELECT GROUP_CONCAT(Size ORDER BY Size) FROM " + auxDatabase +
                                ".ImageSizes WHERE Type=-1")
                      ->GetScalar(true)
                      .ToQString(),
              QStringLiteral("200,800"));
    EXPECT_EQ(SizesOf(backend->Images().GetImageSizes(-1)), QList<int>({200, 800}));
    // A depth of 0 shows that the failed creation closed its transaction; one left open would take
    // in the later statements on this connection.
    EXPECT_EQ(connection->TransactionDepth(), 0);
}

TEST_F(AuxiliaryStoreDb, AMissingFileGivesNoStore) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Gone.auxiliary"));
    // Attaching does not create: a missing file is answered with false, not with an exception or a
    // new empty store.
    EXPECT_FALSE(backend->AttachAuxiliary(QStringLiteral("Gone"), path));
    EXPECT_FALSE(backend->HasAuxiliary());
    // Even with both flags set nothing is opened or made, because the failed attach left no store
    // bound.
    EXPECT_FALSE(backend->OpenAuxiliary(true, true));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(AuxiliaryStoreDb, NamesThatAreNoPlainFileNamesAreRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("../Escaped.auxiliary"));
    // The first name climbs out of the folder and the second goes down into a subfolder. Both are
    // refused because of the name, although the path given with each fits it.
    EXPECT_THROW(backend->CreateAuxiliary(QStringLiteral("../Escaped"), path, 0), CMyException);
    EXPECT_THROW(backend->CreateAuxiliary(QStringLiteral("a/b"), dir.filePath(QStringLiteral("a/b.auxiliary")), 0),
                 CMyException);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(backend->HasAuxiliary());
}

TEST_F(AuxiliaryStoreDb, TheFileIsFoundInTheJobsAuxiliaryFoldersInTheirOrder) {
    QTemporaryDir dir;
    // Makes the folder with its missing parents and returns the full path, so a call can be used
    // directly as the Path value of a row.
    const auto folder = [&](const char* name) {
        const QString path = dir.filePath(QLatin1String(name));
        QDir().mkpath(path);
        return path;
    };
    // An empty file is enough, because the search goes by name and does not look at the content.
    const auto touch = [&](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    // The account is joined in as SQL text so that NULL can be passed for a general folder; the
    // other values are bound.
    const auto addPath = [&](int type, const QString& pattern, int sequence, const char* account) {
        auto statement = connection->Prepare(
                QByteArray("INSERT INTO Paths (Type,Path,Sequence,AccountID) VALUES (?,?,?,") + account + ")");
        statement->BindValue(0, sql::Value(type));
        statement->BindValue(1, sql::Value::FromText(pattern));
        statement->BindValue(2, sql::Value(sequence));
        statement->Execute();
    };
    Exec("INSERT INTO Accounts (AccountID,Code) VALUES (1,'A1'),(2,'A2')");
    addPath(0, folder("general") + QStringLiteral("/"), 1, "NULL");
    addPath(0, folder("first") + QStringLiteral("/@+"), 0, "NULL");
    addPath(1, folder("images"), 0, "NULL"); // not an auxiliary-file folder
    // The sequence 5 is the highest of all, so this folder can come first at the end only because
    // of its account.
    addPath(0, folder("account1"), 5, "1");
    addPath(0, folder("account2"), 0, "2"); // another account's folder
    touch(dir.filePath(QStringLiteral("images/Spring.auxiliary")));
    touch(dir.filePath(QStringLiteral("account2/Spring.auxiliary")));

    // Two files with the right name exist by now, one in a folder of type 1 and one in a folder of
    // account 2. Neither may be found.
    EXPECT_TRUE(backend->FindAuxiliaryFile(QStringLiteral("Spring.auxiliary")).isEmpty());

    // Case may differ, as on the workstations that wrote the job.
    touch(dir.filePath(QStringLiteral("general/spring.AUXILIARY")));
    // The path comes back as the file is spelled on disk, not as it was asked for, so it can also
    // be opened where file names are case-sensitive.
    EXPECT_EQ(backend->FindAuxiliaryFile(QStringLiteral("Spring.auxiliary")),
              dir.filePath(QStringLiteral("general/spring.AUXILIARY")));

    // "@+" is the job's file name; the lower sequence comes first.
    folder("first/Spring");
    // The pattern "/@+" turns into "/Spring" for this job. The file in the general folder is still
    // there, so the result depends on sequence 0 coming before 1.
    touch(dir.filePath(QStringLiteral("first/Spring/Spring.auxiliary")));
    EXPECT_EQ(backend->FindAuxiliaryFile(QStringLiteral("Spring.auxiliary")),
              dir.filePath(QStringLiteral("first/Spring/Spring.auxiliary")));

    // The job's own account's folders come before the general ones.
    touch(dir.filePath(QStringLiteral("account1/Spring.auxiliary")));
    // The job bound in the set-up was given no account, which is why the account1 folder has
    // played no part so far. Binding the job again with account 1 brings it in.
    AuxiliaryBackend::JobIdentity job;
    job.JobID = jobId;
    job.AccountID = 1;
    job.Name = QStringLiteral("Spring");
    backend->SetOpenJob(job);
    // All three candidates exist now. The account's folder with sequence 5 wins over the general
    // one with 0, so the account is compared before the sequence.
    EXPECT_EQ(backend->FindAuxiliaryFile(QStringLiteral("Spring.auxiliary")),
              dir.filePath(QStringLiteral("account1/Spring.auxiliary")));

    // A name from the job's row never reaches into other folders.
    EXPECT_TRUE(backend->FindAuxiliaryFile(QStringLiteral("../account2/Spring.auxiliary")).isEmpty());
}

} // namespace
