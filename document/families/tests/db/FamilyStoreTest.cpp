// The families store on the real server: global ids, labels, tags, detail
// values, members, folder links, family sets and removal.
#include "base/archive/Base64.h"
#include "base/archive/Md5.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/families/FamilyEvents.h"
#include "document/tests/db/JobFixture.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

// Each test works against a real database through the `backend` it gets from JobFixture, and the
// helpers here write or read the tables directly over `connection`. That gives two independent
// views: what the store answers, possibly from its cache, and what the rows hold. Many tests load
// a list before a write so that the write has a cached answer to correct, then call
// ResetFamilyState to make the next read come from the tables.
class FamilyStoreDb : public JobFixture {
protected:
    FamilyStoreDb() : JobFixture(QStringLiteral("families")) {}

    // Writes past the store, so no event is raised and no cache is updated. LastInsertId belongs
    // to the connection, so it must be read right after the insert, before another statement runs
    // on it. The id is returned as text because the store's calls take ids as strings.
    QString InsertRow(const QByteArray& sql) {
        connection->Execute(sql);
        return QString::number(connection->LastInsertId());
    }
    // The key doubles as the folder's name and is pasted between quotes without escaping, so pass
    // plain Latin-1 keys that hold no quote or backslash.
    QString NewFolder(const QString& key) {
        return InsertRow("INSERT INTO Folders (JobID,FolderKey,Name) VALUES (" + QByteArray::number(jobId) + ",'" +
                         key.toLatin1() + "','" + key.toLatin1() + "')");
    }
    QString NewSubject(const QString& key) {
        return InsertRow("INSERT INTO Subjects (JobID,SubjectKey) VALUES (" + QByteArray::number(jobId) + ",'" +
                         key.toLatin1() + "')");
    }
    // The table name is pasted in as it stands, so the table must have a FamilyID column. For
    // Families itself the count is 1 or 0 and tells whether the row still exists.
    int CountOf(const char* table, const QString& familyId) {
        return Count(QByteArray("SELECT COUNT(*) FROM ") + table + " WHERE FamilyID=" + familyId.toLatin1());
    }
    // IFNULL turns a database NULL into the word 'null', so a test can tell a cleared flag from a
    // stored 0, which would come back as "0".
    QString Responsibility(const QString& familyId, const QString& subjectId) {
        const sql::Value value =
                Scalar("SELECT IFNULL(Responsibility,'null') FROM FamilyMembers WHERE FamilyID=" + familyId.toLatin1() +
                       " AND SubjectID=" + subjectId.toLatin1());
        return value.ToString();
    }
};

// Computes the expected key apart from the store: the 16 digest bytes of the text, written as
// characters by EncodeKey. Callers pass the id's own text, so "123" is hashed as three characters
// and not as a number.
QByteArray Md5KeyOf(const QByteArray& text) {
    unsigned char digest[16];
    Md5Digest(digest, text.constData(), static_cast<std::size_t>(text.size()));
    QByteArray key;
    EncodeKey(key, digest);
    return key;
}

// The three cases cover the three outcomes of the rule: a 22-character id is stored unchanged, the
// shorter "123" is replaced by the key of its digest, and an empty id gets a generated key that
// can be checked only by its length and by being new.
TEST_F(FamilyStoreDb, AddStoresTheGlobalIdByTheIdRule) {
    const QString id22 = QStringLiteral("abcdefghijklmnopqrstuv");
    struct Case {
        QString id;
        QByteArray expected; // empty: a fresh key of 22 characters
    } cases[] = {
            {id22, id22.toLatin1()},
            {QStringLiteral("123"), Md5KeyOf("123")},
            {QString(), QByteArray()},
    };
    // Holds the key stored by the case before. When the empty id comes last, it is compared with
    // the digest key of "123", so a key carried over from the previous add would fail.
    QByteArray previous;
    for (const Case& c : cases) {
        FamilyInfo info;
        info.Id = c.id;
        info.Name = QStringLiteral("Family");
        const QString family = backend->Families().AddFamily(info, QString(), QString());
        const QByteArray stored = Scalar("SELECT FamilyGID FROM Families WHERE FamilyID=" + family.toLatin1()).ToAnsi();
        if (c.expected.isEmpty()) {
            EXPECT_EQ(stored.size(), 22);
            EXPECT_NE(stored, previous);
        } else {
            EXPECT_EQ(stored, c.expected) << c.id.toStdString();
        }
        // The first read may be answered by what AddFamily left in memory. The same question after
        // the reset has to agree, which ties the cached id to the stored one.
        EXPECT_EQ(backend->Families().GetFamilyGID(family), stored);
        backend->Families().ResetFamilyState();
        EXPECT_EQ(backend->Families().GetFamilyGID(family), stored) << "read back from the database";
        previous = stored;
    }

    // A row without a global id answers the key of its id's digest, and keeps it.
    const QString bare = InsertRow("INSERT INTO Families (JobID,Name) VALUES (" + QByteArray::number(jobId) + ",'x')");
    EXPECT_EQ(backend->Families().GetFamilyGID(bare), Md5KeyOf(bare.toLatin1()));
    EXPECT_EQ(backend->Families().GetFamilyGID(bare), Md5KeyOf(bare.toLatin1()));
    // The first case above stored this id unchanged, so the search has a row to find. An unknown
    // id gives an empty string and does not throw.
    EXPECT_FALSE(backend->Families().FindFamilyByGID(id22.toLatin1()).isEmpty());
    EXPECT_TRUE(backend->Families().FindFamilyByGID("nothing").isEmpty());
}

