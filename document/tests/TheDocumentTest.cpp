/*
 * Checks how the document works with its back-end: swapping it, making it through a factory,
 * relaying its signals and events, and turning its data into heights, field texts and display
 * names. Most tests put a TestBackend into a document, set the back-end's public members and
 * compare what the document answers. The event test instead records what reaches two listeners.
 * Tests that install a factory change state shared by the whole process, so they hold a
 * FactoryGuard from their first line.
 */
#include "document/TheDocument.h"

#include "base/Locale.h"
#include "document/DocumentEvents.h"
#include "document/folders/FolderEvents.h"
#include "document/tests/TestBackend.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Graphics.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QSignalSpy>

#include <typeinfo>

namespace {

// Records the class of every event it receives.
class Recorder : public CTheDocumentUser {
public:
    using CTheDocumentUser::CTheDocumentUser;
    std::vector<std::string> seen;
    long OnEvent(EventSource*, Event* event) override {
        // Keeps the name of the dynamic type and not the pointer, because the events fired in
        // these tests can be local variables that end before the comparison.
        seen.push_back(typeid(*event).name());
        return 0;
    }
};

// The text of type_info::name() depends on the compiler, so expected names are made in the same
// way as the recorded ones and not written as literals.
template <class T>
std::string Name() {
    return typeid(T).name();
}

// Factories are process-wide: every test that installs one removes it.
struct FactoryGuard {
    // Runs also when an ASSERT leaves the test early or an exception passes through, so the next
    // test starts without a factory for kind 1.
    ~FactoryGuard() { CTheDocument::SetBackendFactory(1, nullptr); }
};

TEST(TheDocumentTest, SignalRelayFollowsTheBackendSwap) {
    auto first = std::make_shared<TestBackend>();
    CTheDocument document(first);
    // The spies watch the document, not a back-end, so the same counters go on across the swap.
    QSignalSpy closing(&document, &TheDocumentSignals::fileClosing);
    QSignalSpy icm(&document, &TheDocumentSignals::icmChanged);

    first->EmitFileClosing();
    first->EmitIcmChanged();
    EXPECT_EQ(closing.count(), 1);
    EXPECT_EQ(icm.count(), 1);

    auto second = std::make_shared<TestBackend>();
    ASSERT_TRUE(document.SetBackend(second));
    EXPECT_EQ(document.GetBackend(), second);
    first->EmitFileClosing(); // the old back-end no longer reaches the document
    EXPECT_EQ(closing.count(), 1);
    second->EmitFileClosing();
    EXPECT_EQ(closing.count(), 2);

    ASSERT_TRUE(document.SetBackend(second)); // the same one again changes nothing
    second->EmitFileClosing();
    // Three and not four: if setting the same back-end had connected its signals a second time,
    // this one emission would have counted twice.
    EXPECT_EQ(closing.count(), 3);
}

TEST(TheDocumentTest, FailedSwitchKeepsTheCurrentBackend) {
    FactoryGuard guard;
    auto current = std::make_shared<TestBackend>(nullptr, 0);
    CTheDocument document(current);
    QSignalSpy closing(&document, &TheDocumentSignals::fileClosing);

    EXPECT_FALSE(document.SwitchBackendKind(2)); // no such kind
    // The SQL kind needs the main thread's connection, which is not up here.
    CTheDocument::SetBackendFactory(1, [](CTheDocument* owner) { return std::make_shared<TestBackend>(owner, 1); });
    EXPECT_FALSE(document.SwitchBackendKind(1));
    EXPECT_EQ(document.GetBackend(), current);

    // Making the new back-end fails while opening a job: the old one stays.
    CTheDocument::SetBackendFactory(
            1, [](CTheDocument*) -> std::shared_ptr<CTheDocumentImpl> { throw std::runtime_error("no connection"); });
    // The exception reaches the caller, and the failure must come before the current back-end is
    // let go.
    EXPECT_THROW(document.OpenJobReference("SQL:Spring:ABCD2345", 9), std::runtime_error);
    EXPECT_EQ(document.GetBackend(), current);
    // An unchanged pointer is not enough; the emission shows that the signal connection also
    // survived the failed attempts.
    current->EmitFileClosing();
    EXPECT_EQ(closing.count(), 1);
}

TEST(TheDocumentTest, OpenJobReferenceInstallsTheSqlBackendOnce) {
    FactoryGuard guard;
    int made = 0;
    // The lambda refers to the local variable made, so it must not stay installed after the test
    // ends; the guard takes it out.
    CTheDocument::SetBackendFactory(1, [&made](CTheDocument* owner) {
        ++made;
        return std::make_shared<TestBackend>(owner, 1);
    });

    // Kind 0 leaves the document without any back-end, and the kind and job queries must still
    // answer.
    CTheDocument empty(0);
    EXPECT_EQ(empty.GetBackend(), nullptr);
    EXPECT_EQ(empty.GetBackendKind(), 0);
    EXPECT_FALSE(empty.IsJobOpen());

    auto other = std::make_shared<TestBackend>(nullptr, 0);
    CTheDocument document(other);
    EXPECT_FALSE(document.OpenJobReference("Spring.job", 9)); // no job reference
    EXPECT_TRUE(document.OpenJobReference("SQL:Spring:ABCD2345", 9));
    // This total covers both calls above, so the refused "Spring.job" did not close the open job.
    EXPECT_EQ(other->closeCalls, 1); // the job of the other back-end was closed first
    EXPECT_EQ(document.GetBackendKind(), 1);
    EXPECT_TRUE(document.SwitchBackendKind(1)); // already SQL: nothing new is made
    EXPECT_TRUE(document.OpenJobReference("SQL:Autumn:XYZW2345", 9));
    // The first SQL reference made the back-end; the switch and the second reference used the same
    // one again.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(document.Backend().Jobs().GetJobPathName(), "SQL:Autumn:XYZW2345");

    CTheDocument made1(1);
    EXPECT_EQ(made1.GetBackendKind(), 1);
}

TEST(TheDocumentTest, EventsReachSinksInOrderAndFreezeNests) {
    auto backend = std::make_shared<TestBackend>();
    CTheDocument document(backend);
    // The document needs a back-end to be constructed and the back-end needs the document as its
    // owner, so a first one without an owner fills the gap and is then replaced.
    backend = std::make_shared<TestBackend>(&document);
    document.SetBackend(backend);
    Recorder first(&document);
    Recorder second(&document);

    backend->Freeze(0);
    backend->Freeze(1);
    // Two freezes are open, so this one takes the depth from 2 to 1 and reports that the document
    // is still frozen.
    EXPECT_FALSE(backend->Unfreeze(1));
    AddFolderEvent add("7");
    backend->Fire(add);
    FolderEvent general;
    backend->Fire(general);
    EXPECT_TRUE(backend->Unfreeze(0));
    EXPECT_FALSE(backend->Unfreeze(0)); // unbalanced: nothing to undo
    document.FirePostPrint();

    // The nested pair adds no events of its own: there is one freeze and one unfreeze for the two
    // levels. The folder events fired while frozen are not dropped and arrive between them.
    const std::vector<std::string> expected{Name<FileFreezeEvent>(), Name<AddFolderEvent>(), Name<FolderEvent>(),
                                            Name<FileUnfreezeEvent>(), Name<PostPrintEvent>()};
    EXPECT_EQ(first.seen, expected);
    EXPECT_EQ(second.seen, expected);
    // The extra Unfreeze must not take the depth below zero, or the next Freeze would no longer
    // count as the outermost.
    EXPECT_EQ(backend->GetFreezeDepth(), 0);

    // A back-end without a document raises nothing.
    TestBackend worker;
    worker.Freeze(0);
    EXPECT_EQ(first.seen.size(), expected.size());
}

TEST(TheDocumentTest, HeightToCentimetres) {
    auto backend = std::make_shared<TestBackend>();
    CTheDocument document(backend);
    EXPECT_EQ(document.HeightToCentimetres("F"), 0); // indicators not set: "F" is no number
    // A is 4'0", 121 cm after truncation, and K is 6'0", 182 cm. F is five of the ten steps, so
    // 121 + 61 * 5 / 10 gives 151, where converting 5'0" directly would give 152.
    backend->heights = {QChar('A'), "4'0\"", QChar('K'), "6'0\""};
    struct Case {
        const char* text;
        int cm;
    } cases[] = {{"F", 151}, {"A", 121}, {"5'6\"", 167}, {"5-6", 167}, {"170", 170}, {" -3x", -3}, {"", 0}, {"abc", 0}};
    // Feet and inches are converted and truncated: 66 * 2.54 = 167.64 gives 167. A plain number is
    // taken as centimetres, unlike in HeightToInches, where it is inches. Reading skips leading
    // spaces and stops at the first character that does not fit, so " -3x" gives -3.
    for (const Case& c : cases)
        EXPECT_EQ(document.HeightToCentimetres(QString::fromUtf8(c.text)), c.cm) << c.text;
    // With no steps between the letters there is nothing to interpolate over, and the division
    // would be by zero.
    backend->heights.Code2 = QChar('A'); // equal letters
    EXPECT_EQ(document.HeightToCentimetres("F"), 0);
}

struct TextFieldFixture : ::testing::Test {
    std::shared_ptr<TestBackend> backend = std::make_shared<TestBackend>();
    CTheDocument document{backend};

