// The verdict on a document sent to a CUPS queue from what the server
// answered afterwards, for the answers a test queue cannot be made to give
// at will (a job the spooler aborted or cancelled at once, a held job, a
// finished job the server no longer lists). The queue's refusal and its
// stop are printed for real in print/tests/cups/.
#include "print/ui/QueueJobCheck.h"

#include <gtest/gtest.h>

using spooler::Job;
using spooler::JobState;
using spooler::QueueState;
using spooler::QueueStatus;

// Without a job, a refusing queue explains the failure before the submission's own error does:
// "Out of film" is reported although "Not accepting jobs." was given too. With a job, its state
// decides, and the queue's state matters only while the job still waits.
TEST(QueueJobCheck, TheJobAndTheQueueAfterTheSendingDecideFailureOrWarning) {
    // The first field tells whether the queue takes jobs, apart from whether it is running: the
    // stopped queue below still accepts them, so a job can wait in it.
    const QueueStatus taking{true, QueueState::Idle, QString()};
    const QueueStatus refusing{false, QueueState::Idle, QStringLiteral("Out of film")};
    const QueueStatus stopped{true, QueueState::Stopped, QString()};
    // At most one of error and warning is filled in each case; both empty means that there is
    // nothing to report.
    struct Case {
        const char* what;
        std::optional<Job> job;
        std::optional<QueueStatus> status;
        QString submitError;
        QString error;
        QString warning;
    };
    // An aborted job is explained by its own message, and a cancelled one that has none borrows
    // the queue's reason. A stopped queue yields a warning for a pending job but nothing for a
    // completed one.
    const Case cases[] = {
            {"no job, the queue refuses",
             std::nullopt,
             refusing,
             QStringLiteral("Not accepting jobs."),
             QStringLiteral("The printer queue \"lab\" does not accept jobs: Out of film"),
             {}},
            {"no job, the submission failed",
             std::nullopt,
             taking,
             QStringLiteral("Not accepting jobs."),
             QStringLiteral("The printer queue \"lab\" did not take the job: Not accepting jobs."),
             {}},
            {"no job and no failure: a finished job the server forgot", std::nullopt, taking, {}, {}, {}},
            {"aborted by the spooler",
             Job{7, "Spring", JobState::Aborted, QStringLiteral("Filter failed")},
             taking,
             {},
             QStringLiteral("The job lab-7 on the printer queue \"lab\" was aborted: Filter failed"),
             {}},
            {"cancelled, the queue's reason",
             Job{8, "Spring", JobState::Canceled, {}},
             refusing,
             {},
             QStringLiteral("The job lab-8 on the printer queue \"lab\" was canceled: Out of film"),
             {}},
            {"held",
             Job{9, "Spring", JobState::Held, {}},
             taking,
             {},
             {},
             QStringLiteral("The printer queue \"lab\" holds the job lab-9: it waits there until it is released.")},
            {"waiting in a stopped queue that gives no reason",
             Job{10, "Spring", JobState::Pending, {}},
             stopped,
             {},
             {},
             QStringLiteral("The printer queue \"lab\" is stopped: the job lab-10 waits there until the queue is "
                            "started again.")},
            {"already printed when the queue stopped", Job{11, "Spring", JobState::Completed, {}}, stopped, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const QueueVerdict verdict = JudgeSentJob(QStringLiteral("lab"), c.job, c.status, c.submitError);
        // Compared as standard strings so that a failure prints readable text.
        EXPECT_EQ(verdict.error.toStdString(), c.error.toStdString()) << c.what;
        EXPECT_EQ(verdict.warning.toStdString(), c.warning.toStdString()) << c.what;
    }
    // A queue's name is the server's text, markers and all.
    EXPECT_EQ(JudgeSentJob(QStringLiteral("lab%1"), Job{7, "Spring", JobState::Aborted, {}}, taking, {}).error,
              QStringLiteral("The job lab%1-7 on the printer queue \"lab%1\" was aborted."));
}

// The mark is the highest job id seen before sending, and only ids strictly above it count. The
// list is deliberately not in id order, so the newest job has to be found by id and not by
// position.
TEST(QueueJobCheck, TheSentJobIsTheNewestAboveTheMarkWithTheDocumentsTitle) {
    const QList<Job> jobs = {{3, "Spring", JobState::Completed, {}},
                             {12, "Spring", JobState::Pending, {}},
                             {14, "Other", JobState::Pending, {}},
                             {13, "Spring", JobState::Pending, {}}};
    EXPECT_EQ(spooler::HighestJobId(jobs), 14);
    // An empty list gives 0, a mark below every positive job id.
    EXPECT_EQ(spooler::HighestJobId({}), 0);
    // Above mark 3 the title "Spring" fits jobs 12 and 13, and the higher id wins. Job 3 has the
    // title too but is the mark itself, and job 14 has another title.
    EXPECT_EQ(spooler::FindSubmittedJob(jobs, 3, "Spring")->id, 13);
    EXPECT_EQ(spooler::FindSubmittedJob(jobs, 3, QByteArray())->id, 14) << "an untitled document takes any";
    // Only job 14 lies above 13, and it is titled "Other".
    EXPECT_FALSE(spooler::FindSubmittedJob(jobs, 13, "Spring")) << "none made after the mark";
}
