// Job references, keys and global ids, and the selection of objects of any
// job (switching the open job) on the real server.
#include "base/archive/Base64.h"
#include "base/errors/ErrorReport.h"
#include "base/errors/OperatorQuestion.h"
#include "base/sql/MySql.h"
#include "base/sql/Value.h"
#include "base/ui/ModalDialog.h"
#include "document/job/shell/BarcodeEvents.h"
#include "document/DocumentEvents.h"
#include "document/job/shell/FrameTitle.h"
#include "document/ui/ImagePreviewDlg.h"
#include "document/job/references/JobSelectDialog.h"
#include "document/job/references/JobSelection.h"
#include "document/tests/db/JobFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace {

// The image and order stores' parts of the selection, answered by the test.
class SelectionBackend : public JobTestBackend {
public:
    // The base class is built first, so the test stores can take its context from *this. They keep
    // a reference to this object and read its public fields at each call, so a test can change an
    // answer at any time.
    SelectionBackend(std::shared_ptr<sql::Server> connection, CTheDocument* owner)
        : JobTestBackend(std::move(connection), owner), m_testSubjects(*this), m_testImages(*this),
          m_testOrders(*this) {}
    // These overrides hand the test stores to the job code that asks the back-end for subjects,
    // images or orders.
    SubjectStore& Subjects() override { return m_testSubjects; }
    ImageStore& Images() override { return m_testImages; }
    OrderStore& Orders() override { return m_testOrders; }

    QString primaryImage;
    int imageJobId = 0;
    int orderJobId = 0;
    QString matchedSubject; // the subject an image's match names, if any
    // Holds the size first and the image type second; a size of -1 means that nothing has been
    // stored.
    QPair<int, int> storedDraft{-1, 0};

private:
    // An empty primary image stands for a subject that has none, and then no image is selected
    // along with it.
    struct TestSubjects : SubjectStore {
        explicit TestSubjects(SelectionBackend& b) : SubjectStore(b.Context()), b(b) {}
        QString GetSubjectPrimaryImage(const QString&) override { return b.primaryImage; }
        SelectionBackend& b;
    };
    struct TestRecords : ImageRecords {
        explicit TestRecords(SelectionBackend& b) : ImageRecords(b.Context(), b), b(b) {}
        int GetImageJobId(const QString&) override { return b.imageJobId; }
        // Draft sizes of the image store.
        int GetDraftSize(int) override { return 0; }
        // The arguments arrive as type and size but are recorded the other way round, so a size of
        // 400 for type -1 becomes {400, -1}.
        void SetDraftSize(int imageType, int size) override { b.storedDraft = {size, imageType}; }
        SelectionBackend& b;
    };
    // One field drives the whole match: an empty matchedSubject means the image is unmatched, and
    // a filled one is the subject that the match leads to.
    struct TestMatching : ImageMatching {
        TestMatching(SelectionBackend& b, ImageRecords& records) : ImageMatching(b.Context(), records), b(b) {}
        bool IsMatched(const QString&) override { return !b.matchedSubject.isEmpty(); }
        QString GetMatchImageKey(const QString&) override { return QStringLiteral("match"); }
        bool IsMatchedWithSubject(const QString&) override { return true; }
        QString GetMatchedSubject(const QString&) override { return b.matchedSubject; }
        SelectionBackend& b;
    };
    // The matching is built with a reference to the records, so the records member must stay
    // declared before it, as members are constructed in that order.
    struct TestImages : ImageStore {
        explicit TestImages(SelectionBackend& b) : ImageStore(b.Context(), b), records(b), matching(b, records) {}
        ImageRecords& Records() override { return records; }
        ImageMatching& Matching() override { return matching; }
        // Two sizes, with widths 100 and 400, fill the preview dialog's list after its thumbnail
        // row.
        ImageSizes GetImageSizes(int) override { return {{100, 80}, {400, 90}}; }
        TestRecords records;
        TestMatching matching;
    };
    struct TestOrders : OrderStore {
        explicit TestOrders(SelectionBackend& b) : OrderStore(b.Context()), b(b) {}
        int GetOrderJobId(const QString&) override { return b.orderJobId; }
        SelectionBackend& b;
    };
    TestSubjects m_testSubjects;
    TestImages m_testImages;
    TestOrders m_testOrders;
};

// Runs the selection code with a SelectionBackend in place of the fixture's back-end. There are
// two jobs: the fixture's own, open at the start, and "Other: job" with one subject, so a test can
// tell a selection inside the open job from one that has to switch jobs.
class ReferencesDb : public JobFixture {
protected:
    ReferencesDb() : JobFixture(QStringLiteral("references")) {}

