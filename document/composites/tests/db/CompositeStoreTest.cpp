// The composite page store on the real server: the read rules of stored
// versions, the writers with their rows, cache and events, failures inside
// a transaction, tweaks and arrangements, and the pages that show a subject.
#include "document/tests/db/JobFixture.h"

#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/composites/CompositeEvents.h"
#include "document/composites/CompositeTweaks.h"
#include "imaging/design/Composite.h"
#include "imaging/persistence/Records.h"

#include <QProcess>

namespace {

// Runs the composite page operations against a MySQL database and looks at the results from
// several sides: the rows through direct SQL, the cache through the back-end that did the work,
// and the stored state through a second back-end from FreshBackend(). Raised events collect in
// events, which tests clear after their set-up so that only those of the call under test remain.
// Session counters show whether a call reached the server at all. Values the setters would not
// produce, and failures in the middle of a write, are brought in by plain SQL and by triggers.
class CompositeStoreDb : public JobFixture {
protected:
    CompositeStoreDb() : JobFixture(QStringLiteral("composites")) {}

    // Gives the WHERE condition for one page. The id goes in without quotes, so it has to be a
    // number in text form.
    QByteArray PageRow(const QString& pageId) { return "CompositePageID=" + pageId.toLatin1(); }

    // The texts all derive from the code, "A" giving "A description" and "Layout A", so versions
    // mixed up on the way to the database or back show as a difference.
    static CompositeVersion Version(const QString& code, int rowType = 0) {
        CompositeVersion version;
        version.Code = code;
        version.Description = code + QStringLiteral(" description");
        version.PageLayout = QStringLiteral("Layout ") + code;
        version.SetRowType(rowType);
        return version;
    }

