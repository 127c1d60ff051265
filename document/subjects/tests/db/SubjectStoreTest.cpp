// The subjects store on the real server: adding and removing subjects, detail
// values in columns and extras, labels, folder links and relationships,
// height indicators and the subject look-up.
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/subjects/LookupSubjectQuery.h"
#include "document/subjects/SubjectEvents.h"
#include "document/subjects/SubjectSortKeyCache.h"
#include "document/tests/db/JobFixture.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>

#include <functional>

namespace {

// Field keys of the fixture's subject fields.
const QString kLast = "1", kFirst = "2", kMiddle = "3", kId = "4", kHeight = "5", kBorn = "6";
// Keys 7 to 10 get scope 2 in SetUp and are kept as rows of SubjectExtras; keys 1 to 6 get scope 0
// and are columns of SubjectDetails. Raw SQL in the tests uses these numbers directly, so
// FieldID=8 is the grade, FieldID=9 the visit and FieldID=10 the note. Renumbering a key means
// changing those statements too.
const QString kEmail = "7", kGrade = "8", kVisit = "9", kNote = "10";

// Subject statements run against the database, while the answers about images and the
// primary-image setting come from the public maps and flag below. A test can thus describe any set
// of matched images without creating image rows.
class SubjectFieldsBackend : public FieldSetBackend {
public:
    // The base is built first, so Context() can be used when the two test stores are made from
    // *this. The maps are declared before those stores and therefore exist for as long as the
    // stores hold their reference to this backend.
    SubjectFieldsBackend(std::shared_ptr<sql::Server> connection, CTheDocument* owner)
        : FieldSetBackend(std::move(connection), owner), m_testImages(*this), m_testJobs(*this) {}
    // Code that reaches the image store through the backend gets m_testImages, and through it the
    // overridden matching and edits.
    ImageStore& Images() override { return m_testImages; }
    JobStore& Jobs() override { return m_testJobs; }

    // The image store's answers.
    QMap<QString, IdList> matchedImages; // subject -> images by number
    // Keyed by image. An image without an entry yields a default MatchInfo, whose empty
    // SequenceKey makes it count as not matched.
    QMap<QString, MatchInfo> matches;
    QMap<QString, PoseSet> poses;
    // The answer of IsPrimaryImageFirst: it decides from which end of a subject's images the
    // representative one is taken.
    bool primaryFirst = false;

private:
    // Replaces three look-ups with the maps of the backend; the other matching operations are
    // inherited as they are.
    struct TestMatching : ImageMatching {
        // Inside the initialisers b means the parameter, which hides the member of the same name.
        // That matters for the base, which is built before the member reference is bound.
        TestMatching(SubjectFieldsBackend& b, ImageRecords& records) : ImageMatching(b.Context(), records), b(b) {}
        IdList GetSubjectMatchedImages(const QString& id) override { return b.matchedImages.value(id); }
        MatchInfo GetMatchInfo(const QString& image) override { return b.matches.value(image); }
        // Derived from the same map as GetMatchInfo, so the two answers cannot disagree: an image
        // counts as matched when its entry has a sequence key, such as "k".
        bool HasMatchSequenceKey(const QString& image) override {
            return !b.matches.value(image).SequenceKey.isEmpty();
        }
        SubjectFieldsBackend& b;
    };
    struct TestEdits : ImageEdits {
        // The matching comes from images.Matching(), a virtual call made while TestImages is still
        // being constructed. It already resolves to the override in TestImages and returns its
        // matching member, which must be complete by then.
        TestEdits(SubjectFieldsBackend& b, ImageStore& images)
            : ImageEdits(b.Context(), images.Records(), images.Matching(), images), b(b) {}
        PoseSet GetImagePoses(const QString& image) override { return b.poses.value(image); }
        SubjectFieldsBackend& b;
    };
    struct TestImages : ImageStore {
        // Members are built in the order of their declaration, not of this list: matching has to
        // stay declared before edits, because the constructor of edits asks this store for it.
        // Records() is taken from the base, which is complete at this point.
        explicit TestImages(SubjectFieldsBackend& b)
            : ImageStore(b.Context(), b), matching(b, ImageStore::Records()), edits(b, *this) {}
        ImageMatching& Matching() override { return matching; }
        ImageEdits& Edits() override { return edits; }
        TestMatching matching;
        TestEdits edits;
    };
    // Differs from the ordinary job store in one setting; ResetJobState, which a test below calls,
    // is the inherited one.
    struct TestJobs : JobStore {
        explicit TestJobs(SubjectFieldsBackend& b) : JobStore(b.Context(), b), b(b) {}
        bool IsPrimaryImageFirst() override { return b.primaryFirst; }
        SubjectFieldsBackend& b;
    };
    TestImages m_testImages;
    TestJobs m_testJobs;
};

// Decodes the literal as UTF-8, so that texts beyond ASCII reach the store as the characters they
// stand for.
VARIANT Text(const char* text) {
    return VARIANT::FromBstr(QString::fromUtf8(text));
}

// Gives each test a job with ten subject fields, six in columns and four in extras rows, and an
// empty event list. The helpers differ in what the store learns: NewFolder writes straight to the
// database, AddPerson goes through the store.
class SubjectStoreDb : public JobFixture {
protected:
    SubjectStoreDb() : JobFixture(QStringLiteral("subjects")) {}

    void SetUp() override {
        JobFixture::SetUp();
        // The column names have to equal the names of the scope 0 fields in the table below, as
        // that is how a field finds its column. `Last Name` contains a blank, so a statement that
        // names it has to quote it.
        connection->Execute(
                "ALTER TABLE SubjectDetails ADD `Last Name` VARCHAR(64) NULL, ADD FirstName VARCHAR(64) NULL, "
                "ADD MiddleName VARCHAR(64) NULL, ADD ID VARCHAR(32) NULL, ADD Height VARCHAR(16) NULL, ADD Born DATE "
                "NULL");
        // The backend of the base fixture is replaced before the job is opened, so that OpenJob
        // and everything after it work on the store whose field set is filled here.
        store = std::make_shared<SubjectFieldsBackend>(connection, &document);
        ASSERT_TRUE(document.SetBackend(store));
        backend = store;
        OpenJob(jobId);
        // Scope 0 places a field in a SubjectDetails column, scope 2 in SubjectExtras rows. The
        // special number is what lets the store find the last name, the ID or the height whatever
        // the field is called.
        struct {
            int scope;
            QString key;
            const char* name;
            int type;
            int special;
        } const fields[] = {
                {0, kLast, "Last Name", DetailTypeText, DetailSpecialLastName},
                {0, kFirst, "FirstName", DetailTypeText, DetailSpecialFirstName},
                {0, kMiddle, "MiddleName", DetailTypeText, DetailSpecialMiddleName},
                {0, kId, "ID", DetailTypeText, DetailSpecialUniqueId},
                {0, kHeight, "Height", DetailTypeText, DetailSpecialHeight},
                {0, kBorn, "Born", DetailTypeDate, DetailSpecialNone},
                {2, kEmail, "Email", DetailTypeText, DetailSpecialEmail},
                {2, kGrade, "Grade", DetailTypeInteger, DetailSpecialNone},
                {2, kVisit, "Visit", DetailTypeDate, DetailSpecialNone},
                {2, kNote, "Note", DetailTypeText, DetailSpecialNone},
        };
        for (const auto& f : fields) {
            DetailField field;
            field.Scope = f.scope;
            field.Key = f.key;
            field.Name = QString::fromUtf8(f.name);
            field.Type = f.type;
            field.Special = f.special;
            store->sets.Items.Add(field);
        }
        // Drops what opening the job may have raised, so that a test can compare the full list of
        // event names from its first call on.
        events.Clear();
    }