    void SetUp() override {
        JobFixture::SetUp();
        // The selection's own back-end in place of the fixture's.
        document.SetBackend(nullptr);
        selection = std::make_shared<SelectionBackend>(connection, &document);
        // Both pointers share one object: tests set the answers through selection and call the job
        // code through backend.
        backend = selection;
        ASSERT_TRUE(document.SetBackend(backend));
        OpenJob(jobId);
        otherJob = InsertJob(QStringLiteral("Other: job"), QStringLiteral("OTHER234"));
        connection->Execute("INSERT INTO Subjects (JobID,SubjectKey) VALUES (" + QByteArray::number(otherJob) +
                            ",'SUBJKEY2')");
        // Read straight after the insert on the same connection, because another insert would
        // replace the value.
        otherSubject = QString::number(connection->LastInsertId());
        SetFrameBaseTitle(&frame, QStringLiteral("Quenvar: lab"));
        SetMainFrame(&frame);
        // The UI connection, for the steps that make sure the database is open.
        previousConnection = sql::GetConnection();
        // GetConnection returns a reference, so this assignment swaps the connection for the whole
        // process until TearDown puts the old one back.
        sql::GetConnection() = connection;
        // Writes each selection as key and number, such as "77 1". Item and order selections both
        // arrive as ObjectSelectEvent, image selections as ImageSelectEvent, and other events
        // leave no payload.
        events.onEvent = [this](Event* event) {
            if (auto* item = dynamic_cast<ObjectSelectEvent*>(event))
                payloads << QStringLiteral("%1 %2").arg(item->key).arg(item->number);
            else if (auto* image = dynamic_cast<ImageSelectEvent*>(event))
                payloads << QStringLiteral("%1 %2").arg(image->key).arg(image->number);
        };
        events.Clear();
    }
    void TearDown() override {
        sql::GetConnection() = previousConnection;
        SetMainFrame(nullptr);
    }

    // The selection events, without the lifecycle's.
    QStringList SelectionEvents() const {
        QStringList names;
        for (const QString& name : events.Names()) {
            if (name.endsWith(QLatin1String("SelectEvent")))
                names << name;
        }
        return names;
    }

    std::shared_ptr<SelectionBackend> selection;
    std::shared_ptr<sql::Server> previousConnection;
    int otherJob = 0;
    QString otherSubject;
    QWidget frame;
    // Filled by the event hook and not emptied by events.Clear(), so a test that starts a second
    // round clears both.
    QStringList payloads;
    ScopedReportCapture reports; // opening a job may report its colour set-up
};

TEST_F(ReferencesDb, LooksJobsUpByKeyAndId) {
    const JobReferenceStore::JobByKey found = backend->JobReferences().FindJobByKey("OTHER234");
    // A reference is "SQL:", the name, a colon and the key. This job's name has a colon of its
    // own, so the first colon after the prefix does not end the name.
    EXPECT_EQ(found.Reference, "SQL:Other: job:OTHER234");
    EXPECT_EQ(found.JobID, otherJob);
    EXPECT_EQ(backend->JobReferences().GetJobReference(otherJob), "SQL:Other: job:OTHER234");

    // An unknown key or id is no error: the reference is empty and the id is 0.
    EXPECT_TRUE(backend->JobReferences().FindJobByKey("NOSUCHKY").Reference.isEmpty());
    EXPECT_EQ(backend->JobReferences().FindJobByKey("NOSUCHKY").JobID, 0);
    EXPECT_TRUE(backend->JobReferences().GetJobReference(99999).isEmpty());
}

TEST_F(ReferencesDb, NewJobKeyAndGlobalId) {
    const QString key = backend->Jobs().NewJobKey();
    EXPECT_EQ(key.size(), 8);
    EXPECT_NE(key, "FIXTURE2");
    // The new key has to reach both the open job's own state and the Jobs row.
    EXPECT_EQ(backend->Jobs().GetJobKey(), key);
    EXPECT_EQ(Scalar("SELECT JobKey FROM Jobs WHERE JobID=" + QByteArray::number(jobId)).ToQString(), key);

    struct Case {
        const char* stored;
        QString expected;
    };
    const Case cases[] = {
            {"AbCdEfGhIjKlMnOpQrStUv", "AbCdEfGhIjKlMnOpQrStUv"}, // 22 characters: unchanged
            {"{1234-5678}", KeyFromText("{1234-5678}")},
    };
    for (const Case& c : cases) {
        // The column changes behind the store's back while the job stays open, so the second case
        // passes only if GetJobGID does not answer with the first case's value.
        connection->Execute(QByteArray("UPDATE Jobs SET JobGID='") + c.stored +
                            "' WHERE JobID=" + QByteArray::number(jobId));
        const QByteArray gid = backend->Jobs().GetJobGID();
        EXPECT_EQ(QString::fromLatin1(gid), c.expected) << c.stored;
        EXPECT_EQ(gid.size(), 22);
    }
}

