// The identification list's rules without a database: filters, search,
// the walk to a row, the buttons, the found list's merge, the find fields
// and the order of the suggestion searches.
#include "orders/identify/FindFields.h"
#include "orders/identify/FoundMerge.h"
#include "orders/identify/IdentifyButtons.h"
#include "orders/identify/IdentifyFilter.h"
#include "orders/identify/IdentifyRow.h"
#include "orders/identify/IdentifySuggestions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fills in just what PassesFilter reads, the state and the supplied kind. Kinds other than subject
// and folder get data of no kind.
IdentifyRow Row(int state, int kind) {
    IdentifyRow row;
    row.state = state;
    if (kind == ObjectKindSubject)
        row.supplied = std::make_shared<COrderItemIdentifiySubject>("Lee", "", "", "", "");
    else if (kind == ObjectKindFolder)
        row.supplied = std::make_shared<COrderItemIdentifiyFolder>("5A", "", "", "");
    else
        row.supplied = COrderItemIdentifiyNone::Create();
    return row;
}

TEST(IdentifyRules, StateAndKindFilters) {
    // The values follow the member order of IdentifyFilter: unidentified, deferred, voided,
    // identified, kind. Reordering those members would change what these filters mean without a
    // compile error.
    IdentifyFilter onlyUnidentified{true, false, false, false, 0};
    IdentifyFilter onlyDeferred{false, true, false, false, 0};
    IdentifyFilter foldersOnly{true, true, true, true, ObjectKindFolder};
    const struct {
        int state;
        int kind;
        IdentifyFilter filter;
        bool shown;
    } cases[] = {
            {0, ObjectKindSubject, onlyUnidentified, true},
            {2, ObjectKindSubject, onlyUnidentified, true}, // deferred shows under Unidentified too
            {3, ObjectKindSubject, onlyUnidentified, false},
            {1, ObjectKindSubject, onlyUnidentified, false},
            {7, ObjectKindSubject, onlyUnidentified, true}, // an unknown status counts as unidentified
            {2, ObjectKindSubject, onlyDeferred, true},
            {0, ObjectKindSubject, onlyDeferred, false},
            {0, ObjectKindFolder, foldersOnly, true},
            {0, ObjectKindSubject, foldersOnly, false},
            {0, ObjectKindNone, foldersOnly, false}, // contact only: hidden under a kind filter
    };
    // State and kind are printed because the cases share one line and a failure would not tell
    // which one it was.
    for (const auto& c : cases)
        EXPECT_EQ(PassesFilter(Row(c.state, c.kind), c.filter), c.shown) << c.state << " " << c.kind;
    // One matching cell is enough, and the empty cell before it does not end the search.
    EXPECT_TRUE(MatchesSearch({"", "Ann LEE, 555"}, "lee"));
    EXPECT_FALSE(MatchesSearch({"Lee"}, "Ann"));
}

TEST(IdentifyRules, FindRowWalksBothWaysAndStopsAtTheEnds) {
    // Rows 1 and 3 are accepted. The predicate indexes the vector unchecked, so FindRow must not
    // ask about a row outside 0 to 3.
    const std::vector<bool> ok{false, true, false, true};
    auto accept = [&ok](int row) { return ok[static_cast<size_t>(row)]; };
    EXPECT_EQ(FindRow(4, -1, WalkDirection::Forward, accept), 1);
    EXPECT_EQ(FindRow(4, 1, WalkDirection::Forward, accept), 3);
    // The walk does not wrap round to row 1.
    EXPECT_EQ(FindRow(4, 3, WalkDirection::Forward, accept), -1);
    EXPECT_EQ(FindRow(4, -1, WalkDirection::Backward, accept), 3);
    // Row 0 is the one row left to ask about, and it is refused.
    EXPECT_EQ(FindRow(4, 1, WalkDirection::Backward, accept), -1);
    // The start row 0 is already outside an empty list, so the predicate is not called.
    EXPECT_EQ(FindRow(0, -1, WalkDirection::Forward, accept), -1);
}

// The fourth case has two selected rows, which enable confirm and unidentify without a current row
// but turn find off. In the last one a found entity is current, yet accept stays off for want of a
// current row.
TEST(IdentifyRules, Buttons) {
    // The expected values follow the member order of IdentifyButtons: confirm, unidentify, accept,
    // createDeferVoid, nextPrevious, find.
    struct Case {
        IdentifySelection s;
        IdentifyButtons b;
    };
    // selected, current, suggested, identified, found, rows
    const Case cases[] = {
            {{0, false, false, false, false, 0}, {false, false, false, false, false, false}},
            {{1, true, true, false, false, 3}, {true, false, false, true, true, true}},
            {{1, true, false, true, true, 3}, {false, true, true, true, true, true}},
            {{2, false, false, false, true, 3}, {true, true, false, true, true, false}},
            {{1, false, false, false, true, 3}, {false, false, false, true, true, true}},
    };
    for (const Case& c : cases) {
        const IdentifyButtons b = ComputeIdentifyButtons(c.s);
        // IdentifyButtons has no comparison of its own, so its six flags are compared as tuples.
        EXPECT_EQ(std::make_tuple(b.confirm, b.unidentify, b.accept, b.createDeferVoid, b.nextPrevious, b.find),
                  std::make_tuple(c.b.confirm, c.b.unidentify, c.b.accept, c.b.createDeferVoid, c.b.nextPrevious,
                                  c.b.find))
                << c.s.selectedRows;
    }
}