    // Compares the back-end that made the change with one that reads the rows anew. A writer that
    // updates only the tables or only the cache fails here. Of the description record only the
    // text is compared, not the subtype.
    void ExpectSameAsFreshRead(const QString& pageId) {
        auto fresh = FreshBackend();
        EXPECT_EQ(fresh->Composites().GetCompositePageKey(pageId), backend->Composites().GetCompositePageKey(pageId));
        EXPECT_EQ(fresh->Composites().GetCompositeDescription(pageId).Description,
                  backend->Composites().GetCompositeDescription(pageId).Description);
        EXPECT_TRUE(fresh->Composites().GetCompositeObjects(pageId) ==
                    backend->Composites().GetCompositeObjects(pageId));
        EXPECT_TRUE(fresh->Composites().GetCompositeVersions(pageId) ==
                    backend->Composites().GetCompositeVersions(pageId));
    }
};

// The rows are written by SQL because SetRowType and SetGroupType would already correct such
// values before they were stored. That way the correction has to happen while reading.
TEST_F(CompositeStoreDb, ReadsStoredValuesByTheReadRules) {
    connection->Execute("INSERT INTO CompositePages (CompositePageKey,JobID,Description,SubType,CopiesFromOrder,"
                        "ExtraCopies) VALUES ('PAGEKEY1'," +
                        QByteArray::number(jobId) + ",'Class 4',NULL,1,3)");
    // LAST_INSERT_ID() belongs to the connection and changes with the next generated id, so it is
    // fetched before the versions are inserted.
    const QString page = Scalar("SELECT LAST_INSERT_ID()").ToQString();
    // The numbers after the column text are the expected readings. RowType is clamped, -3 to 0 and
    // 9 to 4, while the other columns fall back to 0 when out of range: BoardPlace 6, GroupType 2,
    // Sort1By 2 and UnmatchedWhat 3 all read as 0. The "high" row holds values that are kept, such
    // as BoardPlace 5, and a NULL BoardPlace reads as 0.
    struct Case {
        const char* key;
        const char* columns;
        int boardPlace, rowType, groupType, sort1By, unmatched;
    } cases[] = {
            {"odd", "BoardPlace=6,RowType=-3,GroupType=2,Sort1By=2,UnmatchedWhat=3", 0, 0, 0, 0, 0},
            {"high", "BoardPlace=5,RowType=9,GroupType=1,Sort1By=1,UnmatchedWhat=2", 5, 4, 1, 1, 2},
            {"null", "BoardPlace=NULL,RowType=2,GroupType=0,Sort1By=0,UnmatchedWhat=1", 0, 2, 0, 0, 1},
    };
    // Sequence runs 1, 2, 3 in the order of the table, which is the order Keys() has to return.
    int sequence = 1;
    for (const Case& c : cases) {
        connection->Execute("INSERT INTO CompositePageVersions (CompositePageID,VersionKey,Sequence,Code) VALUES (" +
                            page.toLatin1() + ",'" + c.key + "'," + QByteArray::number(sequence++) + ",'" + c.key +
                            "')");
        // Sort2Type is 300 in all three rows and must read as ObjectsSortNone, whatever the other
        // columns hold.
        connection->Execute(QByteArray("UPDATE CompositePageVersions SET ") + c.columns + ",Sort2Type=300 WHERE " +
                            "VersionKey='" + c.key + "'");
    }
    // This is the first time this back-end is asked for the page, so it has to read the rows just
    // written and cannot answer from its cache.
    const CompositeVersions versions = backend->Composites().GetCompositeVersions(page);
    ASSERT_EQ(versions.Keys(), (QStringList{"odd", "high", "null"}));
    for (const Case& c : cases) {
        const CompositeVersion v = versions.GetVersion(c.key);
        EXPECT_EQ(v.BoardPlace, c.boardPlace) << c.key;
        EXPECT_EQ(v.RowType(), c.rowType) << c.key;
        EXPECT_EQ(v.GroupType(), c.groupType) << c.key;
        EXPECT_EQ(v.Sort.keys[0].by, c.sort1By) << c.key;
        EXPECT_EQ(v.UnmatchedWhat, c.unmatched) << c.key;
        EXPECT_EQ(v.Sort.keys[1].type, ObjectsSortNone) << c.key; // no extended sort kinds
        EXPECT_TRUE(v.IsStored());
    }
    // No row with a NULL Code: the default version keeps its defaults.
    EXPECT_TRUE(versions.Default == CompositeVersion());

    // A page without object rows still reads its page row.
    const CompositeObjects objects = backend->Composites().GetCompositeObjects(page);
    EXPECT_TRUE(objects.Folders.isEmpty() && objects.Subjects.isEmpty());
    EXPECT_TRUE(objects.CopiesFromOrder);
    EXPECT_EQ(objects.ExtraCopies, 3);
    EXPECT_EQ(backend->Composites().GetCompositePageKey(page), QStringLiteral("PAGEKEY1"));
    EXPECT_EQ(backend->Composites().FindCompositePage(QStringLiteral("PAGEKEY1")), page);
    EXPECT_EQ(backend->Composites().GetCompositePages(), QStringList{page});
}

TEST_F(CompositeStoreDb, ReadsAnUnknownPageOnce) {
    const int before = SessionCounter("Com_select");
    EXPECT_TRUE(backend->Composites().GetCompositeObjects(QStringLiteral("999999")) == CompositeObjects());
    const int afterFirst = SessionCounter("Com_select");
    // One load costs exactly four SELECTs. Adding or merging a query in the loader changes this
    // number.
    EXPECT_EQ(afterFirst - before, 4);
    EXPECT_TRUE(backend->Composites().GetCompositeVersions(QStringLiteral("999999")) == CompositeVersions());
    // The versions came with the same load and the page's absence was remembered, so asking again
    // sends no SELECT.
    EXPECT_EQ(SessionCounter("Com_select"), afterFirst);
}

TEST_F(CompositeStoreDb, AddsAPageWithItsRowsAndReadsItBack) {
    const QString folder = backend->Folders().AddFolder(QString(), QStringLiteral("Class 4"), {});
    const QString subject = backend->Subjects().AddSubjectWithDetails(folder, QStringLiteral("Ann"), {});
    const QString other = backend->Subjects().AddSubjectWithDetails(QString(), QStringLiteral("Bob"), {});
    // Adding the folder and the subjects raises events too; they are dropped so that the list
    // below holds only what adding the page raises.
    events.Clear();

    CompositeObjects objects;
    // An empty folder id in the list stands for all folders. It is stored as a row with
    // AllFolders=1 and a NULL FolderID, next to the ordinary row for the real folder.
    objects.Folders = QStringList{QString(), folder};
    objects.ExcludedSubjects = QStringList{other};
    objects.NoCopiesSubjects.insert(subject);
    SetObjectText(objects.Labels, subject, QStringLiteral("Teacher"));
    objects.ExtraCopies = 2;
    // The default version is not appended, yet it gets a row of its own: empty key, position 0 and
    // a NULL Code. A listed version without a code stores an empty text instead, which is how the
    // reader can tell the two apart.
    CompositeVersions versions;
    versions.Append(QStringLiteral("A"), Version(QStringLiteral("A")));
    versions.Append(QStringLiteral("O'K"), CompositeVersion()); // equal to the defaults: still written
    // At 300 characters the description is longer than the 255 that are kept. The cache has to
    // hold the shortened text as well, or it would differ from a fresh read.
    const QString description(300, QLatin1Char('d'));
    const QString page =
            backend->Composites().AddCompositePage({description, QStringLiteral("Board")}, objects, versions);

    ASSERT_FALSE(page.isEmpty());
    EXPECT_EQ(events.Names(), QStringList{"AddCompositeEvent"});
    EXPECT_EQ(Count("SELECT LENGTH(Description) FROM CompositePages WHERE " + PageRow(page)), 255);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CompositePageObjects WHERE " + PageRow(page) +
                    " AND AllFolders=1 AND FolderID IS NULL"),
              1);
    // The three rows are all folders, the real folder and the excluded subject. The no-copies
    // entry is counted in a table of its own.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CompositePageObjects WHERE " + PageRow(page)), 3);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CompositePageCopiesOverrides WHERE " + PageRow(page)), 1);
    // The default version and both listed versions, each at its position.
    EXPECT_EQ(Count("SELECT GROUP_CONCAT(CONCAT(VersionKey,':',Sequence,':',IFNULL(Code,'null')) ORDER BY Sequence) "
                    "= ':0:null,A:1:A,O''K:2:' FROM CompositePageVersions WHERE " +
                    PageRow(page)),
              1);
    const QString key = backend->Composites().GetCompositePageKey(page);
    EXPECT_EQ(key.size(), 8); // the key the server made is read back
    EXPECT_EQ(backend->Composites().GetCompositeDescription(page).Description.size(), 255);
    ExpectSameAsFreshRead(page);
    EXPECT_EQ(backend->Composites().GetCompositePages(), QStringList{page});

    // Bob is on the exclusion list, so only Ann is left in the sets, and her no-copies entry
    // follows her into NoCopies.
    const CompositeSubjects subjects = backend->Composites().GetCompositeSubjects(page);
    EXPECT_EQ(subjects.Included, ObjectIdSet{subject});
    EXPECT_EQ(subjects.NoCopies, ObjectIdSet{subject});
    EXPECT_EQ(subjects.Unmatched, ObjectIdSet{subject});
}

