// Subject captions and the order of subjects under a sort specification.
#include "document/subjects/SubjectSort.h"

#include "base/ObjectId.h"
#include "document/sql/NumericSortKey.h"
#include "document/TheDocument.h"

#include <QCollator>

#include <optional>
#include <vector>

#include <utility>

namespace {

// Matched whole and with regard to case by ResolveSubjectSort. Compare handles "{label}" and
// "{sort}" itself; the others go to CompareKey.
const char* const kTokens[] = {"{label}", "{image:tag}", "{image:no}", "{height}", "{relative-height}", "{sort}"};

// Locale collation without regard to case. Collators are costly to make, so
// each thread keeps one.
QCollator& Collator() {
    thread_local QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

int CompareText(const QString& a, const QString& b) {
    return Collator().compare(a, b);
}

// Works by "<" alone, so there is no difference that could overflow, as there would be with a - b.
template <typename T>
int CompareValues(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The representative image of a subject when it is an image of the job.
QString SubjectImage(CTheDocument& document, const QString& subjectId) {
    // An image id that the document doesn't know counts as no image, so the image sorts treat such
    // a subject as one without a picture.
    const QString image = document.GetSubjectPrimaryImage(subjectId);
    return !image.isEmpty() && document.IsImage(image) ? image : QString();
}

// Missing partners go last: 1 when only b has one, -1 when only a has one,
// 0 when neither; `both` tells whether both have one.
int CompareMissing(const QString& a, const QString& b, bool& both) {
    both = !a.isEmpty() && !b.isEmpty();
    if (a.isEmpty())
        return b.isEmpty() ? 0 : 1;
    return b.isEmpty() ? -1 : 0;
}

} // namespace

// The sort text comes from the tag-code sorting pattern if one is set, else from one detail field.
// With flags 0 it is used alone, with 256 it is joined by the display name and the subject key,
// and with any other value the display name replaces it when it is empty. An id that is no subject
// gives an empty caption.
QString CTheDocument::FormatSubjectCaption(const QString& subjectId, int flags) {
    if (!IsSubject(subjectId))
        return QString();
    const DetailFieldSets& sets = GetDetailFieldSets();
    QString sortText;
    if (!sets.ItemTags.CodeSorting.IsNull && !sets.ItemTags.CodeSorting.Value.isEmpty()) {
        sortText = ExpandFieldPatternWith(sets.ItemTags.CodeSorting.Value, sets.Items, GetSubjectDetails(subjectId),
                                          QString(""), GetSubjectKey(subjectId));
    } else {
        const QString field = GetSpecial11Field(sets.Items);
        if (!field.isEmpty())
            sortText = DetailValueToText(GetSubjectDetail(subjectId, field));
    }
    if (flags == 0)
        return MakeNumericSortKey(sortText, QString(), QString());
    const QString displayName = GetSubjectDisplayName(subjectId);
    if (flags == 256)
        return MakeNumericSortKey(sortText, displayName, GetSubjectKey(subjectId));
    return MakeNumericSortKey(sortText.isEmpty() ? displayName : sortText, QString(), QString());
}

// Looks up field names and tokens once for a whole sort, so that comparisons don't repeat it. Keys
// of other types keep a default entry.
ResolvedSubjectSort CTheDocument::ResolveSubjectSort(const CItemsSort& sort) {
    ResolvedSubjectSort resolved;
    const DetailFieldSets& sets = GetDetailFieldSets();
    for (int i = 0; i < CObjectsSort::KeyCount; ++i) {
        const ObjectsSortKey& key = sort.keys[static_cast<size_t>(i)];
        ResolvedSubjectSortKey& entry = resolved[static_cast<size_t>(i)];
        const DetailsFields* fields = key.type == ObjectsSortSubjectField ? &sets.Items
                                      : key.type == ObjectsSortImageField ? &sets.Folders
                                                                          : nullptr;
        if (!fields)
            continue;
        // A real field wins over a token of the same name. A subject key that matches neither
        // keeps FieldKey and Token empty, which Compare takes as a sort by the subject's sort key.
        if (fields->HasName(key.field)) {
            const DetailField& field = fields->GetByName(key.field);
            entry.FieldKey = field.Key;
            entry.FieldType = field.Type;
        } else if (key.type == ObjectsSortSubjectField) {
            for (const char* token : kTokens) {
                if (key.field == QLatin1String(token))
                    entry.Token = key.field;
            }
        }
    }
    return resolved;
}

namespace {

// Per-subject values a sort asks for again and again, made once: the
// collation keys of the texts compared.
struct SubjectMemo {
    // TextCount is no text of its own; it only sizes the array of keys.
    enum Text { SortKey, Label, Caption0, Caption1, Caption256, TextCount };
    // Optional because QCollatorSortKey has no default constructor; an empty slot means "not made
    // yet".
    std::optional<QCollatorSortKey> keys[TextCount];
};

// Refers to the id without copying it, so the string must outlive the comparison.
struct SortItem {
    const QString& id;
    SubjectMemo* memo; // null: nothing is kept
};

// CompareSubjects over one sort specification.
class SubjectOrder {
public:
    // The sort and its resolved form are held by reference and must belong together, since both
    // are read at the same index.
    SubjectOrder(CTheDocument& document, const CItemsSort& sort, SubjectSortComparer* comparer,
                 const ResolvedSubjectSort& resolved)
        : m_document(document), m_sort(sort), m_comparer(comparer), m_resolved(resolved) {}

    int Compare(const SortItem& a, const SortItem& b, bool noTieBreak);

private:
    QString Text(SubjectMemo::Text which, const QString& id) {
        switch (which) {
        case SubjectMemo::SortKey:
            return m_document.GetSubjectSortKey(id);
        case SubjectMemo::Label:
            return m_document.Backend().GetSubjectLabel(id);
        case SubjectMemo::Caption0:
            return m_document.FormatSubjectCaption(id, 0);
        case SubjectMemo::Caption1:
            return m_document.FormatSubjectCaption(id, 1);
        default:
            return m_document.FormatSubjectCaption(id, 256);
        }
    }
    // Needs a memo. The key is made on first use and then kept, so a subject's text is fetched and
    // collated once however many comparisons it takes part in.
    const QCollatorSortKey& Key(SubjectMemo::Text which, const SortItem& item) {
        std::optional<QCollatorSortKey>& key = item.memo->keys[which];
        if (!key)
            key.emplace(Collator().sortKey(Text(which, item.id).toLower())); // keys keep case apart
        return *key;
    }
    int CompareTexts(SubjectMemo::Text which, const SortItem& a, const SortItem& b) {
        // Without memos the texts are fetched and compared directly, which suits a single
        // comparison.
        if (a.memo && b.memo)
            return Key(which, a).compare(Key(which, b));
        return CompareText(Text(which, a.id), Text(which, b.id));
    }
    int CompareKey(int index, const QString& a, const QString& b);

    CTheDocument& m_document;
    const CItemsSort& m_sort;
    SubjectSortComparer* m_comparer;
    const ResolvedSubjectSort& m_resolved;
};

// Compares by one key that isn't one of the texts Compare handles itself. The sign is for
// ascending order; Compare turns it round.
int SubjectOrder::CompareKey(int index, const QString& a, const QString& b) {
    const ObjectsSortKey& key = m_sort.keys[static_cast<size_t>(index)];
    const ResolvedSubjectSortKey& entry = m_resolved[static_cast<size_t>(index)];
    CTheDocument& d = m_document;
    if (key.type == ObjectsSortSubjectField) {
        const QString& token = entry.Token;
        if (!entry.FieldKey.isEmpty())
            return CompareDetailValues(d.GetSubjectDetail(a, entry.FieldKey), d.GetSubjectDetail(b, entry.FieldKey),
                                       entry.FieldType);
        // Compared by the converted measure and not as text, where "95" would come after "150".
        if (token == QLatin1String("{height}"))
            return CompareValues(d.HeightToCentimetres(d.GetSubjectHeight(a)),
                                 d.HeightToCentimetres(d.GetSubjectHeight(b)));
        // The tokens left from here on all need an image. If either subject lacks one,
        // CompareMissing settles the key before any image is asked for its data.
        const QString imageA = SubjectImage(d, a);
        const QString imageB = SubjectImage(d, b);
        bool both = false;
        const int r = CompareMissing(imageA, imageB, both);
        if (!both)
            return r;
        if (token == QLatin1String("{image:tag}"))
            return CompareText(d.GetImageFileName(imageA, false), d.GetImageFileName(imageB, false));
        if (token == QLatin1String("{image:no}"))
            return CompareValues(d.GetImageNumber(imageA), d.GetImageNumber(imageB));
        // Only "{relative-height}" gets this far: the order follows the position of the head mark
        // in each image.
        return CompareValues(d.GetImageMarks(imageA).Head.Position, d.GetImageMarks(imageB).Head.Position);
    }
    if (key.type == ObjectsSortImageField) {
        QString folderA = d.GetSubjectHomeFolder(a);
        QString folderB = d.GetSubjectHomeFolder(b);
        // A home folder that the document no longer knows as a folder is treated like none, so the
        // calls below get only ids that passed IsFolder.
        if (!folderA.isEmpty() && !d.IsFolder(folderA))
            folderA.clear();
        if (!folderB.isEmpty() && !d.IsFolder(folderB))
            folderB.clear();
        bool both = false;
        const int r = CompareMissing(folderA, folderB, both);
        if (!both)
            return r;
        // A folder key whose name matched no field falls back to the folder's own sort text.
        if (entry.FieldKey.isEmpty())
            return CompareText(d.GetFolderSortText(folderA, false), d.GetFolderSortText(folderB, false));
        return CompareDetailValues(d.GetFolderDetail(folderA, entry.FieldKey),
                                   d.GetFolderDetail(folderB, entry.FieldKey), entry.FieldType);
    }
    // Extended types reach the comparer counted from 0: ObjectsSortExtended + 2 arrives as 2.
    // Without a comparer the key counts as equal and the next one decides.
    if (key.type >= ObjectsSortExtended && m_comparer)
        return m_comparer->Compare(a, b, key.type - ObjectsSortExtended, key.field);
    return 0;
}

// The first key that differs decides. If none does, the captions and the sort key break the tie,
// always in ascending order.
int SubjectOrder::Compare(const SortItem& a, const SortItem& b, bool noTieBreak) {
    // Remembers that the sort keys already came out equal, so the tie-break needn't compare them
    // again.
    bool comparedSortKeys = false;
    for (int i = 0; i < CObjectsSort::KeyCount; ++i) {
        const ObjectsSortKey& key = m_sort.keys[static_cast<size_t>(i)];
        const ResolvedSubjectSortKey& entry = m_resolved[static_cast<size_t>(i)];
        int r = 0;
        if (key.type == ObjectsSortSubjectField && entry.FieldKey.isEmpty() && entry.Token.isEmpty()) {
            r = CompareTexts(SubjectMemo::SortKey, a, b);
            comparedSortKeys = true;
        } else if (key.type == ObjectsSortSubjectField && entry.Token == QLatin1String("{label}")) {
            r = CompareTexts(SubjectMemo::Label, a, b);
        } else if (key.type == ObjectsSortSubjectField && entry.Token == QLatin1String("{sort}")) {
            r = CompareTexts(SubjectMemo::Caption1, a, b);
        } else {
            r = CompareKey(i, a.id, b.id);
        }
        // Descending order flips the rule for missing partners too: a subject without an image
        // gives 1 against one that has it and goes last, but with -1 it goes first.
        if (r != 0)
            return key.ascending ? r : -r;
    }

    if (a.id == b.id || noTieBreak)
        return 0;
    // Ids that are no subjects have no captions to compare. They go before all subjects, and among
    // themselves by id.
    const bool aIsSubject = m_document.IsSubject(a.id);
    const bool bIsSubject = m_document.IsSubject(b.id);
    if (!aIsSubject && !bIsSubject)
        return ObjectIdLess(a.id, b.id) ? -1 : 1;
    if (!aIsSubject)
        return -1;
    if (!bIsSubject)
        return 1;
    // Goes from the plain sort text to the fullest caption, which adds display name and subject
    // key. Two subjects may still come out as 0 if all of these collate alike.
    int r = CompareTexts(SubjectMemo::Caption0, a, b);
    if (r == 0 && !comparedSortKeys)
        r = CompareTexts(SubjectMemo::SortKey, a, b);
    if (r == 0)
        r = CompareTexts(SubjectMemo::Caption256, a, b);
    return r;
}

} // namespace

int CTheDocument::CompareSubjects(const QString& a, const QString& b, const CItemsSort& sort,
                                  SubjectSortComparer* comparer, bool noTieBreak, const ResolvedSubjectSort& resolved) {
    // No memos here, so each call makes its texts anew. SortSubjectKeys is the cheaper way to
    // order a whole list.
    return SubjectOrder(*this, sort, comparer, resolved).Compare({a, nullptr}, {b, nullptr}, noTieBreak);
}

// Sorts positions instead of ids, so that each memo stays at its subject's index while the
// positions move. The result holds every id given, duplicates included.
IdList CTheDocument::SortSubjectKeys(const IdList& subjectIds, const CItemsSort& sort, SubjectSortComparer* comparer) {
    const ResolvedSubjectSort resolved = ResolveSubjectSort(sort);
    SubjectOrder order(*this, sort, comparer, resolved);
    const int n = subjectIds.size();
    // Positions into subjectIds, each with the values its comparisons keep.
    std::vector<int> list(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        list[static_cast<size_t>(i)] = i;
    std::vector<SubjectMemo> memos(static_cast<size_t>(n));
    // True only when x must come after y; equal items are not swapped.
    auto greater = [&](int x, int y) {
        return order.Compare({subjectIds[x], &memos[static_cast<size_t>(x)]},
                             {subjectIds[y], &memos[static_cast<size_t>(y)]}, false) > 0;
    };
    // Shell sort with halving gaps.
    for (int gap = n / 2; gap > 0; gap /= 2) {
        for (int i = gap; i < n; ++i) {
            for (int j = i - gap; j >= 0 && greater(list[static_cast<size_t>(j)], list[static_cast<size_t>(j + gap)]);
                 j -= gap)
                std::swap(list[static_cast<size_t>(j)], list[static_cast<size_t>(j + gap)]);
        }
    }
    IdList sorted;
    sorted.reserve(n);
    for (int i : list)
        sorted.append(subjectIds[i]);
    return sorted;
}
