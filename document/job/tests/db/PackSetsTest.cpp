// Pack sets loaded into the catalogue, layout names tested against it, and
// the job properties command on the real server.
#include "base/errors/Exception.h"
#include "base/sql/Value.h"
#include "document/DocumentEvents.h"
#include "document/job/shell/FrameTitle.h"
#include "document/job/references/JobSelectDialog.h"
#include "document/sql/StatementCache.h"
#include "document/tests/db/JobFixture.h"
#include "document/job/packs/Packs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// Checks the pack catalogue and the job properties command against a real database. The pack tests
// insert rows, let GetPacks load them and compare the order of sets and includes, then look layout
// names up in the same catalogue. The properties tests replace the dialog with a function that
// records the request and returns a prepared answer, so EditJobProperties runs without a window.
// Its effect is read back from the Jobs row, the frame title, the recorded events and, for
// auxiliary files, the disk.
class PackSetsDb : public JobFixture {
protected:
    PackSetsDb() : JobFixture(QStringLiteral("packsets")) {}
};

// Keeps the order of the includes, so one comparison checks both which layouts a set has and how
// they are sorted.
QStringList Layouts(const CPacks::CSet& set) {
    QStringList layouts;
    for (const CPacks::CSet::Include& include : set.Includes())
        layouts << include.Layout;
    return layouts;
}

TEST_F(PackSetsDb, LoadsLabSetsInSetOrder) {
    // Sets 7 and 3 share a sequence and their include sequences interleave;
    // set 5 has no includes; set 9 belongs to a job.
    connection->Execute("INSERT INTO PackSets (PackSetID,Sequence,Description,JobID) VALUES "
                        "(7,1,'Seven',NULL),(3,1,'Three',NULL),(5,0,'Five',NULL),(9,0,'Job set'," +
                        QByteArray::number(jobId) + ")");
    // The rows go in out of order, 7b before 7a, so the expected lists hold only if includes are
    // sorted by their sequence within each set.
    connection->Execute("INSERT INTO PackSetIncludes (PackSetID,Sequence,Layout,Description,KeyCode) VALUES "
                        "(7,2,'7b','',''),(7,1,'7a','Seven A','K7'),(7,3,'7c','',''),(3,1,'3a','',''),(3,2,'3b','',''),"
                        "(9,1,'9a','','')");

    const QList<CPacks::CSet>& sets = backend->PackSets().GetPacks()->PackSets();
    // Set 9 is left out because it belongs to a job, even though that job is the fixture's.
    ASSERT_EQ(sets.size(), 3);
    // Set 5 comes first with sequence 0. Sets 3 and 7 tie on sequence 1 and are ordered by id,
    // although 7 was inserted first. The id, as text, becomes the set's name.
    EXPECT_EQ(sets[0].Name, "5");
    EXPECT_TRUE(sets[0].Includes().isEmpty());
    EXPECT_EQ(sets[1].Name, "3");
    EXPECT_EQ(Layouts(sets[1]), QStringList({"3a", "3b"}));
    EXPECT_EQ(sets[2].Name, "7");
    EXPECT_EQ(sets[2].Description, "Seven");
    EXPECT_EQ(sets[2].Number, 0);
    EXPECT_EQ(Layouts(sets[2]), QStringList({"7a", "7b", "7c"}));
    EXPECT_EQ(sets[2].Includes()[0].Description, "Seven A");
    EXPECT_EQ(sets[2].Includes()[0].KeyCode, "K7");

    // Loaded once per catalogue.
    connection->Execute("INSERT INTO PackSets (PackSetID,Sequence,Description) VALUES (11,5,'Late')");
    EXPECT_EQ(backend->PackSets().GetPacks()->PackSets().size(), 3);
}

TEST_F(PackSetsDb, LayoutNamesAgainstTheCatalogue) {
    // This is the catalogue that HasPack and HasPlateLayout search, so entries added through the
    // pointer are found at once.
    CPacks* packs = backend->PackSets().GetPacks();
    packs->AddPack({QString(), QStringLiteral("Classic 8x10"), QString(), QString(), QString(), QString(), QString()});
    packs->AddPlateLayout({QString(), QStringLiteral("Plate A"), QString(), QString(), QString(), QString()});
    // Letter case is ignored but the whole name must match, so "Classic" alone does not find
    // "Classic 8x10".
    EXPECT_TRUE(backend->PackSets().HasPack("classic 8X10"));
    EXPECT_FALSE(backend->PackSets().HasPack("Classic"));
    EXPECT_FALSE(backend->PackSets().HasPack(""));
    EXPECT_TRUE(backend->PackSets().HasPlateLayout("PLATE a"));
    EXPECT_FALSE(backend->PackSets().HasPlateLayout("Plate B"));
    // An empty plate layout name is accepted, while an empty pack name is not.
    EXPECT_TRUE(backend->PackSets().HasPlateLayout(""));
}