TEST_F(FamilyStoreDb, AddRaisesFolderEventOnlyWithAHomeFolderAndRecordsTheFamilyEverywhere) {
    const QString folder = NewFolder(QStringLiteral("F1"));
    // These two reads make the store hold empty lists. Without them the later reads would load
    // fresh rows and pass even if AddFamily forgot to extend lists that are already loaded.
    EXPECT_TRUE(backend->Families().GetFamiliesOfFolder(folder).isEmpty()); // loaded before the add
    EXPECT_TRUE(backend->Families().GetFamilies().isEmpty());

    const QString loose = backend->Families().AddFamily(QString(), QString(), QStringLiteral("Loose"), DetailsValues());
    EXPECT_EQ(events.Names(), (QStringList{"AddFamilyEvent", "FamilyEvent"}));
    // Empty set and folder ids must become NULL, not 0 or empty text. The count is not limited to
    // the job, so 1 also relies on no other such row being in the table.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Families WHERE FamilySetID IS NULL AND FolderID IS NULL"), 1);

    events.Clear();
    const QString homed = backend->Families().AddFamily(QString(), folder, QStringLiteral("Homed"), DetailsValues());
    EXPECT_EQ(events.Names(), (QStringList{"AddFamilyEvent", "FamilyEvent", "FolderEvent"}));

    EXPECT_EQ(backend->Families().GetFamilies(), (IdList{loose, homed}));
    // No AddFamilyFolder call was made, so the home folder alone is enough to put a family in the
    // folder's list and to make IsFamilyFolder true.
    EXPECT_EQ(backend->Families().GetFamiliesOfFolder(folder), IdList{homed});
    EXPECT_TRUE(backend->Families().IsFamilyFolder(homed, folder));
    EXPECT_EQ(backend->Families().GetFamilyKey(homed).size(), 8);
    // The stamp is copied before the reset so that the value set at creation can be compared with
    // the one read from the row. A time that changed on its way through the database would show up
    // here.
    const CreationStamp cached = backend->Families().GetFamilyInfo(homed).Created;
    EXPECT_FALSE(cached.Absent);
    backend->Families().ResetFamilyState(); // the stamp as the database keeps it
    EXPECT_EQ(backend->Families().GetFamilyInfo(homed).Created.CreatedAt, cached.CreatedAt);
    EXPECT_EQ(backend->Families().FindFamilyByKey(backend->Families().GetFamilyKey(homed)), homed);

    // A default QString is a null string, which could easily be bound as NULL. The comparison
    // Name='' is not true for NULL in SQL, so the count reaches 1 only when real empty text was
    // written.
    backend->Families().RenameFamily(loose, QString());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Families WHERE Name=''"), 1) << "an empty name is stored as empty text";
}

TEST_F(FamilyStoreDb, LabelsCompareWithoutCase) {
    const QString family =
            backend->Families().AddFamily(QString(), QString(), QStringLiteral("Smith"), DetailsValues());
    // Loading the label index while it is still empty matters: the label set next must be added to
    // an index that is already in memory.
    EXPECT_TRUE(backend->Families().FindFamiliesByLabel(QStringLiteral("blue")).isEmpty()); // loaded, empty
    events.Clear();
    backend->Families().SetFamilyLabel(family, QStringLiteral("Blue"));
    EXPECT_EQ(events.Names(), (QStringList{"ChangeFamilyEvent", "FamilyEvent"}));

    EXPECT_EQ(backend->Families().FindFamiliesByLabel(QStringLiteral("BLUE")), IdList{family});
    backend->Families().ResetFamilyState();
    EXPECT_EQ(backend->Families().FindFamiliesByLabel(QStringLiteral("bLuE")), IdList{family}) << "from the database";
    // Matching ignores case, but the label itself comes back with the spelling it was given,
    // "Blue", whichever spelling was searched for.
    EXPECT_EQ(backend->Families().GetFamilyLabel(family), QStringLiteral("Blue"));

    // Setting an empty label takes the row out of FamilyLabels instead of storing empty text.
    // Searching for the empty label then finds nothing, even though this family has no label.
    backend->Families().SetFamilyLabel(family, QString());
    EXPECT_TRUE(backend->Families().FindFamiliesByLabel(QStringLiteral("blue")).isEmpty());
    EXPECT_TRUE(backend->Families().FindFamiliesByLabel(QString()).isEmpty());
    EXPECT_EQ(CountOf("FamilyLabels", family), 0);
}

TEST_F(FamilyStoreDb, TagsKeepExactlyTheGivenSetWhateverTheyHold) {
    const QString family =
            backend->Families().AddFamily(QString(), QString(), QStringLiteral("Smith"), DetailsValues());
    const QString other = backend->Families().AddFamily(QString(), QString(), QStringLiteral("Jones"), DetailsValues());
    backend->Families().SetFamilyTags(other, TagSet{QStringLiteral("keep")});

    const TagSet tricky{QStringLiteral("O'Brien"), QStringLiteral("a\\"), QStringLiteral("x\\') OR 1=1 -- "),
                        QStringLiteral("A"), QStringLiteral("a")};
    events.Clear();
    backend->Families().SetFamilyTags(family, tricky);
    EXPECT_EQ(events.Names(), (QStringList{"FamilyTagsEvent", "FamilyEvent"}));
    backend->Families().SetFamilyTags(family, TagSet{QStringLiteral("O'Brien"), QStringLiteral("a\\")});
    backend->Families().ResetFamilyState();
    EXPECT_EQ(backend->Families().GetFamilyTags(family), (TagSet{QStringLiteral("O'Brien"), QStringLiteral("a\\")}));
    // The other family's tag shows that the deletes stayed within one family, also when a tag's
    // text looks like part of a condition.
    EXPECT_EQ(backend->Families().GetFamilyTags(other), TagSet{QStringLiteral("keep")});

    backend->Families().SetFamilyTags(family, TagSet());
    EXPECT_EQ(CountOf("FamilyTags", family), 0);
    EXPECT_EQ(CountOf("FamilyTags", other), 1);
}

