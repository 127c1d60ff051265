// The job lifecycle on the real server: creating, opening, switching,
// refreshing, freezing, closing and deleting jobs, with their events.
#include "document/tests/db/JobFixture.h"

#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/job/shell/ColorManagementSwitch.h"
#include "document/schema/JobSchema.h"
#include "document/DocumentEvents.h"
#include "base/options/Options.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <utility>

namespace {

// Takes a back-end through the life of a job on a real database and compares the rows written, the
// back-end's state and the names of the raised events in order. This list is what closing an open
// job raises; creating, switching and reopening add their own events after it, so it serves as the
// common prefix. Most tests start from the fixture job being open and end a step by querying the
// tables directly. Failures are provoked through flags on the test back-ends, and temporary
// handlers, listeners and options are put back before they can reach another test.
const QStringList kCloseEvents = {"FileFreezeEvent", "FileClosingEvent", "FileCloseEvent", "FileUnfreezeEvent"};

// Sets the workstation options for one test.
class OptionsOverride {
public:
    // The copy in m_saved is taken in the initialiser list, before the body changes the shared
    // options.
    OptionsOverride(bool monitorMismatched, bool primaryIsFirst) : m_saved(GetOptions()) {
        GetOptions().MonitorMismatched = monitorMismatched;
        GetOptions().PrimaryIsFirst = primaryIsFirst;
    }
    // Restores the whole options object when the scope ends, which also covers a test left early
    // by a failed ASSERT.
    ~OptionsOverride() { GetOptions() = m_saved; }

private:
    COptions m_saved;
};

class JobLifecycleDb : public JobFixture {
protected:
    JobLifecycleDb() : JobFixture(QStringLiteral("lifecycle")) {}

    // Properties that give a job a store file of its own: "spring" becomes stores/spring.auxiliary
    // in the temporary folder. StorePath builds the same path, so the two must change together.
    // Tests that pass empty properties work with the shared auxiliary database instead.
    JobProperties PrivateStore(const QString& name) {
        JobProperties properties;
        properties[QStringLiteral("AuxiliaryName")] = VARIANT::FromBstr(name);
        properties[QStringLiteral("AuxiliaryPath")] = VARIANT::FromBstr(folder.path() + QStringLiteral("/stores"));
        return properties;
    }
    QString StorePath(const QString& name) const { return folder.path() + "/stores/" + name + ".auxiliary"; }

    // Row counts of everything a new job writes.
    QList<int> JobRows() {
        QList<int> counts;
        // The order matters: the creation test addresses the counts by index, from before[0] for
        // Jobs to before[4] for JobSettings.
        for (const char* table : {"Jobs", "ImageTrims", "HeadGuides", "AsTags", "JobSettings"})
            counts.append(Count(QByteArray("SELECT COUNT(*) FROM ") + table));
        return counts;
    }

