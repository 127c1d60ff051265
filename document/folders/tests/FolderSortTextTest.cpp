// Folder sort texts: numeric sort keys and the sort value a folder takes from
// its sort pattern, its sort field or its display name.
#include "document/model/NumericSortKey.h"
#include "document/TheDocument.h"
#include "document/tests/TestBackend.h"

#include <gtest/gtest.h>

namespace {

// The number is right-aligned to ten characters, so that comparing keys as text orders them by
// value: "         9" comes before "        10". By character code, '?' for a text without a
// number sorts after the digits, and '_' for an empty text after that. The full text follows the
// number, which keeps "0010b" and "10b" apart.
TEST(NumericSortKey, PutsTheLeadingNumberFirst) {
    struct Case {
        const char* a;
        const char* expected;
    } cases[] = {
            {"", "_///"},
            {"Blue", "?/Blue//"},
            {"9 Blue", "         9/9 Blue//"},
            {"0010b", "        10/0010b//"},
            {"2147483647x", "2147483647/2147483647x//"},
            {"99999999999", "         0/99999999999//"}, // beyond the 32-bit range
            {"123456789012345678901234", "         0/123456789012345678901234//"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(MakeNumericSortKey(QString::fromLatin1(test.a), QString(), QString()),
                  QString::fromLatin1(test.expected))
                << test.a;
    // The second and third arguments fill the last two parts and play no role in the number.
    EXPECT_EQ(MakeNumericSortKey(QStringLiteral("1"), QStringLiteral("b"), QStringLiteral("c")),
              QStringLiteral("         1/1/b/c"));
}

class FolderBackend : public TestBackend {
public:
    // Detail values come from the in-memory records, so a value set on a record reaches the
    // document's sort text.
    VARIANT GetFolderDetail(const QString& id, const QString& key) override {
        return folders.value(id).Details.Lookup(key);
    }
};

TEST(FolderSortText, TakesThePatternTheSortFieldOrTheDisplayName) {
    auto backend = std::make_shared<FolderBackend>();
    CTheDocument document(backend);
    FolderInfo folder;
    folder.Name = QStringLiteral("Red");
    folder.FolderKey = QStringLiteral("KEY23456");
    backend->folders[QStringLiteral("1")] = folder;

    EXPECT_EQ(document.GetFolderSortText(QStringLiteral("2"), false), QString()); // no such folder
    EXPECT_EQ(document.GetFolderSortText(QStringLiteral("1"), false), QStringLiteral("?/Red//"));
    // With true, the name is no longer the sort value: the first part stays empty, and name and
    // key follow as tie-breakers.
    EXPECT_EQ(document.GetFolderSortText(QStringLiteral("1"), true), QStringLiteral("_//Red/KEY23456"));

    DetailField sort;
    sort.Key = QStringLiteral("7");
    sort.Name = QStringLiteral("Order");
    sort.Special = DetailSpecialSort;
    backend->sets.Folders.Add(sort);
    // The map holds its own copy of the record, so the value goes into the map's entry and not
    // into the local folder.
    backend->folders[QStringLiteral("1")].Details.SetAt(QStringLiteral("7"), VARIANT::FromBstr(QStringLiteral("12")));
    EXPECT_EQ(document.GetFolderSortText(QStringLiteral("1"), false), QStringLiteral("        12/12//"));
    EXPECT_EQ(document.GetFolderSortText(QStringLiteral("1"), true), QStringLiteral("        12/12/Red/KEY23456"));

    // The pattern wins over the sort field, which still holds 12: "@folder" becomes "Red", giving
    // "3 Red".
    backend->sets.FolderTags.CodeSorting.Value = QStringLiteral("3 @folder");
    EXPECT_EQ(document.GetFolderSortText(QStringLiteral("1"), false), QStringLiteral("         3/3 Red//"));
}

} // namespace
