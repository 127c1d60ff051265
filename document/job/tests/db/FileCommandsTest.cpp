// The File commands driving the document on the real server: New creates a
// job, Open opens one, Close closes it; each retitles the main window and
// New and Open record the job in the recent-file list.
#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "base/sql/MySql.h"
#include "base/sql/Value.h"
#include "document/job/shell/FileCommands.h"
#include "document/job/shell/FrameTitle.h"
#include "document/job/JobName.h"
#include "document/job/references/JobSelectDialog.h"
#include "document/job/shell/RecentFileList.h"
#include "document/tests/db/JobFixture.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

namespace {

class FileCommandsDb : public JobFixture {
protected:
    FileCommandsDb() : JobFixture(QStringLiteral("filecmds")) {}

    void SetUp() override {
        JobFixture::SetUp();
        otherJob = InsertJob(QStringLiteral("Autumn"), QStringLiteral("AUTUMN23"));
        // The settings paths must move to the temporary directory before Load, because a QSettings
        // object takes its path when it is constructed. Otherwise the test would read and write
        // the user's own recent-file list.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        ApplicationRecentFiles().Load();
        SetFrameBaseTitle(&frame, QStringLiteral("Quenvar: lab"));
        SetMainFrame(&frame);
        // GetConnection gives a reference to the shared pointer, so the old one is saved before
        // the next line overwrites it.
        previousConnection = sql::GetConnection();
        sql::GetConnection() = connection;
        // The lambda reads answer when the dialog is asked for, not here, so a test can change it
        // between commands. Returning true stands for an operator who confirmed the choice.
        previousDialog = SetJobSelectDialog([this](const JobSelectRequest& request, JobSelectResult& result) {
            titles << request.title;
            result = answer;
            return true;
        });
    }
    void TearDown() override {
        // The installed lambda captures this fixture, so it has to be replaced before the fixture
        // is destroyed.
        SetJobSelectDialog(previousDialog);
        sql::GetConnection() = previousConnection;
        // The frame is a member of the fixture; the pointer set in SetUp would otherwise outlive
        // it.
        SetMainFrame(nullptr);
    }