    QTemporaryDir folder;
    ScopedReportCapture reports; // warnings, kept off the screen
};

// Each template table holds rows that must be copied and rows that must not, with different
// values, so a wrong choice shows up as a wrong number and not just a wrong count.
TEST_F(JobLifecycleDb, CreateJobStoresTheJobCopiesTheMostSpecificTemplatesAndAnnouncesIt) {
    // Both options differ from a zero default, so finding them in the job row, its settings and
    // the back-end shows that they were carried over.
    OptionsOverride options(true, true);
    connection->Execute("INSERT INTO Seasons (SeasonID,Code) VALUES (4,'S4'),(5,'S5')");
    // Trims and guides: global, this season, another season; only the season's
    // row of each type may be copied.
    connection->Execute(
            "INSERT INTO ImageTrims (SeasonID,ImageType,IsOn,X,Y) VALUES (NULL,-1,0,1,1),(4,-1,1,4,5),(5,-1,1,9,9),"
            "(NULL,-2,1,7,8)");
    // Both rows are for type -2, one global and one for season 4. One copy with Top 10 is
    // expected, not the global 8.
    connection->Execute("INSERT INTO HeadGuides (SeasonID,ImageType,IsOn,X,Y,Top,Bottom,Center) VALUES "
                        "(NULL,-2,0,2,3,8,82,50),(4,-2,1,3,4,10,80,45)");
    connection->Execute(
            "INSERT INTO AsTags (SeasonID,Type,Code) VALUES (NULL,2,'global folders'),(NULL,3,'global items'),"
            "(4,3,'season items'),(5,3,'other season')");
    // Defaults of the season's job-level detail fields become the job's values.
    connection->Execute(
            "INSERT INTO Fields (SeasonID,FieldSet,Sequence,Name,Type,Value) VALUES (4,1,1,'Photographer',0,'Ann'),"
            "(4,1,2,'Rolls',1,'12'),(4,1,3,'Notes',0,NULL)");
    // Taken after the templates are inserted, because they live in the same tables as the job's
    // copies and would otherwise be counted as new rows.
    const QList<int> before = JobRows();

    JobProperties properties = PrivateStore(QStringLiteral("spring"));
    // A key passed in is kept at its full 21 characters; it is not cut to the eight of a generated
    // key.
    properties[QStringLiteral("FileKey")] = VARIANT::FromBstr(QStringLiteral("KEY-LONGER-THAN-EIGHT"));
    properties[QStringLiteral("Season")] = VARIANT::FromI4(4);
    ASSERT_TRUE(backend->Jobs().CreateJob(QStringLiteral("SQL:Spring 2027"), 0, properties, false));

    // The fixture job is open at this point, so its whole close sequence, including the unfreeze,
    // comes before the new job is announced.
    EXPECT_EQ(events.Names(), kCloseEvents + QStringList({"FileNewEvent", "QueuesSelectedEvent"}));
    EXPECT_TRUE(backend->Jobs().IsJobOpen());
    EXPECT_EQ(backend->Jobs().GetJobName(), QStringLiteral("Spring 2027"));
    EXPECT_EQ(backend->Jobs().GetJobKey(), QStringLiteral("KEY-LONGER-THAN-EIGHT"));
    EXPECT_TRUE(backend->Images().Matching().GetMonitorMismatched());
    EXPECT_TRUE(backend->Jobs().IsPrimaryImageFirst());
    EXPECT_TRUE(backend->HasAuxiliary());
    EXPECT_TRUE(QFile::exists(StorePath(QStringLiteral("spring"))));
    const QByteArray job = QByteArray::number(Count("SELECT JobID FROM Jobs WHERE Name='Spring 2027'"));

    // Identifiers that were not given are stored as NULL, not as 0, and the store is recorded by
    // its bare name, without folder or suffix.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Jobs WHERE JobID=" + job +
                    " AND JobKey='KEY-LONGER-THAN-EIGHT' AND CHAR_LENGTH(JobGID)=22 AND SeasonID=4 AND WorkspaceID "
                    "IS NULL AND AccountID IS NULL AND OfferID IS NULL AND Auxiliary='spring' AND IsPrePaid=1 AND "
                    "IsPrimaryImageFirst=1 AND IsActive=1"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageTrims WHERE JobID=" + job), 2);
    // X*10+Y checks both columns with one number: the season's (4,5) gives 45, while the global
    // row would give 11 and the other season's 99.
    EXPECT_EQ(Count("SELECT X*10+Y FROM ImageTrims WHERE JobID=" + job + " AND ImageType=-1"), 45);
    // Type -2 has no row for season 4, so the global (7,8) is used and gives 78.
    EXPECT_EQ(Count("SELECT X*10+Y FROM ImageTrims WHERE JobID=" + job + " AND ImageType=-2"), 78);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM HeadGuides WHERE JobID=" + job), 1);
    EXPECT_EQ(Count("SELECT Top FROM HeadGuides WHERE JobID=" + job + " AND ImageType=-2"), 10);
    // Type 2 exists only as a global tag and type 3 has a season tag that displaces the global
    // one, which makes two rows.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AsTags WHERE JobID=" + job), 2);
    EXPECT_EQ(Scalar("SELECT Code FROM AsTags WHERE JobID=" + job + " AND Type=3").ToQString(), "season items");
    EXPECT_EQ(Count("SELECT IntegerValue FROM JobSettings WHERE JobID=" + job + " AND KeyName='MonitorMismatched'"), 1);
    // Compares the totals of the tables, so rows written under a wrong job or without a job would
    // be noticed too.
    EXPECT_EQ(JobRows(), (QList<int>{before[0] + 1, before[1] + 2, before[2] + 1, before[3] + 2, before[4] + 1}));
    // COALESCE takes whichever value column is filled. Notes has a NULL default and must not
    // appear; CONCAT with NULL gives NULL, which GROUP_CONCAT leaves out.
    EXPECT_EQ(Scalar("SELECT GROUP_CONCAT(CONCAT(f.Name,'=',COALESCE(x.TextValue,x.IntegerValue)) ORDER BY f.Sequence) "
                     "FROM JobExtras x JOIN Fields f USING (FieldID) WHERE x.JobID=" +
                     job)
                      .ToQString(),
              QStringLiteral("Photographer=Ann,Rolls=12"));
}

TEST_F(JobLifecycleDb, ANewJobGetsTheFirstWorkingSpaceWithoutAWarning) {
    int warnings = 0;
    // The handler refers to a local variable, so it is taken out again before the first ASSERT,
    // which could leave the function with the handler still installed.
    const ErrorReporter::Handler previous = ErrorReporter::SetHandler([&](const ErrorReport&) { ++warnings; });
    const bool created = backend->Jobs().CreateJob(QStringLiteral("SQL:Autumn"), 0, JobProperties(), false);
    ErrorReporter::SetHandler(previous);
    ASSERT_TRUE(created);
    EXPECT_EQ(warnings, 0);
    // One row for each of the image types -2 and -1 makes the expected count of 2.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageDefaultColors JOIN Jobs USING (JobID) WHERE Jobs.Name='Autumn' "
                    "AND ImageType IN (-2,-1) AND ColorSpace=1"),
              2);
}