    // Inserts the row without the folder store, so no event is raised. The id is read at once from
    // the same connection, before another insert can replace it.
    QString NewFolder(const QString& name) {
        auto insert = connection->Prepare("INSERT INTO Folders (JobID,Name) VALUES (?,?)");
        insert->BindValue(0, sql::Value(jobId));
        insert->BindValue(1, sql::Value::FromText(name));
        insert->Execute();
        return QString::number(connection->LastInsertId());
    }

    // Adds through the store, so the caches are updated and events are raised; tests that compare
    // events clear the list afterwards. An empty id leaves the ID field out of the values
    // altogether instead of setting it to an empty text.
    QString AddPerson(const QString& last, const QString& first, const QString& folder = QString(),
                      const QString& id = QString()) {
        DetailsValues values;
        values.SetAt(kLast, VARIANT::FromBstr(last));
        values.SetAt(kFirst, VARIANT::FromBstr(first));
        if (!id.isEmpty())
            values.SetAt(kId, VARIANT::FromBstr(id));
        return store->Subjects().AddSubjectWithDetails(folder, QString(), values);
    }

    // The table name and the id become part of the statement text, so both have to come from the
    // test itself: the id is the number the store returned.
    int CountFor(const char* table, const QString& subject) {
        return Count(QByteArray("SELECT COUNT(*) FROM ") + table + " WHERE SubjectID=" + subject.toLatin1());
    }

    // Statements prepared and executed on the shared connection so far.
    int StatementCount() {
        // The counters belong to this session, so other connections do not disturb them. A
        // statement that is prepared and run once adds 2 to the sum, one that is kept and run
        // again adds 1; tests compare two readings, as the absolute number means nothing.
        auto rows = connection->Execute(
                "SHOW SESSION STATUS WHERE Variable_name IN ('Com_stmt_prepare','Com_stmt_execute')");
        int total = 0;
        sql::Value value;
        while (rows->Next()) {
            // Column 0 is the name of the counter, column 1 its value.
            rows->Get(1, &value);
            total += value.ToString().toInt();
        }
        return total;
    }