TEST_F(FamilyStoreDb, UnlinkingTheHomeFolderRaisesFiveEventsInOrder) {
    const QString folder = NewFolder(QStringLiteral("F1"));
    const QString family = backend->Families().AddFamily(QString(), folder, QStringLiteral("Smith"), DetailsValues());
    // The folder is already the family's home, and linking it as well still lists it once in
    // GetFamilyFolders. The family is now tied to the folder in two ways, and the unlink below
    // must undo both.
    backend->Families().AddFamilyFolder(family, folder);
    EXPECT_EQ(backend->Families().GetFamilyFolders(family), IdList{folder});
    EXPECT_TRUE(backend->Families().GetFamiliesWithoutFolder().isEmpty()); // loaded before the unlink

    events.Clear();
    QStringList folderPayloads;
    events.onEvent = [&](Event* event) {
        // The cast also accepts derived events. Two events are named FamilyFolderEvent below but
        // three payloads are collected, so the FamilyRemoveFolderEvent passes through here too.
        if (auto* changed = dynamic_cast<FamilyFolderEvent*>(event))
            folderPayloads << changed->familyId + "/" + changed->folderId;
    };
    backend->Families().RemoveFamilyFolder(family, folder);
    EXPECT_EQ(events.Names(), (QStringList{"FamilyRemoveFolderEvent", "FamilyFolderEvent", "FamilyEvent", "FolderEvent",
                                           "FamilyFolderEvent"}));
    // The first two payloads name the folder that was unlinked. The last one has an empty folder
    // id, as in "12/" for family 12, and tells listeners that the home folder is now none.
    EXPECT_EQ(folderPayloads, (QStringList{family + "/" + folder, family + "/" + folder, family + "/"}));

    EXPECT_FALSE(backend->Families().HasFamilyHomeFolder(family));
    // The list was loaded empty before the unlink, so the family must have been added to it in
    // memory. The count below checks that FolderID became NULL in the row as well.
    EXPECT_EQ(backend->Families().GetFamiliesWithoutFolder(), IdList{family});
    EXPECT_TRUE(backend->Families().GetFamiliesOfFolder(folder).isEmpty());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Families WHERE FolderID IS NULL"), 1);

    events.Clear();
    backend->Families().AddFamilyFolder(family, QString());
    EXPECT_TRUE(events.Names().isEmpty()) << "the empty folder links nothing";
}

TEST_F(FamilyStoreDb, OneResponsibleMemberInTheDatabaseAndInTheCache) {
    const QString family =
            backend->Families().AddFamily(QString(), QString(), QStringLiteral("Smith"), DetailsValues());
    const QString anna = NewSubject(QStringLiteral("ANNA"));
    const QString ben = NewSubject(QStringLiteral("BEN"));
    backend->Families().AddFamilyMember(family, ben);
    backend->Families().AddFamilyMember(family, anna);
    // Ben was added first, yet Anna comes first: the members are not listed in the order in which
    // they joined. Anna's subject row was created before Ben's.
    EXPECT_EQ(backend->Families().GetFamilyMembers(family), (IdList{anna, ben}));
    EXPECT_EQ(backend->Families().GetSubjectFamilies(anna), IdList{family});

    events.Clear();
    // Anna becomes responsible first, and making Ben responsible on the second call must take it
    // from her. A family has at most one responsible member, and the caller does not clear the old
    // one itself.
    backend->Families().SetFamilyMember(family, anna, FamilyMember{QStringLiteral("2"), true});
    EXPECT_EQ(events.Names(), (QStringList{"FamilyItemsEvent", "FamilyEvent"}));
    backend->Families().SetFamilyMember(family, ben, FamilyMember{QStringLiteral("1"), true});

    // Anna's flag must go back to NULL, not to 0, while Ben's is stored as 1. The two reads after
    // this ask the store without a reset, so the cached entry for Anna must have changed as well.
    EXPECT_EQ(Responsibility(family, anna), QStringLiteral("null"));
    EXPECT_EQ(Responsibility(family, ben), QStringLiteral("1"));
    EXPECT_FALSE(backend->Families().GetFamilyMember(family, anna).Responsible);
    EXPECT_TRUE(backend->Families().GetFamilyMember(family, ben).Responsible);
    // Losing the responsibility touches the flag alone; the sort order "2" set in the same call as
    // the flag survives.
    EXPECT_EQ(backend->Families().GetFamilyMember(family, anna).SortOrder, QStringLiteral("2"));

    // Setting the responsible member not responsible clears it in the database too.
    backend->Families().SetFamilyMember(family, ben, FamilyMember{QStringLiteral("1"), false});
    EXPECT_EQ(Responsibility(family, ben), QStringLiteral("null"));
    backend->Families().ResetFamilyState();
    EXPECT_FALSE(backend->Families().GetFamilyMember(family, ben).Responsible);
    EXPECT_EQ(backend->Families().GetFamilyMember(family, ben).SortOrder, QStringLiteral("1"));

    backend->Families().RemoveFamilyMember(family, anna);
    EXPECT_EQ(backend->Families().GetFamilyMembers(family), IdList{ben});
    // After the removal, asking for the member gives a default entry with an empty sort order, not
    // the "2" that was cached before.
    EXPECT_EQ(backend->Families().GetFamilyMember(family, anna).SortOrder, QString());
}