TEST_F(JobLifecycleDb, AGraphicDefaultIsStoredInTheNewJobAndItsKeyBecomesTheFieldsValue) {
    const QString graphics = folder.path() + QStringLiteral("/graphics");
    ASSERT_TRUE(QDir().mkpath(graphics));
    QImage crest(12, 8, QImage::Format_RGB32);
    crest.fill(qRgb(150, 20, 20));
    ASSERT_TRUE(crest.save(graphics + QStringLiteral("/crest.png"))); // found as "Crest.PNG"
    connection->Execute("INSERT INTO Seasons (SeasonID,Code) VALUES (4,'S4')");
    auto path = connection->Prepare("INSERT INTO Paths (SeasonID,Type,Path) VALUES (4,2,?)", 1);
    // The stored path carries a leading "@", which is not part of the folder name: the Source
    // checked below starts with the plain folder.
    path->BindValue(0, sql::Value::FromText(QStringLiteral("@") + graphics));
    path->Execute();
    // Three fields in sequence: a graphic that exists, named without its suffix, one whose file is
    // missing, and a plain number after it that shows whether the work went on.
    connection->Execute("INSERT INTO Fields (SeasonID,FieldSet,Sequence,Name,Type,Value) VALUES "
                        "(4,1,1,'Crest',6,'Crest'),(4,1,2,'Badge',6,'NoSuchFile'),(4,1,3,'Rolls',1,'12')");

    JobProperties properties;
    properties[QStringLiteral("Season")] = VARIANT::FromI4(4);
    ASSERT_TRUE(backend->Jobs().CreateJob(QStringLiteral("SQL:Crested"), 0, properties, false));
    // Without a WHERE clause this relies on a single graphic having been stored; the missing one
    // must not leave a row.
    const QString key = Scalar("SELECT GraphicKey FROM Graphics").ToQString();
    EXPECT_EQ(key.size(), 22);
    EXPECT_EQ(Scalar("SELECT Source FROM Graphics").ToQString(), graphics + QStringLiteral("/crest.png"));
    // A default whose file is missing leaves its field empty; later defaults
    // are still written.
    EXPECT_EQ(Scalar("SELECT GROUP_CONCAT(CONCAT(f.Name,'=',COALESCE(x.TextValue,x.IntegerValue)) ORDER BY f.Sequence) "
                     "FROM JobExtras x JOIN Fields f USING (FieldID) JOIN Jobs j ON j.JobID=x.JobID WHERE "
                     "j.Name='Crested'")
                      .ToQString(),
              QStringLiteral("Crest=") + key + QStringLiteral(",Rolls=12"));
    // The field's value is enough to load the picture again, which is what makes the key usable in
    // place of a file name.
    EXPECT_EQ(backend->ImageResources().GetGraphic(key, false).Kind, ImagingObjectRef::BitmapKind);
}

// An empty reference counts as success but does nothing: the fixture job is not even closed, so
// there are no events and its name is still the current one.
TEST_F(JobLifecycleDb, CreateJobWithoutAReferenceWritesNothing) {
    const QList<int> before = JobRows();
    EXPECT_TRUE(backend->Jobs().CreateJob(QString(), 0, PrivateStore(QStringLiteral("none")), false));
    EXPECT_EQ(JobRows(), before);
    EXPECT_TRUE(events.Names().isEmpty());
    EXPECT_EQ(backend->Jobs().GetJobName(), QStringLiteral("Fixture job"));
}