    // The same object as backend, kept under its own type so that tests can reach sets and the
    // image maps.
    std::shared_ptr<SubjectFieldsBackend> store;
};

using Names = QStringList;

// Covers a subject whose global id and key are made for it and one that brings its own, and checks
// that the caches filled by the add agree with what is read later.
TEST_F(SubjectStoreDb, AddingRaisesEventsInOrderAndMakesOrKeepsGidAndKey) {
    const QString folder = NewFolder("Class 1");
    const QString plain = store->Subjects().AddSubject(QString(), true);
    // Without a folder there are two events; the add into a folder further down raises FolderEvent
    // as a third.
    EXPECT_EQ(events.Names(), Names({"AddItemEvent", "ItemEvent"}));
    EXPECT_TRUE(Scalar("SELECT FolderID FROM Subjects WHERE SubjectID=" + plain.toLatin1()).IsNull());
    EXPECT_EQ(store->Subjects().GetSubjectGID(plain).size(), 22);
    EXPECT_EQ(store->Subjects().GetSubjectKey(plain).size(), 8);
    EXPECT_TRUE(store->Subjects().GetSubjectMark(plain));
    EXPECT_TRUE(store->Subjects().IsSubject(plain));

    // With the folder's set already in the cache, the add has to put the new subject into it;
    // otherwise the comparison below would still see the empty set.
    store->Subjects().GetFolderSubjects(folder); // loaded before the add
    events.Clear();
    SubjectInfo own;
    own.SubjectGID = "OwnGlobalIdOf22Chars__";
    own.SubjectKey = "OWNKEY23";
    own.Label = "Team A";
    const QString kept = store->Subjects().AddSubjectRecord(own, folder);
    EXPECT_EQ(events.Names(), Names({"AddItemEvent", "ItemEvent", "FolderEvent"}));
    EXPECT_EQ(store->Subjects().GetFolderSubjects(folder), IdList({kept}));
    EXPECT_EQ(store->Subjects().FindSubjectByKey("OWNKEY23"), kept);
    EXPECT_EQ(store->Subjects().FindSubjectByGID("OwnGlobalIdOf22Chars__"), kept);
    // An unknown key is no error: the answer is an empty id.
    EXPECT_EQ(store->Subjects().FindSubjectByKey("NOSUCHKY"), QString());
    EXPECT_EQ(store->Subjects().GetSubjectJobId(kept), jobId);

    // What was cached is what the database gives after a reset (the mark is
    // never stored).
    const SubjectInfo cached = store->Subjects().GetSubjectInfo(kept);
    store->Subjects().ResetSubjectState();
    const SubjectInfo read = store->Subjects().GetSubjectInfo(kept);
    EXPECT_EQ(read.SubjectGID, cached.SubjectGID);
    EXPECT_EQ(read.SubjectKey, "OWNKEY23");
    EXPECT_EQ(read.Label, "Team A");
    EXPECT_FALSE(read.Created.Absent);
    EXPECT_EQ(read.Created.CreatedAt, cached.Created.CreatedAt);
    EXPECT_EQ(read.Created.CreatedBy, cached.Created.CreatedBy);
    EXPECT_EQ(store->Subjects().GetSubjects(), IdList({plain, kept}));
    // The mark was true before the reset, so it lives in the cached record and is lost with it.
    EXPECT_FALSE(store->Subjects().GetSubjectMark(plain));
    EXPECT_FALSE(store->Subjects().IsSubject("999999"));
}

// Follows values of both storages through an add, a single write and a write of all values,
// comparing the rows, the cache and the events after each step.
TEST_F(SubjectStoreDb, DetailValuesGoToColumnsAndTypedExtrasRows) {
    DetailsValues values;
    values.SetAt(kLast, Text("O'Brien"));
    // Born is a DATE column; a text that cannot be read as a date ends up as NULL there and does
    // not make the add fail.
    values.SetAt(kBorn, Text("not a date"));
    values.SetAt(kEmail, Text("pat@example.com"));
    values.SetAt(kGrade, VARIANT::FromI4(4));
    values.SetAt(kVisit, VARIANT::FromDate(46143.0)); // 1 May 2026
    values.SetAt(kNote, Text(" \t\r\n"));             // blank: not written when adding
    const QString s = store->Subjects().AddSubjectWithDetails(QString(), QString(), values);
    // Email, Grade and Visit make three rows. Last and Born are columns, and the blank note is
    // left out.
    EXPECT_EQ(CountFor("SubjectExtras", s), 3);
    EXPECT_TRUE(Scalar("SELECT Born FROM SubjectDetails WHERE SubjectID=" + s.toLatin1()).IsNull());
    // Count gives the number the statement returns, here the stored grade 4 and not a number of
    // rows. The condition on TextValue checks that an integer field leaves the text column NULL.
    EXPECT_EQ(Count("SELECT IntegerValue FROM SubjectExtras WHERE FieldID=8 AND TextValue IS NULL"), 4);

    // From here on the values come from the database, so the types checked next are those rebuilt
    // from the stored rows.
    store->Subjects().ResetSubjectState();
    EXPECT_EQ(DetailValueToText(store->Subjects().GetSubjectDetail(s, kLast)), "O'Brien");
    EXPECT_EQ(store->Subjects().GetSubjectDetail(s, kGrade).vt, VT_I4);
    EXPECT_NE(store->Subjects().GetSubjectDetail(s, kVisit).vt, VT_EMPTY);
    EXPECT_EQ(store->Subjects().GetSubjectDetail(s, kNote).vt, VT_EMPTY);

    // A single write stores even a blank text; an unchanged value or an
    // unknown field runs nothing.
    events.Clear();
    store->Subjects().SetSubjectDetail(s, kNote, Text(" \t"));
    // The three rows from the add plus the blank note.
    EXPECT_EQ(CountFor("SubjectExtras", s), 4);
    EXPECT_EQ(events.Names(), Names({"ChangeItemEvent", "ItemEvent"}));
    events.Clear();
    // Taken after the note was stored: the next write repeats that value and the one after it
    // names a key that is not in the field set, and neither may reach the server.
    const int before = StatementCount();
    store->Subjects().SetSubjectDetail(s, kNote, Text(" \t"));
    store->Subjects().SetSubjectDetail(s, "99", Text("x"));
    EXPECT_EQ(StatementCount(), before);
    EXPECT_TRUE(events.Names().isEmpty());

    // A date that does not read as one removes the stored date.
    store->Subjects().SetSubjectDetail(s, kVisit, Text("13/13/13/13"));
    // The row is deleted, not kept with a NULL date, which is why the field then reads as
    // VT_EMPTY.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM SubjectExtras WHERE FieldID=9"), 0);
    EXPECT_EQ(store->Subjects().GetSubjectDetail(s, kVisit).vt, VT_EMPTY);

    // All values at once: absent fields are cleared; each changed extras field
    // raises its own pair before the final pair.
    events.Clear();
    // Before this write the subject has O'Brien, an email, grade 4 and a blank note; the visit is
    // gone already. Email and Note are cleared and Grade changes, which makes three pairs, and the
    // final pair makes four. Visit has nothing to clear and adds none.
    DetailsValues next;
    next.SetAt(kLast, Text("Smith"));
    next.SetAt(kGrade, VARIANT::FromI4(5));
    store->Subjects().SetSubjectDetails(s, next);
    EXPECT_EQ(events.Count("ChangeItemEvent"), 4); // Email, Grade, Note, then all
    // Grade is the one extras field in the new values, so its row is the one that remains.
    EXPECT_EQ(CountFor("SubjectExtras", s), 1);
    const DetailsValues cached = store->Subjects().GetSubjectDetails(s);
    store->Subjects().ResetSubjectState();
    // Listing first sends the record load down the path that reads many records at once, so this
    // compares the cache after a write with that path.
    store->Subjects().GetSubjects(); // a listed subject's record comes with all the others
    const DetailsValues read = store->Subjects().GetSubjectDetails(s);
    for (const QString& key : {kLast, kFirst, kEmail, kGrade, kNote})
        EXPECT_EQ(DetailValueToText(read.Lookup(key)), DetailValueToText(cached.Lookup(key)))
                << "field " << key.toStdString();
    EXPECT_EQ(DetailValueToText(read.Lookup(kLast)), "Smith");
}

// The job's values read at once are each subject's record values, from the
// columns and the extras; a subject without values is there, another job's
// subject is not.
TEST_F(SubjectStoreDb, TheJobsValuesReadAtOnceAreTheRecordsValues) {
    const QString full = AddPerson("Lee", "Ann", QString(), "S-1");
    store->Subjects().SetSubjectDetail(full, kGrade, VARIANT::FromI4(4));
    store->Subjects().SetSubjectDetail(full, kEmail, Text("ann@example.com"));
    const QString bare = store->Subjects().AddSubject(QString(), false);
    const int other = InsertJob("Other", "OTHERJOB");
    // Written with plain SQL, as the store adds subjects to the open job. The row shares the table
    // with the subjects above and differs by its JobID.
    connection->Execute("INSERT INTO Subjects (JobID,SubjectKey) VALUES (" + QByteArray::number(other) + ",'OTHER1')");
    const QString elsewhere = QString::number(connection->LastInsertId());

    const QHash<QString, DetailsValues> all = store->Subjects().GetJobSubjectDetails();
    EXPECT_EQ(QSet<QString>(all.keyBegin(), all.keyEnd()), QSet<QString>({full, bare}));
    EXPECT_FALSE(all.contains(elsewhere));
    // The subject has an entry with no values in it; callers can tell it from a subject that does
    // not belong to the job.
    EXPECT_EQ(all.value(bare).GetCount(), 0);
    // Empties the records filled by the writes above, so that the bulk result is compared with
    // values read back for a single subject.
    store->Subjects().ResetSubjectState();
    const DetailsValues record = store->Subjects().GetSubjectDetails(full);
    EXPECT_EQ(all.value(full).Keys(), record.Keys());
    for (const QString& key : record.Keys())
        EXPECT_EQ(DetailValueToText(all.value(full).Lookup(key)), DetailValueToText(record.Lookup(key)))
                << "field " << key.toStdString();
    EXPECT_EQ(DetailValueToText(all.value(full).Lookup(kGrade)), "4");

    // Handed over one at a time: the same values, with the extras and, once
    // no field keeps extras rows, from the columns alone.
    const auto streamed = [&] {
        // Entries arise when the first value is appended, so a subject without values leaves no
        // trace here. textsOf works the same way, which keeps the two results comparable.
        QHash<QString, QStringList> texts;
        store->Subjects().ForEachJobSubjectDetails([&](const QString& id, const DetailsValues& values) {
            for (const QString& key : values.Keys())
                texts[id] << key + "=" + DetailValueToText(values.Lookup(key));
        });
        return texts;
    };
    const auto textsOf = [](const QHash<QString, DetailsValues>& details) {
        QHash<QString, QStringList> texts;
        for (auto subject = details.begin(); subject != details.end(); ++subject)
            for (const QString& key : subject.value().Keys())
                texts[subject.key()] << key + "=" + DetailValueToText(subject.value().Lookup(key));
        return texts;
    };
    EXPECT_EQ(streamed(), textsOf(all));
    for (const QString& key : {kEmail, kGrade, kVisit, kNote})
        store->sets.Items.RemoveByKey(key);
    // The kept statements depend on the field set, which has just lost its extras fields; without
    // the reset they would still have the shape of the former set.
    store->Subjects().ResetSubjectState();
    const QHash<QString, QStringList> columns = streamed();
    EXPECT_EQ(columns, textsOf(store->Subjects().GetJobSubjectDetails()));
    // Equality alone would also hold for two empty results; this makes sure that column values did
    // arrive.
    EXPECT_TRUE(columns.value(full).contains(kLast + "=Lee"));
}

// Read at once for a listing, each record keeps its own creator and label
// where rows repeat one and then change.
TEST_F(SubjectStoreDb, RecordsReadAtOnceKeepEachRowsCreatorAndLabel) {
    // The lists cover a repeated value, a change, a NULL between equal values and a return to an
    // earlier value. In the third row the creator changes while the label is missing, in the
    // fourth it is the other way round, so a value carried over from the row before would show.
    const char* const creators[] = {"ann@desk", "ann@desk", "bo@desk", nullptr, "ann@desk", "\xc3\xa9lise@desk"};
    const char* const labels[] = {"Team", "Team", nullptr, "Team", "Coach", "Coach"};
    QMap<QString, QString> creatorOf, labelOf;
    for (int i = 0; i < 6; ++i) {
        const QString s = store->Subjects().AddSubject(QString(), false);
        // The creator is set with plain SQL because it is not among the values a caller gives to
        // AddSubject. The cached record does not learn of it, hence the reset after the loop.
        auto update = connection->Prepare("UPDATE Subjects SET CreatedBy=? WHERE SubjectID=?");
        // A default sql::Value is bound as NULL, which is not the same as an empty text.
        update->BindValue(0, creators[i] ? sql::Value::FromText(QString::fromUtf8(creators[i])) : sql::Value());
        update->BindValue(1, sql::Value(s.toUInt()));
        update->Execute();
        // Stays a null string for a NULL creator, as the check below compares isNull() as well as
        // the text.
        creatorOf[s] = creators[i] ? QString::fromUtf8(creators[i]) : QString();
        if (labels[i])
            store->Subjects().SetSubjectLabel(s, QString::fromUtf8(labels[i]));
        labelOf[s] = labels[i] ? QString::fromUtf8(labels[i]) : QString();
    }
    store->Subjects().ResetSubjectState();
    const IdList listed = store->Subjects().GetSubjects();
    ASSERT_EQ(listed.size(), 6);
    // Read after GetSubjects, so that the statement for the list itself is not counted.
    const int before = StatementCount();
    for (const QString& s : listed) {
        const SubjectInfo info = store->Subjects().GetSubjectInfo(s);
        EXPECT_EQ(info.Created.CreatedBy, creatorOf.value(s)) << s.toStdString();
        EXPECT_EQ(info.Created.CreatedBy.isNull(), creatorOf.value(s).isNull()) << s.toStdString();
        EXPECT_EQ(info.Label, labelOf.value(s)) << s.toStdString();
    }
    // Four leaves room for two statements, each counted once when prepared and once when run. Six
    // records read one by one would already need six executions.
    EXPECT_LE(StatementCount() - before, 4); // read at once, not one by one
}

// Read together as texts, the job's subjects give what each one's record
// gives: its ID value and its list display name, for columns of each type
// holding other types, null columns, a missing details row, a value beyond
// ASCII, fields kept in extras rows and an ID field without a value.
TEST_F(SubjectStoreDb, TheJobsTextsReadAtOnceGiveTheRecordsIdsAndNames) {
    // Several columns deliberately differ from the field type given below: Score is a DOUBLE under
    // a text field, and Code is a VARCHAR under an integer field that will hold 'abc'. The text
    // made from the column has to equal the one made from the record in these cases too.
    connection->Execute("ALTER TABLE SubjectDetails ADD Score DOUBLE NULL, ADD Ratio DOUBLE NULL, ADD Tally INT NULL, "
                        "ADD Seen DATETIME NULL, ADD Code VARCHAR(16) NULL, ADD Flag TINYINT NULL");
    const struct {
        QString key;
        const char* name;
        int type;
    } columns[] = {
            {"11", "Score", DetailTypeText}, {"12", "Ratio", DetailTypeFloat},  {"13", "Tally", DetailTypeInteger},
            {"14", "Seen", DetailTypeDate},  {"15", "Code", DetailTypeInteger}, {"16", "Flag", DetailTypeBoolean},
    };
    for (const auto& column : columns) {
        DetailField field;
        field.Key = column.key;
        field.Name = column.name;
        field.Type = column.type;
        store->sets.Items.Add(field);
    }
    // The name carries a letter beyond ASCII and double quotes, so both encoding and quoting show
    // up in the texts compared below.
    const QString full = AddPerson(QString::fromUtf8("Zo\xc3\xab \"Q\""), "Ann", QString(), "S-1");
    store->Subjects().SetSubjectDetail(full, kGrade, VARIANT::FromI4(4));
    store->Subjects().SetSubjectDetail(full, kEmail, Text("ann@example.com"));
    // Bypasses the store, so its cached record is out of date until expectRecords resets the
    // state.
    connection->Execute("UPDATE SubjectDetails SET Score=1.5,Ratio=2.25,Tally=-3,Seen='2026-05-04 10:30:00',"
                        "Code='abc',Flag=1,Born='2010-02-03' WHERE SubjectID=" +
                        full.toLatin1());
    const QString noId = AddPerson("Lee", "Bo");
    const QString bare = store->Subjects().AddSubject(QString(), false);
    // With no details row to join, the subject must still be handed over, with texts made from
    // missing values.
    connection->Execute("DELETE FROM SubjectDetails WHERE SubjectID=" + bare.toLatin1());

    const auto expectRecords = [&](const char* fields) {
        // Each run starts from empty caches, as the field set was changed between the runs and the
        // values were partly written with plain SQL.
        store->Subjects().ResetSubjectState();
        QMap<QString, QStringList> read;
        document.ForEachJobSubjectIdAndName([&](const QString& id, const QString& idValue, const QString& name) {
            read.insert(id, {idValue, name});
        });
        // Comparing the ids first makes sure that no subject is missing; the loop below looks at
        // the returned ones and could not notice that.
        EXPECT_EQ(QSet<QString>(read.keyBegin(), read.keyEnd()), QSet<QString>({full, noId, bare})) << fields;
        for (auto subject = read.begin(); subject != read.end(); ++subject) {
            // The expected texts come from the single-subject functions of the document, so the
            // two ways of reading are held to the same result whatever the exact format is.
            EXPECT_EQ(subject.value()[0], document.GetSubjectIdValue(subject.key())) << fields;
            EXPECT_EQ(subject.value()[1], document.GetSubjectDisplayName(subject.key())) << fields;
        }
        return read;
    };
    // Proves that the extras were joined in: the email is part of the display name in this run,
    // and the next run has no such field.
    EXPECT_TRUE(expectRecords("with extras").value(full)[1].contains("ann@example.com"));
    for (const QString& key : {kEmail, kGrade, kVisit, kNote})
        store->sets.Items.RemoveByKey(key);
    const QMap<QString, QStringList> texts = expectRecords("columns only");
    EXPECT_EQ(texts.value(full)[0], "S-1");
    EXPECT_TRUE(texts.value(full)[1].startsWith(QString::fromUtf8("Zo\xc3\xab \"Q\", Ann, ")));
    // The ID in an integer column: no value is an empty ID but a 0 in the name.
    store->sets.Items.RemoveByKey(kId);
    // Works on a copy of the field: it is changed, the entry with key 13 is removed and the copy
    // is added again. The former ID field is gone by then, so Tally is the one with the unique-id
    // special.
    DetailField tally = store->sets.Items.Lookup("13");
    tally.Special = DetailSpecialUniqueId;
    store->sets.Items.RemoveByKey("13");
    store->sets.Items.Add(tally);
    const QMap<QString, QStringList> byTally = expectRecords("integer ID");
    EXPECT_EQ(byTally.value(full)[0], "-3");
    // This person has a details row whose Tally is NULL, which must not turn into "0" as an ID.
    EXPECT_EQ(byTally.value(noId)[0], "");
}

TEST_F(SubjectStoreDb, LabelsIdValuesAndSortKeys) {
    const QString a = AddPerson("Van Dyke", "Mary-Ann", QString(), "ABC");
    store->Subjects().SetSubjectDetail(a, kMiddle, Text("J."));
    const QString b = AddPerson("Lee", "Bo", QString(), "abc");
    const QString c = AddPerson("Kim", "Jo", QString(), "X1");
    // The parts are last, first and middle name, separated by tabs. Blanks, hyphens and dots are
    // dropped, so "Van Dyke", "Mary-Ann" and "J." become VanDyke, MaryAnn and J.
    EXPECT_EQ(store->Subjects().GetSubjectSortKey(a), "VanDyke\tMaryAnn\tJ");
    // "ABC" and "abc" are the same ID value here, and the subjects come in the order in which they
    // were added.
    EXPECT_EQ(store->Subjects().FindSubjectsById("abc"), IdList({a, b}));
    store->Subjects().SetSubjectDetail(c, kId, Text("ABC")); // the index is rebuilt
    EXPECT_EQ(store->Subjects().FindSubjectsById("Abc"), IdList({a, b, c}));
    // Added after the index was built by the searches above; the next search, in another case,
    // must find the new subject all the same.
    const QString byId = store->Subjects().AddSubjectWithId(QString(), Text("Z9"), "Team Z");
    EXPECT_EQ(store->Subjects().FindSubjectsById("z9"), IdList({byId}));
    EXPECT_EQ(store->Subjects().GetSubjectLabel(byId), "Team Z");
    store->sets.Items.RemoveByKey(kId);
    events.Clear();
    // With no unique-id field there is nowhere to put the value, so no subject is made: the result
    // is an empty id and no event is raised.
    EXPECT_EQ(store->Subjects().AddSubjectWithId(QString(), Text("Z8"), QString()), QString());
    EXPECT_TRUE(events.Names().isEmpty());

    store->Subjects().SetSubjectLabel(a, "Team A");
    store->Subjects().SetSubjectLabel(b, "team a");
    EXPECT_EQ(store->Subjects().FindSubjectsByLabel("TEAM A"), IdList({a, b}));
    events.Clear();
    // An empty label removes the row rather than storing an empty text, and the subject leaves the
    // label index, as the search after it shows.
    store->Subjects().SetSubjectLabel(b, QString());
    EXPECT_EQ(events.Names(), Names({"ChangeItemEvent", "ItemEvent"}));
    EXPECT_EQ(CountFor("SubjectLabels", b), 0);
    EXPECT_EQ(store->Subjects().FindSubjectsByLabel("Team A"), IdList({a}));
    const int before = StatementCount();
    // An empty label matches nothing and is answered without asking the server, although there are
    // subjects without a label.
    EXPECT_TRUE(store->Subjects().FindSubjectsByLabel(QString()).isEmpty());
    EXPECT_EQ(StatementCount(), before);
}

TEST_F(SubjectStoreDb, KeptSortKeysFollowTheChangesOfTheirSubject) {
    const QString a = AddPerson("Adams", "Al");
    const QString b = AddPerson("Baker", "Bo");
    const QString c = AddPerson("Clark", "Cy");
    // Given in an order that is none of the expected results, so a sort that did nothing would be
    // noticed.
    const IdList all{c, a, b};
    const auto sortBy = [&](const char* field) {
        CItemsSort sort;
        sort.keys[0].type = ObjectsSortSubjectField;
        sort.keys[0].field = QString::fromLatin1(field);
        return document.SortSubjectKeys(all, sort, nullptr);
    };
    // Sorted once, so that the keys are kept, then changed and sorted again.
    EXPECT_EQ(sortBy("{name}"), IdList({a, b, c}));
    store->Subjects().SetSubjectDetail(a, kLast, Text("Young"));
    EXPECT_EQ(sortBy("{name}"), IdList({b, c, a}));
    DetailsValues values;
    values.SetAt(kLast, Text("Abel"));
    // Replaces the whole set of values: the last name becomes Abel and the first name is cleared.
    // Abel, Baker, Young gives c, b, a.
    store->Subjects().SetSubjectDetails(c, values);
    EXPECT_EQ(sortBy("{name}"), IdList({c, b, a}));
    store->Subjects().SetSubjectLabel(a, "1");
    store->Subjects().SetSubjectLabel(b, "2");
    store->Subjects().SetSubjectLabel(c, "3");
    EXPECT_EQ(sortBy("{label}"), IdList({a, b, c}));
    store->Subjects().SetSubjectLabel(a, "4");
    EXPECT_EQ(sortBy("{label}"), IdList({b, c, a}));

    // The other changes drop the subject's kept keys; the job-state reset all.
    SubjectSortKeyCache& kept = *store->Subjects().GetSubjectSortKeyCache();
    // The rest works on the store's own cache object; Find returns null once a subject's keys have
    // been dropped.
    const QString home = NewFolder("Home");
    // The order matters: removal takes c out of the job for the case after it, and the reset comes
    // last because it drops the keys of all three.
    const struct {
        const char* change;
        QString subject;
        std::function<void()> apply;
    } changes[] = {
            {"key", a, [&] { store->Subjects().RenewSubjectKey(a); }},
            {"home folder", b, [&] { store->Subjects().SetSubjectHomeFolder(b, home); }},
            {"removal", c, [&] { store->Subjects().RemoveSubject(c); }},
            {"reset", a, [&] { store->Jobs().ResetJobState(); }},
    };
    for (const auto& change : changes) {
        // Sorting fills the cache again before each change. The check that the entry exists keeps
        // a case from passing because there was nothing to drop.
        sortBy("{sort}");
        ASSERT_NE(kept.Find(change.subject), nullptr) << change.change;
        change.apply();
        EXPECT_EQ(kept.Find(change.subject), nullptr) << change.change;
    }
    // The last sort had kept keys for b again after its home folder changed. That they are gone
    // although the case names a shows that the reset is not limited to one subject.
    EXPECT_EQ(kept.Find(b), nullptr);
}

// The subject is entered in each place that can refer to it: home folder, linked folder,
// relationship, extras, label and family. The caches are loaded before the removal, so a forgotten
// one would still name it.
TEST_F(SubjectStoreDb, RemovingLeavesNoRowsAndNoCacheEntries) {
    const QString home = NewFolder("Home");
    const QString other = NewFolder("Other");
    const QString s = AddPerson("Gone", "Soon", home);
    store->Subjects().SetSubjectDetail(s, kEmail, Text("x@y.z"));
    store->Subjects().SetSubjectLabel(s, "L");
    store->Subjects().AddSubjectFolder(s, other);
    store->Subjects().SetSubjectRelationship(s, home, "Parent");
    const QString family = store->Families().AddFamily(QString(), QString(), "Family", DetailsValues());
    store->Families().AddFamilyMember(family, s);
    // Load every cache that names the subject.
    store->Families().GetFamilyMembers(family);
    store->Subjects().GetFolderSubjects(other);
    store->Subjects().GetFolderHomeSubjects(home);
    store->Subjects().GetFolderRelationshipSubjects(home);
    store->Subjects().FindSubjectsByLabel("L");
    // Searching for an ID value that nobody has still builds the ID-value index, so it exists when
    // the subject is removed.
    store->Subjects().FindSubjectsById("none");

    events.Clear();
    store->Subjects().RemoveSubject(s);
    // One FolderEvent covers the home folder, the linked folder and the relationship together.
    EXPECT_EQ(events.Names(), Names({"RemoveItemEvent", "ItemEvent", "FolderEvent"}));
    for (const char* table : {"Subjects", "SubjectDetails", "SubjectExtras", "SubjectLabels", "SubjectFolders"})
        EXPECT_EQ(CountFor(table, s), 0) << table;
    EXPECT_FALSE(store->Subjects().IsSubject(s));
    EXPECT_TRUE(store->Subjects().GetFolderSubjects(other).isEmpty());
    EXPECT_TRUE(store->Subjects().GetFolderHomeSubjects(home).isEmpty());
    EXPECT_TRUE(store->Subjects().GetFolderRelationshipSubjects(home).isEmpty());
    EXPECT_TRUE(store->Subjects().FindSubjectsByLabel("L").isEmpty());
    EXPECT_TRUE(store->Families().GetFamilyMembers(family).isEmpty());
}

TEST_F(SubjectStoreDb, FolderLinksAndTheHomeFolder) {
    const QString f1 = NewFolder("One");
    const QString f2 = NewFolder("Two");
    const QString f3 = NewFolder("Three");
    const QString s = AddPerson("Link", "Ed", f1);
    const QString t = AddPerson("Home", "Al", f1);
    events.Clear();
    // An empty folder id is ignored: no link is made and no event is raised.
    store->Subjects().AddSubjectFolder(s, QString());
    EXPECT_TRUE(events.Names().isEmpty());

    const Names linkEvents = {"ItemAddFolderEvent", "ItemFolderEvent", "ItemEvent", "FolderEvent"};
    // Adding the same link twice raises the events twice but keeps one row, so callers need not
    // check for an existing link first.
    store->Subjects().AddSubjectFolder(s, f2);
    store->Subjects().AddSubjectFolder(s, f2);
    EXPECT_EQ(events.Names(), linkEvents + linkEvents);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM SubjectFolders WHERE SubjectID=" + s.toLatin1()), 1);
    // The home folder comes before the linked ones. ListSubjectLinkedFolders below leaves it out.
    EXPECT_EQ(store->Subjects().GetSubjectFolders(s), IdList({f1, f2}));
    EXPECT_EQ(store->Subjects().GetFolderSubjects(f1), IdList({s, t}));
    EXPECT_TRUE(store->Subjects().IsSubjectInFolder(s, f2));
    EXPECT_EQ(store->Subjects().ListSubjectLinkedFolders(s), IdList({f2}));

    // Removing the link to the home folder clears the home folder too.
    events.Clear();
    // f1 is the home folder and was not added as a link. The extra ItemFolderEvent at the end of
    // the expected list belongs to the clearing of the home folder.
    store->Subjects().RemoveSubjectFolder(s, f1);
    EXPECT_EQ(events.Names(),
              Names({"ItemRemoveFolderEvent", "ItemFolderEvent", "ItemEvent", "FolderEvent", "ItemFolderEvent"}));
    EXPECT_FALSE(store->Subjects().HasSubjectHomeFolder(s));
    EXPECT_TRUE(Scalar("SELECT FolderID FROM Subjects WHERE SubjectID=" + s.toLatin1()).IsNull());
    EXPECT_EQ(store->Subjects().GetSubjectFolders(s), IdList({f2}));
    // What counts is the home folder: s still has its link to f2 and is listed, while t, at home
    // in f1, is not.
    EXPECT_EQ(store->Subjects().GetSubjectsWithoutFolder(), IdList({s}));

    // A new home folder replaces the former one in every loaded set.
    store->Subjects().GetSubjectFolders(t);
    store->Subjects().GetFolderSubjects(f3);
    // The sets of t, f1 and f3 were loaded above, so the write has to move t from one to the other
    // in the cache. The same four sets are then read again after a reset and compared.
    store->Subjects().SetSubjectHomeFolder(t, f3);
    const IdList cached[] = {store->Subjects().GetSubjectFolders(t), store->Subjects().GetFolderSubjects(f1),
                             store->Subjects().GetFolderSubjects(f3), store->Subjects().GetFolderHomeSubjects(f3)};
    EXPECT_EQ(cached[0], IdList({f3}));
    EXPECT_EQ(cached[1], IdList());
    store->Subjects().ResetSubjectState();
    const IdList read[] = {store->Subjects().GetSubjectFolders(t), store->Subjects().GetFolderSubjects(f1),
                           store->Subjects().GetFolderSubjects(f3), store->Subjects().GetFolderHomeSubjects(f3)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cached[i], read[i]) << "set " << i;
}

TEST_F(SubjectStoreDb, TheFirstHomeFolderLookUpReadsTheJobsAndWritesKeepTheAnswers) {
    const QString f1 = NewFolder("One");
    const QString f2 = NewFolder("Two");
    // The folder text becomes part of the statement, which is why the string NULL gives a subject
    // without a home folder. The rows bypass the store, so its caches know nothing of them yet.
    const auto insert = [&](const QByteArray& folder) {
        connection->Execute("INSERT INTO Subjects (JobID,SubjectKey,FolderID) VALUES (" + QByteArray::number(jobId) +
                            ",RandomUserKey()," + folder + ")");
        return QString::number(connection->LastInsertId());
    };
    const QString a = insert(f1.toLatin1()), b = insert(f1.toLatin1()), c = insert("NULL");

    const int before = SessionCounter("Com_stmt_execute");
    EXPECT_EQ(store->Subjects().GetSubjectHomeFolder(a), f1);
    EXPECT_EQ(store->Subjects().GetSubjectHomeFolder(b), f1);
    EXPECT_EQ(store->Subjects().GetSubjectHomeFolder(c), QString());
    // Three look-ups cost one execution: the first reads the home folders of the whole job, and
    // the empty answer for c is kept as well as the others.
    EXPECT_EQ(SessionCounter("Com_stmt_execute") - before, 1);

    store->Subjects().SetSubjectHomeFolder(b, f2);
    EXPECT_EQ(store->Subjects().GetSubjectHomeFolder(b), f2);
    // Removing the folder has to clear it from the kept answers too; they are not read again, so a
    // would otherwise still name f1.
    store->Folders().RemoveFolder(f1);
    EXPECT_EQ(store->Subjects().GetSubjectHomeFolder(a), QString());
    // This row appears after the home folders were read at once. A subject missing from the kept
    // answers must therefore not be taken for one without a home folder.
    const QString later = insert(f2.toLatin1());
    EXPECT_EQ(store->Subjects().GetSubjectHomeFolder(later), f2) << "read by itself";
}

TEST_F(SubjectStoreDb, RelationshipsMatchWithoutCaseAndFallBackToLabels) {
    const QString team = NewFolder("Team");
    const QString other = NewFolder("Other");
    const QString parent = AddPerson("Parent", "Pa");
    const QString fan = AddPerson("Fan", "Fi");
    const QString coach = AddPerson("Coach", "Co", team);
    const QString awayCoach = AddPerson("Away", "Aw", other);
    store->Subjects().SetSubjectRelationship(parent, team, "Parent");
    // A relationship can exist without a text; HasSubjectRelationship is true for it all the same.
    store->Subjects().AddSubjectRelationship(fan, team);
    store->Subjects().SetSubjectLabel(coach, "Coach");
    store->Subjects().SetSubjectLabel(awayCoach, "coach");
    store->Subjects().AddSubjectFolder(fan, team); // a link and a relationship side by side

    EXPECT_TRUE(store->Subjects().HasSubjectRelationship(fan, team));
    EXPECT_EQ(store->Subjects().GetSubjectRelationship(parent, team), "Parent");
    // Being at home in the folder and having a label is not a relationship, so the text is empty
    // as well. The label comes into play in the search below.
    EXPECT_FALSE(store->Subjects().HasSubjectRelationship(coach, team));
    EXPECT_EQ(store->Subjects().GetSubjectRelationship(coach, team), QString());
    EXPECT_EQ(store->Subjects().FindSubjectsByRelationship(team, "PARENT"), IdList({parent}));
    // No relationship in the folder has this text, so the labels of the folder's subjects are
    // searched; awayCoach has the label too but is at home elsewhere. For the folder without
    // subjects in the next check the labelled subjects of the job are returned regardless of
    // folder.
    EXPECT_EQ(store->Subjects().FindSubjectsByRelationship(team, "Coach"), IdList({coach}));
    EXPECT_EQ(store->Subjects().FindSubjectsByRelationship(NewFolder("Empty"), "Coach"), IdList({coach, awayCoach}));
    EXPECT_EQ(store->Subjects().GetSubjectRelationshipFolders(parent), IdList({team}));

    events.Clear();
    store->Subjects().RemoveSubjectRelationship(fan, team);
    EXPECT_EQ(events.Names(), Names({"ItemRemoveRelationshipEvent", "ItemFolderEvent", "ItemEvent", "FolderEvent"}));
    EXPECT_EQ(store->Subjects().GetFolderRelationshipSubjects(team), IdList({parent}));
    EXPECT_TRUE(store->Subjects().IsSubjectInFolder(fan, team)); // the link stays

    // The empty folder id brings in the subjects of the job, at home somewhere or not, and the
    // last list then takes fan out again.
    const SubjectSelection selection = store->Subjects().ResolveSubjectSelection({QString()}, {}, {}, {fan});
    EXPECT_EQ(IdList(selection.first->begin(), selection.first->end()), IdList({parent, coach, awayCoach}));
    EXPECT_EQ(*selection.second, *selection.first); // nobody has a matched image
}

TEST_F(SubjectStoreDb, HeightIndicatorsAndSubjectHeights) {
    HeightIndicators none = store->Subjects().GetHeightIndicators();
    // Without stored settings the codes are null characters and the heights empty texts.
    EXPECT_TRUE(none.Code1.isNull() && none.Code2.isNull() && none.Height1.isEmpty() && none.Height2.isEmpty());
    const int before = StatementCount();
    // The empty answer is cached like any other, so a job without indicators is not asked again.
    store->Subjects().GetHeightIndicators();
    EXPECT_EQ(StatementCount(), before);

    HeightIndicators set;
    set.Code1 = 'A';
    set.Height1 = "100";
    set.Height2 = "150";
    store->Subjects().SetHeightIndicators(set);
    EXPECT_EQ(events.Names(), Names({"HeightSettingsChangeEvent"}));
    // Code2 was left unset and gets no row, so the three rows are Code1, Height1 and Height2.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM JobSettings WHERE KeyName LIKE 'Indicator%'"), 3);
    connection->Execute("INSERT INTO JobSettings (JobID,KeyName,TextValue) VALUES (" + QByteArray::number(jobId) +
                        ",'IndicatorCode2','KLM')");
    const HeightIndicators read = store->Subjects().GetHeightIndicators(); // read again after the write
    EXPECT_EQ(read.Code1, QChar('A'));
    // The stored text KLM has three characters; the code is its first.
    EXPECT_EQ(read.Code2, QChar('K'));
    EXPECT_EQ(read.Height2, "150");

    const QString s = AddPerson("Tall", "Ty");
    events.Clear();
    EXPECT_TRUE(store->Subjects().SetSubjectHeight(s, "5'6\""));
    // Repeating the same height still returns true but raises no events, which is why one pair is
    // expected for two calls.
    EXPECT_TRUE(store->Subjects().SetSubjectHeight(s, "5'6\""));
    EXPECT_EQ(events.Names(), Names({"ChangeItemEvent", "ItemEvent"}));
    EXPECT_EQ(store->Subjects().GetSubjectHeight(s), "5'6\"");

    store->sets.Items.RemoveByKey(kHeight);
    events.Clear();
    // Without a field that has the height special there is nowhere to store the value: the result
    // is false and nothing changes.
    EXPECT_FALSE(store->Subjects().SetSubjectHeight(s, "170"));
    EXPECT_EQ(store->Subjects().GetSubjectHeight(s), QString());
    EXPECT_TRUE(events.Names().isEmpty());
}

TEST_F(SubjectStoreDb, RepresentativeImagesStatusAndPoses) {
    // The three kinds differ in two members: the sequence key "k" makes an image matched, and the
    // IsPrimary flag makes it primary as well. The empty entry is an image that is not matched.
    const MatchInfo matched{"k", ObjectKindSubject, "", "", 0},
            primary{"k", ObjectKindSubject, "", "", MatchInfo::IsPrimary}, unmatched{};
    store->matches = {{"m1", matched}, {"m2", matched}, {"p1", primary}, {"p2", primary}, {"u", unmatched}};
    store->poses = {{"m1", {"1", "Side"}}, {"m2", {"2"}}, {"u", {"9"}}};
    // The representative image is taken from the end that primaryFirst selects, and a primary one
    // goes before others. For p1, m1, p2, m2 that is p2 from the end and p1 from the start; for
    // m1, m2, u from the end it is none, though two images are matched.
    const struct {
        IdList images;
        bool primaryFirst;
        QString primaryImage;
        int count;
        bool hasPrimary;
        bool hasUnmatched;
    } cases[] = {
            {{}, false, "", 0, false, false},
            {{"m1", "m2"}, false, "m2", 2, false, false},
            {{"m1", "m2"}, true, "m1", 2, false, false},
            {{"m1", "m2", "u"}, false, "", 2, false, true},          // the last image is not matched
            {{"p1", "m1", "p2", "m2"}, false, "p2", 2, true, false}, // the scan ends at the last primary
            {{"p1", "m1", "p2", "m2"}, true, "p1", 2, true, false},
    };
    for (const auto& c : cases) {
        // The subject id "1" needs no row, as the images of a subject come from the map.
        store->matchedImages["1"] = c.images;
        store->primaryFirst = c.primaryFirst;
        const SubjectImageStatus status = store->Subjects().GetSubjectImageStatus("1");
        const QString label = c.images.join(',') + (c.primaryFirst ? " first" : " last");
        EXPECT_EQ(store->Subjects().GetSubjectPrimaryImage("1"), c.primaryImage) << label.toStdString();
        EXPECT_EQ(status.MatchedCount, c.count) << label.toStdString();
        EXPECT_EQ(status.HasPrimary, c.hasPrimary) << label.toStdString();
        EXPECT_EQ(status.HasUnmatched, c.hasUnmatched) << label.toStdString();
        EXPECT_EQ(store->Subjects().HasSubjectMatchedImage("1"), c.count > 0) << label.toStdString();
    }
    store->matchedImages["1"] = IdList({"u", "m1", "m2"});
    // The poses of all matched images are united; pose 9 is missing because its image u is not
    // matched.
    EXPECT_EQ(store->Subjects().GetSubjectPoses("1"), PoseSet({"1", "2", "Side"}));
    // Poses are compared without regard to case: SIDE finds the image with "Side".
    EXPECT_EQ(store->Subjects().GetSubjectImageForPose("1", "SIDE"), "m1");
    EXPECT_EQ(store->Subjects().GetSubjectImageForPose("1", "9"), QString()); // only on an unmatched image
}

class SubjectLookupDb : public SubjectStoreDb {
protected:
    // (priority, subject) of every row.
    QSet<QPair<int, QString>> Rows(const QString& text) {
        // A set forgets the order of the rows and merges equal ones, so these tests check what is
        // found and with which priority, not the sequence.
        QSet<QPair<int, QString>> rows;
        auto query = store->Subjects().LookupSubjects(text);
        // A row with priority 0 marks the end. Fetching once more after it must give the end
        // again, which callers may rely on.
        for (LookupSubjectResult row = query->FetchNext(); row.Priority != 0; row = query->FetchNext())
            rows.insert({row.Priority, row.SubjectID});
        EXPECT_EQ(query->FetchNext().Priority, 0);
        return rows;
    }
    using Rowset = QSet<QPair<int, QString>>;
};

TEST_F(SubjectLookupDb, OneLetterRunsNoStatementAndNamesMatchInBothOrders) {
    const QString smithJohn = AddPerson("Smith", "John", QString(), "S100");
    // The names are swapped on purpose: the last name is John and the first name begins with
    // Smith, so one search text reaches both people by different routes.
    const QString johnSmith = AddPerson("John", "Smithers");
    const QString other = AddPerson("Smythe", "Ann");

    const int before = StatementCount();
    // Blanks and tabs around the text are cut off first, which leaves a single letter. Such a
    // query is still a valid object with its columns, but it ends at once.
    auto query = store->Subjects().LookupSubjects("  S \t");
    EXPECT_EQ(StatementCount(), before);
    EXPECT_TRUE(query->HasColumn1() && query->HasColumn2() && query->HasColumn3());
    EXPECT_EQ(query->FetchNext().Priority, 0);

    // Each column search takes the whole text (blank included), so only the
    // two-word searches match here.
    EXPECT_EQ(Rows("Smith John"), Rowset({{5, smithJohn}, {6, johnSmith}}));
    // The priority tells where the text was found: 2 is the ID, 3 the last name, 4 the first name,
    // 5 last then first name and 6 first then last name. In each case the beginning of the value
    // is enough.
    EXPECT_EQ(Rows("Smith"), Rowset({{3, smithJohn}, {4, johnSmith}}));
    EXPECT_EQ(Rows("S1"), Rowset({{2, smithJohn}}));
    EXPECT_EQ(Rows("S_ith"), Rowset({{3, smithJohn}, {4, johnSmith}})); // "_" is a wildcard
    // The text splits into "Sm" and "the", and nobody has one name starting with each. Smythe is
    // not found either, as the blank does not stand for other letters.
    EXPECT_EQ(Rows("Sm the"), Rowset());
    Q_UNUSED(other);
}

// Characters with a meaning in SQL are searched as themselves. The people added differ by just
// such a character, so a lost quote or backslash would show as a wrong or additional row.
TEST_F(SubjectLookupDb, HostileTextsFindWhatTheySayAndNothingElse) {
    const QString folder = NewFolder("Room 1");
    const QString obrien = AddPerson("O'Brien", "Pat", folder);
    const QString backslash = AddPerson("Back\\slash", "Bo");
    const QString decoy = AddPerson("Backslash", "Di");
    const QString semicolon = AddPerson("Semi;colon", "Sy");
    AddPerson("OBrien", "No");

    EXPECT_EQ(Rows("O'Brien"), Rowset({{3, obrien}}));
    // A backslash is also the escape character of LIKE, so it needs escaping for the pattern. The
    // next search shows the reverse: without the backslash the text finds Backslash alone.
    EXPECT_EQ(Rows("Back\\"), Rowset({{3, backslash}}));
    EXPECT_EQ(Rows("Backs"), Rowset({{3, decoy}}));
    EXPECT_EQ(Rows("Semi;"), Rowset({{3, semicolon}}));
    EXPECT_EQ(Rows("x'); DROP TABLE Subjects; --"), Rowset());
    EXPECT_EQ(Rows("\\' OR 1=1 -- "), Rowset());
    // The five people added above are all still there after the two searches.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Subjects"), 5);

    // The home folder's name, and the subject's row carries it.
    auto query = store->Subjects().LookupSubjects("room");
    // The text matches the folder's name without regard to case, and priority 7 marks that kind of
    // hit. The other people have no home folder and are not found.
    const LookupSubjectResult row = query->FetchNext();
    EXPECT_EQ(row.Priority, 7);
    EXPECT_EQ(row.SubjectID, obrien);
    EXPECT_EQ(row.FolderID, folder);
    EXPECT_EQ(row.FolderName, "Room 1");
    EXPECT_EQ(row.LastName, "O'Brien");
    EXPECT_EQ(row.JobID, QString::number(jobId));
    EXPECT_EQ(query->FetchNext().Priority, 0);
}

} // namespace

