/*
 * Checks the ordering of object ids and what depends on it: sorted and hashed containers, bulk set
 * building, the archived form of an id and the two-way label table. The ordering treats ids such
 * as 7 and 007 as equivalent, so the container tests look at which spelling survives and which
 * value wins. The remaining tests cover the equality and reset of the sort settings, and composite
 * objects whose id sets are shared between copies until one copy changes its own.
 */
#include "base/archive/Archive.h"
#include "base/CompositeObjects.h"
#include "base/archive/ObjectId.h"
#include "base/ObjectsSort.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

// Ids that read as numbers compare by value and come before the texts, so 2 precedes 10, where a
// comparison by characters would put 10 first. More than ten digits, or a value above 4294967295,
// makes an id a text.
TEST(ObjectId, OrderingTable) {
    // Each row: a sorts strictly before b.
    const struct {
        const char* a;
        const char* b;
    } before[] = {
            {"2", "10"},
            {"10", "A"},
            {"B", "a"},            // case-sensitive
            {"4294967295", "A"},   // the largest number is still a number
            {"999", "4294967296"}, // overflow: a text
            {"4294967295", "4294967296"},
            {"5", "00000000001"}, // 11 digits: a text
            {"4294967295", ""},   // the empty id is a text ...
            {"", "A"},            // ... before every non-empty text
            {"3", " 4"},          // leading blanks as the C conversion reads them
            {"12a", "12b"},
    };
    for (const auto& c : before) {
        // Both directions are checked because the standard containers need a strict ordering; a
        // function that said less both ways would corrupt a map.
        EXPECT_TRUE(ObjectIdLess(c.a, c.b)) << c.a << " < " << c.b;
        EXPECT_FALSE(ObjectIdLess(c.b, c.a)) << c.b << " < " << c.a;
    }
    // Equivalent pairs: neither is less.
    for (const auto& pair : {std::make_pair("7", "007"), std::make_pair("7", "+7"), std::make_pair("x", "x")}) {
        // Equivalent does not mean equal text: 7, 007 and +7 share the value 7.
        EXPECT_FALSE(ObjectIdLess(pair.first, pair.second));
        EXPECT_FALSE(ObjectIdLess(pair.second, pair.first));
    }
}

TEST(ObjectId, MapsAndSetsUseTheOrdering) {
    ObjectIdMap<int> map;
    map["7"] = 1;
    map["007"] = 2;
    EXPECT_EQ(map.size(), 1u);
    // The second assignment finds the existing entry, so the key keeps its first spelling while
    // the value becomes 2.
    EXPECT_EQ(map.begin()->first, "7");
    EXPECT_EQ(map.begin()->second, 2);

    const ObjectIdSet ids{"b", "10", "A", "", "2", "99999999999"};
    const std::vector<QString> sorted(ids.begin(), ids.end());
    // The numbers 2 and 10 lead. 99999999999 is too large for a number and sorts among the texts,
    // after the empty id and before the letters.
    EXPECT_EQ(sorted, (std::vector<QString>{"2", "10", "", "99999999999", "A", "b"}));
}

TEST(ObjectId, HashedKeysAreEqualExactlyWhenTheOrderingFindsTheIdsEquivalent) {
    const QStringList ids{"7",          "007", "+7", " 7", "-1", "4294967295",  "4294967296", "99999999999",
                          "0000000007", "",    "x",  "X",  "7x", "00000000001", "0",          "-0"};
    const ObjectIdKey::Hash hash;
    // Compares 16 ids with each other and with themselves, 256 ordered pairs in all.
    for (const QString& a : ids) {
        for (const QString& b : ids) {
            SCOPED_TRACE(("\"" + a + "\" / \"" + b + "\"").toStdString());
            // This is how a sorted map decides that two keys are the same, so the hashed and
            // sorted containers agree on what counts as one id.
            const bool equivalent = !ObjectIdLess(a, b) && !ObjectIdLess(b, a);
            EXPECT_EQ(ObjectIdKey(a) == ObjectIdKey(b), equivalent);
            // Equal keys must hash alike or a hashed map would miss them. Different keys may share
            // a hash, so nothing is asked of those.
            if (equivalent) {
                EXPECT_EQ(hash(ObjectIdKey(a)), hash(ObjectIdKey(b)));
            }
        }
    }
    ObjectIdHashMap<int> map;
    map[ObjectIdKey("7")] = 1;
    map[ObjectIdKey("007")] = 2;
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at(ObjectIdKey("+7")), 2);
    EXPECT_EQ(map.count(ObjectIdKey("8")), 0u);
    // A leading zero does not mean octal: 041 is 41, not 33.
    EXPECT_EQ(ObjectIdKey("041").Number(), 41u);
}