TEST_F(JobLifecycleDb, AFailedStoreCreationLeavesNoTraceOfTheNewJob) {
    connection->Execute("INSERT INTO ImageTrims (ImageType,IsOn,X,Y) VALUES (-1,1,4,5)");
    connection->Execute("INSERT INTO AsTags (Type,Code) VALUES (3,'items')");
    // With this option on, creation has a JobSettings row to write. Together with the trim and tag
    // above, several tables would show leftovers if the failure were not undone.
    OptionsOverride options(true, false);
    ASSERT_TRUE(QDir().mkpath(folder.path() + "/stores"));
    QFile other(StorePath(QStringLiteral("taken")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("another job's bitmaps");
    // Closed here so that the text is on disk before the back-end meets the file, and so that the
    // same object can be opened for reading later.
    other.close();

    const struct {
        const char* name;
        bool inject;
    } cases[] = {
            {"injected", true}, // the store cannot be made
            {"taken", false},   // a file of another job is in the way
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<int> before = JobRows();
        backend->failCreateAuxiliary = c.inject;
        EXPECT_THROW(backend->Jobs().CreateJob(QStringLiteral("SQL:Broken"), 0, PrivateStore(c.name), false),
                     CMyException);
        EXPECT_EQ(JobRows(), before);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Jobs WHERE Name='Broken'"), 0);
        // Creation closes the current job first, and that is not undone by the failure: the
        // back-end ends with no job open, neither the old one nor the new one.
        EXPECT_FALSE(backend->Jobs().IsJobOpen());
        EXPECT_FALSE(backend->HasAuxiliary());
        EXPECT_EQ(backend->Jobs().GetJobName(), QString());
        // The announcement must wait for the store to succeed, or listeners would turn to a job
        // whose rows are gone again.
        EXPECT_EQ(events.Count("FileNewEvent"), 0);
    }
    EXPECT_FALSE(QFile::exists(StorePath(QStringLiteral("injected"))));
    // Cleaning up after the failure must not delete a file that the new job did not make, so the
    // content is compared as well as the file's presence.
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("another job's bitmaps"));

    // The back-end is sound afterwards: a job can still be made.
    backend->failCreateAuxiliary = false;
    EXPECT_TRUE(backend->Jobs().CreateJob(QStringLiteral("SQL:Fine"), 0, PrivateStore(QStringLiteral("fine")), false));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Jobs WHERE Name='Fine'"), 1);
}

TEST_F(JobLifecycleDb, SwitchingJobsClosesTheOldOneAroundAFreezeAndOpensTheNewOne) {
    const int other = InsertJob(QStringLiteral("Other job"), QStringLiteral("OTHER234"), 0, 0);
    bool openDuringClose = false;
    // While FileCloseEvent is being handled the job still counts as open, so listeners can still
    // ask about it; the flag is read after the switch.
    events.onEvent = [&](Event* event) {
        if (EventIs<FileCloseEvent>(event))
            openDuringClose = backend->Jobs().IsJobOpen();
    };
    ASSERT_TRUE(document.OpenJobReference(QStringLiteral("SQL:Other job:OTHER234"), 9));
    EXPECT_EQ(events.Names(), kCloseEvents + QStringList({"FileOpenEvent", "QueuesSelectedEvent"}));
    EXPECT_TRUE(openDuringClose);
    EXPECT_EQ(backend->Jobs().GetJobName(), QStringLiteral("Other job"));
    EXPECT_EQ(backend->Jobs().GetJobKey(), QStringLiteral("OTHER234"));
    // Each freeze made during the switch was matched by an unfreeze; a depth left above 0 would
    // swallow the next pair of events.
    EXPECT_EQ(backend->GetFreezeDepth(), 0);

    // A caller's own freeze keeps the close from raising another pair.
    events.Clear();
    // This outer freeze raises FileFreezeEvent, and the one inside the close is then nested and
    // silent. FileUnfreezeEvent therefore moves from the end of the close to the very end, after
    // the new job is open.
    backend->Freeze(0);
    OpenJob(jobId);
    EXPECT_TRUE(backend->Unfreeze(0));
    EXPECT_EQ(events.Names(), (QStringList{"FileFreezeEvent", "FileClosingEvent", "FileCloseEvent", "FileOpenEvent",
                                           "QueuesSelectedEvent", "FileUnfreezeEvent"}));
    EXPECT_NE(other, jobId);

    // Reopening closes and opens the same job.
    events.Clear();
    EXPECT_TRUE(backend->Jobs().ReopenJob(OpenJobNoColorSpaceCheck));
    EXPECT_EQ(events.Names(), kCloseEvents + QStringList({"FileOpenEvent", "QueuesSelectedEvent"}));
    EXPECT_EQ(backend->Jobs().GetJobName(), QStringLiteral("Fixture job"));
}

TEST_F(JobLifecycleDb, AReferenceWithoutAKnownKeyClosesTheJobAndOpensNothing) {
    // The first reference names an existing job but has no key, the second has a key that matches
    // nothing. The name alone is not enough to open a job.
    for (const char* reference : {"SQL:Fixture job", "SQL:Fixture job:NOSUCH23"}) {
        SCOPED_TRACE(reference);
        // Needed in each round because the failed open leaves no job behind to be closed.
        OpenJob(jobId);
        events.Clear();
        EXPECT_FALSE(backend->Jobs().OpenJobReference(QString::fromLatin1(reference), 9));
        EXPECT_FALSE(backend->Jobs().IsJobOpen());
        EXPECT_EQ(events.Names(), kCloseEvents);
    }
    // A second close has nothing to do.
    events.Clear();
    EXPECT_TRUE(backend->Jobs().CloseJob());
    EXPECT_FALSE(backend->Jobs().ReopenJob(9));
    EXPECT_TRUE(events.Names().isEmpty());
}

TEST_F(JobLifecycleDb, OpeningTakesTheMonitorFlagFromTheJobSettingElseFromTheOption) {
    // A stored setting wins over the option in both directions. The "0" row matters most: a stored
    // zero is a real answer and must not be taken for a missing setting.
    const struct {
        const char* setting; // the job's IntegerValue, or none
        bool option;
        bool expected;
    } cases[] = {
            {nullptr, true, true},
            {nullptr, false, false},
            {"0", true, false},
            {"1", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.setting ? c.setting : "none") << " " << c.option);
        // Clears the rows of the previous round, which would otherwise decide the first rounds'
        // successors too. The second row inserted below, 'Another', checks that the setting is
        // looked up by name.
        connection->Execute("DELETE FROM JobSettings");
        if (c.setting)
            connection->Execute("INSERT INTO JobSettings (JobID,KeyName,IntegerValue) VALUES (" +
                                QByteArray::number(jobId) + ",'MonitorMismatched'," + c.setting + "),(" +
                                QByteArray::number(jobId) + ",'Another',7)");
        // Has to be in place before OpenJob, since opening is when the flag is worked out.
        OptionsOverride options(c.option, false);
        OpenJob(jobId);
        EXPECT_EQ(backend->Images().Matching().GetMonitorMismatched(), c.expected);
    }
}