namespace {

TEST_F(SubjectStoreDb, AFailedDetailsWriteLeavesTheCacheAsTheDatabase) {
    const QString s = AddPerson("Lee", "Bo");
    // Gives the grade a stored value, so that the failed write has an old state to return to.
    store->Subjects().SetSubjectDetail(s, kGrade, VARIANT::FromI4(3));
    // The second extras write fails after the first one reached the cache.
    connection->Execute("CREATE TRIGGER RefuseNote BEFORE INSERT ON SubjectExtras FOR EACH ROW "
                        "IF NEW.FieldID=10 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF");

    DetailsValues next;
    next.SetAt(kLast, VARIANT::FromBstr("Lee"));
    next.SetAt(kGrade, VARIANT::FromI4(4));
    next.SetAt(kNote, VARIANT::FromBstr("x"));
    // The last name is unchanged, grade 4 is written and the note is then refused. The failure
    // reaches the caller as an exception.
    EXPECT_ANY_THROW(store->Subjects().SetSubjectDetails(s, next));

    // The grade is back at 3 in the database although its own write had succeeded, so the fields
    // are written as one transaction.
    EXPECT_EQ(Count("SELECT IntegerValue FROM SubjectExtras WHERE FieldID=8"), 3);
    // Read without a reset in between: the store itself must not keep the 4 or the note in its
    // cached record.
    EXPECT_EQ(store->Subjects().GetSubjectDetail(s, kGrade).lVal, 3);
    EXPECT_EQ(store->Subjects().GetSubjectDetail(s, kNote).vt, VT_EMPTY);
}

} // namespace

