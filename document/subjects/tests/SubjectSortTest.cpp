// The order of subjects: tokens, missing images, the tie-break chain and
// non-subject ids, over a back-end that serves fixed answers.
#include "document/subjects/SubjectSort.h"
#include "document/TheDocument.h"
#include "document/tests/TestBackend.h"

#include <gtest/gtest.h>

#include <QMap>

#include <memory>

namespace {

class SortBackend : public TestBackend {
public:
    QMap<QString, QString> sortKeys;
    QMap<QString, QString> images;      // subject -> representative image
    QMap<QString, int> imageNumbers;    // image -> number
    QMap<QString, QString> heightTexts; // subject -> height text

    QString GetSubjectSortKey(const QString& id) override { return sortKeys.value(id); }
    QString GetSubjectPrimaryImage(const QString& id) override { return images.value(id); }
    bool IsImage(const QString& id) override { return imageNumbers.contains(id); }
    int GetImageNumber(const QString& id) override { return imageNumbers.value(id); }
    QString GetSubjectHeight(const QString& id) override { return heightTexts.value(id); }
    VARIANT GetSubjectDetail(const QString& id, const QString& key) override {
        return subjects.value(id).Details.Lookup(key);
    }

    void AddSubject(const QString& id, const QString& key, const QString& sortKey) {
        SubjectInfo info;
        info.Id = id;
        info.SubjectKey = key;
        subjects.insert(id, info);
        sortKeys.insert(id, sortKey);
    }
};

CItemsSort SortBy(int type, const QString& field, bool ascending = true) {
    CItemsSort sort;
    sort.keys[0].type = type;
    sort.keys[0].field = field;
    sort.keys[0].ascending = ascending;
    return sort;
}

class SubjectSort : public ::testing::Test {
protected:
    SubjectSort() : backend(std::make_shared<SortBackend>()), document(backend) {}

    IdList Sort(const IdList& ids, const CItemsSort& sort) { return document.SortSubjectKeys(ids, sort, nullptr); }

    std::shared_ptr<SortBackend> backend;
    CTheDocument document;
};

TEST_F(SubjectSort, ImageNumberPutsSubjectsWithoutImageLastAscendingAndFirstDescending) {
    // Subject 2 has no image; subject 5's image is not an image of the job.
    for (const char* id : {"1", "2", "3", "4", "5"})
        backend->AddSubject(id, QStringLiteral("K") + id, QStringLiteral("same"));
    backend->images = {{"1", "i5"}, {"3", "i2"}, {"4", "i9"}, {"5", "gone"}};
    backend->imageNumbers = {{"i5", 5}, {"i2", 2}, {"i9", 9}};

    const struct {
        bool ascending;
        IdList expected;
    } cases[] = {
            {true, {"3", "1", "4", "2", "5"}},
            {false, {"2", "5", "4", "1", "3"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sort({"5", "4", "3", "2", "1"}, SortBy(ObjectsSortSubjectField, "{image:no}", c.ascending)),
                  c.expected)
                << "ascending " << c.ascending;
    }
}

TEST_F(SubjectSort, HeightTokenOrdersByCentimetres) {
    backend->AddSubject("1", "K1", "a");
    backend->AddSubject("2", "K2", "b");
    backend->AddSubject("3", "K3", "c");
    backend->heightTexts = {{"1", "160"}, {"2", "5'0\""}, {"3", "120"}}; // 5'0" is 152 cm
    EXPECT_EQ(Sort({"1", "2", "3"}, SortBy(ObjectsSortSubjectField, "{height}")), IdList({"3", "2", "1"}));
}

TEST_F(SubjectSort, UnknownFieldSortsBySortKeyThenTieBreaksBySubjectKey) {
    backend->AddSubject("1", "KB", "Smith\tAnn\t");
    backend->AddSubject("2", "KA", "Smith\tAnn\t");
    backend->AddSubject("3", "KC", "Brown\tZoe\t");
    backend->AddSubject("4", "KD", "jones\tBob\t");
    // Equal sort keys fall through the captions without sort text ("_///")
    // to the captions with display name and key: KA before KB.
    const IdList expected = {"3", "4", "2", "1"};
    EXPECT_EQ(Sort({"1", "2", "3", "4"}, SortBy(ObjectsSortSubjectField, "no such field")), expected);
    // Without any sort key the tie-break compares the sort keys itself.
    EXPECT_EQ(Sort({"1", "2", "3", "4"}, CItemsSort()), expected);
    EXPECT_EQ(document.FormatSubjectCaption("1", 0), "_///");
}

TEST_F(SubjectSort, NonSubjectsComeFirstInObjectIdOrder) {
    backend->AddSubject("1", "K1", "a");
    EXPECT_EQ(Sort({"1", "x", "10", "9"}, CItemsSort()), IdList({"9", "10", "x", "1"}));
}

TEST_F(SubjectSort, EmptyAndSingleSetsComeBackUnchanged) {
    EXPECT_EQ(Sort({}, CItemsSort()), IdList());
    EXPECT_EQ(Sort({"42"}, CItemsSort()), IdList({"42"}));
}

TEST_F(SubjectSort, CaptionIsANumericSortKeyOfTheSortText) {
    // The sort field (special 11) gives the sort text; a leading number is
    // right-aligned so that 9 sorts before 10.
    DetailField field;
    field.Key = "7";
    field.Name = "Sort";
    field.Special = DetailSpecialSort;
    backend->sets.Items.Add(field);
    backend->AddSubject("1", "K1", "x");
    backend->subjects["1"].Details.SetAt("7", VARIANT::FromBstr("9b"));
    EXPECT_EQ(document.FormatSubjectCaption("1", 0), QString(9, ' ') + "9/9b//");
    EXPECT_EQ(document.FormatSubjectCaption("1", 256), QString(9, ' ') + "9/9b/9b/K1");
    EXPECT_EQ(document.FormatSubjectCaption("nobody", 1), QString());
}

} // namespace