// Colour spaces of the image types as the image store would keep them, with
// a failure to inject into reading or writing.
class ColorSpaceBackend : public JobTestBackend {
public:
    // m_testResources is the last member, so the map and flags it reaches through its reference
    // are already initialised when it is built.
    ColorSpaceBackend(std::shared_ptr<sql::Server> connection, CTheDocument* owner)
        : JobTestBackend(std::move(connection), owner), m_testResources(*this) {}
    // Code that asks the back-end for its image resources gets the in-memory spaces below instead
    // of the database.
    ImageResourceStore& ImageResources() override { return m_testResources; }

    // Image type to colour space. A type without an entry reads as 0, which the check takes as not
    // set yet.
    QMap<int, int> spaces;
    bool failRead = false;
    bool failWrite = false;

private:
    struct TestResources : ImageResourceStore {
        explicit TestResources(ColorSpaceBackend& b) : ImageResourceStore(b.Context(), b), b(b) {}
        int GetColorSpace(int imageType) override {
            if (b.failRead)
                throw CMyException(E_FAIL, QStringLiteral("read"));
            // value() gives 0 for a missing type without adding it, so reading leaves the map as
            // it was and the tests can compare it whole.
            return b.spaces.value(imageType);
        }
        bool SetColorSpace(int colorSpace, int imageType) override {
            // Fails just for the value 1, the working space being filled in. A write of -1 still
            // goes through, so a type can be turned off after the failure.
            if (b.failWrite && colorSpace == 1)
                throw CMyException(E_FAIL, QStringLiteral("write"));
            b.spaces[imageType] = colorSpace;
            return true;
        }
        ColorSpaceBackend& b;
    };
    TestResources m_testResources;
};