namespace {

TEST_F(SubjectStoreDb, AFailedLabelWriteKeepsTheOldLabel) {
    const QString s = AddPerson("Lee", "Bo");
    store->Subjects().SetSubjectLabel(s, QStringLiteral("kept"));
    connection->Execute("CREATE TRIGGER RefuseLabel BEFORE INSERT ON SubjectLabels FOR EACH ROW "
                        "IF NEW.Label='refused' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF");

    // The label must not enter the cache before the write has succeeded, or must be taken back;
    // the old one is expected both in the table and from the store.
    EXPECT_ANY_THROW(store->Subjects().SetSubjectLabel(s, QStringLiteral("refused")));

    EXPECT_EQ(Scalar("SELECT Label FROM SubjectLabels WHERE SubjectID=" + s.toLatin1()).ToString(),
              QStringLiteral("kept"));
    EXPECT_EQ(store->Subjects().GetSubjectLabel(s), QStringLiteral("kept"));
    // Inside an outer transaction the write is a savepoint of it.
    {
        // The label write succeeds and ends its own savepoint, yet the rollback of the outer
        // transaction undoes it.
        sql::Transaction outer(*connection);
        store->Subjects().SetSubjectLabel(s, QStringLiteral("inner"));
        outer.Rollback();
    }
    // The rollback happens outside the store, so its caches are emptied before the label is read
    // back from the database.
    store->Subjects().ResetSubjectState();
    EXPECT_EQ(store->Subjects().GetSubjectLabel(s), QStringLiteral("kept"));
}

} // namespace