// The new list replaces the old one whole: B disappears, A gets new values and a new place, and a
// version equal to the defaults still keeps its row.
TEST_F(CompositeStoreDb, ChangesVersionsAndKeepsEveryListedOne) {
    CompositeVersions versions;
    versions.Append(QStringLiteral("A"), Version(QStringLiteral("A")));
    versions.Append(QStringLiteral("B"), Version(QStringLiteral("B")));
    const QString page = backend->Composites().AddCompositePage({}, CompositeObjects(), versions);
    events.Clear();

    QStringList payload;
    // The keys are copied out while the handler runs, so the check after the call does not depend
    // on how long the event object lives.
    events.onEvent = [&](Event* event) {
        if (auto* changed = dynamic_cast<CompositeVersionsChangedEvent*>(event))
            payload = changed->versions.Keys();
    };
    CompositeVersions next;
    // The apostrophes would break the statement if the key went into the SQL unquoted.
    next.Append(QStringLiteral("O'Brien's"), CompositeVersion());
    next.Append(QStringLiteral("A"), Version(QStringLiteral("A2"), 3));
    backend->Composites().SetCompositeVersions(page, next);

    EXPECT_EQ(events.Names(), (QStringList{"CompositeChangedEvent", "CompositeVersionsChangedEvent"}));
    EXPECT_EQ(payload, (QStringList{"O'Brien's", "A"}));
    // Positions are counted anew from the given order, so A moves from 1 to 2 behind the new key,
    // and the default version stays at 0.
    EXPECT_EQ(Count("SELECT GROUP_CONCAT(CONCAT(VersionKey,':',Sequence) ORDER BY Sequence) = ':0,O''Brien''s:1,A:2' "
                    "FROM CompositePageVersions WHERE " +
                    PageRow(page)),
              1);
    EXPECT_EQ(backend->Composites().GetCompositeVersions(page).GetVersion(QStringLiteral("A")).RowType(), 3);
    ExpectSameAsFreshRead(page);

    // Description: the general event first, then the specific one.
    events.Clear();
    backend->Composites().SetCompositeDescription(page, {QStringLiteral("New"), QString()});
    EXPECT_EQ(events.Names(), (QStringList{"CompositeChangedEvent", "CompositeNameChangedEvent"}));
    const QString oldKey = backend->Composites().GetCompositePageKey(page);
    // The call takes no key; it makes a new one and returns it. The look-up by key must know the
    // new one at once.
    const QString newKey = backend->Composites().SetCompositePageKey(page);
    EXPECT_NE(newKey, oldKey);
    EXPECT_EQ(backend->Composites().FindCompositePage(newKey), page);
    ExpectSameAsFreshRead(page);
}