TEST_F(FamilyStoreDb, MoveToTheEmptySetAndBack) {
    const QString set = backend->Families().AddFamilySet(QStringLiteral("Class of 2026"));
    const QString family = backend->Families().AddFamily(set, QString(), QStringLiteral("Smith"), DetailsValues());
    // The empty id stands for "in no set" and has a list of its own. Both lists are loaded here so
    // that the move has to take the family out of one and put it into the other.
    EXPECT_TRUE(backend->Families().GetFamiliesOfSet(QString()).isEmpty()); // loaded before the move
    EXPECT_EQ(backend->Families().GetFamiliesOfSet(set), IdList{family});

    QStringList moves;
    events.onEvent = [&](Event* event) {
        if (auto* moved = dynamic_cast<MoveFamilyEvent*>(event))
            moves << moved->familyId + ":" + moved->oldSetId + ">" + moved->newSetId;
    };
    events.Clear();
    backend->Families().MoveFamilyToSet(family, QString());
    EXPECT_EQ(events.Names(), (QStringList{"MoveFamilyEvent", "FamilyEvent"}));
    // With family 5 in set 3 the text is "5:3>": the old set is still named, and the empty new id
    // leaves nothing after the arrow. The event must therefore keep the old id although the move
    // replaces it.
    EXPECT_EQ(moves, QStringList{family + ":" + set + ">"});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Families WHERE FamilySetID IS NULL"), 1);
    EXPECT_EQ(backend->Families().GetFamiliesOfSet(QString()), IdList{family});
    EXPECT_TRUE(backend->Families().GetFamiliesOfSet(set).isEmpty());

    events.Clear();
    backend->Families().MoveFamilyToSet(family, QString());
    EXPECT_TRUE(events.Names().isEmpty()) << "no move to the set it has";

    // On the way back the same two cached lists change in the other direction, so the list of
    // families without a set must lose its entry.
    backend->Families().MoveFamilyToSet(family, set);
    EXPECT_TRUE(backend->Families().GetFamiliesOfSet(QString()).isEmpty());
    EXPECT_EQ(backend->Families().GetFamilySet(family), set);
}

TEST_F(FamilyStoreDb, SetsListTheirRecordsAndForgetTheirFamiliesWhenRemoved) {
    const QString set = backend->Families().AddFamilySet(QStringLiteral("Team"));
    EXPECT_EQ(backend->Families().GetFamilySetKey(set).size(), 8);
    EXPECT_EQ(backend->Families().GetFamilySets(), IdList{set});
    backend->Families().RenameFamilySet(set, QStringLiteral("Squad"));
    EXPECT_EQ(backend->Families().GetFamilySetName(set), QStringLiteral("Squad"));
    // An unknown set id gives an empty name and no exception. The value relies on no set having
    // the id 999 in the test's tables.
    EXPECT_EQ(backend->Families().GetFamilySetName(QStringLiteral("999")), QString());
    EXPECT_EQ(backend->Families().GetFamilySets(), IdList{set});

    const QString family = backend->Families().AddFamily(set, QString(), QStringLiteral("Smith"), DetailsValues());
    // This read caches the family's set. Removing the set must drop that cached answer, or the
    // check after the removal would still return the old id.
    EXPECT_EQ(backend->Families().GetFamilySet(family), set);
    events.Clear();
    backend->Families().RemoveFamilySet(set);
    // One event covers the removal, and the family that loses its set gets none of its own. Code
    // that shows a family's set must listen for this event too.
    EXPECT_EQ(events.Names(), QStringList{"RemoveFamilySetEvent"});
    EXPECT_TRUE(backend->Families().GetFamilySets().isEmpty());
    EXPECT_EQ(backend->Families().GetFamilySet(family), QString()) << "read again from the database";
    EXPECT_EQ(backend->Families().GetFamiliesOfSet(QString()), IdList{family});
}

