// The folders store on the real server: adding, moving and removing folders
// in the tree with their events and caches, keys and global ids, tags that
// hold quotes and backslashes, and detail values.
#include "document/tests/db/JobFixture.h"

#include "base/archive/Base64.h"
#include "base/SystemUtils.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/folders/FolderEvents.h"
#include "document/sql/TheDocumentSQLHelpers.h"
#include "platform/OleDate.h"

#include <QDateTime>

namespace {

// Tests act through backend, whose caches and events are under test, and check the result with raw
// SQL on connection or through FreshBackend, whose empty caches force a read of the rows. Folder
// ids are decimal texts, so Id can put them straight into a statement.
class FolderStoreDb : public JobFixture {
protected:
    FolderStoreDb() : JobFixture(QStringLiteral("folders")) {}

    // A second back-end on its own connection, without a document: it sees
    // only what was stored.

    QByteArray Id(const QString& id) { return id.toLatin1(); }

    // Folder detail fields: "Grade" global (a FolderDetails column), the job's
    // "Teacher" (text), "Room" (integer) and "Picture day" (date) as extras.
    void DefineFields() {
        // A global field takes a real column in FolderDetails, so the column is created along with
        // the definition. The three job fields below need no schema change, because their values
        // go to FolderExtras as rows.
        connection->Execute("ALTER TABLE FolderDetails ADD COLUMN Grade VARCHAR(8) NULL");
        connection->Execute("INSERT INTO Fields (FieldSet,Sequence,Name,Type) VALUES (2,1,'Grade',0)");
        // LAST_INSERT_ID holds the id of the latest insert on this connection, so it is read
        // before the next insert replaces it.
        grade = Scalar("SELECT LAST_INSERT_ID()").ToQString();
        const QByteArray job = QByteArray::number(jobId);
        // The job's fields are inserted in the order teacher, room, day. Their rising ids give the
        // order in which ExtrasOf lists them, and the expected lists below depend on it.
        connection->Execute("INSERT INTO Fields (JobID,FieldSet,Sequence,Name,Type) VALUES (" + job +
                            ",2,2,'Teacher',0)");
        teacher = Scalar("SELECT LAST_INSERT_ID()").ToQString();
        connection->Execute("INSERT INTO Fields (JobID,FieldSet,Sequence,Name,Type) VALUES (" + job + ",2,3,'Room',1)");
        room = Scalar("SELECT LAST_INSERT_ID()").ToQString();
        connection->Execute("INSERT INTO Fields (JobID,FieldSet,Sequence,Name,Type) VALUES (" + job +
                            ",2,4,'Picture day',3)");
        day = Scalar("SELECT LAST_INSERT_ID()").ToQString();
    }

    // The folder's extras rows as "field:column=value" texts, one per non-null
    // value column.
    QStringList ExtrasOf(const QString& folderId) {
        // Reads the four value columns of each row, not just the one that fits the field's type,
        // so a value written to the wrong column shows up in the result. Sorting by FieldID makes
        // the lists comparable.
        auto select = connection->Prepare("SELECT FieldID,TextValue,IntegerValue,FloatValue,DateValue FROM "
                                          "FolderExtras WHERE FolderID=? ORDER BY FieldID");
        select->BindValue(0, sql::Value::FromText(folderId));
        auto rows = select->Execute();
        const char* names[] = {"FolderText", "Integer", "Float", "Date"};
        QStringList out;
        sql::Value value;
        while (rows->Next()) {
            rows->Get(0, &value);
            const QString field = value.ToQString();
            // Column 0 is the field id, so value column c has the label names[c - 1]. An integer
            // 12 for room is found at c = 3 - 1 = 2 and gives room's id followed by ":Integer=12".
            // Dates are cut to the ISO day, which keeps the time out of the comparison.
            for (unsigned c = 1; c <= 4; ++c)
                if (rows->Get(c, &value))
                    out << field + ":" + names[c - 1] + "=" +
                                    (c == 4 ? value.ToDateTime().date().toString(Qt::ISODate) : value.ToQString());
        }
        return out;
    }

