// A new user's first steps through the main window's menus on the real
// server: two jobs made one after the other, the first deleted from the File
// menu, the second reopened showing nothing of the first.
#include "app/tests/db/WorkstationFixture.h"
#include "app/MainFrame.h"
#include "app/Registrations.h"
#include "base/errors/ErrorReport.h"
#include "base/errors/OperatorQuestion.h"
#include "base/sql/MySql.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/TheDocument.h"
#include "document/job/shell/FileCommands.h"
#include "document/job/references/JobSelectDialog.h"
#include "document/schema/JobDatabase.h"
#include "document/schema/JobSchema.h"
#include "document/backend/TheDocumentSQL.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class TwoJobsDb : public WorkstationFixture {
protected:
    void SetUp() override {
        SetUpOn(m_db.Name());
        if (HasFatalFailure())
            return;
        CTheDocumentSQL::RegisterBackendFactory();
        // The job dialog answers with the next name; opening finds its key.
        m_previousDialog = SetJobSelectDialog([this](const JobSelectRequest& request, JobSelectResult& result) {
            result.name = m_nextJob;
            if (request.mode == JobSelectRequest::OpenJob)
                result.jobKey = sql::GetConnection()
                                        ->Execute("SELECT JobKey FROM Jobs WHERE Name='" + m_nextJob.toUtf8() + "'")
                                        ->GetScalar(true)
                                        .ToQString();
            return true;
        });
    }

    void TearDown() override {
        SetJobSelectDialog(m_previousDialog);
        WorkstationFixture::TearDown();
    }

    // Chooses the menu item bound to the command, as the operator would.
    static void Choose(WorkstationFrame& frame, int command) {
        for (QAction* action : frame.menuBar()->findChildren<QAction*>()) {
            if (action->data().toInt() == command) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no menu item for command " << command;
    }

    int Count(const QByteArray& query) { return sql::GetConnection()->Execute(query)->GetScalar(true).ToInt(); }

    testdb::ScratchDatabase m_db{QStringLiteral("twojobs")};
    JobSelectDialogRunner m_previousDialog;
    QString m_nextJob;
    ScopedReportCapture m_reports; // the colour-space notices of new jobs
};

TEST_F(TwoJobsDb, ADeletedJobLeavesNothingInTheOtherOne) {
    CTheDocument document(1);
    WorkstationFrame frame(document);
    auto backend = [&] { return dynamic_cast<CTheDocumentSQL*>(document.GetBackend().get()); };

    m_nextJob = QStringLiteral("First");
    Choose(frame, ID_FILE_NEW);
    ASSERT_TRUE(document.IsJobOpen());
    const QString folder = backend()->Folders().AddFolder(QString(), QStringLiteral("Class 1A"), DetailsValues());
    backend()->Subjects().AddSubjectWithDetails(folder, QStringLiteral("Ann"), DetailsValues());
    backend()->Folders().SetFolderTags(folder, {QStringLiteral("first")});

    m_nextJob = QStringLiteral("Second");
    Choose(frame, ID_FILE_NEW);
    ASSERT_EQ(backend()->Jobs().GetJobName(), "Second");
    EXPECT_TRUE(backend()->Folders().GetFolders().isEmpty());

    m_nextJob = QStringLiteral("First");
    Choose(frame, ID_FILE_OPEN);
    ASSERT_EQ(backend()->Jobs().GetJobName(), "First");
    {
        ScopedQuestionAnswer yes(true);
        Choose(frame, ID_FILE_DELETE);
        EXPECT_EQ(yes.Questions().size(), 1);
    }
    EXPECT_FALSE(document.IsJobOpen());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Jobs WHERE Name='First'"), 0);

    m_nextJob = QStringLiteral("Second");
    Choose(frame, ID_FILE_OPEN);
    ASSERT_TRUE(document.IsJobOpen());
    ASSERT_EQ(backend()->Jobs().GetJobName(), "Second");
    EXPECT_TRUE(backend()->Folders().GetFolders().isEmpty());
    EXPECT_TRUE(backend()->Subjects().GetSubjects().isEmpty());
    EXPECT_TRUE(backend()->Subjects().FindSubjectsByLabel(QStringLiteral("Ann")).isEmpty());
    EXPECT_FALSE(backend()->Folders().IsFolder(folder));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Folders"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Subjects"), 0);
}

TEST_F(TwoJobsDb, DeletingAsksFirstAndANoKeepsTheJob) {
    CTheDocument document(1);
    WorkstationFrame frame(document);
    m_nextJob = QStringLiteral("Kept");
    Choose(frame, ID_FILE_NEW);
    ScopedQuestionAnswer no(false);
    Choose(frame, ID_FILE_DELETE);
    ASSERT_EQ(no.Questions().size(), 1);
    EXPECT_TRUE(no.Questions()[0].contains(QLatin1String("\"Kept\"")));
    EXPECT_TRUE(document.IsJobOpen());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Jobs WHERE Name='Kept'"), 1);
}

} // namespace

namespace {

TEST_F(TwoJobsDb, LookUpSubjectRunsTheFindDialogAndSelectsTheSubject) {
    CTheDocument document(1);
    WorkstationFrame frame(document);
    m_nextJob = QStringLiteral("Spring");
    Choose(frame, ID_FILE_NEW);
    auto* backend = dynamic_cast<CTheDocumentSQL*>(document.GetBackend().get());
    const QString subject =
            backend->Subjects().AddSubjectWithDetails(QString(), QStringLiteral("Ann"), DetailsValues());

    int asked = 0;
    const FindObjectDialogRunner previous = SetFindSubjectDialog([&](QWidget*, sql::Server&, QString& id) {
        ++asked;
        id = subject;
        return true;
    });
    Choose(frame, ID_LOOKUP_SUBJECT);
    SetFindSubjectDialog(previous);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(backend->Jobs().GetJobName(), "Spring");
}

} // namespace