// The page's objects replaced whole: the rows, the cache and the two events,
// the second carrying what was stored.
TEST_F(CompositeStoreDb, ReplacesTheObjectsAndTellsWhatWasStored) {
    const QString folder = backend->Folders().AddFolder(QString(), QStringLiteral("Class 4"), {});
    const QString ann = backend->Subjects().AddSubjectWithDetails(folder, QStringLiteral("Ann"), {});
    const QString bob = backend->Subjects().AddSubjectWithDetails(QString(), QStringLiteral("Bob"), {});
    // The page starts with Ann listed directly and without copies, so that the replacement has a
    // row to remove from both the object and the no-copies tables.
    CompositeObjects before;
    before.Subjects = QStringList{ann};
    before.NoCopiesSubjects.insert(ann);
    const QString page = backend->Composites().AddCompositePage({}, before, CompositeVersions());
    events.Clear();

    CompositeObjects after;
    after.Folders = QStringList{folder};
    after.ExcludedSubjects = QStringList{bob};
    // The label belongs to Ann, who is no longer listed herself and is on the page only through
    // her folder. Such a label has to be stored all the same.
    SetObjectText(after.Labels, ann, QStringLiteral("Teacher"));
    after.CopiesFromOrder = true;
    after.ExtraCopies = 3;
    CompositeObjects told;
    // Only the specific event carries the objects; the handler copies them so they can be compared
    // once the call is over.
    events.onEvent = [&](Event* event) {
        if (auto* items = dynamic_cast<CompositeItemsChangedEvent*>(event))
            told = items->objects;
    };
    backend->Composites().SetCompositeObjects(page, after);

    EXPECT_EQ(events.Names(), (QStringList{"CompositeChangedEvent", "CompositeItemsChangedEvent"}));
    EXPECT_TRUE(told == after);
    EXPECT_TRUE(backend->Composites().GetCompositeObjects(page) == after);
    EXPECT_EQ(
            Count("SELECT COUNT(*) FROM CompositePages WHERE CopiesFromOrder=1 AND ExtraCopies=3 AND " + PageRow(page)),
            1);
    // The no-copies row of Ann went with the old objects.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CompositePageCopiesOverrides WHERE " + PageRow(page)), 0);
    // Ann is still included, now by way of the folder instead of the subject list, while Bob stays
    // out.
    EXPECT_EQ(backend->Composites().GetCompositeSubjects(page).Included, ObjectIdSet{ann});
    ExpectSameAsFreshRead(page);
}

