// The job's folders gathered from the Paths rows over a temporary tree.
#include "base/SearchLists.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/tests/db/JobFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// Loads a job's search folders from Paths rows and checks them against a temporary tree. SetUp
// creates two seasons, a job named "Class 1/A" in season 3 and the folders on disk, and AddPath
// then writes the rows that LoadJobPaths reads. The lists are checked in the back-end's own job
// folders and in the SearchLists that it shares with the rest of the process. Since SearchLists
// outlives a single load, the tests seed or clear it before checking who wrote to it.
class JobPathsDb : public JobFixture {
protected:
    JobPathsDb() : JobFixture(QStringLiteral("paths")) {}

    void SetUp() override {
        JobFixture::SetUp();
        ASSERT_TRUE(root.isValid());
        connection->Execute(
                "INSERT INTO Seasons (SeasonID,Code,Description) VALUES (3,'S26','Spring'),(4,'S27','Fall')");
        jobId = InsertJob(QStringLiteral("Class 1/A"), QStringLiteral("CLASS1AB"), 3);
        OpenJob(jobId);
        // "job", "unused" and "fall" exist on disk so that their absence from the lists comes from
        // the scope of their rows. "missing" is deliberately not created.
        for (const char* folder : {"img", "img#images", "img/Class 1_A#images", "lit/@+", "season/Spring",
                                   "gfx/Class 1_A", "gfx/Class 1_A#graphics", "bg", "bg#images", "tpl/Class 1_A",
                                   "tpl/Class 1_A#templates", "job", "unused", "fall"})
            ASSERT_TRUE(QDir(root.path()).mkpath(QLatin1String(folder)));
    }

    QString At(const QString& relative) const { return root.path() + QLatin1Char('/') + relative; }

    // A season or job id of 0 stands for a row tied to none: the last argument of its BindValue is
    // then false.
    void AddPath(int type, const QString& path, int sequence, int used = 0, int seasonId = 0, int job = 0) {
        auto insert =
                connection->Prepare("INSERT INTO Paths (Type,Path,Sequence,Used,SeasonID,JobID) VALUES (?,?,?,?,?,?)");
        insert->BindValue(0, sql::Value(type));
        insert->BindValue(1, sql::Value::FromText(path));
        insert->BindValue(2, sql::Value(sequence));
        insert->BindValue(3, sql::Value(used));
        insert->BindValue(4, sql::Value(static_cast<unsigned>(seasonId)), seasonId != 0);
        insert->BindValue(5, sql::Value(static_cast<unsigned>(job)), job != 0);
        insert->Execute();
    }

    QTemporaryDir root;
};

TEST_F(JobPathsDb, RowsInScopeBecomeTheJobsFolderListsWithTheirConventionalFolders) {
    AddPath(1, At("img\\"), 1);                  // trailing backslash
    AddPath(1, "@" + At("lit/@+"), 2);           // literal after the "@"
    AddPath(1, At("season/@<season>"), 3, 2, 3); // the season's description
    AddPath(1, At("@<Nothing>"), 4);             // no such field: left out
    AddPath(1, At("missing"), 5);                // no such folder: left out
    AddPath(1, At("job"), 0, 0, 0, jobId);       // a job's own row is not read
    AddPath(1, At("unused"), 0, 1);              // Used 1 is another program's
    AddPath(1, At("fall"), 0, 0, 4);             // another season
    // Field values are made fit for a folder name: the slash of "Class 1/A" becomes an underscore,
    // which gives "gfx/Class 1_A".
    AddPath(2, At("gfx/@<jobname>"), 1);
    AddPath(4, At("bg/"), 1);
    AddPath(3, At("tpl/@+"), 1);

    // This earlier entry shows whether a load without templates leaves the shared template list
    // alone.
    SearchLists::SetJobFolders(SearchKind::Templates, {QStringLiteral("/previous/templates")});
    backend->Jobs().LoadJobPaths(false);
    const JobFolderLists& lists = backend->Jobs().GetJobFolders();
    // The "img" row alone yields three entries: the folder, its "#images" sibling and the
    // "#images" folder named after the job. Folders come in row sequence.
    EXPECT_EQ(lists.Images, QStringList({At("img"), At("img#images"), At("img/Class 1_A#images"), At("lit/@+"),
                                         At("season/Spring")}));
    EXPECT_EQ(lists.Graphics, QStringList({At("gfx/Class 1_A"), At("gfx/Class 1_A#graphics")}));
    EXPECT_EQ(lists.Backgrounds, QStringList({At("bg"), At("bg#images")}));
    EXPECT_TRUE(lists.Templates.isEmpty());
    EXPECT_EQ(SearchLists::JobFolders(SearchKind::Images), lists.Images);
    EXPECT_EQ(SearchLists::JobFolders(SearchKind::Backgrounds), lists.Backgrounds);
    EXPECT_EQ(SearchLists::JobFolders(SearchKind::Templates), QStringList({"/previous/templates"}));

    backend->Jobs().LoadJobPaths(true);
    const QStringList templates({At("tpl/Class 1_A"), At("tpl/Class 1_A#templates")});
    EXPECT_EQ(backend->Jobs().GetJobFolders().Templates, templates);
    EXPECT_EQ(SearchLists::JobFolders(SearchKind::Templates), templates);

    // A worker's back-end (no document) keeps its folders to itself.
    SearchLists::SetJobFolders(SearchKind::Images, {});
    JobTestBackend worker(connection, nullptr);
    // No document opens a job for this back-end, so the job's identity is set by hand before
    // loading.
    JobTestBackend::JobIdentity job;
    job.JobID = jobId;
    job.SeasonID = 3;
    job.Name = QStringLiteral("Class 1/A");
    worker.SetOpenJob(job);
    worker.Jobs().LoadJobPaths(true);
    // Three folders from "img", one from "lit" and one from "season" make five.
    EXPECT_EQ(worker.Jobs().GetJobFolders().Images.size(), 5);
    worker.Jobs().ClearJobPaths();
    EXPECT_TRUE(SearchLists::JobFolders(SearchKind::Images).isEmpty());
    EXPECT_EQ(SearchLists::JobFolders(SearchKind::Templates), templates);

    // Clearing through the document's back-end empties its own lists and the shared ones alike.
    backend->Jobs().ClearJobPaths();
    EXPECT_TRUE(backend->Jobs().GetJobFolders().Images.isEmpty());
    EXPECT_TRUE(SearchLists::JobFolders(SearchKind::Templates).isEmpty());
}

} // namespace