// The properties dialog answered by a function of the test.
class JobPropertiesDb : public JobFixture {
protected:
    JobPropertiesDb() : JobFixture(QStringLiteral("jobprops")) {}

    void SetUp() override {
        JobFixture::SetUp();
        connection->Execute("INSERT INTO Seasons (SeasonID,Code) VALUES (4,'S4'),(5,'S5')");
        connection->Execute("UPDATE Jobs SET SeasonID=4 WHERE JobID=" + QByteArray::number(jobId));
        OpenJob(jobId);
        // The runner captures this fixture, so TearDown has to put the former one back before the
        // fixture is destroyed. It copies the answer at each call, which lets a test change the
        // answer between two edits.
        previous = SetJobSelectDialog([this](const JobSelectRequest& request, JobSelectResult& result) {
            seen = request;
            result = answer;
            return true;
        });
        SetFrameBaseTitle(&frame, QStringLiteral("Quenvar: lab"));
        SetMainFrame(&frame);
        // The dialog's answer unless a test changes it: everything as it is.
        answer.name = QStringLiteral("Fixture job");
        answer.seasonId = 4;
        answer.workspaceId = 0;
        answer.accountId = -1;
        answer.offerId = -1;
        // Drops the events of opening the job, so that tests count only what the edit itself
        // fires.
        events.Clear();
    }
    void TearDown() override {
        SetJobSelectDialog(previous);
        SetMainFrame(nullptr);
    }

    // A null column comes back as the text "NULL", which tells it apart from an empty string. The
    // column name goes into the statement as it stands, so pass only fixed names.
    QString JobColumn(const char* column) {
        const sql::Value value =
                Scalar(QByteArray("SELECT ") + column + " FROM Jobs WHERE JobID=" + QByteArray::number(jobId));
        return value.IsNull() ? QStringLiteral("NULL") : value.ToQString();
    }

    JobSelectDialogRunner previous;
    JobSelectRequest seen;
    JobSelectResult answer;
    QWidget frame;
};

TEST_F(JobPropertiesDb, UnchangedValuesWriteNothing) {
    ASSERT_TRUE(backend->Jobs().EditJobProperties(nullptr));
    EXPECT_EQ(seen.mode, JobSelectRequest::Properties);
    EXPECT_EQ(seen.currentReference, "Fixture job");
    EXPECT_EQ(seen.seasonId, 4);
    EXPECT_EQ(events.Count("PropertiesChangeEvent"), 0);
    // The cache is searched by statement text, so these strings must stay identical to those the
    // store prepares. Otherwise the checks would pass without proving anything.
    EXPECT_FALSE(backend->Statements().Contains("UPDATE Jobs SET Name=? WHERE JobID=?"));
    EXPECT_FALSE(backend->Statements().Contains("UPDATE Jobs SET SeasonID=? WHERE JobID=?"));
    EXPECT_FALSE(backend->Statements().Contains("UPDATE Jobs SET WorkspaceID=? WHERE JobID=?"));
}

TEST_F(JobPropertiesDb, SeasonNoneIsStoredAsNull) {
    answer.seasonId = 0;
    ASSERT_TRUE(backend->Jobs().EditJobProperties(nullptr));
    EXPECT_EQ(JobColumn("SeasonID"), "NULL");
    // Comparing the whole list shows that the edit fires one event and nothing else.
    EXPECT_EQ(events.Names(), QStringList({"PropertiesChangeEvent"}));

    answer.seasonId = 5;
    ASSERT_TRUE(backend->Jobs().EditJobProperties(nullptr));
    EXPECT_EQ(JobColumn("SeasonID"), "5");
    EXPECT_EQ(backend->Jobs().GetSeasonText(0), "S5"); // the cached code follows
}