// Keeps the rows in a vector and logs removals, so that a test can tell a row left in place from
// one taken out and put back.
class VectorRows : public FoundRows {
public:
    int Count() const override { return static_cast<int>(rows.size()); }
    FoundCandidate At(int row) const override { return rows[static_cast<size_t>(row)]; }
    void RemoveAt(int row) override {
        rows.erase(rows.begin() + row);
        // The index is the one at the moment of removal: dropping the first two rows one by one
        // logs "0" twice.
        removed << QString::number(row);
    }
    void InsertAt(int row, const FoundCandidate& c) override { rows.insert(rows.begin() + row, c); }
    QStringList Keys() const {
        QStringList keys;
        for (const auto& c : rows)
            keys << c.object.key;
        return keys;
    }
    std::vector<FoundCandidate> rows;
    QStringList removed;
};

// Three searches run over the same list: the first fills it, the second narrows it, the third puts
// a new entity in front.
TEST(IdentifyRules, TheMergeKeepsRowsStillFound) {
    VectorRows list;
    FoundMerge merge;
    // The texts "Lee 1" to "Lee 3" are already in merge order; on an empty list they are inserted
    // one after another with sequences 0, 1 and 2.
    for (const char* key : {"1", "2", "3"})
        merge.Add(list, {ObjectKindSubject, key}, QStringLiteral("Lee %1").arg(key));
    merge.Finish(list);
    EXPECT_EQ(list.Keys(), (QStringList{"1", "2", "3"}));
    const FoundCandidate kept = list.At(1); // the operator's selected row

    // A narrower search finds 2 and 3: row 1 goes, the rows of 2 and 3 are
    // the same objects as before, not new ones.
    merge.Reset();
    // "Lee 1" orders before "Lee 2" and is removed at row 0. The old row of entity 2 then stands
    // at the position and is kept, as it names the same object.
    merge.Add(list, {ObjectKindSubject, "2"}, "Lee 2");
    EXPECT_EQ(list.removed, QStringList{"0"});
    merge.Add(list, {ObjectKindSubject, "3"}, "Lee 3");
    merge.Finish(list);
    EXPECT_EQ(list.Keys(), (QStringList{"2", "3"}));
    // The row still carries sequence 1 from the first search; one inserted afresh would carry 0.
    EXPECT_EQ(list.At(0).sequence, kept.sequence);

    // A new entity before them is inserted; the tail no longer found goes.
    merge.Reset();
    // "Adams" orders before "Lee 2", so nothing is removed and it goes in at row 0.
    merge.Add(list, {ObjectKindFamily, "9"}, "Adams");
    merge.Add(list, {ObjectKindSubject, "2"}, "Lee 2");
    // The position is now 2, and the row of entity 3 behind it is cut off.
    merge.Finish(list);
    EXPECT_EQ(list.Keys(), (QStringList{"9", "2"}));
}

TEST(IdentifyRules, FindFieldsKeysObjectsAndFilling) {
    EXPECT_EQ(FindFieldSettingsKey(FindPageSubject, FindFieldLabels(FindPageSubject)[1]), "FindSubjectFirstname");
    // The index counts within the page's own labels; the folder page's second label belongs to
    // slot 8 of the texts.
    EXPECT_EQ(FindFieldSettingsKey(FindPageFolder, FindFieldLabels(FindPageFolder)[1]), "FindFolderID");
    FindTexts texts;
    // The members "Ann, Tom" and the last argument "x" have no slot and are not copied.
    EXPECT_EQ(FillFindTexts(COrderItemIdentifiyFamily("Lee", "Ann, Tom", "7", "5A", "x"), texts), FindPageFamily);
    // Joining the three slots checks them at once: "Lee", "7" and "5A".
    EXPECT_EQ(texts[4] + texts[5] + texts[6], "Lee75A");
    EXPECT_EQ(FillFindTexts(COrderItemIdentifiyNone(), texts), -1);
    EXPECT_EQ(texts[4], "Lee"); // data of no kind leaves the fields as they were
    texts[5].clear();           // an unchecked field searches as empty
    // With slot 5 empty the family is built from name and folder, and its text shows no ID in
    // round brackets.
    EXPECT_EQ(FindObject(FindPageFamily, texts)->GetDisplayText(), "Lee [5A]");
}