TEST_F(CompositeStoreDb, AFailureInsideAWriterChangesNothing) {
    const QString subject = backend->Subjects().AddSubjectWithDetails(QString(), QStringLiteral("Ann"), {});
    CompositeObjects objects;
    objects.Subjects = QStringList{subject};
    const QString page = backend->Composites().AddCompositePage({}, objects, CompositeVersions());
    // The trigger refuses only the label text "fail", so ordinary labels still go in and the error
    // strikes inside the writer, not before it starts.
    connection->Execute("CREATE TRIGGER FailLabel BEFORE INSERT ON CompositePageLabels FOR EACH ROW "
                        "IF NEW.Label='fail' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='injected'; END IF");
    // This counts the page's object rows, the baseline for the comparison after the failed call.
    const int jobLabels = Count("SELECT COUNT(*) FROM CompositePageObjects WHERE " + PageRow(page));
    events.Clear();

    // The change touches three tables: the folder list, the copies flag in the page row, and the
    // label that fails. If the transaction did not cover all of them, one of the checks below
    // would see a half-made change.
    CompositeObjects changed;
    changed.Folders = QStringList{QString()};
    changed.CopiesFromOrder = true;
    SetObjectText(changed.Labels, subject, QStringLiteral("fail"));
    EXPECT_ANY_THROW(backend->Composites().SetCompositeObjects(page, changed));
    EXPECT_TRUE(events.Names().isEmpty());
    // The cache must keep the old objects too; updating it before the transaction succeeds would
    // show here.
    EXPECT_TRUE(backend->Composites().GetCompositeObjects(page) == objects);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CompositePageObjects WHERE " + PageRow(page)), jobLabels);
    EXPECT_EQ(Count("SELECT CopiesFromOrder FROM CompositePages WHERE " + PageRow(page)), 0);
    // The same failure while adding: the new page row has to vanish with the rest, which leaves
    // just the first page. No event may tell of a page that does not exist.
    EXPECT_ANY_THROW(backend->Composites().AddCompositePage({}, changed, CompositeVersions()));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CompositePages"), 1);
    EXPECT_TRUE(events.Names().isEmpty());
}

TEST_F(CompositeStoreDb, StoresTweaksPacked) {
    CompositeVersions versions;
    versions.Append(QStringLiteral("A"), Version(QStringLiteral("A")));
    const QString page = backend->Composites().AddCompositePage({}, CompositeObjects(), versions);
    auto group = pmvImage::Composite::make();
    // The child's name ties a stored tweak to its frame: the target further down has a child of
    // the same name with other numbers.
    group->addChild(QString(), QStringLiteral("Photo"), pmvImage::TPmvFrame::Make(3, 1, 2, 3, 4, 0.25),
                    pmvImage::ClipRecord(), nullptr);
    events.Clear();

    backend->Composites().SetCompositeVersionTweak(page, QStringLiteral("A"), nullptr, group, nullptr, nullptr);
    EXPECT_EQ(events.Names(), QStringList{"CompositeChangedEvent"});
    EXPECT_TRUE(backend->Composites().HasCompositeVersionTweaks(page, QStringLiteral("A")));
    // The empty key is the default version; tweaks on A must not show up there.
    EXPECT_FALSE(backend->Composites().HasCompositeVersionTweaks(page, QString()));

    // The stored text is unpacked by Python and not by the program's own code, so an error made
    // alike in packing and unpacking cannot hide. The format is zlib data in URL-safe base64. The
    // test needs python3 on the search path.
    const QByteArray stored = Scalar("SELECT Static FROM CompositePageVersionTweaks").ToAnsi();
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                             QStringLiteral("import sys,zlib,base64;sys.stdout.write(zlib.decompress("
                                                            "base64.urlsafe_b64decode(sys.argv[1])).decode())"),
                                             QString::fromLatin1(stored)});
    ASSERT_TRUE(python.waitForFinished());
    // One child becomes its name, a colon and its frame numbers, each followed by a blank, so the
    // blank at the end belongs to the format.
    EXPECT_EQ(python.readAllStandardOutput(), QByteArray("Photo: 3 1 2 3 4 0.25 "));

    // A fresh back-end applies them.
    auto target = pmvImage::Composite::make();
    target->addChild(QString(), QStringLiteral("Photo"), pmvImage::TPmvFrame::Make(3, 0, 0, 1, 1, 0),
                     pmvImage::ClipRecord(), nullptr);
    FreshBackend()->Composites().GetCompositeVersionTweaks(page, QStringLiteral("A"), target, nullptr);
    // The target had 0 in this place; 2 is the third number of the packed frame "3 1 2 3 4 0.25",
    // so the stored frame was applied to the child named Photo.
    EXPECT_EQ(target->childFrame(0).cy, 2);

    // A version without a row gets no tweaks: nothing written or cached.
    EXPECT_THROW(backend->Composites().SetCompositeVersionTweak(page, QStringLiteral("none"), nullptr, group, nullptr,
                                                                group),
                 std::invalid_argument);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CompositePageVersionTweaks"), 1);
    EXPECT_FALSE(backend->Composites().HasCompositeVersionTweaks(page, QStringLiteral("none")));

    events.Clear();
    backend->Composites().RemoveCompositeVersionTweaks(page, QStringLiteral("A"));
    // Removing tweaks raises only the general event, just as setting them does.
    EXPECT_EQ(events.Names(), QStringList{"CompositeChangedEvent"});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CompositePageVersionTweaks"), 0);
    EXPECT_FALSE(backend->Composites().HasCompositeVersionTweaks(page, QStringLiteral("A")));
}

