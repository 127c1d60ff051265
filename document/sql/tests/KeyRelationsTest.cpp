#include "document/sql/KeyRelations.h"

#include <gtest/gtest.h>

namespace {

QStringList ToList(const ObjectIdSet& set) {
    return QStringList(set.begin(), set.end());
}

} // namespace

TEST(KeyList, SortedOrdersByIdAndDropsRepeats) {
    struct Case {
        QStringList appended;
        QStringList sorted;
    };
    const Case cases[] = {
            {{}, {}},
            {{"10", "9", "b", "100", "A", "9"}, {"9", "10", "100", "A", "b"}},
            // Equivalent numbers stay apart as texts; repeats of either go, wherever they were.
            {{"7", "007", "7", "3", "007"}, {"3", "007", "7"}},
    };
    for (const Case& c : cases) {
        KeyList list;
        for (const QString& id : c.appended)
            list.Append(id);
        EXPECT_EQ(list.Sorted(), c.sorted) << c.appended.join(',').toStdString();
    }

    KeyList list;
    list.Append("5");
    list.Append("2");
    ASSERT_EQ(list.Sorted(), QStringList({"2", "5"}));
    list.Append("3"); // appending after a read sorts again on the next read
    EXPECT_EQ(list.Sorted(), QStringList({"2", "3", "5"}));
    list.Clear();
    EXPECT_TRUE(list.Sorted().isEmpty());
}

TEST(KeyRelation, LoadedStateAndBothDirections) {
    KeyRelation r;
    // Never loaded: empty answer, and asking makes no entry.
    EXPECT_TRUE(r.Get("1").empty());
    EXPECT_FALSE(r.Has("1"));

    r.MarkLoadedEmpty("1");
    EXPECT_TRUE(r.Has("1"));
    EXPECT_TRUE(r.Get("1").empty());

    r.Link("1", "20");
    r.Link("1", "3");
    r.Link("2", "3");
    r.MarkLoadedEmpty("1"); // an existing entry is left as it is
    EXPECT_EQ(ToList(r.Get("1")), QStringList({"3", "20"}));

    // Unlinking the last partner leaves a loaded, empty entry.
    r.Unlink("2", "3");
    EXPECT_TRUE(r.Has("2"));
    EXPECT_TRUE(r.Get("2").empty());
    r.Unlink("9", "3"); // not loaded: nothing happens
    EXPECT_FALSE(r.Has("9"));

    // EraseSecond removes "3" from every loaded id; "1" keeps "20".
    r.Link("2", "3");
    r.EraseSecond("3");
    EXPECT_EQ(ToList(r.Get("1")), QStringList({"20"}));
    EXPECT_TRUE(r.Get("2").empty());
    EXPECT_TRUE(r.Has("2"));

    // EraseFirst drops the entry and the reverse entries naming it, so a
    // later EraseSecond of a former partner cannot bring it back.
    r.Link("4", "20");
    r.EraseFirst("1");
    EXPECT_FALSE(r.Has("1"));
    r.EraseSecond("20");
    EXPECT_TRUE(r.Get("4").empty());
    EXPECT_FALSE(r.Has("1"));

    r.Clear();
    EXPECT_FALSE(r.Has("2"));
}

TEST(KeyRelation, EmptyIdIsAKeyLikeAnyOther) {
    KeyRelation children; // parent folder to child folders; "" is the root
    children.Link("", "5");
    children.Link("", "12");
    children.Link("5", "6");
    EXPECT_EQ(ToList(children.Get("")), QStringList({"5", "12"}));
    children.EraseSecond("5");
    EXPECT_EQ(ToList(children.Get("")), QStringList({"12"}));
    EXPECT_EQ(ToList(children.Get("5")), QStringList({"6"})); // 5's own entry as a parent stays
}