TEST_F(ReferencesDb, SelectingASubjectOfAnotherJobSwitchesToIt) {
    selection->primaryImage = QStringLiteral("77");
    ASSERT_TRUE(backend->JobReferences().SelectSubject(otherSubject));

    EXPECT_EQ(backend->Jobs().GetJobPathName(), "SQL:Other: job:OTHER234");
    const QStringList names = events.Names();
    const int closed = names.indexOf("FileCloseEvent");
    const int opened = names.indexOf("FileOpenEvent");
    const int item = names.indexOf("ItemSelectEvent");
    // indexOf gives -1 for a missing event. With closed at 0 or more, the two comparisons below
    // also prove that the other events were fired, in the order close, open, select.
    ASSERT_GE(closed, 0);
    EXPECT_LT(closed, opened);
    EXPECT_LT(opened, item);
    EXPECT_EQ(SelectionEvents(), QStringList({"ItemSelectEvent", "ImageSelectEvent"}));
    // The item goes out with number 2 and its primary image with number 1, after the item.
    EXPECT_EQ(payloads, QStringList({otherSubject + " 2", "77 1"}));
    EXPECT_EQ(frame.windowTitle(), "Quenvar: lab - Other: job");

    // The job is open now: selecting again reopens nothing.
    events.Clear();
    payloads.clear();
    // Without a primary image the second selection fires the item event alone.
    selection->primaryImage.clear();
    ASSERT_TRUE(backend->JobReferences().SelectSubject(otherSubject));
    // This compares all events and not just the selections, so a needless close or reopen would
    // show.
    EXPECT_EQ(events.Names(), QStringList({"ItemSelectEvent"}));
}

TEST_F(ReferencesDb, SelectingImagesAndOrders) {
    // An image of the open job whose match names a subject.
    selection->imageJobId = jobId;
    selection->matchedSubject = QStringLiteral("42");
    ASSERT_TRUE(backend->JobReferences().SelectImage("5"));
    // Starting from an image the order is reversed: the image is selected first and the subject of
    // its match follows, this time with number 3. The image's job is already open, so no file
    // events appear.
    EXPECT_EQ(events.Names(), QStringList({"ImageSelectEvent", "ItemSelectEvent"}));
    EXPECT_EQ(payloads, QStringList({"5 1", "42 3"}));

    events.Clear();
    payloads.clear();
    selection->orderJobId = jobId;
    ASSERT_TRUE(backend->JobReferences().SelectOrder("ORDER-1"));
    EXPECT_EQ(events.Names(), QStringList({"OrderSelectEvent"}));
    EXPECT_EQ(payloads, QStringList({"ORDER-1 2"}));

    // Objects of no job select nothing.
    events.Clear();
    // Job id 0 is the stores' answer for an object that belongs to no job.
    selection->imageJobId = selection->orderJobId = 0;
    EXPECT_FALSE(backend->JobReferences().SelectImage("6"));
    EXPECT_FALSE(backend->JobReferences().SelectOrder("NONE"));
    EXPECT_FALSE(backend->JobReferences().SelectSubject("99999"));
    EXPECT_TRUE(events.Names().isEmpty());
    // A selection that fails must not close the job that was open before it.
    EXPECT_TRUE(backend->Jobs().IsJobOpen());
}

TEST_F(ReferencesDb, ScannedSubjectKeySelectsInItsJob) {
    BCKeyEvent scanned(QStringLiteral("SUBJKEY2"));
    // The test calls no store here: the event reaches the selection code through the program's
    // event source, and that code finds the subject's job and opens it.
    ProgramEventSource().Fire(&scanned);
    EXPECT_EQ(backend->Jobs().GetJobKey(), "OTHER234");
    // Switching jobs fires file events as well, so only the selections are compared.
    EXPECT_EQ(SelectionEvents(), QStringList({"ItemSelectEvent"}));

    // A key that nothing has is ignored.
    events.Clear();
    BCKeyEvent unknown(QStringLiteral("NOTHING2"));
    ProgramEventSource().Fire(&unknown);
    EXPECT_TRUE(events.Names().isEmpty());
}

TEST_F(ReferencesDb, FindSubjectRunsTheFindDialog) {
    // The runner returns the chosen id through its reference argument and true for acceptance.
    // FindSubject then selects that subject, which switches to its job.
    const FindObjectDialogRunner previous = SetFindSubjectDialog([this](QWidget*, sql::Server&, QString& id) {
        id = otherSubject;
        return true;
    });
    EXPECT_TRUE(backend->JobReferences().FindSubject());
    EXPECT_EQ(backend->Jobs().GetJobKey(), "OTHER234");
    SetFindSubjectDialog([](QWidget*, sql::Server&, QString&) { return false; });
    EXPECT_FALSE(backend->JobReferences().FindSubject());
    // The first runner captures the fixture, so the former one is put back before the test ends.
    SetFindSubjectDialog(previous);
}