TEST_F(FamilyStoreDb, SubjectFamiliesInASetAreOrderedByCodeUnits) {
    const QString set = backend->Families().AddFamilySet(QStringLiteral("Set"));
    const QString subject = NewSubject(QStringLiteral("KID"));
    // Code units put "Zeller" before "adams", since 'Z' is 90 and 'a' is 97. A comparison without
    // case would reverse them, and so would the order of creation, because adams is added first.
    const QString lower = backend->Families().AddFamily(QString(), QString(), QStringLiteral("adams"), DetailsValues());
    const QString upper =
            backend->Families().AddFamily(QString(), QString(), QStringLiteral("Zeller"), DetailsValues());
    const QString inSet = backend->Families().AddFamily(set, QString(), QStringLiteral("Baker"), DetailsValues());
    for (const QString& family : {lower, upper, inSet})
        backend->Families().AddFamilyMember(family, subject);

    EXPECT_EQ(backend->Families().GetSubjectFamiliesInSet(subject, QString()), (IdList{upper, lower}));
    // The single answer is the first entry of the ordered list above, so it depends on the same
    // comparison.
    EXPECT_EQ(backend->Families().GetSubjectFamilyWithoutSet(subject), upper);
    EXPECT_EQ(backend->Families().GetSubjectFamiliesInSet(subject, set), IdList{inSet});

    // This subject does belong to a family, but that family is in a set, so the question about
    // families without a set must answer empty and false.
    const QString onlyInSets = NewSubject(QStringLiteral("SOLO"));
    backend->Families().AddFamilyMember(inSet, onlyInSets);
    EXPECT_EQ(backend->Families().GetSubjectFamilyWithoutSet(onlyInSets), QString());
    EXPECT_FALSE(backend->Families().HasSubjectFamilyWithoutSet(onlyInSets));
}

TEST_F(FamilyStoreDb, FirstLookUpsReadTheWholeJobAndWritesKeepTheirAnswers) {
    // Rows the store never saw: the first look-ups read the job's in one
    // statement each, and writes through the store change those answers.
    const QString set = InsertRow("INSERT INTO FamilySets (JobID,FamilySetKey,Name) VALUES (" +
                                  QByteArray::number(jobId) + ",'SET','Set')");
    const QString folder = NewFolder(QStringLiteral("HOME"));
    const QString smith =
            InsertRow("INSERT INTO Families (JobID,FamilyKey,FamilySetID,FolderID) VALUES (" +
                      QByteArray::number(jobId) + ",'SMITH'," + set.toLatin1() + "," + folder.toLatin1() + ")");
    const QString jones =
            InsertRow("INSERT INTO Families (JobID,FamilyKey) VALUES (" + QByteArray::number(jobId) + ",'JONES')");
    const QString anna = NewSubject(QStringLiteral("ANNA"));
    const QString ben = NewSubject(QStringLiteral("BEN"));
    const QString cara = NewSubject(QStringLiteral("CARA"));
    // Three memberships are written past the store: Anna and Ben in smith, Ben also in jones. Cara
    // gets none on purpose, since a subject without families is the case in which a cache is
    // tempted to query again.
    connection->Execute("INSERT INTO FamilyMembers (FamilyID,SubjectID) VALUES (" + smith.toLatin1() + "," +
                        anna.toLatin1() + "),(" + smith.toLatin1() + "," + ben.toLatin1() + "),(" + jones.toLatin1() +
                        "," + ben.toLatin1() + ")");

    // Com_stmt_execute is the server's session counter of executed prepared statements. The seven
    // look-ups that follow, three for subjects, two for sets and two for home folders, may raise
    // it by 2 in total: one read for the memberships and one that serves both sets and folders.
    const int before = SessionCounter("Com_stmt_execute");
    const struct {
        QString subject;
        IdList families;
    } members[] = {{anna, {smith}}, {ben, {smith, jones}}, {cara, {}}};
    for (const auto& m : members)
        EXPECT_EQ(backend->Families().GetSubjectFamilies(m.subject), m.families) << m.subject.toStdString();
    EXPECT_EQ(backend->Families().GetFamilySet(smith), set);
    EXPECT_EQ(backend->Families().GetFamilySet(jones), QString());
    EXPECT_EQ(backend->Families().GetFamilyHomeFolder(smith), folder);
    EXPECT_EQ(backend->Families().GetFamilyHomeFolder(jones), QString());
    EXPECT_EQ(SessionCounter("Com_stmt_execute") - before, 2);

    // Each write changes an answer that is already loaded. Cara goes from none to jones, Ben from
    // smith and jones to jones alone, and jones from no set to the one smith is in.
    backend->Families().AddFamilyMember(jones, cara);
    backend->Families().RemoveFamilyMember(smith, ben);
    backend->Families().MoveFamilyToSet(jones, set);
    EXPECT_EQ(backend->Families().GetSubjectFamilies(cara), IdList{jones});
    EXPECT_EQ(backend->Families().GetSubjectFamilies(ben), IdList{jones});
    EXPECT_EQ(backend->Families().GetFamilySet(jones), set);

    // A subject added behind the store's back is read by itself.
    const QString dan = NewSubject(QStringLiteral("DAN"));
    // The memberships are already loaded and do not mention Dan. His absence there must not be
    // taken as "no families", because his rows were written later.
    connection->Execute("INSERT INTO FamilyMembers (FamilyID,SubjectID) VALUES (" + smith.toLatin1() + "," +
                        dan.toLatin1() + ")");
    EXPECT_EQ(backend->Families().GetSubjectFamilies(dan), IdList{smith});
}