    QString grade, teacher, room, day;
};

VARIANT FolderText(const QString& text) {
    return VARIANT::FromBstr(text);
}

VARIANT May2nd2024() {
    DATE date = 0;
    OleDateFromParts(2024, 5, 2, 0, 0, 0, &date);
    return VARIANT::FromDate(date);
}

TEST_F(FolderStoreDb, AddFolderStoresARootFolderWithKeyGidAndStampAndRaisesItsTwoEvents) {
    EXPECT_TRUE(backend->Folders().GetRootFolders().isEmpty()); // loaded, so the add must extend it
    // The second of slack allows for a stamp cut to whole seconds: an add at 12:00:00.700 stamped
    // 12:00:00 would otherwise lie before the time taken here.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

    const QString id = backend->Folders().AddFolder(QString(), QStringLiteral("Class 5B"), DetailsValues());

    // The specific event comes first and the general FolderEvent after it, the same pairing as for
    // moving, renaming and removing.
    EXPECT_EQ(events.Names(), (QStringList{"AddFolderEvent", "FolderEvent"}));
    EXPECT_EQ(backend->Folders().GetRootFolders(), QStringList{id});
    EXPECT_EQ(backend->Folders().GetFolders(), QStringList{id});
    EXPECT_TRUE(backend->Folders().IsFolder(id));
    EXPECT_EQ(backend->Folders().GetFolderParent(id), QString());
    // A root folder has NULL in ParentID, while the interface gives its parent as the empty text.
    EXPECT_TRUE(Scalar("SELECT ParentID FROM Folders WHERE FolderID=" + Id(id)).IsNull());

    const QString key = backend->Folders().GetFolderKey(id);
    // Stops the test on a wrong length, since the character check below would pass for an empty
    // key.
    ASSERT_EQ(key.size(), 8);
    for (QChar c : key)
        EXPECT_TRUE(QByteArray(RandomCodeAlphabet()).contains(c.toLatin1())) << key.toStdString();
    EXPECT_EQ(Scalar("SELECT FolderKey FROM Folders WHERE FolderID=" + Id(id)).ToQString(), key);
    EXPECT_EQ(backend->Folders().FindFolderByKey(key), id);
    EXPECT_EQ(backend->Folders().FindFolderByKey(QStringLiteral("NOSUCHKY")), QString());

    const QByteArray gid = backend->Folders().GetFolderGID(id);
    EXPECT_EQ(gid.size(), 22);
    EXPECT_EQ(Scalar("SELECT FolderGID FROM Folders WHERE FolderID=" + Id(id)).ToAnsi(), gid);
    EXPECT_EQ(backend->Folders().FindFolderByGID(gid), id);

    // The stamp is the current UTC time, the same in the cache and the row.
    const FolderInfo info = backend->Folders().GetFolderInfo(id);
    EXPECT_FALSE(info.Created.Absent);
    EXPECT_GE(info.Created.CreatedAt, before);
    EXPECT_LE(info.Created.CreatedAt, QDateTime::currentDateTimeUtc());
    EXPECT_EQ(info.Created.CreatedBy, GetUserAtComputer());
    // Reads through a second back-end, because the first could answer from its cache even if the
    // row was wrong. Comparing the two stamps also shows that the cache holds no finer time than
    // the row can return.
    const FolderInfo stored = FreshBackend()->Folders().GetFolderInfo(id);
    EXPECT_EQ(stored.Created.CreatedAt, info.Created.CreatedAt);
    EXPECT_EQ(stored.Name, QStringLiteral("Class 5B"));
    EXPECT_EQ(stored.FolderKey, key);
}

TEST_F(FolderStoreDb, AddFolderFromARecordKeepsItsKeyStampAndFlags) {
    FolderInfo record;
    record.FolderKey = QStringLiteral("MYKEY234");
    record.Name = QStringLiteral("Team");
    record.ExcludeOnline = 1;
    // Marks the stamp as given. The add then keeps this date and user, where a plain add stamps
    // the current time and user.
    record.Created.Absent = false;
    record.Created.CreatedAt = QDateTime(QDate(2020, 3, 4), QTime(5, 6, 7), Qt::UTC);
    record.Created.CreatedBy = QStringLiteral("anna@desk");
    const QString parent = backend->Folders().AddFolder(QString(), QStringLiteral("School"), DetailsValues());

    const QString id = backend->Folders().AddFolder(record, parent);

    const FolderInfo stored = FreshBackend()->Folders().GetFolderInfo(id);
    EXPECT_EQ(stored.FolderKey, QStringLiteral("MYKEY234"));
    EXPECT_EQ(stored.ExcludeOnline, 1);
    // The record sets just one of the two flags, so a mix-up of the two columns would show here.
    EXPECT_EQ(stored.PresentOnline, 0);
    EXPECT_EQ(stored.Created.CreatedAt, record.Created.CreatedAt);
    EXPECT_EQ(stored.Created.CreatedBy, QStringLiteral("anna@desk"));
    EXPECT_EQ(backend->Folders().GetFolderParent(id), parent);
}

TEST_F(FolderStoreDb, FoldersAddedElsewhereAppearAfterTheJobStateReset) {
    const QString own = backend->Folders().AddFolder(QString(), QStringLiteral("Own"), DetailsValues());
    // These reads load the root list and the folder list before the other back-end adds its
    // folder. Without them the lists would first be loaded afterwards and hold the new folder even
    // without a reset.
    EXPECT_EQ(backend->Folders().GetRootFolders(), QStringList{own});
    EXPECT_EQ(backend->Folders().GetFolders(), QStringList{own});
    const QString other = FreshBackend()->Folders().AddFolder(QString(), QStringLiteral("Other"), DetailsValues());
    // The row exists by now, but the loaded list is still the one in use, so the folder is unknown
    // here.
    EXPECT_FALSE(backend->Folders().IsFolder(other));

    backend->Jobs().ResetJobState();

    EXPECT_EQ(backend->Folders().GetFolders(), (QStringList{own, other}));
    EXPECT_EQ(backend->Folders().GetRootFolders(), (QStringList{own, other}));
    EXPECT_EQ(backend->Folders().GetFolderName(other), QStringLiteral("Other"));
}

TEST_F(FolderStoreDb, GidOfARowWithoutOneIsDerivedFromTheFolderId) {
    // Leaves FolderGID out of the insert, which an add through the back-end would fill.
    connection->Execute("INSERT INTO Folders (JobID,FolderKey,Name) VALUES (" + QByteArray::number(jobId) +
                        ",'OLDROW23','Old')");
    const QString id = Scalar("SELECT LAST_INSERT_ID()").ToQString();

    const QByteArray gid = backend->Folders().GetFolderGID(id);
    EXPECT_EQ(gid, KeyFromText(id).toLatin1());
    EXPECT_EQ(gid.size(), 22);
    // The second call has to give the same id, or a reference kept from the first would no longer
    // find the folder.
    EXPECT_EQ(backend->Folders().GetFolderGID(id), gid);

    // A record form add with an id of key length takes it as its GID.
    FolderInfo record;
    record.Id = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUV");
    // The record's 22-letter id becomes the global id, while the folder itself goes by the id that
    // AddFolder returns. That returned id is the one to use in later calls.
    EXPECT_EQ(backend->Folders().GetFolderGID(backend->Folders().AddFolder(record, QString())), record.Id.toLatin1());
}

TEST_F(FolderStoreDb, CanMoveFolderRefusesEveryMoveUnderItselfAndEveryNonMove) {
    const QString a = backend->Folders().AddFolder(QString(), QStringLiteral("A"), DetailsValues());
    const QString b = backend->Folders().AddFolder(a, QStringLiteral("B"), DetailsValues());
    const QString c = backend->Folders().AddFolder(b, QStringLiteral("C"), DetailsValues());
    const QString d = backend->Folders().AddFolder(QString(), QStringLiteral("D"), DetailsValues());
    auto fresh = FreshBackend(); // walks the stored tree, not the add-time cache

    // The tree is A > B > C with D beside A. A move is refused when the folder lies on the path
    // from the new parent up to the root. For a under c that path is c, b, a, so it meets a. For d
    // under c it is the same path and does not meet d, so the move is allowed.
    struct Case {
        QString folder, parent;
        bool allowed;
    } cases[] = {
            {a, a, false},         // onto itself
            {a, b, false},         // under its child
            {a, c, false},         // under its grandchild
            {b, a, false},         // already there
            {a, QString(), false}, // a root folder to the root
            {b, QString(), true},  // up to the root
            {c, a, true},          // up one level
            {a, d, true},          // under another root
            {d, c, true},          // down into another branch
    };
    for (const Case& test : cases) {
        EXPECT_EQ(backend->Folders().CanMoveFolder(test.folder, test.parent), test.allowed)
                << test.folder.toStdString() << " under " << test.parent.toStdString();
        EXPECT_EQ(fresh->Folders().CanMoveFolder(test.folder, test.parent), test.allowed)
                << test.folder.toStdString() << " under " << test.parent.toStdString() << " (stored)";
    }
}

TEST_F(FolderStoreDb, CanMoveFolderEndsOnACycleWrittenElsewhere) {
    // Gives A > B with C beside them. The raw update below puts A under B, so the parents of a run
    // a, b, a, b without reaching the root or c. A walk that stops just at those two would not
    // end.
    const QString a = backend->Folders().AddFolder(QString(), QStringLiteral("A"), DetailsValues());
    const QString b = backend->Folders().AddFolder(a, QStringLiteral("B"), DetailsValues());
    const QString c = backend->Folders().AddFolder(QString(), QStringLiteral("C"), DetailsValues());
    connection->Execute("UPDATE Folders SET ParentID=" + Id(b) + " WHERE FolderID=" + Id(a));

    // Needs a fresh back-end, since the first one still has the parents from the adds and would
    // not see the cycle.
    EXPECT_FALSE(FreshBackend()->Folders().CanMoveFolder(c, a));
}

TEST_F(FolderStoreDb, MoveFolderUpdatesRowParentCacheAndLoadedChildLists) {
    const QString a = backend->Folders().AddFolder(QString(), QStringLiteral("A"), DetailsValues());
    const QString b = backend->Folders().AddFolder(a, QStringLiteral("B"), DetailsValues());
    const QString c = backend->Folders().AddFolder(b, QStringLiteral("C"), DetailsValues());
    // Loads the child lists of the old parent, the new parent and the root. A list that is not
    // loaded would be read from the changed rows later and would hide a missing cache update.
    EXPECT_EQ(backend->Folders().GetChildFolders(a), QStringList{b});
    EXPECT_EQ(backend->Folders().GetChildFolders(b), QStringList{c});
    EXPECT_EQ(backend->Folders().GetRootFolders(), QStringList{a});
    QStringList payload;
    // Event names do not show which parent is which, so the ids are copied out of the move event.
    // The cast skips other events, so the FolderEvent that follows a move leaves the payload as it
    // was.
    events.onEvent = [&payload](Event* event) {
        if (auto moved = dynamic_cast<MoveFolderEvent*>(event))
            payload = QStringList{moved->folderId, moved->oldParentId, moved->newParentId};
    };
    // Drops the names recorded by the adds. The handler stays in place and fills the payload for
    // the later moves too.
    events.Clear();

    backend->Folders().MoveFolder(c, a);

    EXPECT_EQ(events.Names(), (QStringList{"MoveFolderEvent", "FolderEvent"}));
    // The old parent is b, so it has to be taken before the cached parent is replaced by a.
    EXPECT_EQ(payload, (QStringList{c, b, a}));
    EXPECT_EQ(backend->Folders().GetFolderParent(c), a);
    // The moved folder joins the loaded list of a and leaves that of b. A folder left in both
    // lists would show twice in the tree.
    EXPECT_EQ(backend->Folders().GetChildFolders(a), (QStringList{b, c}));
    EXPECT_TRUE(backend->Folders().GetChildFolders(b).isEmpty());
    EXPECT_EQ(Scalar("SELECT ParentID FROM Folders WHERE FolderID=" + Id(c)).ToQString(), a);

    // To the root, then a move to where it is already: nothing more happens.
    backend->Folders().MoveFolder(c, QString());
    EXPECT_EQ(payload, (QStringList{c, a, QString()}));
    EXPECT_EQ(backend->Folders().GetRootFolders(), (QStringList{a, c}));
    EXPECT_TRUE(Scalar("SELECT ParentID FROM Folders WHERE FolderID=" + Id(c)).IsNull());
    events.Clear();
    // The folder is already a root, and the next call names it as its own parent. Both are dropped
    // before an event is raised, so listeners do no work for a tree that did not change.
    backend->Folders().MoveFolder(c, QString());
    backend->Folders().MoveFolder(c, c);
    EXPECT_TRUE(events.Names().isEmpty());
}

TEST_F(FolderStoreDb, RenameAndOnlineFlagsWriteTheRowAndRaiseTheirEvents) {
    const QString id = backend->Folders().AddFolder(QString(), QStringLiteral("Old"), DetailsValues());
    events.Clear();

    backend->Folders().RenameFolder(id, QString());
    backend->Folders().SetFolderExcludeOnline(id, 1);
    backend->Folders().SetFolderPresentOnline(id, 1);
    backend->Folders().NotifyFolderChanged(id);

    // Four calls give four pairs. Both online flags raise FolderChangedEvent, but
    // NotifyFolderChanged raises ChangeFolderEvent, a different type despite the similar name, so
    // a listener for one does not get the other.
    EXPECT_EQ(events.Names(), (QStringList{"RenameFolderEvent", "FolderEvent", "FolderChangedEvent", "FolderEvent",
                                           "FolderChangedEvent", "FolderEvent", "ChangeFolderEvent", "FolderEvent"}));
    const sql::Value name = Scalar("SELECT Name FROM Folders WHERE FolderID=" + Id(id));
    EXPECT_EQ(name.GetType(), sql::Value::Text); // the empty text, not NULL
    EXPECT_EQ(backend->Folders().GetFolderName(id), QString());
    EXPECT_EQ(backend->Folders().GetFolderExcludeOnline(id), 1);
    EXPECT_EQ(backend->Folders().GetFolderPresentOnline(id), 1);
    const FolderInfo stored = FreshBackend()->Folders().GetFolderInfo(id);
    EXPECT_EQ(stored.ExcludeOnline, 1);
    EXPECT_EQ(stored.PresentOnline, 1);

    // The record in stored was read before this call, so it still holds the old key for the
    // comparison. The new key has to work in both directions: from folder to key and from key to
    // folder.
    const QString key = backend->Folders().NewFolderKey(id);
    EXPECT_NE(key, stored.FolderKey);
    EXPECT_EQ(backend->Folders().GetFolderKey(id), key);
    EXPECT_EQ(backend->Folders().FindFolderByKey(key), id);
    EXPECT_EQ(backend->Folders().GetFolderJobId(id), jobId);
    // Zero stands for an id without a row, so callers can tell it from a real job.
    EXPECT_EQ(backend->Folders().GetFolderJobId(QStringLiteral("999999")), 0);
}

TEST_F(FolderStoreDb, TagsWithQuotesAndBackslashesAreKeptExactlyAndTouchNoOtherFolder) {
    const QString a = backend->Folders().AddFolder(QString(), QStringLiteral("A"), DetailsValues());
    const QString b = backend->Folders().AddFolder(QString(), QStringLiteral("B"), DetailsValues());
    // Gives the second folder two tags that differ just in case. They would suffer if a write for
    // the first folder reached too far or compared tags without regard to case.
    backend->Folders().SetFolderTags(b, TagSet{QStringLiteral("keep"), QStringLiteral("Keep")});
    // In C++ escapes, "a\\" is the letter a and one backslash. Put unescaped into a quoted SQL
    // text, that backslash would swallow the closing quote, and the tag with "OR 1=1" would turn a
    // delete condition into one that fits each row.
    const TagSet tricky{QStringLiteral("O'Brien"), QStringLiteral("a\\"), QStringLiteral("a\\'"),
                        QStringLiteral("x') OR 1=1 -- "), QStringLiteral("Plain")};
    events.Clear();

    backend->Folders().SetFolderTags(a, tricky);
    EXPECT_EQ(events.Names(), (QStringList{"FolderTagsEvent", "FolderEvent"}));
    EXPECT_EQ(backend->Folders().GetFolderTags(a), tricky);
    EXPECT_EQ(FreshBackend()->Folders().GetFolderTags(a), tricky);

    backend->Folders().SetFolderTags(a, TagSet{QStringLiteral("a\\"), QStringLiteral("Plain")});
    EXPECT_EQ(FreshBackend()->Folders().GetFolderTags(a), (TagSet{QStringLiteral("a\\"), QStringLiteral("Plain")}));

    backend->Folders().SetFolderTags(a, TagSet());
    // Counts the rows directly, because an empty cached set would look the same with rows left
    // behind.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM FolderTags WHERE FolderID=" + Id(a)), 0);
    EXPECT_TRUE(backend->Folders().GetFolderTags(a).empty());
    // Tags compare exactly: both spellings of the other folder stay.
    EXPECT_EQ(FreshBackend()->Folders().GetFolderTags(b), (TagSet{QStringLiteral("keep"), QStringLiteral("Keep")}));

    events.Clear();
    // The empty id stands for the root, which has no row to carry tags. The call is ignored, and
    // nothing may be cached under the empty id either.
    backend->Folders().SetFolderTags(QString(), tricky);
    EXPECT_TRUE(events.Names().isEmpty());
    EXPECT_TRUE(backend->Folders().GetFolderTags(QString()).empty());
}

TEST_F(FolderStoreDb, AddFolderWritesColumnAndTypedExtrasRowsAndNothingForEmptyOrUnparsableValues) {
    DefineFields();
    DetailsValues values;
    // The four values take different routes: grade goes to its column, teacher to a text row, room
    // to an integer row, and day, which does not parse as a date, gets no row.
    values.SetAt(grade, FolderText("5"));
    values.SetAt(teacher, FolderText("Ms O'Hara"));
    values.SetAt(room, VARIANT::FromI4(12));
    values.SetAt(day, FolderText("not a date"));

    const QString id = backend->Folders().AddFolder(QString(), QStringLiteral("5B"), values);
    const QString bare = backend->Folders().AddFolder(QString(), QStringLiteral("5C"), DetailsValues());

    EXPECT_EQ(Scalar("SELECT Grade FROM FolderDetails WHERE FolderID=" + Id(id)).ToQString(), QStringLiteral("5"));
    EXPECT_EQ(ExtrasOf(id), (QStringList{teacher + ":FolderText=Ms O'Hara", room + ":Integer=12"}));
    EXPECT_EQ(backend->Folders().GetFolderDetail(id, day).vt, VT_EMPTY); // cached as stored
    // Without values, neither table gets a row for the folder, so readers have to cope with a
    // missing FolderDetails row.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM FolderDetails WHERE FolderID=" + Id(bare)), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM FolderExtras WHERE FolderID=" + Id(bare)), 0);

    const DetailsValues stored = FreshBackend()->Folders().GetFolderDetails(id);
    EXPECT_EQ(QString(stored.Lookup(grade).bstrVal), QStringLiteral("5"));
    EXPECT_EQ(QString(stored.Lookup(teacher).bstrVal), QStringLiteral("Ms O'Hara"));
    EXPECT_EQ(stored.Lookup(room).lVal, 12);
    // A value that was not stored is absent after a load, not present and empty. Lookup in the
    // cached record above gives VT_EMPTY for it, so the type alone does not show which case
    // applies.
    EXPECT_FALSE(stored.Contains(day));
}

TEST_F(FolderStoreDb, SetFolderDetailWritesOnlyChangesOfDefinedFields) {
    DefineFields();
    const QString id = backend->Folders().AddFolder(QString(), QStringLiteral("5B"),
                                                    DetailsValues().With(room, VARIANT::FromI4(12)));
    events.Clear();

    // The value equals the cached 12, so there is neither a write nor an event. The next call
    // names an id that is no defined field, so it has no column or row to go to.
    backend->Folders().SetFolderDetail(id, room, VARIANT::FromI4(12));               // unchanged
    backend->Folders().SetFolderDetail(id, QStringLiteral("9999"), FolderText("x")); // no such field
    EXPECT_TRUE(events.Names().isEmpty());

    // The three writes cover a text row, a date row and a column. Each raises one
    // FolderChangedEvent with no FolderEvent after it, unlike the online flags, which raise the
    // pair.
    backend->Folders().SetFolderDetail(id, teacher, FolderText("Mr Bee"));
    backend->Folders().SetFolderDetail(id, day, May2nd2024());
    backend->Folders().SetFolderDetail(id, grade, FolderText("6"));
    EXPECT_EQ(events.Names(), (QStringList{"FolderChangedEvent", "FolderChangedEvent", "FolderChangedEvent"}));
    EXPECT_EQ(ExtrasOf(id),
              (QStringList{teacher + ":FolderText=Mr Bee", room + ":Integer=12", day + ":Date=2024-05-02"}));
    EXPECT_EQ(Scalar("SELECT Grade FROM FolderDetails WHERE FolderID=" + Id(id)).ToQString(), QStringLiteral("6"));

    // A date that does not parse deletes the row and is cached as empty.
    backend->Folders().SetFolderDetail(id, day, FolderText("someday"));
    EXPECT_EQ(ExtrasOf(id), (QStringList{teacher + ":FolderText=Mr Bee", room + ":Integer=12"}));
    EXPECT_EQ(backend->Folders().GetFolderDetail(id, day).vt, VT_EMPTY);
}

TEST_F(FolderStoreDb, SetFolderDetailsCommitsEverythingAndRaisesOneEvent) {
    DefineFields();
    const QString id = backend->Folders().AddFolder(
            QString(), QStringLiteral("5B"),
            DetailsValues().With(teacher, FolderText("A")).With(room, VARIANT::FromI4(12)));
    events.Clear();

    // Four fields change at once: grade and day are new, teacher goes from A to B, and room is
    // left out. One event covers the whole set, so a listener refreshes once and sees the finished
    // state.
    DetailsValues values;
    values.SetAt(grade, FolderText("6"));
    values.SetAt(teacher, FolderText("B"));
    values.SetAt(day, May2nd2024()); // room absent: its row goes

    backend->Folders().SetFolderDetails(id, values);

    EXPECT_EQ(events.Names(), QStringList{"FolderChangedEvent"});
    EXPECT_EQ(ExtrasOf(id), (QStringList{teacher + ":FolderText=B", day + ":Date=2024-05-02"}));
    EXPECT_EQ(Scalar("SELECT Grade FROM FolderDetails WHERE FolderID=" + Id(id)).ToQString(), QStringLiteral("6"));
    // Checks that the cached record was replaced and not merged: with a merge, room would still
    // read 12 here although its row is gone.
    EXPECT_FALSE(backend->Folders().GetFolderDetails(id).Contains(room));
    EXPECT_EQ(QString(backend->Folders().GetFolderDetail(id, teacher).bstrVal), QStringLiteral("B"));
}

TEST_F(FolderStoreDb, AFailedSetFolderDetailsRollsBackAndRaisesNothing) {
    DefineFields();
    const QString id = backend->Folders().AddFolder(QString(), QStringLiteral("5B"),
                                                    DetailsValues().With(teacher, FolderText("A")));
    events.Clear();

    DetailsValues values;
    // The order matters: a failure on the first write would leave nothing to undo, and the test
    // would pass even without a transaction.
    values.SetAt(teacher, FolderText("B"));                // written first ...
    values.SetAt(room, FolderText("not a number at all")); // ... then this one fails
    EXPECT_ANY_THROW(backend->Folders().SetFolderDetails(id, values));

    EXPECT_TRUE(events.Names().isEmpty());
    // The row for teacher is back at A, so the earlier write was undone together with the failed
    // one.
    EXPECT_EQ(ExtrasOf(id), QStringList{teacher + ":FolderText=A"});
    // The cache may take the new values just when the write has succeeded. If it were filled
    // first, it would show B here while the row holds A.
    EXPECT_EQ(QString(backend->Folders().GetFolderDetail(id, teacher).bstrVal), QStringLiteral("A"));
}

TEST_F(FolderStoreDb, RemoveFolderDropsItFromEveryCacheAndItsSubFoldersBecomeRoots) {
    const QString a = backend->Folders().AddFolder(QString(), QStringLiteral("A"), DetailsValues());
    const QString b = backend->Folders().AddFolder(a, QStringLiteral("B"), DetailsValues());
    const QString c = backend->Folders().AddFolder(QString(), QStringLiteral("C"), DetailsValues());
    backend->Folders().SetFolderTags(a, TagSet{QStringLiteral("t")});
    // Load every cache that can name the folder.
    EXPECT_EQ(backend->Folders().GetFolders(), (QStringList{a, b, c}));
    EXPECT_EQ(backend->Folders().GetRootFolders(), (QStringList{a, c}));
    EXPECT_EQ(backend->Folders().GetChildFolders(a), QStringList{b});
    EXPECT_EQ(backend->Folders().GetFolderParent(b), a);
    EXPECT_EQ(backend->Folders().GetFolderName(a), QStringLiteral("A"));
    events.Clear();

    backend->Folders().RemoveFolder(a);

    EXPECT_EQ(events.Names(), (QStringList{"RemoveFolderEvent", "FolderEvent"}));
    EXPECT_FALSE(backend->Folders().IsFolder(a));
    EXPECT_EQ(backend->Folders().GetFolders(), (QStringList{b, c}));
    // Folder b moves up into the root list at the place its id gives it, before c, and is not
    // appended at the end. The list then matches what a fresh load would return.
    EXPECT_EQ(backend->Folders().GetRootFolders(), (QStringList{b, c}));
    EXPECT_EQ(backend->Folders().GetFolderParent(b), QString());
    // The removed folder's own child list has to go too, or b would appear both as a root and
    // under an id that no longer exists.
    EXPECT_TRUE(backend->Folders().GetChildFolders(a).isEmpty());
    EXPECT_EQ(backend->Folders().GetFolderName(a), QString());
    EXPECT_TRUE(backend->Folders().GetFolderTags(a).empty());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Folders WHERE FolderID=" + Id(a)), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM FolderTags"), 0);
}