    // A result that is not a string comes back as an empty text, just like an unanswered field.
    // Pass answered where the two have to be told apart.
    QString Text(const QString* object, const QString& field, bool* answered = nullptr) {
        VARIANT result;
        const bool ok = document.GetValue(object, field, 0, result, 0);
        if (answered)
            *answered = ok;
        return result.vt == VT_BSTR ? result.bstrVal : QString();
    }
};

TEST_F(TextFieldFixture, DateTimeAndFileFields) {
    const QString today = FormatShortDate(QDateTime(QDate::currentDate(), QTime(0, 0), Qt::UTC));
    const QString inTwoDays = FormatShortDate(QDateTime(QDate::currentDate().addDays(2), QTime(0, 0), Qt::UTC));
    // An argument that is not a number counts as no offset, so date(x) is today. Field names
    // ignore case, as DATE(2) shows, and its number is added in days.
    EXPECT_EQ(Text(nullptr, "date"), today);
    EXPECT_EQ(Text(nullptr, "date(x)"), today);
    EXPECT_EQ(Text(nullptr, "DATE(2)"), inTwoDays);
    // The file name is the part of the job path after the last colon, while JobName comes from
    // GetJobName.
    EXPECT_EQ(Text(nullptr, "filename"), "ABCD2345");
    EXPECT_EQ(Text(nullptr, "JobName"), "Spring");
    EXPECT_EQ(Text(nullptr, "pathfilename"), "SQL:Spring:ABCD2345");

    // The object name limits which fields are answered: "file" gives the job fields but no date,
    // "*" gives the date but no job fields, and "order" gives neither. A null object, as above,
    // gives both.
    const QString file("file"), star("*"), other("order");
    bool answered = true;
    EXPECT_EQ(Text(&file, "jobname"), "Spring");
    Text(&file, "date", &answered);
    EXPECT_FALSE(answered);
    EXPECT_EQ(Text(&star, "date"), today);
    Text(&star, "jobname", &answered);
    EXPECT_FALSE(answered);
    Text(&other, "date", &answered);
    EXPECT_FALSE(answered);
}

TEST_F(TextFieldFixture, JobDetailsAndGraphicHolders) {
    DetailField logo;
    logo.Key = "4";
    logo.Name = "Logo";
    DetailField school = logo;
    school.Key = "5";
    school.Name = "School";
    backend->sets.File.Add(logo);
    backend->sets.File.Add(school);
    // Values are stored under the key of the field, not its name. Asking for "school" finds the
    // field School, whose key 5 leads to "Hill High".
    backend->jobDetails.SetAt("4", VARIANT::FromBstr("CREST"));
    backend->jobDetails.SetAt("5", VARIANT::FromBstr("Hill High"));
    auto bitmap = pmvImage::Dib::make();
    bitmap->create(2, 2, 24);
    ContentKey key{};
    key.fill(7);
    const GraphicInfo crest(ImagingObjectRef(bitmap, key), "crest.png");
    // Stops the test here if there is no view, since crest.View is dereferenced further down.
    ASSERT_TRUE(crest.View);
    backend->graphics["CREST"] = crest;

    bool answered = false;
    EXPECT_EQ(Text(nullptr, "school", &answered), "Hill High");
    EXPECT_TRUE(answered);
    Text(nullptr, "unknown", &answered);
    EXPECT_FALSE(answered);

    // Holder content (kind 1): a detail value naming a graphic gives its object.
    VARIANT holder;
    // The path runs from the field Logo to its key 4, to the value "CREST" and to the graphic
    // stored under that name.
    EXPECT_TRUE(document.GetValue(nullptr, "Logo", 0x10, holder, 1));
    EXPECT_EQ(holder.vt, VT_UNKNOWN);
    EXPECT_EQ(holder.punkVal, crest.View);
    EXPECT_EQ(crest.View->key(), QByteArray(16, 7)); // the page object carries the content key
    // A value that names no graphic is answered with no content ...
    const DetailsRecord record(backend->sets.File, backend->jobDetails);
    VARIANT none;
    // True means that the field exists, not that it has content, so the caller must look at vt as
    // well.
    EXPECT_TRUE(document.GetFieldValue(record, "School", 0, none, 1));
    EXPECT_EQ(none.vt, VT_EMPTY);
    // ... and a holder named after a graphic gets that graphic.
    VARIANT named;
    EXPECT_TRUE(document.GetValue(nullptr, "CREST", 0, named, 1));
    EXPECT_EQ(named.vt, VT_UNKNOWN);
}

TEST(OleDateTest, AddDaysAcrossDayZero) {
    // In an OLE date the whole part carries the sign and the fraction is the time of day, counted
    // forward even below zero. So -1.25 is 06:00 on day -1, and half a day later is 18:00 on that
    // day, -1.75. Plain addition would give -0.75.
    EXPECT_DOUBLE_EQ(AddDaysToOleDate(-1.25, 0.5), -1.75);
    EXPECT_DOUBLE_EQ(AddDaysToOleDate(1.25, 1), 2.25);
    // One day before 06:00 on day 0 is 06:00 on day -1, written -1.25; plain subtraction would
    // again give -0.75.
    EXPECT_DOUBLE_EQ(AddDaysToOleDate(0.25, -1), -1.25);
}

TEST(TheDocumentTest, CommandsNeedAnOpenJobAndObjectTexts) {
    auto backend = std::make_shared<TestBackend>();
    CTheDocument document(backend);
    EXPECT_TRUE(document.Commands().Query(32825).enabled);
    // Set directly and not through CloseJob, so the next Query has to ask the back-end for the
    // state again.
    backend->jobOpen = false;
    EXPECT_FALSE(document.Commands().Query(32825).enabled);
    EXPECT_FALSE(document.Commands().Query(32881).enabled); // the back-end offers no draft sizes

    EXPECT_EQ(document.GetObjectText(ObjectRef(ObjectKindMiscellaneous, "x")), "");
    EXPECT_EQ(document.GetObjectText(ObjectRef(ObjectKindTicket, "5")), "");
}

TEST(TheDocumentTest, DisplayNamesAndNameValues) {
    auto backend = std::make_shared<TestBackend>();
    CTheDocument document(backend);
    DetailField room;
    room.Key = "11";
    room.Name = "Room";
    backend->sets.Folders.Add(room);
    FolderInfo folder;
    folder.Name = "Class 4";
    folder.FolderKey = "F4KEY234";
    folder.Details.SetAt("11", VARIANT::FromBstr("B12"));
    backend->folders["3"] = folder;

    EXPECT_EQ(document.GetFolderDisplayName("3"), "Class 4"); // no Code pattern: the name
    EXPECT_EQ(document.GetFolderDisplayName("99"), "");       // not a folder
    // @Room is looked up by field name in the folder field set: Room has key 11, whose value is
    // "B12". @name and @key come from the folder itself.
    backend->sets.FolderTags.Code.Value = "@name (@Room) @key";
    EXPECT_EQ(document.GetObjectText(ObjectRef(ObjectKindFolder, "3")), "Class 4 (B12) F4KEY234");

    DetailField full;
    full.Key = "1";
    full.Name = "Full name";
    // Names and ids are found by this mark and not by the field's name or key, so the field could
    // be called anything.
    full.Special = DetailSpecialFullName;
    DetailField id = full;
    id.Key = "2";
    id.Name = "Student";
    id.Special = DetailSpecialUniqueId;
    backend->sets.Items.Add(full);
    backend->sets.Items.Add(id);
    SubjectInfo subject;
    subject.SubjectKey = "S2345678";
    subject.Details.SetAt("1", VARIANT::FromBstr("Mary Ann Lee"));
    // Stored as a number to check that the id is turned into text for both the display name and
    // GetSubjectIdValue.
    subject.Details.SetAt("2", VARIANT::FromI4(4711));
    backend->subjects["8"] = subject;

    // The full name and the unique id are joined with a comma. The first and last names are the
    // outer words of the full name, so "Ann" belongs to neither.
    EXPECT_EQ(document.GetSubjectDisplayName("8"), "Mary Ann Lee, 4711");
    EXPECT_EQ(document.GetSubjectFirstName("8"), "Mary");
    EXPECT_EQ(document.GetSubjectLastName("8"), "Lee");
    EXPECT_EQ(document.GetSubjectIdValue("8"), "4711");
    EXPECT_EQ(document.GetSubjectDisplayName("9"), "");
}

} // namespace
