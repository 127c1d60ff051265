// Another workstation deletes the open job: the next command that fails on
// it says so once and closes the job; a failure of anything else is reported
// as it is and the job stays open.
#include "base/CommandTable.h"
#include "base/errors/ErrorReport.h"
#include "base/sql/Value.h"
#include "document/job/JobDeleted.h"
#include "document/tests/db/JobFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

class JobDeletedElsewhereDb : public JobFixture {
protected:
    JobDeletedElsewhereDb() : JobFixture(QStringLiteral("jobgone")) {}

    static constexpr int kCommand = 59001;
};

TEST_F(JobDeletedElsewhereDb, TheNextFailingCommandSaysSoAndClosesTheJob) {
    const struct {
        const char* what;
        bool deleteJob;
        std::function<void()> command;
        bool closes;
    } cases[] = {
            // The image store finds the job's row gone itself.
            {"add image", true,
             [this] {
                 backend->Images().Edits().AddImage(-1, kAddImageAtEnd, NewImageSource(), 0, ImageAdjustments());
             },
             true},
            // A write the server refuses (no job row for its key) is explained
            // by the missing row.
            {"foreign key", true,
             [this] {
                 connection->Execute("INSERT INTO Folders (JobID,FolderKey,Name) VALUES (" + QByteArray::number(jobId) +
                                     ",'F1','1A')");
             },
             true},
            // The job is still there: the error is the command's own.
            {"other failure", false, [] { throw std::runtime_error("The printer is out of paper"); }, false},
    };
    const int fixtureJob = jobId;
    int doomed = 0;
    for (const auto& c : cases) {
        // jobId: the job the commands write to.
        jobId = c.deleteJob ? InsertJob(QStringLiteral("Doomed"), QStringLiteral("DOOMED%1").arg(++doomed))
                            : fixtureJob;
        OpenJob(jobId);
        if (c.deleteJob)
            db.Connect()->Execute("DELETE FROM Jobs WHERE JobID=" + QByteArray::number(jobId));
        ScopedReportCapture reports;
        document.Commands().Add(kCommand, c.command);
        EXPECT_TRUE(document.Commands().Execute(kCommand)) << c.what;
        ASSERT_EQ(reports.Count(), 1) << c.what;
        const QString text = reports.Reports()[0].text;
        EXPECT_EQ(text == JobDeletedText(), c.closes) << c.what << ": " << text.toStdString();
        EXPECT_EQ(backend->Jobs().IsJobOpen(), !c.closes) << c.what;
    }
    jobId = fixtureJob;
    EXPECT_EQ(JobDeletedText(), QStringLiteral("This job was deleted on another workstation."));
}

} // namespace