TEST_F(JobLifecycleDb, TheColourSpaceWarningOfANewJobComesAfterTheJobIsStored) {
    // The warning box must not wait for the operator inside the transaction:
    // when it shows, another connection already sees the new job.
    auto failing = std::make_shared<ColorSpaceBackend>(connection, &document);
    // Makes the colour space check of the new job fail, which is what brings up the warning.
    failing->failWrite = true;
    // A second connection does not see uncommitted rows of the first under MySQL's default
    // isolation, so finding the job through it proves the commit.
    auto observer = db.Connect();
    // Stays at -1 if no warning comes, which tells that case apart from a warning shown too early,
    // where the count would be 0.
    int jobsSeenAtWarning = -1;
    const ErrorReporter::Handler previous = ErrorReporter::SetHandler([&](const ErrorReport&) {
        jobsSeenAtWarning = observer->Execute("SELECT COUNT(*) FROM Jobs WHERE Name='Autumn'")->GetScalar(true).ToInt();
    });
    const bool created = failing->Jobs().CreateJob(QStringLiteral("SQL:Autumn"), 0, JobProperties(), false);
    ErrorReporter::SetHandler(previous);
    // A failed colour space check costs the operator a warning, not the job: creation still
    // reports success.
    ASSERT_TRUE(created);
    EXPECT_EQ(jobsSeenAtWarning, 1);
}