TEST_F(FolderStoreDb, RemoveFolderDeletesTheOrderItemsThatNameIt) {
    connection->Execute("INSERT INTO Orders (OrderID,OrderKey,JobID) VALUES (1,'O1'," + QByteArray::number(jobId) +
                        ")");
    const QString a = backend->Folders().AddFolder(QString(), QStringLiteral("A"), DetailsValues());
    const QString b = backend->Folders().AddFolder(QString(), QStringLiteral("B"), DetailsValues());
    // One item names the folder to be removed, one names another folder and one names none. Of the
    // three, two must remain, so the delete may touch neither the other folder's item nor the one
    // with NULL.
    connection->Execute("INSERT INTO OrderItems (OrderID,OrderItemKey,FolderID) VALUES (1,'I1'," + Id(a) +
                        "),(1,'I2'," + Id(b) + "),(1,'I3',NULL)");

    backend->Folders().RemoveFolder(a);

    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderItems WHERE FolderID=" + Id(a)), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderItems"), 2);
}

TEST_F(FolderStoreDb, RemoveFolderClearsItFromTheSubjectAndFamilyCaches) {
    const QString a = backend->Folders().AddFolder(QString(), QStringLiteral("A"), DetailsValues());
    const QString c = backend->Folders().AddFolder(QString(), QStringLiteral("C"), DetailsValues());
    // Ann has the folder as her home, while Ben has his home in C and is merely linked to the
    // folder. Removing it therefore takes Ann's last folder but leaves Ben with C.
    const QString home = backend->Subjects().AddSubjectWithDetails(a, QStringLiteral("Ann"), DetailsValues());
    const QString linked = backend->Subjects().AddSubjectWithDetails(c, QStringLiteral("Ben"), DetailsValues());
    backend->Subjects().AddSubjectFolder(linked, a);
    const QString family = backend->Families().AddFamily(QString(), a, QStringLiteral("Smiths"), DetailsValues());
    // Load every subject and family cache that can name the folder.
    EXPECT_EQ(backend->Subjects().GetFolderHomeSubjects(a), QStringList{home});
    EXPECT_EQ(backend->Subjects().GetFolderSubjects(a), (QStringList{home, linked}));
    EXPECT_EQ(backend->Subjects().GetSubjectFolders(linked), (QStringList{a, c}));
    EXPECT_EQ(backend->Subjects().GetSubjectHomeFolder(home), a);
    // This list, like the one for families below, is loaded while empty. The removal then has to
    // add entries to it, where the other caches lose theirs.
    EXPECT_TRUE(backend->Subjects().GetSubjectsWithoutFolder().isEmpty());
    EXPECT_EQ(backend->Families().GetFamiliesOfFolder(a), QStringList{family});
    EXPECT_EQ(backend->Families().GetFamilyHomeFolder(family), a);
    EXPECT_TRUE(backend->Families().GetFamiliesWithoutFolder().isEmpty());

    backend->Folders().RemoveFolder(a);

    EXPECT_TRUE(backend->Subjects().GetFolderHomeSubjects(a).isEmpty());
    EXPECT_TRUE(backend->Subjects().GetFolderSubjects(a).isEmpty());
    EXPECT_EQ(backend->Subjects().GetSubjectFolders(linked), QStringList{c});
    EXPECT_EQ(backend->Subjects().GetSubjectHomeFolder(home), QString());
    // Subjects and families outlive the folder. Ann moves to the list without a folder and Ben
    // does not, since C still holds him.
    EXPECT_EQ(backend->Subjects().GetSubjectsWithoutFolder(), QStringList{home});
    EXPECT_TRUE(backend->Families().GetFamiliesOfFolder(a).isEmpty());
    EXPECT_EQ(backend->Families().GetFamilyHomeFolder(family), QString());
    EXPECT_EQ(backend->Families().GetFamiliesWithoutFolder(), QStringList{family});
}