TEST(ObjectId, ToObjectIdSetEqualsInsertingOneByOne) {
    // Unordered, with numbers, texts, blanks, overflow and equivalent ids.
    const QStringList ids{"10", "b", "007", "2", "", "A", "99999999999", "7", "+7", " 4", "3", "b"};
    const ObjectIdSet made = ToObjectIdSet(ids);
    ObjectIdSet expected;
    // Inserting one at a time is the reference result. std::set ignores an insert whose equivalent
    // is present, which fixes the surviving spelling.
    for (const QString& id : ids)
        expected.insert(id);
    EXPECT_EQ(std::vector<QString>(made.begin(), made.end()), std::vector<QString>(expected.begin(), expected.end()));
    // The list has 007 before 7 and +7, so 007 is the one kept.
    EXPECT_EQ(*made.find("7"), "007"); // of equivalent ids the first stays
    EXPECT_TRUE(ToObjectIdSet(QStringList()).empty());
}

TEST(ObjectId, ArchiveRecord) {
    ArchiveMemory archive;
    WriteObjectId(archive, "12");
    // The bytes are minor version 00, major version 01, length 02, then 31 32 for the characters 1
    // and 2.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(archive.Data()), 5).toHex(), "0001023132");

    // Any minor version of major version 1 reads; major version 2 does not.
    for (const char* hex : {"0001"
                            "023132",
                            "ff01"
                            "023132"}) {
        QByteArray bytes = QByteArray::fromHex(hex);
        ArchiveMemory reader(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        QString id;
        ReadObjectId(reader, id);
        EXPECT_EQ(id, "12");
    }
    QByteArray bytes = QByteArray::fromHex("0002023132");
    ArchiveMemory reader(bytes.data(), 5);
    QString id;
    // An unknown major version has to throw instead of yielding an id read by the wrong layout.
    EXPECT_THROW(ReadObjectId(reader, id), Archive::BadSchema);
}

// The forward map leads from id to label and the reverse map from label back to ids. Changes go
// through SetObjectText so that a lookup by label does not find an id under its former label.
TEST(ObjectLabels, SetObjectTextKeepsBothMapsInStep) {
    ObjectLabels table;
    SetObjectText(table, "1", "Anna");
    SetObjectText(table, "2", "ANNA");
    SetObjectText(table, "3", "Ben");
    // Anna and ANNA are separate reverse entries; case is ignored at lookup, not when storing.
    EXPECT_EQ(table.reverse.size(), 3u);

    // The same label again changes nothing.
    SetObjectText(table, "1", "Anna");
    EXPECT_EQ(table.reverse.size(), 3u);

    auto anna = FindAllNoCase(table, "anna");
    EXPECT_EQ(*anna, (ObjectIdSet{"1", "2"}));
    // The whole label has to match, a prefix is not enough.
    EXPECT_TRUE(FindAllNoCase(table, "Ann")->empty());

    // A new label moves the reverse entry; an equivalent id is the same entry.
    SetObjectText(table, "003", "Carl");
    EXPECT_TRUE(FindAllNoCase(table, "ben")->empty());
    EXPECT_EQ(*FindAllNoCase(table, "CARL"), ObjectIdSet{"3"});

    // An empty label removes both entries of an id that had one ...
    SetObjectText(table, "1", "");
    EXPECT_EQ(table.forward.count("1"), 0u);
    EXPECT_EQ(*FindAllNoCase(table, "anna"), ObjectIdSet{"2"});
    // ... and leaves an empty entry for an id that had none.
    SetObjectText(table, "9", QString());
    // ASSERT rather than EXPECT, since at() on the next line would throw if the entry were
    // missing.
    ASSERT_EQ(table.forward.count("9"), 1u);
    EXPECT_TRUE(table.forward.at("9").isEmpty());
    // ANNA for id 2 and Carl for id 3 remain; the empty label of id 9 has no reverse entry.
    EXPECT_EQ(table.reverse.size(), 2u);
}

TEST(ObjectsSort, DefaultsEqualityAndReset) {
    CItemsSort a, b;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.GetTypeCount(), 0);
    // With a type count of 0, index 0 is already out of range; the getters answer with empty texts
    // or 0.
    EXPECT_TRUE(a.GetTypeName(0).isEmpty());
    EXPECT_EQ(a.GetFieldCount(0), 0);
    EXPECT_TRUE(a.GetFieldName(0, 0).isEmpty());
    EXPECT_TRUE(a.GetFieldToken(0, 0).isEmpty());

    // Each change moves one member off its default, so a comparison that left out that member
    // would fail its row.
    const std::function<void(CObjectsSort&)> changes[] = {
            [](CObjectsSort& s) { s.flag = false; },
            [](CObjectsSort& s) { s.value = 1; },
            [](CObjectsSort& s) { s.keys[3].type = ObjectsSortExtended + 2; },
            [](CObjectsSort& s) { s.keys[0].by = 1; },
            [](CObjectsSort& s) { s.keys[1].field = "Name"; },
            [](CObjectsSort& s) { s.keys[2].ascending = false; },
    };
    for (const auto& change : changes) {
        CItemsSort changed;
        change(changed);
        EXPECT_FALSE(changed == a);
        CObjectsSort copy;
        // Assigns the derived object to its base type; the copy must still compare equal.
        copy = changed;
        EXPECT_TRUE(copy == changed);
        changed.Reset();
        EXPECT_TRUE(changed == a);
    }
    b.keys[1].field = "name";
    a.keys[1].field = "Name";
    EXPECT_FALSE(a == b); // fields compare case-sensitively
}