TEST_F(FamilyStoreDb, RemovingAFamilyLeavesNoRowsAndNoCacheEntries) {
    // The direct insert into FamilyDetails below needs a column to fill, so the test adds one
    // first. The store is given no field for it; the row must go with its family all the same.
    connection->Execute("ALTER TABLE FamilyDetails ADD COLUMN Motto VARCHAR(64) NULL");
    const QString folder = NewFolder(QStringLiteral("F1"));
    const QString subject = NewSubject(QStringLiteral("KID"));
    FamilyInfo info;
    info.Name = QStringLiteral("Smith");
    info.Label = QStringLiteral("blue");
    const QString family = backend->Families().AddFamily(info, QString(), folder);
    // A second family in the same folder shows that the removal is limited to one family: it must
    // stay in the job's list and in the folder's list.
    const QString keep = backend->Families().AddFamily(QString(), folder, QStringLiteral("Jones"), DetailsValues());
    backend->Families().AddFamilyMember(family, subject);
    backend->Families().AddFamilyFolder(family, folder);
    backend->Families().SetFamilyTags(family, TagSet{QStringLiteral("t")});
    connection->Execute("INSERT INTO FamilyDetails (FamilyID,Motto) VALUES (" + family.toLatin1() + ",'m')");
    connection->Execute("INSERT INTO FamilyExtras (FamilyID,FieldID,TextValue) VALUES (" + family.toLatin1() +
                        ",7,'x')");
    // These three reads load the label, subject and folder answers while the family still exists.
    // The same questions after the removal then test that the cached entries were dropped.
    EXPECT_EQ(backend->Families().FindFamiliesByLabel(QStringLiteral("BLUE")), IdList{family});
    EXPECT_EQ(backend->Families().GetSubjectFamilies(subject), IdList{family});
    EXPECT_EQ(backend->Families().GetFamiliesOfFolder(folder), (IdList{family, keep}));

    events.Clear();
    backend->Families().RemoveFamily(family);
    // The family had a member, a folder link, a label and tags, yet the removal raises just these
    // two events and none for the parts that went with it.
    EXPECT_EQ(events.Names(), (QStringList{"RemoveFamilyEvent", "FamilyEvent"}));
    for (const char* table :
         {"Families", "FamilyMembers", "FamilyFolders", "FamilyLabels", "FamilyTags", "FamilyDetails", "FamilyExtras"})
        EXPECT_EQ(CountOf(table, family), 0) << table;

    EXPECT_FALSE(backend->Families().IsFamily(family));
    EXPECT_EQ(backend->Families().GetFamilies(), IdList{keep});
    EXPECT_TRUE(backend->Families().FindFamiliesByLabel(QStringLiteral("blue")).isEmpty());
    EXPECT_TRUE(backend->Families().GetSubjectFamilies(subject).isEmpty());
    EXPECT_EQ(backend->Families().GetFamiliesOfFolder(folder), IdList{keep});
}

// A back-end whose family field set the test defines.
using FieldsBackend = FieldSetBackend;