TEST_F(FolderStoreDb, RecordsReadAColumnFieldDefinedAfterTheFirstRecordLoad) {
    const QString first = backend->Folders().AddFolder(QString(), QStringLiteral("1A"), DetailsValues());
    const QString second = backend->Folders().AddFolder(QString(), QStringLiteral("1B"), DetailsValues());
    // Empties the records that the adds left in the cache, so the next read has to run the record
    // load while no column field is defined.
    backend->Jobs().ResetJobState();
    ASSERT_EQ(backend->Folders().GetFolderName(first), QStringLiteral("1A")); // the record load is made without columns

    DefineFields();
    // Writes the value for the second folder, whose record is not loaded yet. The first folder's
    // record is already cached and would not show whether the load picks up the new column.
    connection->Execute("INSERT INTO FolderDetails (FolderID,Grade) VALUES (" + Id(second) + ",'5')");
    backend->Details().ResetDetailState(); // the definitions are read again; the loaded records stay

    // Loads the second record after the field set has changed. The kept statement was built
    // without Grade, so it has to be made anew; reused as it was, it would return no value for the
    // field.
    const VARIANT value = backend->Folders().GetFolderDetail(second, grade);
    // Stops on any other type, because bstrVal shares its storage with the other VARIANT values
    // and may be read just for VT_BSTR.
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(QString(value.bstrVal), QStringLiteral("5"));
}

} // namespace