// Answers the image previews dialog once it runs: picks a row and accepts,
// or rejects.
void AnswerPreviewDialog(QTimer& timer, int row) {
    // The dialog blocks its caller, so the answer has to come from a timer running inside the
    // dialog's own event loop. Ticks that find no preview dialog are ignored and the timer goes
    // on.
    QObject::connect(&timer, &QTimer::timeout, [&timer, row] {
        auto* dialog = qobject_cast<CImagePreviewDlg*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before answering, so that no later tick answers the dialog a second time.
        timer.stop();
        if (row < 0) {
            dialog->reject();
            return;
        }
        dialog->SizeList()->setCurrentRow(row);
        dialog->accept();
    });
    timer.start(10);
}

TEST_F(ReferencesDb, ChooseDraftSizeStoresTheChosenSize) {
    ScopedAnsweredModalDialogs answered; // AnswerPreviewDialog answers it
    EXPECT_TRUE(document.Commands().Query(32881).enabled);
    {
        QTimer timer;
        // The timer has to be started first, because ChooseDraftSize does not return until the
        // dialog closes.
        AnswerPreviewDialog(timer, 2); // row 0 is the thumbnail
        ASSERT_TRUE(backend->JobReferences().ChooseDraftSize(-1));
    }
    // Row 0 is the thumbnail, row 1 the size of 100 and row 2 the size of 400. The -1 passed to
    // ChooseDraftSize comes back as the image type.
    EXPECT_EQ(selection->storedDraft, qMakePair(400, -1));
    {
        QTimer timer;
        AnswerPreviewDialog(timer, -1);
        // Clears the 400 left by the first round, so that a store made after the cancel would be
        // noticed.
        selection->storedDraft = {-1, 0};
        EXPECT_FALSE(backend->JobReferences().ChooseDraftSize(-2));
    }
    EXPECT_EQ(selection->storedDraft.first, -1);
}

TEST_F(ReferencesDb, SelectJobMakesReferencesAndProperties) {
    JobSelectResult answer;
    // The answer is captured by reference, so the changes made to it below take effect at the next
    // SelectJob call.
    const JobSelectDialogRunner previous = SetJobSelectDialog([&](const JobSelectRequest&, JobSelectResult& result) {
        result = answer;
        return true;
    });
    answer.name = QStringLiteral("Other: job");
    answer.jobKey = QStringLiteral("OTHER234");
    QString reference;
    ASSERT_TRUE(SelectJob(nullptr, "Open job", false, reference, nullptr));
    EXPECT_EQ(reference, "SQL:Other: job:OTHER234");

    // A new job: the name only, and only the ids the operator chose.
    answer.jobKey.clear();
    answer.name = QStringLiteral("Spring");
    answer.seasonId = 3;
    answer.workspaceId = 0;
    answer.accountId = -1;
    answer.auxiliaryFile = true;
    answer.auxiliaryName = QStringLiteral("Spring aux");
    answer.auxiliaryFolder = QStringLiteral("/srv/aux");
    JobProperties properties;
    // Put in beforehand with a type that an account id would not have, so an overwritten value
    // would show.
    properties["Account"] = VARIANT::FromBool(false);
    ASSERT_TRUE(SelectJob(nullptr, "New job", true, reference, &properties));
    EXPECT_EQ(reference, "SQL:Spring");
    EXPECT_EQ(properties.value("Season").vt, VT_I4);
    // Season id 3 becomes an integer property, workspace id 0 adds no property, and account id -1
    // leaves the existing one alone.
    EXPECT_EQ(properties.value("Season").lVal, 3);
    EXPECT_FALSE(properties.contains("Workspace"));
    EXPECT_EQ(properties.value("Account").vt, VT_BOOL); // not chosen: untouched
    EXPECT_EQ(properties.value("AuxiliaryName").bstrVal, "Spring aux");
    EXPECT_EQ(properties.value("AuxiliaryPath").bstrVal, "/srv/aux");

    // Cancel leaves the reference as it was.
    SetJobSelectDialog([](const JobSelectRequest&, JobSelectResult&) { return false; });
    EXPECT_FALSE(SelectJob(nullptr, "Open job", false, reference, nullptr));
    EXPECT_EQ(reference, "SQL:Spring");
    SetJobSelectDialog(previous);
}

} // namespace