TEST_F(FamilyStoreDb, DetailValuesGoToColumnsAndTypedExtrasAndBadDatesAreDropped) {
    // The field's name holds a backtick, which must be doubled inside a quoted MySQL identifier:
    // the column Mot`to is written as `Mot``to`. The store has to apply the same quoting when it
    // reads and writes the column.
    connection->Execute("ALTER TABLE FamilyDetails ADD COLUMN `Mot``to` VARCHAR(64) NULL");
    // The new back-end takes the place of the fixture's in the document and in `backend`, and the
    // job is opened again afterwards. Keep that order, so that the job is opened on the back-end
    // whose field set the test fills.
    auto fields = std::make_shared<FieldsBackend>(connection, &document);
    ASSERT_TRUE(document.SetBackend(fields));
    backend = fields;
    OpenJob(jobId);
    // Scope 0 sends a value to the FamilyDetails column with the field's name. Scope 2 sends it to
    // a FamilyExtras row under the field's key, in a column chosen by type, such as IntegerValue
    // or DateValue.
    auto field = [](int scope, const char* key, const char* name, int type) {
        DetailField f;
        f.Scope = scope;
        f.Key = QString::fromLatin1(key);
        f.Name = QString::fromLatin1(name);
        f.Type = type;
        return f;
    };
    fields->sets.Families.Add(field(0, "1", "Mot`to", DetailTypeText));
    fields->sets.Families.Add(field(2, "2", "Size", DetailTypeInteger));
    fields->sets.Families.Add(field(2, "3", "Party", DetailTypeDate));

    DetailsValues values;
    values.SetAt("1", Variant::FromBstr("Together"));
    values.SetAt("2", Variant::FromI4(4));
    // Text that is no date does not make the add fail. The value is left out, so field 3 has no
    // row afterwards, while the name, the text and the number are stored.
    values.SetAt("3", Variant::FromBstr("not a date"));
    const QString family = fields->Families().AddFamily(QString(), QString(), QStringLiteral("Smith"), values);
    EXPECT_EQ(Scalar("SELECT `Mot``to` FROM FamilyDetails WHERE FamilyID=" + family.toLatin1()).ToString(),
              QStringLiteral("Together"));
    EXPECT_EQ(Count("SELECT IntegerValue FROM FamilyExtras WHERE FieldID=2 AND FamilyID=" + family.toLatin1()), 4);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM FamilyExtras WHERE FieldID=3"), 0);

    // The number is an OLE date, which counts days from 1899-12-30: 46023 is 2026-01-01, and 120
    // days later is 46143. The row must exist now so that the bad value below has something to
    // delete.
    fields->Families().SetFamilyDetail(family, "3", Variant::FromDate(46143.0)); // 2026-05-01
    EXPECT_EQ(Count("SELECT COUNT(*) FROM FamilyExtras WHERE FieldID=3 AND DateValue IS NOT NULL"), 1);
    events.Clear();
    fields->Families().SetFamilyDetail(family, "3", Variant::FromBstr("13/13/13/13"));
    EXPECT_EQ(events.Names(), QStringList{"ChangeFamilyEvent"});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM FamilyExtras WHERE FieldID=3"), 0) << "an unparsable date deletes the row";
    // The cached value must go along with the row, so the answer is an empty variant and not the
    // date set before.
    EXPECT_EQ(fields->Families().GetFamilyDetail(family, "3").vt, VT_EMPTY);

    events.Clear();
    // Field 2 already holds 4, so the write is skipped after a comparison. No field has the key
    // 99, so that value is ignored without an error.
    fields->Families().SetFamilyDetail(family, "2", Variant::FromI4(4));
    fields->Families().SetFamilyDetail(family, "99", Variant::FromI4(1));
    EXPECT_TRUE(events.Names().isEmpty()) << "unchanged values and unknown fields write nothing";

    fields->sets.Families.Add(field(2, "4", "Code", DetailTypeText));
    DetailField unique = field(2, "5", "Number", DetailTypeText);
    // This mark makes the field's values searchable through FindFamiliesByUniqueId. The search
    // ignores case, so "AB-1" finds the stored "ab-1", and that first search loads the index which
    // the next write must renew.
    unique.Special = DetailSpecialUniqueId;
    fields->sets.Families.Add(unique);
    fields->Families().SetFamilyDetail(family, "5", Variant::FromBstr("ab-1"));
    EXPECT_EQ(fields->Families().FindFamiliesByUniqueId(QStringLiteral("AB-1")), IdList{family});
    fields->Families().SetFamilyDetail(family, "5", Variant::FromBstr("ab-2"));
    EXPECT_TRUE(fields->Families().FindFamiliesByUniqueId(QStringLiteral("AB-1")).isEmpty())
            << "a detail write renews the index";

    fields->Families().ResetFamilyState();
    const DetailsValues read = fields->Families().GetFamilyDetails(family);
    EXPECT_EQ(read.Lookup("1").bstrVal, QStringLiteral("Together"));
    EXPECT_EQ(read.Lookup("2").lVal, 4);
    // Field 3 must be missing from the map altogether, not present with an empty value, since its
    // row was deleted.
    EXPECT_FALSE(read.Contains("3"));

    // A column field defined while the job is open is read with the others.
    connection->Execute("ALTER TABLE FamilyDetails ADD COLUMN Colour VARCHAR(16) NULL");
    // The field must be defined after the column exists and before the details of the new family
    // are read. The earlier reads used a shorter field list, so a column list remembered from them
    // would miss Colour.
    fields->sets.Families.Add(field(0, "6", "Colour", DetailTypeText));
    const QString other = InsertRow("INSERT INTO Families (JobID,Name) VALUES (" + QByteArray::number(jobId) + ",'y')");
    connection->Execute("INSERT INTO FamilyDetails (FamilyID,`Mot``to`,Colour) VALUES (" + other.toLatin1() +
                        ",'m','red')");
    const DetailsValues added = fields->Families().GetFamilyDetails(other);
    EXPECT_EQ(added.Lookup("1").bstrVal, QStringLiteral("m"));
    EXPECT_EQ(added.Lookup("6").bstrVal, QStringLiteral("red"));
    EXPECT_EQ(fields->Families().GetFamilyName(other), QStringLiteral("y"));
}

// A back-end whose image store answers from tables the test fills.
class ImagesBackend : public JobTestBackend {
public:
    // The base and the public tables are built before the two stores, which keep a reference to
    // this object and ask it for its Context while they are constructed.
    ImagesBackend(std::shared_ptr<sql::Server> connection, CTheDocument* owner)
        : JobTestBackend(std::move(connection), owner), m_testImages(*this), m_testJobs(*this) {}
    ImageStore& Images() override { return m_testImages; }
    JobStore& Jobs() override { return m_testJobs; }

    IdList images;
    // Looked up by image id. An id without an entry gives a default MatchInfo, whose empty
    // sequence key counts as unmatched.
    QMap<QString, MatchInfo> matches;
    QMap<QString, PoseSet> poses;
    bool primaryFirst = false;

private:
    struct TestMatching : ImageMatching {
        TestMatching(ImagesBackend& b, ImageRecords& records) : ImageMatching(b.Context(), records), b(b) {}
        // The family id is ignored, so any id gets the same images and the tests can ask for "9"
        // without storing a family.
        IdList GetFamilyMatchedImages(const QString&) override { return b.images; }
        MatchInfo GetMatchInfo(const QString& image) override { return b.matches.value(image); }
        bool HasMatchSequenceKey(const QString& image) override {
            return !b.matches.value(image).SequenceKey.isEmpty();
        }
        ImagesBackend& b;
    };
    struct TestEdits : ImageEdits {
        TestEdits(ImagesBackend& b, ImageStore& images)
            : ImageEdits(b.Context(), images.Records(), images.Matching(), images), b(b) {}
        PoseSet GetImagePoses(const QString& image) override { return b.poses.value(image); }
        ImagesBackend& b;
    };
    struct TestImages : ImageStore {
        // The Matching override already works while `edits` is being built, because the virtual
        // call on this object reaches TestImages once its base is done.
        explicit TestImages(ImagesBackend& b)
            : ImageStore(b.Context(), b), matching(b, ImageStore::Records()), edits(b, *this) {}
        ImageMatching& Matching() override { return matching; }
        ImageEdits& Edits() override { return edits; }
        // Must stay declared before `edits`. Members are built in the order of declaration, and
        // the constructor of TestEdits calls Matching(), which returns this member.
        TestMatching matching;
        TestEdits edits;
    };
    struct TestJobs : JobStore {
        explicit TestJobs(ImagesBackend& b) : JobStore(b.Context(), b), b(b) {}
        bool IsPrimaryImageFirst() override { return b.primaryFirst; }
        ImagesBackend& b;
    };
    TestImages m_testImages;
    TestJobs m_testJobs;
};