TEST_F(CompositeStoreDb, KeepsArrangementsInABoundedCache) {
    const int inserts = SessionCounter("Com_insert");
    backend->Composites().StoreCompositeArrangement(QStringLiteral("k0"), QStringLiteral("arrangement 0"));
    backend->Composites().StoreCompositeArrangement(QStringLiteral("k0"), QStringLiteral("arrangement 0"));
    // Storing the same text under the same key a second time sends no INSERT. The counter runs for
    // the whole session, so only the difference counts.
    EXPECT_EQ(SessionCounter("Com_insert") - inserts, 1);
    // The back-end that stored the text could answer from memory; a fresh one proves that the row
    // itself unpacks to the same text.
    EXPECT_EQ(FreshBackend()->Composites().LoadCompositeArrangement(QStringLiteral("k0")),
              QStringLiteral("arrangement 0"));
    // Plain stored text comes back as it is.
    connection->Execute("INSERT INTO CompositePageArrangements (CompositePageArrangementKey,JobID,Arrangement) "
                        "VALUES ('plain'," +
                        QByteArray::number(jobId) + ",'not packed')");
    EXPECT_EQ(backend->Composites().LoadCompositeArrangement(QStringLiteral("plain")), QStringLiteral("not packed"));

    // Fill the cache to 512 keys, touch k0, then a 513th key evicts exactly
    // the least recently used one ("plain" was used before k1 ... k510).
    for (int i = 1; i < 511; ++i)
        backend->Composites().LoadCompositeArrangement(QStringLiteral("k%1").arg(i));
    // The cache now holds k0, plain and k1 to k510, 512 keys in all. The k1 to k510 were never
    // stored, so keys without a row take up places too. Reading k0 again makes "plain" the oldest.
    backend->Composites().LoadCompositeArrangement(QStringLiteral("k0"));
    const int selects = SessionCounter("Com_stmt_execute");
    backend->Composites().LoadCompositeArrangement(QStringLiteral("new"));
    // The loads run as prepared statements, which is why this counter is watched and not the one
    // for plain SELECTs.
    EXPECT_EQ(SessionCounter("Com_stmt_execute") - selects, 1);
    const int afterNew = SessionCounter("Com_stmt_execute");
    backend->Composites().LoadCompositeArrangement(QStringLiteral("k0"));
    // After "plain", k1 is the next oldest key. Finding it still cached shows that only one entry
    // was dropped.
    backend->Composites().LoadCompositeArrangement(QStringLiteral("k1"));
    EXPECT_EQ(SessionCounter("Com_stmt_execute"), afterNew); // still cached
    backend->Composites().LoadCompositeArrangement(QStringLiteral("plain"));
    EXPECT_EQ(SessionCounter("Com_stmt_execute") - afterNew, 1); // evicted: read again
}