    int otherJob = 0;
    QTemporaryDir settingsDir;
    QWidget frame;
    std::shared_ptr<sql::Server> previousConnection;
    JobSelectDialogRunner previousDialog;
    JobSelectResult answer;
    QStringList titles;
    ScopedReportCapture reports; // errors, and the colour set-up of opened jobs
};

TEST_F(FileCommandsDb, OpenAndCloseDriveTheDocument) {
    answer.name = QStringLiteral("Autumn");
    answer.jobKey = QStringLiteral("AUTUMN23");
    ASSERT_TRUE(document.Commands().Execute(ID_FILE_OPEN));
    EXPECT_EQ(titles, QStringList({"Open job"}));
    EXPECT_EQ(document.Backend().Jobs().GetJobPathName(), "SQL:Autumn:AUTUMN23");
    EXPECT_EQ(frame.windowTitle(), "Quenvar: lab - Autumn");
    // On an empty list value(0) gives an empty string, so a missing entry fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(ApplicationRecentFiles().Entries().value(0), "SQL:Autumn:AUTUMN23");

    // The same job again (other letter case): neither closed nor reopened.
    events.Clear();
    answer.name = QStringLiteral("AUTUMN");
    answer.jobKey = QStringLiteral("autumn23");
    ASSERT_TRUE(document.Commands().Execute(ID_OPEN_SQL_JOB));
    EXPECT_TRUE(events.Names().isEmpty());

    ASSERT_TRUE(document.Commands().Execute(ID_FILE_CLOSE));
    EXPECT_FALSE(document.IsJobOpen());
    EXPECT_EQ(frame.windowTitle(), "Quenvar: lab");
    EXPECT_FALSE(document.Commands().Query(ID_FILE_CLOSE).enabled);
}

TEST_F(FileCommandsDb, NewRecordsTheCreatedJobWithItsKey) {
    answer.name = QStringLiteral("Winter");
    // No key was put into the answer; the key checked below comes from creating the job.
    ASSERT_TRUE(document.Commands().Execute(ID_FILE_NEW));
    EXPECT_EQ(titles, QStringList({"New job"}));
    ASSERT_TRUE(document.IsJobOpen());
    const QString reference = document.Backend().Jobs().GetJobPathName();
    EXPECT_TRUE(reference.startsWith("SQL:Winter:")) << reference.toStdString();
    // The made-up key has eight characters: "SQL:Winter:" is 11 long, so the whole reference is
    // 19.
    EXPECT_EQ(reference.size(), QString("SQL:Winter:").size() + 8);
    EXPECT_EQ(ApplicationRecentFiles().Entries().value(0), reference);
    EXPECT_EQ(frame.windowTitle(), "Quenvar: lab - Winter");
}

TEST_F(FileCommandsDb, ANewJobNeedsANameThatFitsTheColumn) {
    // Ties the constant to the real column width, so a change to one without the other fails here
    // first.
    ASSERT_EQ(Count("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() "
                    "AND TABLE_NAME='Jobs' AND COLUMN_NAME='Name'"),
              kJobNameMaxLength);
    // The limit counts characters as the column does, not UTF-16 units. With a limit of 255 this
    // is 254 letters and one camera; the camera takes two units, so size() says 256 although the
    // name fits.
    const QString longest = QString(kJobNameMaxLength - 1, QLatin1Char('x')) + QString::fromUtf8("\U0001F4F7");
    const struct {
        const char* what;
        QString name;
        QString message; // empty when the job is made
    } cases[] = {
            {"empty", QString(), "Please enter a name for the job."},
            {"blanks", QStringLiteral("   "), "Please enter a name for the job."},
            {"one too long", QString(kJobNameMaxLength + 1, QLatin1Char('x')),
             "A job name can have at most 255 characters; this one has 256."},
            {"as long as the column, a camera last", longest, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports.Clear();
        // Puts the fixture job back in front, since the check after a refusal expects to find it
        // still open.
        OpenJob(jobId);
        const int jobs = Count("SELECT COUNT(*) FROM Jobs");
        answer.name = c.name;
        // Execute returns true for refused names too, so the outcome has to be read from the
        // reports and the row count.
        ASSERT_TRUE(document.Commands().Execute(ID_FILE_NEW));
        if (c.message.isEmpty()) {
            EXPECT_EQ(Count("SELECT COUNT(*) FROM Jobs"), jobs + 1);
            EXPECT_EQ(document.GetJobName(), c.name);
            EXPECT_EQ(Scalar("SELECT Name FROM Jobs ORDER BY JobID DESC LIMIT 1").ToQString(), c.name);
            continue;
        }
        // An ASSERT, because front() on an empty list is undefined.
        ASSERT_GE(reports.Count(), 1);
        EXPECT_EQ(reports.Reports().front().text, c.message);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Jobs"), jobs);
        // The open job stays open.
        EXPECT_EQ(document.Backend().Jobs().GetJobPathName(), "SQL:Fixture job:FIXTURE2");
        // The back-end refuses such a name from any caller.
        EXPECT_THROW(document.CreateJob(QStringLiteral("SQL:") + c.name, 0, JobProperties(), false), CMyException);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Jobs"), jobs);
    }
}

TEST_F(FileCommandsDb, CancelledSelectionChangesNothing) {
    // Replaces the runner from SetUp with one that declines. The returned runner can be dropped,
    // as previousDialog still holds the one TearDown restores.
    SetJobSelectDialog([](const JobSelectRequest&, JobSelectResult&) { return false; });
    // A marker title: if a cancelled command retitled the window, this text would be gone.
    frame.setWindowTitle("unchanged");
    ASSERT_TRUE(document.Commands().Execute(ID_FILE_OPEN));
    ASSERT_TRUE(document.Commands().Execute(ID_FILE_NEW));
    EXPECT_TRUE(document.IsJobOpen());
    EXPECT_EQ(document.Backend().Jobs().GetJobPathName(), "SQL:Fixture job:FIXTURE2");
    EXPECT_EQ(frame.windowTitle(), "unchanged");
    EXPECT_TRUE(events.Names().isEmpty());
}

TEST_F(FileCommandsDb, AFailedOpenIsReportedAndRetitled) {
    // A reference whose key names no job opens nothing and reports nothing.
    answer.name = QStringLiteral("Gone");
    answer.jobKey = QStringLiteral("GONE2345");
    ASSERT_TRUE(document.Commands().Execute(ID_FILE_OPEN));
    EXPECT_EQ(reports.Count(), 0);

    // A database failure inside a command is reported, then the window is
    // retitled.
    connection->Execute("RENAME TABLE Jobs TO JobsAway");
    answer.name = QStringLiteral("Autumn");
    answer.jobKey = QStringLiteral("AUTUMN23");
    // Another marker, this time expected to be replaced. The title ends as the bare base title,
    // with no job name after it.
    frame.setWindowTitle("stale");
    ASSERT_TRUE(document.Commands().Execute(ID_FILE_OPEN));
    EXPECT_EQ(reports.Count(), 1);
    EXPECT_EQ(frame.windowTitle(), "Quenvar: lab");
    // MySQL commits a RENAME TABLE at once, so no rollback would undo it; the table has to be
    // renamed back explicitly.
    connection->Execute("RENAME TABLE JobsAway TO Jobs");
}

} // namespace