TEST(KeyAssignment, ValuesAndTheirReverseIndex) {
    KeyAssignment a;
    EXPECT_FALSE(a.Has("1"));
    EXPECT_EQ(a.Get("1"), QString());

    a.Assign("1", "100");
    a.Assign("2", "100");
    a.Assign("3", ""); // the empty value is a value
    EXPECT_TRUE(a.Has("3"));
    EXPECT_EQ(a.Get("3"), QString());

    // Reassigning moves the key: erasing the first value no longer touches it.
    a.Assign("1", "200");
    a.EraseValue("100");
    EXPECT_FALSE(a.Has("2"));
    EXPECT_EQ(a.Get("1"), "200");

    a.EraseValue("");
    EXPECT_FALSE(a.Has("3"));

    a.Erase("1");
    EXPECT_FALSE(a.Has("1"));
    a.Assign("4", "200");
    a.EraseValue("200"); // "1" was erased from the reverse entry too
    EXPECT_FALSE(a.Has("4"));
    a.Erase("missing");

    a.Assign("5", "1");
    a.Clear();
    EXPECT_FALSE(a.Has("5"));
}

TEST(LabelIndex, LabelsIgnoreCase) {
    LabelIndex index;
    EXPECT_FALSE(index.ContainsLabel("Choir"));
    EXPECT_TRUE(index.Get("Choir").empty());
    EXPECT_FALSE(index.ContainsLabel("Choir"));

    index.Add("Choir", "12");
    index.Add("CHOIR", "3");
    index.Add("band", "12");
    EXPECT_TRUE(index.ContainsLabel("choir"));
    EXPECT_EQ(ToList(index.Get("cHoIr")), QStringList({"3", "12"}));

    index.MarkLoadedEmpty("Drama");
    EXPECT_TRUE(index.ContainsLabel("DRAMA"));
    EXPECT_TRUE(index.Get("drama").empty());
    index.MarkLoadedEmpty("choir"); // an existing entry stays
    EXPECT_EQ(index.Get("Choir").size(), 2u);

    // Removing an id clears it from every label; the labels stay loaded.
    index.EraseId("12");
    EXPECT_EQ(ToList(index.Get("Choir")), QStringList({"3"}));
    EXPECT_TRUE(index.ContainsLabel("band"));
    EXPECT_TRUE(index.Get("band").empty());
    index.EraseId("12");

    index.Clear();
    EXPECT_FALSE(index.ContainsLabel("Choir"));
}

TEST(KeyRelation, ALinkChangesEachSideOnlyWhereItsIdIsLoaded) {
    KeyRelation subjectFolders, folderSubjects;
    subjectFolders.MarkLoadedEmpty("s1");
    LinkWhereLoaded(subjectFolders, folderSubjects, "s1", "f1");
    EXPECT_EQ(ToList(subjectFolders.Get("s1")), QStringList({"f1"}));
    EXPECT_FALSE(folderSubjects.Has("f1")); // never loaded, so still unknown

    folderSubjects.MarkLoadedEmpty("f2");
    LinkWhereLoaded(subjectFolders, folderSubjects, "s2", "f2");
    EXPECT_FALSE(subjectFolders.Has("s2"));
    EXPECT_EQ(ToList(folderSubjects.Get("f2")), QStringList({"s2"}));

    UnlinkWhereLoaded(subjectFolders, folderSubjects, "s1", "f1");
    UnlinkWhereLoaded(subjectFolders, folderSubjects, "s2", "f2");
    EXPECT_TRUE(subjectFolders.Has("s1"));
    EXPECT_TRUE(subjectFolders.Get("s1").empty());
    EXPECT_TRUE(folderSubjects.Get("f2").empty());
}

TEST(RemoveObjectId, RemovesEveryEntryNamingTheObject) {
    struct Case {
        QStringList ids;
        const char* removed;
        QStringList left;
    } const cases[] = {
            {{"7", "12", "007", "x"}, "7", {"12", "x"}}, // equivalent numbers name one object
            {{"a", "A", "a"}, "a", {"A"}},               // other texts compare exactly
            {{"1", "2"}, "3", {"1", "2"}},
            {{}, "1", {}},
    };
    for (const Case& c : cases) {
        QStringList ids = c.ids;
        RemoveObjectId(ids, c.removed, [](const QString& id) { return id; });
        EXPECT_EQ(ids, c.left) << c.removed;
    }
}