TEST(IdentifyRules, SuggestionSearchesInTheirOrder) {
    // A search is compared by its display text, where the ID stands in round and the folder in
    // square brackets, so the expected lists read like the search arguments in their order.
    auto texts = [](const COrderItemIdentifiyObject& supplied) {
        QStringList made;
        for (const auto& search : SuggestionSearches(supplied))
            made << search->GetDisplayText();
        return made;
    };
    // The blanks around "Lee" are trimmed and the fifth argument is not passed on. With neither ID
    // nor folder two searches remain, the names as given and swapped.
    EXPECT_EQ(texts(COrderItemIdentifiySubject(" Lee ", "Ann", "", "", "x")), (QStringList{"Lee, Ann", "Ann, Lee"}));
    EXPECT_EQ(texts(COrderItemIdentifiySubject("Lee", "Ann", "", "5A", "")),
              (QStringList{"Lee, Ann [5A]", "Ann, Lee [5A]", "Lee, Ann", "Ann, Lee"}));
    // With both parts present the folder is left out first, then the ID, then both, with the names
    // in both orders at each stage.
    EXPECT_EQ(texts(COrderItemIdentifiySubject("Lee", "Ann", "7", "5A", "")),
              (QStringList{"Lee, Ann (7) [5A]", "Ann, Lee (7) [5A]", "Lee, Ann (7)", "Ann, Lee (7)", "Lee, Ann [5A]",
                           "Ann, Lee [5A]", "Lee, Ann", "Ann, Lee"}));
    // Members and folder take no part in family searches; "(Lee)" is the name tried as an ID.
    EXPECT_EQ(texts(COrderItemIdentifiyFamily("Lee", "Ann", "", "5A", "")), (QStringList{"Lee", "(Lee)"}));
    // An ID brings six searches: both parts, both swapped, the name alone in either role, then the
    // ID alone in either role.
    EXPECT_EQ(texts(COrderItemIdentifiyFamily("Lee", "Ann", "7", "", "")),
              (QStringList{"Lee (7)", "7 (Lee)", "Lee", "(Lee)", "7", "(7)"}));
    // Folders follow the same six steps; their display text puts a comma after the name, so "5A,"
    // is a name without an ID.
    EXPECT_EQ(texts(COrderItemIdentifiyFolder("5A", "12", "x", "")),
              (QStringList{"5A, (12)", "12, (5A)", "5A,", "(5A)", "12,", "(12)"}));
    EXPECT_TRUE(texts(COrderItemIdentifiyNone()).isEmpty());
}

// An iterator over fixed references.
class ListIterator : public COrderItemIdentifyIterator {
public:
    explicit ListIterator(std::vector<ObjectRef> refs) : m_refs(std::move(refs)) {}
    // The first call moves from -1 to element 0, which is why Next has to come before GetObject.
    bool Next() override { return ++m_at < static_cast<int>(m_refs.size()); }
    ObjectRef GetObject() override { return m_refs[static_cast<size_t>(m_at)]; }
    // UniqueCandidate does not read the text, so an empty one will do.
    QString GetText() override { return {}; }

private:
    std::vector<ObjectRef> m_refs;
    int m_at = -1;
};

TEST(IdentifyRules, TheFirstUniqueSearchSuggests) {
    const ObjectRef lee{ObjectKindSubject, "5"}, other{ObjectKindSubject, "6"};
    int asked = 0;
    // Search 1 finds two, search 2 (names swapped) one.
    auto search = [&](const COrderItemIdentifiyObject&) {
        ++asked;
        // The call count decides the result: two entities for the first search, one for those
        // after it.
        return std::make_unique<ListIterator>(asked == 1 ? std::vector<ObjectRef>{lee, other}
                                                         : std::vector<ObjectRef>{lee});
    };
    EXPECT_EQ(SuggestEntity(COrderItemIdentifiySubject("Ann", "Lee", "", "", ""), search), lee);
    // The ambiguous first search was passed over and the second gave the answer. Without ID and
    // folder these two are all the searches there are.
    EXPECT_EQ(asked, 2);
    auto twoEverywhere = [&](const COrderItemIdentifiyObject&) {
        return std::make_unique<ListIterator>(std::vector<ObjectRef>{lee, other});
    };
    // Both searches stay ambiguous, so the empty reference comes back and not the first candidate.
    EXPECT_EQ(SuggestEntity(COrderItemIdentifiySubject("Lee", "Ann", "", "", ""), twoEverywhere), ObjectRef());
    // A search that returns no iterator counts as one without candidates.
    EXPECT_FALSE(UniqueCandidate(nullptr));
}

} // namespace