TEST_F(JobPropertiesDb, RenameRetitles) {
    // The name holds a quote and a single backslash, which must reach the column unchanged rather
    // than end or alter the SQL text.
    answer.name = QStringLiteral("Renamed ' \\ job");
    ASSERT_TRUE(backend->Jobs().EditJobProperties(nullptr));
    EXPECT_EQ(JobColumn("Name"), "Renamed ' \\ job");
    EXPECT_EQ(frame.windowTitle(), "Quenvar: lab - Renamed ' \\ job");
    EXPECT_EQ(events.Count("PropertiesChangeEvent"), 1);

    // An empty name would look like no job at all: refused, nothing changes.
    answer.name.clear();
    // The exception must come before any write: the column, the title and the event count, still 1
    // from the rename, are checked again below.
    EXPECT_THROW(backend->Jobs().EditJobProperties(nullptr), CMyException);
    EXPECT_EQ(JobColumn("Name"), "Renamed ' \\ job");
    EXPECT_EQ(frame.windowTitle(), "Quenvar: lab - Renamed ' \\ job");
    EXPECT_EQ(events.Count("PropertiesChangeEvent"), 1);
}

TEST_F(JobPropertiesDb, CancelChangesNothing) {
    // Replaces the answering runner for this test only; TearDown still restores the one saved in
    // SetUp.
    SetJobSelectDialog([](const JobSelectRequest&, JobSelectResult&) { return false; });
    EXPECT_FALSE(backend->Jobs().EditJobProperties(nullptr));
    EXPECT_TRUE(events.Names().isEmpty());
}

TEST_F(JobPropertiesDb, AuxiliaryFileMovesOrStays) {
    QTemporaryDir first, second;
    const QString path = first.filePath("Aux.auxiliary");
    ASSERT_TRUE(backend->CreateAuxiliary("Aux", path, 0));
    // Records the name in the job's row directly, so the job and the open auxiliary file agree
    // before the first edit.
    connection->Execute("UPDATE Jobs SET Auxiliary='Aux' WHERE JobID=" + QByteArray::number(jobId));
    events.Clear();

    // The same folder in other letter case: nothing happens.
    answer.auxiliaryFile = true;
    answer.auxiliaryName = QStringLiteral("Aux");
    answer.auxiliaryFolder = first.path().toUpper();
    ASSERT_TRUE(backend->Jobs().EditJobProperties(nullptr));
    EXPECT_EQ(seen.auxiliaryName, "Aux");
    // The request offers the folder of the current file in its real letter case, whatever the
    // answer returns later.
    EXPECT_EQ(seen.auxiliaryFolder, first.path());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(backend->GetAuxiliaryPath(), path);
    EXPECT_TRUE(events.Names().isEmpty());

    // A new name in another folder: the file moves and the name is recorded.
    answer.auxiliaryName = QStringLiteral("Moved");
    answer.auxiliaryFolder = second.path();
    ASSERT_TRUE(backend->Jobs().EditJobProperties(nullptr));
    // The new path is the chosen folder, the chosen name and the ".auxiliary" extension.
    const QString moved = second.filePath("Moved.auxiliary");
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(moved));
    EXPECT_EQ(backend->GetAuxiliaryPath(), moved);
    EXPECT_EQ(JobColumn("Auxiliary"), "Moved");
    EXPECT_EQ(events.Count("PropertiesChangeEvent"), 1);
}

TEST_F(JobPropertiesDb, AnExistingAuxiliaryFileIsReplacedOnlyWhenTheOperatorAgreed) {
    QTemporaryDir folder;
    const QString path = folder.filePath("Props.auxiliary");
    // The file is closed when the lambda returns, so its contents are on disk before the edit
    // looks at them.
    const auto writeOtherFile = [&] {
        QFile other(path);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("another job's bitmaps");
    };
    answer.auxiliaryFile = true;
    answer.auxiliaryName = QStringLiteral("Props");
    answer.auxiliaryFolder = folder.path();

    writeOtherFile();
    answer.replaceExisting = false;
    // Without consent the edit throws, leaves the other file's bytes as they were and records no
    // name in the job.
    EXPECT_THROW(backend->Jobs().EditJobProperties(nullptr), CMyException);
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("another job's bitmaps"));
    EXPECT_EQ(JobColumn("Auxiliary"), "NULL");

    // The same answer with consent given replaces the file, opens it as the job's auxiliary file
    // and records its name.
    answer.replaceExisting = true;
    ASSERT_TRUE(backend->Jobs().EditJobProperties(nullptr));
    EXPECT_EQ(backend->GetAuxiliaryPath(), path);
    EXPECT_EQ(JobColumn("Auxiliary"), "Props");
}

} // namespace