TEST(CompositeObjects, ConstructionAndSharedIdSets) {
    const CompositeObjects plain;
    const CompositeObjects all(true);
    EXPECT_TRUE(plain.Folders.isEmpty());
    // The flag puts one empty name into the folder list, which differs from an empty list.
    EXPECT_EQ(all.Folders, QStringList{QString()});
    for (const CompositeObjects* objects : {&plain, &all}) {
        EXPECT_TRUE(objects->ExcludedFolders.isEmpty() && objects->Subjects.isEmpty() &&
                    objects->ExcludedSubjects.isEmpty());
        EXPECT_TRUE(objects->NoCopiesFolders.empty() && objects->NoCopiesSubjects.empty());
        EXPECT_EQ(objects->NoCopiesFolders.UseCount(), 1); // a set of its own each
        EXPECT_EQ(objects->NoCopiesSubjects.UseCount(), 1);
        EXPECT_TRUE(objects->Labels.forward.empty());
        EXPECT_FALSE(objects->CopiesFromOrder);
        EXPECT_EQ(objects->ExtraCopies, 0);
    }
    EXPECT_FALSE(plain == all);
    EXPECT_TRUE(plain == CompositeObjects(false));

    // Copies share their id sets until one of them changes its own.
    CompositeObjects page;
    page.NoCopiesSubjects.insert(QStringLiteral("10"));
    page.NoCopiesSubjects.insert(QStringLiteral("2"));
    CompositeObjects copy = page;
    EXPECT_EQ(page.NoCopiesSubjects.UseCount(), 2);
    // An erase that finds nothing must not split off a private set.
    EXPECT_EQ(copy.NoCopiesSubjects.erase(QStringLiteral("7")), 0u); // nothing to change: still shared
    EXPECT_EQ(page.NoCopiesSubjects.UseCount(), 2);
    copy.NoCopiesSubjects.erase(QStringLiteral("10"));
    // The real erase gave the copy its own set, so page is again the sole holder and keeps both
    // ids.
    EXPECT_EQ(page.NoCopiesSubjects.UseCount(), 1);
    // Iteration follows the id ordering, so 2 comes before 10 although 10 was inserted first.
    EXPECT_EQ(QStringList(page.NoCopiesSubjects.begin(), page.NoCopiesSubjects.end()), QStringList({"2", "10"}));
    EXPECT_EQ(QStringList(copy.NoCopiesSubjects.begin(), copy.NoCopiesSubjects.end()), QStringList({"2"}));
    EXPECT_FALSE(copy == page);
    copy.NoCopiesSubjects.insert(QStringLiteral("10"));
    EXPECT_TRUE(copy == page); // equal by content
}