TEST_F(CompositeStoreDb, FindsThePagesOfASubject) {
    // Ann's home is Class 4a, inside Grade 4, inside School. Choir lies outside that branch and
    // reaches her only through the link row added below.
    const QString root = backend->Folders().AddFolder(QString(), QStringLiteral("School"), {});
    const QString grade = backend->Folders().AddFolder(root, QStringLiteral("Grade 4"), {});
    const QString home = backend->Folders().AddFolder(grade, QStringLiteral("Class 4a"), {});
    const QString linked = backend->Folders().AddFolder(QString(), QStringLiteral("Choir"), {});
    const QString subject = backend->Subjects().AddSubjectWithDetails(home, QStringLiteral("Ann"), {});
    connection->Execute("INSERT INTO SubjectFolders (SubjectID,FolderID,Type) VALUES (" + subject.toLatin1() + "," +
                        linked.toLatin1() + ",0)");

    // Adds a page from the four lists and the subtype, so each page below differs from the others
    // in just what it is meant to show.
    const auto page = [&](const QString& subType, QStringList folders, QStringList excludedFolders,
                          QStringList subjects, QStringList excludedSubjects) {
        CompositeObjects objects;
        objects.Folders = folders;
        objects.ExcludedFolders = excludedFolders;
        objects.Subjects = subjects;
        objects.ExcludedSubjects = excludedSubjects;
        return backend->Composites().AddCompositePage({QString(), subType}, objects, CompositeVersions());
    };
    // Naming a folder further up is enough: the search walks from Class 4a up to School.
    const QString byRoot = page(QString(), {root}, {}, {}, {});
    // Excluding Class 4a does not take the page away, because Grade 4 above it is named and not
    // excluded.
    const QString parentNotHome = page(QString(), {grade}, {home}, {}, {});
    const QString excludedSubject = page(QString(), {home}, {}, {}, {subject});
    // A page for all folders does not count as one of the subject's pages, although it names no
    // exclusion.
    const QString allFolders = page(QString(), {QString()}, {}, {}, {});
    const QString named = page(QStringLiteral("O'Brien's"), {}, {}, {subject}, {});
    const QString namedToo = page(QStringLiteral("Board"), {}, {}, {subject}, {});
    const QString byLink = page(QStringLiteral("Board"), {linked}, {}, {}, {});
    // A folder that is both named and excluded does not bring the page in.
    const QString excludedHome = page(QString(), {home}, {home}, {}, {});
    // These three pages matter by their absence from the results, so their ids are not used again.
    Q_UNUSED(excludedSubject);
    Q_UNUSED(allFolders);
    Q_UNUSED(excludedHome);

    // An empty subtype asks for pages without one; leaving the argument out asks for all subtypes.
    // In the latter case the pages without a subtype come first, then Board, then O'Brien's, even
    // though the O'Brien's page was added before the Board ones.
    EXPECT_EQ(backend->Composites().GetCompositePagesFor(subject, QString()), (QStringList{byRoot, parentNotHome}));
    EXPECT_EQ(backend->Composites().GetCompositePagesFor(subject, QStringLiteral("O'Brien's")), QStringList{named});
    // Any subtype: grouped by subtype.
    EXPECT_EQ(backend->Composites().GetCompositePagesFor(subject),
              (QStringList{byRoot, parentNotHome, namedToo, byLink, named}));
    EXPECT_TRUE(backend->Composites().GetCompositePagesFor(QString()).isEmpty());

    // A folder loop ends at the first repeated folder.
    connection->Execute("UPDATE Folders SET ParentID=" + home.toLatin1() + " WHERE FolderID=" + root.toLatin1());
    // The parent was changed by SQL behind the back-end, so a fresh one reads the folders anew.
    // School now lies inside Class 4a, and the walk must still end with the same two pages.
    auto fresh = FreshBackend();
    EXPECT_EQ(fresh->Composites().GetCompositePagesFor(subject, QString()), (QStringList{byRoot, parentNotHome}));
}

TEST_F(CompositeStoreDb, ForgetsRemovedFoldersAndSubjects) {
    const QString folder = backend->Folders().AddFolder(QString(), QStringLiteral("Class"), {});
    const QString subject = backend->Subjects().AddSubjectWithDetails(folder, QStringLiteral("Ann"), {});
    // The folder or the subject is entered in five different places: the folder list, the
    // exclusions, both no-copies sets and the labels. Removing the two must clear every one of
    // them.
    CompositeObjects objects;
    objects.Folders = QStringList{folder};
    objects.ExcludedSubjects = QStringList{subject};
    objects.NoCopiesFolders.insert(folder);
    objects.NoCopiesSubjects.insert(subject);
    SetObjectText(objects.Labels, subject, QStringLiteral("Label"));
    const QString page = backend->Composites().AddCompositePage({}, objects, CompositeVersions());

    backend->Subjects().RemoveSubject(subject);
    backend->Folders().RemoveFolder(folder);
    // Nothing else was set on the page, so once the ids are gone it equals newly made objects. The
    // comparison after it shows that the rows and the cache agree.
    EXPECT_TRUE(backend->Composites().GetCompositeObjects(page) == CompositeObjects());
    ExpectSameAsFreshRead(page);

    events.Clear();
    backend->Composites().RemoveCompositePage(page);
    EXPECT_EQ(events.Names(), QStringList{"RemoveCompositeEvent"});
    EXPECT_TRUE(backend->Composites().GetCompositePages().isEmpty());
    // The page was added without listed versions, so this concerns the row of the default version,
    // which must go with the page.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CompositePageVersions"), 0);
}

} // namespace