TEST_F(JobLifecycleDb, TheColourSpaceCheckFillsUnsetTypesAndTurnsThemOffWhenItFails) {
    SetColorManagementEnabled(true); // the check runs only with colour management on
    auto checked = std::make_shared<ColorSpaceBackend>(connection, &document);
    const struct {
        const char* name;
        bool force, failRead, failWrite;
        // In "open" type -2 keeps its 3 and the unset -1 gets 1; "new job" forces both to 1. In
        // "write fails" setting -1 to 1 throws, so it ends at -1, while a forced run that fails
        // leaves the spaces as they were.
        QMap<int, int> before, after;
        const char* warning; // the start of the warning shown, or none
    } cases[] = {
            {"open", false, false, false, {{-2, 3}}, {{-2, 3}, {-1, 1}}, nullptr},
            {"new job", true, false, false, {{-2, 3}}, {{-2, 1}, {-1, 1}}, nullptr},
            {"read fails", false, true, false, {}, {}, "Unable to read"},
            {"write fails", false, false, true, {{-2, 3}}, {{-2, 3}, {-1, -1}}, "An error occurred reading"},
            {"forced write fails", true, false, true, {{-2, 3}}, {{-2, 3}}, "An error occurred reading"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports.Clear();
        checked->spaces = c.before;
        checked->failRead = c.failRead;
        checked->failWrite = c.failWrite;
        checked->Jobs().CheckColorSpaces(c.force);
        EXPECT_EQ(checked->spaces, c.after);
        // One report for the whole check, not one per image type. Being an ASSERT, it also
        // protects the access to the first report below.
        ASSERT_EQ(reports.Count(), c.warning ? 1 : 0);
        if (c.warning) {
            EXPECT_TRUE(reports.Reports()[0].text.startsWith(QLatin1String(c.warning)));
            EXPECT_TRUE(reports.Reports()[0].text.contains(
                    QLatin1String(" Color management has been temporarily disabled. Please go to File - Color "
                                  "Management and set the color space.")));
            EXPECT_EQ(reports.Reports()[0].icon, ReportIcon::Warning);
        }
    }

    // Opening checks unless bit 0x4 says not to or colour management is off.
    checked->failRead = checked->failWrite = false;
    // Bits 0 runs the check and fills both image types, giving two entries; 0x4 skips it and the
    // map stays empty.
    for (int bits : {0, 0x4}) {
        checked->spaces.clear();
        ASSERT_TRUE(checked->Jobs().OpenJob(jobId, bits));
        EXPECT_EQ(checked->spaces.size(), bits ? 0 : 2);
    }
    SetColorManagementEnabled(false);
    checked->spaces.clear();
    ASSERT_TRUE(checked->Jobs().OpenJob(jobId, 0));
    EXPECT_TRUE(checked->spaces.isEmpty());
}

TEST_F(JobLifecycleDb, RefreshWritesQueuedChangesFirstAndAVetoStopsIt) {
    // Stands for three changes waiting to be written; ScheduleFlush marks them as pending, so the
    // refresh has something to flush.
    backend->queuedWrites = 3;
    backend->ScheduleFlush();
    backend->Jobs().RefreshJob();
    EXPECT_EQ(backend->writtenUnits, 3);
    EXPECT_FALSE(backend->HasDeferredWrites());
    EXPECT_TRUE(backend->Jobs().IsJobOpen());
    // No close or open events appear: the job stays open throughout, and listeners are asked for
    // permission before anything begins.
    EXPECT_EQ(events.Names(), (QStringList{"FileOkToRefreshEvent", "FileRefreshBeginEvent", "FileRefreshEvent",
                                           "FileRefreshEndEvent"}));

    events.Clear();
    events.onEvent = [](Event* event) {
        // EventAs gives null for other event types, so just the question is answered with a veto.
        if (auto* ask = EventAs<FileOkToRefreshEvent>(event))
            ask->veto = true;
    };
    backend->Jobs().RefreshJob();
    EXPECT_EQ(events.Names(), QStringList{"FileOkToRefreshEvent"});
}

TEST_F(JobLifecycleDb, NestedFreezesRaiseOnePairOfEvents) {
    backend->Freeze(0);
    backend->Freeze(0);
    // The inner call returns false because one freeze is still in force; the outermost returns
    // true and raises the event.
    EXPECT_FALSE(backend->Unfreeze(0));
    EXPECT_TRUE(backend->Unfreeze(0));
    EXPECT_EQ(events.Names(), (QStringList{"FileFreezeEvent", "FileUnfreezeEvent"}));
}

// The order is observed from inside: the listener notes how many units were written when the
// freeze was announced, which must be 0, while the count is 2 once Freeze has returned.
TEST_F(JobLifecycleDb, FreezingAnnouncesItselfBeforeWritingTheQueuedChanges) {
    backend->queuedWrites = 2;
    backend->ScheduleFlush();
    int writtenWhenAnnounced = -1;
    events.onEvent = [&](Event* event) {
        if (EventAs<FileFreezeEvent>(event))
            writtenWhenAnnounced = backend->writtenUnits;
    };
    backend->Freeze(0);
    EXPECT_EQ(writtenWhenAnnounced, 0);
    EXPECT_EQ(backend->writtenUnits, 2);
    EXPECT_FALSE(backend->HasDeferredWrites());
    // Balances the Freeze above so the back-end is not left frozen at the end of the test.
    backend->Unfreeze(0);
}

TEST_F(JobLifecycleDb, DeleteJobRemovesTheJobAndItsStoreAndIsRefusedWithoutAnOpenJob) {
    ASSERT_TRUE(
            backend->Jobs().CreateJob(QStringLiteral("SQL:Doomed"), 0, PrivateStore(QStringLiteral("doomed")), false));
    ASSERT_TRUE(QFile::exists(StorePath(QStringLiteral("doomed"))));
    // Looked up now, because the name leads nowhere once the job is deleted and the settings are
    // still to be checked by this number.
    const int doomed = Count("SELECT JobID FROM Jobs WHERE Name='Doomed'");
    connection->Execute("INSERT INTO JobSettings (JobID,KeyName,IntegerValue) VALUES (" + QByteArray::number(doomed) +
                        ",'Kept',1)");
    backend->Jobs().SetJobActive(false);
    EXPECT_EQ(Count("SELECT IsActive FROM Jobs WHERE Name='Doomed'"), 0);

    events.Clear();
    EXPECT_TRUE(backend->Jobs().DeleteJob());
    // Deleting raises the same events as closing, so listeners need no separate handling to let go
    // of the job.
    EXPECT_EQ(events.Names(), kCloseEvents);
    EXPECT_FALSE(backend->Jobs().IsJobOpen());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Jobs WHERE Name='Doomed'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM JobSettings WHERE JobID=" + QByteArray::number(doomed)), 0);
    EXPECT_FALSE(QFile::exists(StorePath(QStringLiteral("doomed"))));

    // With no job open there is nothing to delete, not even the job open last.
    OpenJob(jobId);
    backend->Jobs().CloseJob();
    // Refused by an exception. The identity of the job closed just before must not be used, which
    // the surviving row confirms.
    EXPECT_THROW(backend->Jobs().DeleteJob(), CMyException);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Jobs WHERE JobID=" + QByteArray::number(jobId)), 1);
}

} // namespace