TEST_F(FamilyStoreDb, PrimaryImageStatusAndPosesFollowTheMatchedImages) {
    ImagesBackend images(connection, nullptr);
    // The three kinds differ in two things: a non-empty sequence key makes an image matched, and
    // the IsPrimary flag makes it primary. The default value has neither.
    const MatchInfo matched{"k", ObjectKindSubject, "", "", 0},
            primary{"k", ObjectKindSubject, "", "", MatchInfo::IsPrimary}, unmatched{};
    struct Case {
        const char* name;
        QList<MatchInfo> matches; // of images "1", "2", "3"
        bool primaryFirst;
        QString primaryImage;
        int matchedCount;
        bool hasPrimary;
        bool hasUnmatched;
    } cases[] = {
            {"no primary, first", {matched, matched, matched}, true, "1", 3, false, false},
            {"no primary, last", {matched, matched, matched}, false, "3", 3, false, false},
            {"unmatched last", {matched, matched, unmatched}, false, "", 2, false, true},
            {"primary from the front", {primary, matched, primary}, true, "1", 1, true, false},
            {"primary from the back", {primary, matched, primary}, false, "3", 1, true, false},
            {"walk stops at the last primary", {unmatched, primary, matched}, true, "2", 2, true, false},
    };
    images.images = IdList{"1", "2", "3"};
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i)
            images.matches[QString::number(i + 1)] = c.matches[i];
        images.primaryFirst = c.primaryFirst;
        EXPECT_EQ(images.Families().GetFamilyPrimaryImage("9"), c.primaryImage) << c.name;
        const FamilyImageStatus status = images.Families().GetFamilyImageStatus("9");
        EXPECT_EQ(status.MatchedCount, c.matchedCount) << c.name;
        EXPECT_EQ(status.HasPrimary, c.hasPrimary) << c.name;
        EXPECT_EQ(status.HasUnmatched, c.hasUnmatched) << c.name;
    }

    images.poses["1"] = PoseSet{"Side"};
    images.poses["2"] = PoseSet{"7", "front"};
    // Poses that are numbers compare by value, so "007" finds "7" on image 2, and words compare
    // without case, so "SIDE" finds "Side". Image 1 is unmatched since the last case above and
    // still answers.
    EXPECT_EQ(images.Families().GetFamilyImageForPose("9", "007"), QStringLiteral("2"));
    EXPECT_EQ(images.Families().GetFamilyImageForPose("9", "SIDE"), QStringLiteral("1"));
    EXPECT_EQ(images.Families().GetFamilyImageForPose("9", "back"), QString());
    EXPECT_EQ(images.Families().GetFamilyPoses("9").size(), 3u);

    // The match table keeps its entries; only the list of images is emptied. A family without
    // images must answer empty and false even so.
    images.images.clear();
    EXPECT_EQ(images.Families().GetFamilyPrimaryImage("9"), QString());
    EXPECT_FALSE(images.Families().HasFamilyMatchedImage("9"));
}

} // namespace

namespace {

TEST_F(FamilyStoreDb, AFailedDetailsWriteLeavesTheCacheAsTheDatabase) {
    auto fields = std::make_shared<FieldsBackend>(connection, &document);
    ASSERT_TRUE(document.SetBackend(fields));
    backend = fields;
    OpenJob(jobId);
    // Two scope 2 fields are needed so that one call writes two extras rows: the first can succeed
    // before the second is refused.
    for (const char* key : {"2", "4"}) {
        DetailField field;
        field.Scope = 2;
        field.Key = QString::fromLatin1(key);
        field.Name = QStringLiteral("Field ") + field.Key;
        field.Type = DetailTypeText;
        fields->sets.Families.Add(field);
    }
    DetailsValues first;
    first.SetAt("2", Variant::FromBstr("old"));
    const QString family = fields->Families().AddFamily(QString(), QString(), QStringLiteral("Smith"), first);
    // The second extras write fails after the first one reached the cache.
    connection->Execute("CREATE TRIGGER RefuseField4 BEFORE INSERT ON FamilyExtras FOR EACH ROW "
                        "IF NEW.FieldID=4 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF");

    DetailsValues next;
    next.SetAt("2", Variant::FromBstr("new"));
    next.SetAt("4", Variant::FromBstr("x"));
    EXPECT_ANY_THROW(fields->Families().SetFamilyDetails(family, next));

    // The details are written as a whole or not at all: the "new" already written to field 2 must
    // be undone in the table when field 4 fails.
    EXPECT_EQ(Scalar("SELECT TextValue FROM FamilyExtras WHERE FieldID=2").ToString(), QStringLiteral("old"));
    // There is no reset before these reads, so the cache itself must have given up "new" and "x".
    // A cache that kept them would go on showing values that the table does not hold.
    EXPECT_EQ(fields->Families().GetFamilyDetail(family, "2").bstrVal, QStringLiteral("old"));
    EXPECT_EQ(fields->Families().GetFamilyDetail(family, "4").vt, VT_EMPTY);
}

} // namespace