namespace {

// Closing resets the cached folders, but a listener that reads them during FileCloseEvent fills
// them again from the old job. Creation therefore has to drop them once more before the new job is
// shown.
TEST_F(JobLifecycleDb, ANewJobShowsNothingThatACloseListenerReloadedFromTheOldJob) {
    const QString oldFolder = backend->Folders().AddFolder(QString(), QStringLiteral("Old class"), DetailsValues());
    // Confirms that the old job has a folder to leak; without it the empty list at the end would
    // prove nothing.
    ASSERT_EQ(backend->Folders().GetFolders().size(), 1);
    // A listener of the closing job reads its folders again after the reset.
    events.onEvent = [this](Event* event) {
        if (dynamic_cast<FileCloseEvent*>(event))
            backend->Folders().GetFolders();
    };
    ASSERT_TRUE(backend->Jobs().CreateJob(QStringLiteral("SQL:Fresh"), 0, JobProperties(), false));
    // Removed before the checks, so that the listener cannot load folders again while they are
    // being examined.
    events.onEvent = nullptr;

    EXPECT_TRUE(backend->Folders().GetFolders().isEmpty());
    EXPECT_FALSE(backend->Folders().IsFolder(oldFolder));
}

TEST_F(JobLifecycleDb, DeletingAJobDeletesItsRowsInTheSharedAuxiliaryDatabase) {
    const QByteArray sizes = connection->QuoteIdentifier(auxiliaryDatabase) + ".ImageSizes";
    // Adds a size row under the given job number; the table name carries the quoted database name
    // because it lies outside the connection's own database.
    const auto addSize = [&](const QByteArray& job) {
        connection->Execute("INSERT INTO " + sizes + " (JobID,Type,Size,Quality) VALUES (" + job + ",-1,100,0)");
    };
    ASSERT_TRUE(backend->Jobs().CreateJob(QStringLiteral("SQL:Shared store"), 0, JobProperties(), false));
    const QByteArray doomed = QByteArray::number(Count("SELECT JobID FROM Jobs WHERE Name='Shared store'"));
    addSize(doomed);
    // A row of the fixture job in the same table, to catch a delete that is not limited to the
    // doomed job.
    addSize(QByteArray::number(jobId));

    EXPECT_TRUE(backend->Jobs().DeleteJob());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + sizes + " WHERE JobID=" + doomed), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + sizes + " WHERE JobID=" + QByteArray::number(jobId)), 1)
            << "another job's rows stay";
}

TEST_F(JobLifecycleDb, DeletingAJobDeletesItsBackgroundsMasksAndGraphicsInTheSharedAuxiliaryDatabase) {
    // The auxiliary database is dropped and built anew with the full schema, so that the picture
    // tables used below exist in it.
    connection->Execute("DROP DATABASE " + connection->QuoteIdentifier(auxiliaryDatabase));
    ASSERT_TRUE(sql::CreateAuxiliarySchema(*connection, db.Name()));
    const QByteArray aux = connection->QuoteIdentifier(auxiliaryDatabase);
    ASSERT_TRUE(backend->Jobs().CreateJob(QStringLiteral("SQL:Shared pictures"), 0, JobProperties(), false));
    const QByteArray doomed = QByteArray::number(Count("SELECT JobID FROM Jobs WHERE Name='Shared pictures'"));
    const QByteArray kept = QByteArray::number(jobId);
    // The auxiliary rows inserted here carry an id but no job number. Which of them belong to the
    // doomed job can be told just from the table of the same name in the job database, so the two
    // rows must share their id.
    const struct {
        const char* table;
        const char* idColumn;
        const char* jobColumns; // the job database's row: id, job, more
        const char* auxColumns;
    } tables[] = {
            {"Backgrounds", "BackgroundID", "(BackgroundID,JobID)", "(BackgroundID,Filename,Image)"},
            {"Masks", "MaskID", "(MaskID,JobID)", "(MaskID,Filename,Image)"},
            {"Graphics", "GraphicID", "(GraphicID,JobID,GraphicKey)", "(GraphicID,Filename)"},
    };
    for (const auto& t : tables) {
        const bool graphic = QByteArray(t.table) == "Graphics";
        // In each table id 71 belongs to the job to be deleted and id 72 to the fixture job.
        for (const auto& [id, job] : {std::pair<QByteArray, QByteArray>{"71", doomed}, {"72", kept}}) {
            // For Masks this gives (MaskID,JobID) VALUES (71,job); Graphics has a third column and
            // gets 'G71' as its key.
            connection->Execute(QByteArray("INSERT INTO ") + t.table + t.jobColumns + " VALUES (" + id + "," + job +
                                (graphic ? ",'G" + id + "')" : QByteArray(")")));
            connection->Execute("INSERT INTO " + aux + "." + t.table + t.auxColumns + " VALUES (" + id + ",'f.png'" +
                                (graphic ? QByteArray(")") : QByteArray(",'bytes')")));
        }
    }

    EXPECT_TRUE(backend->Jobs().DeleteJob());
    for (const auto& t : tables) {
        // Exactly "72" must be left. "71,72" would mean the doomed job's row stayed, and an empty
        // result that the other job's picture went with it.
        EXPECT_EQ(Scalar("SELECT GROUP_CONCAT(" + QByteArray(t.idColumn) + ") FROM " + aux + "." + t.table).ToQString(),
                  QStringLiteral("72"))
                << t.table;
    }
}

} // namespace
