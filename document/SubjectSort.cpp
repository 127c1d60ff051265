// Subject captions and the order of subjects under a sort specification.
#include "document/subjects/SubjectSort.h"

#include "base/archive/ObjectId.h"
#include "document/fields/FieldExpander.h"
#include "document/fields/ItemInfoSource.h"
#include "document/model/NumericSortKey.h"
#include "document/TheDocument.h"
#include "document/subjects/SubjectSortKeyCache.h"

#include <QCollator>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Names with a special meaning in a subject key. ResolveSubjectSort compares them exactly, case
// included, and only when no detail field has the name.
const char* const kTokens[] = {"{label}", "{image:tag}", "{image:no}", "{height}", "{relative-height}", "{sort}"};

// Locale collation without regard to case. Collators are costly to make, so
// each thread keeps one.
QCollator& Collator() {
    // One per thread also means that threads share no collator and need no lock.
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

template <typename T>
int CompareValues(T a, T b) {
    // Comparing instead of subtracting cannot overflow, and works for whole numbers and fractions
    // alike.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The representative image of a subject when it is an image of the job.
QString SubjectImage(CTheDocument& document, const QString& subjectId) {
    // An id that is no longer an image of the job is treated as no image, so callers need to test
    // only for the empty text.
    const QString image = document.GetSubjectPrimaryImage(subjectId);
    return !image.isEmpty() && document.IsImage(image) ? image : QString();
}

// Missing partners go last: 1 when only b has one, -1 when only a has one,
// 0 when neither; `both` tells whether both have one.
int CompareMissing(const QString& a, const QString& b, bool& both) {
    // When both is true the returned 0 decides nothing, and the caller goes on to compare the two
    // values.
    both = !a.isEmpty() && !b.isEmpty();
    if (a.isEmpty())
        return b.isEmpty() ? 0 : 1;
    return b.isEmpty() ? -1 : 0;
}

} // namespace

// Builds a caption whose form depends on flags. With sort text 7, name Ann and key 41, flags 0
// gives 7/7// and 256 gives 7/7/Ann/41, the leading number padded to ten columns. Other flags put
// the name in place of an empty sort text, giving ?/Ann//. An id that is no subject gives the
// empty text.
QString CTheDocument::FormatSubjectCaption(const QString& subjectId, int flags) {
    if (!IsSubject(subjectId))
        return QString();
    const DetailFieldSets& sets = GetDetailFieldSets();
    QString sortText;
    // The same choice as for folders: the sorting pattern first, then the special field, else no
    // sort text.
    if (!sets.ItemTags.CodeSorting.IsNull && !sets.ItemTags.CodeSorting.Value.isEmpty()) {
        const QString pattern = sets.ItemTags.CodeSorting.Value;
        CItemInfoSource source(this, subjectId);
        sortText = ExpandFields(source, pattern);
    } else {
        const QString field = GetSpecial11Field(sets.Items);
        if (!field.isEmpty())
            sortText = DetailValueToText(GetSubjectDetail(subjectId, field));
    }
    // The display name is left out here and not even fetched; an empty sort text gives _///.
    if (flags == 0)
        return MakeNumericSortKey(sortText, QString(), QString());
    const QString displayName = GetSubjectDisplayName(subjectId);
    if (flags == 256)
        return MakeNumericSortKey(sortText, displayName, GetSubjectKey(subjectId));
    return MakeNumericSortKey(sortText.isEmpty() ? displayName : sortText, QString(), QString());
}

// Looks up the field names of a sort specification once, so that comparing many pairs does not
// repeat it. Entries keep the positions of the keys they belong to.
ResolvedSubjectSort CTheDocument::ResolveSubjectSort(const CItemsSort& sort) {
    ResolvedSubjectSort resolved;
    const DetailFieldSets& sets = GetDetailFieldSets();
    for (int i = 0; i < CObjectsSort::KeyCount; ++i) {
        const ObjectsSortKey& key = sort.keys[static_cast<size_t>(i)];
        ResolvedSubjectSortKey& entry = resolved[static_cast<size_t>(i)];
        // An image field key is looked up among the folder fields, matching CompareKey, which
        // reads the value from the subject's home folder. Other key types need no lookup.
        const DetailsFields* fields = key.type == ObjectsSortSubjectField ? &sets.Items
                                      : key.type == ObjectsSortImageField ? &sets.Folders
                                                                          : nullptr;
        if (!fields)
            continue;
        // A detail field takes precedence over a token spelled the same. A subject key matching
        // neither leaves both FieldKey and Token empty, which SubjectOrder takes to mean the
        // subject's sort key.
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

using KeptText = KeptSubjectSortKeys::Text;

struct SortItem {
    // Points into the caller's id list, which has to stay unchanged while the item is in use.
    const QString* id;
    KeptSubjectSortKeys* memo; // null: nothing is kept
};

// CompareSubjects over one sort specification. What each key compares is
// worked out once, as a sort compares many pairs.
class SubjectOrder {
public:
    // The document, sort and resolved are kept by reference, so they must outlive this object; a
    // temporary must not be passed unless the object ends in the same expression.
    SubjectOrder(CTheDocument& document, const CItemsSort& sort, SubjectSortComparer* comparer,
                 const ResolvedSubjectSort& resolved);

    // Negative when a goes first, positive when b does. With noTieBreak, items equal under all
    // keys give 0 instead of going on to the fixed tie-break.
    int Compare(const SortItem& a, const SortItem& b, bool noTieBreak);
    // The first key's collation key of the item; null when the first key
    // compares no kept text.
    const QCollatorSortKey* FirstKey(const SortItem& item) {
        // Depends only on the first key's kind, so within one sort either every item gets a key or
        // none does. The item needs a memo, as Key writes to it.
        return m_kinds[0] >= 0 ? &Key(static_cast<KeptText>(m_kinds[0]), item) : nullptr;
    }

private:
    // Per key: the kept text it compares, or one of these.
    enum { kNothing = -2, kOther = -1 };

    // The costly step behind a kept key: each text is put together from the document, which is why
    // Key asks for it at most once per memo.
    QString Text(KeptText which, const QString& id) {
        switch (which) {
        case KeptSubjectSortKeys::SortKey:
            return m_document.GetSubjectSortKey(id);
        case KeptSubjectSortKeys::Label:
            return m_document.Backend().Subjects().GetSubjectLabel(id);
        case KeptSubjectSortKeys::Caption0:
            return m_document.FormatSubjectCaption(id, 0);
        case KeptSubjectSortKeys::Caption1:
            return m_document.FormatSubjectCaption(id, 1);
        default:
            return m_document.FormatSubjectCaption(id, 256);
        }
    }
    const QCollatorSortKey& Key(KeptText which, const SortItem& item) {
        // Filled on first use and reused from then on. The memo must not be null; CompareTexts
        // checks that before coming here.
        std::optional<QCollatorSortKey>& key = item.memo->collationKeys[which];
        if (!key)
            key.emplace(Collator().sortKey(Text(which, *item.id).toLower())); // keys keep case apart
        return *key;
    }
    int CompareTexts(KeptText which, const SortItem& a, const SortItem& b) {
        // Both routes have to give the same order: lowering the text before making the key matches
        // the collator's disregard of case in the direct comparison.
        if (a.memo && b.memo)
            return Key(which, a).compare(Key(which, b));
        return CompareText(Text(which, *a.id), Text(which, *b.id));
    }
    int CompareKey(int index, const QString& a, const QString& b);

    CTheDocument& m_document;
    const CItemsSort& m_sort;
    SubjectSortComparer* m_comparer;
    const ResolvedSubjectSort& m_resolved;
    // Zero or more is the index of a kept text, which the memos can hold; the negative values are
    // the two constants above.
    int m_kinds[CObjectsSort::KeyCount];
    // Tells Compare that the sort keys were already compared, so that the tie-break need not do it
    // again.
    bool m_comparesSortKeys = false;
};

SubjectOrder::SubjectOrder(CTheDocument& document, const CItemsSort& sort, SubjectSortComparer* comparer,
                           const ResolvedSubjectSort& resolved)
    : m_document(document), m_sort(sort), m_comparer(comparer), m_resolved(resolved) {
    for (int i = 0; i < CObjectsSort::KeyCount; ++i) {
        const ObjectsSortKey& key = sort.keys[static_cast<size_t>(i)];
        const ResolvedSubjectSortKey& entry = resolved[static_cast<size_t>(i)];
        int& kind = m_kinds[i];
        // The default covers the keys that CompareKey evaluates anew for each pair: detail fields,
        // heights, images, folders and the caller's own keys.
        kind = kOther;
        // A resolved detail field is left to CompareKey, even when its name looks like a token.
        if (key.type == ObjectsSortSubjectField && entry.FieldKey.isEmpty()) {
            if (entry.Token.isEmpty())
                kind = KeptSubjectSortKeys::SortKey;
            else if (entry.Token == QLatin1String("{label}"))
                kind = KeptSubjectSortKeys::Label;
            else if (entry.Token == QLatin1String("{sort}"))
                kind = KeptSubjectSortKeys::Caption1;
        } else if (key.type != ObjectsSortSubjectField && key.type != ObjectsSortImageField &&
                   !(key.type >= ObjectsSortExtended && comparer)) {
            // A type that is neither a subject nor an image field, and for which no comparer was
            // given, cannot tell items apart, so Compare skips it.
            kind = kNothing;
        }
        if (kind == KeptSubjectSortKeys::SortKey)
            m_comparesSortKeys = true;
    }
}

// Compares two subjects by one key as if it were ascending; Compare applies the direction.
int SubjectOrder::CompareKey(int index, const QString& a, const QString& b) {
    const ObjectsSortKey& key = m_sort.keys[static_cast<size_t>(index)];
    const ResolvedSubjectSortKey& entry = m_resolved[static_cast<size_t>(index)];
    CTheDocument& d = m_document;
    if (key.type == ObjectsSortSubjectField) {
        const QString& token = entry.Token;
        // The field's type goes along so that values are compared by their type and not simply as
        // text.
        if (!entry.FieldKey.isEmpty())
            return CompareDetailValues(d.Backend().Subjects().GetSubjectDetail(a, entry.FieldKey),
                                       d.Backend().Subjects().GetSubjectDetail(b, entry.FieldKey), entry.FieldType);
        // Compared as numbers, because as text 5'10" would come before 5'9".
        if (token == QLatin1String("{height}"))
            return CompareValues(d.HeightToCentimetres(d.GetSubjectHeight(a)),
                                 d.HeightToCentimetres(d.GetSubjectHeight(b)));
        // The tokens left at this point all describe the subject's image. Label, sort caption and
        // sort key were given kinds of their own in the constructor and do not get here.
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
        // Only {relative-height} remains: the position of the head mark in the image.
        return CompareValues(d.Backend().Images().Records().GetImageMarks(imageA).Head.Position,
                             d.Backend().Images().Records().GetImageMarks(imageB).Head.Position);
    }
    if (key.type == ObjectsSortImageField) {
        // A home folder that is not a folder of the job is cleared, so it ranks with having none.
        QString folderA = d.GetSubjectHomeFolder(a);
        QString folderB = d.GetSubjectHomeFolder(b);
        if (!folderA.isEmpty() && !d.IsFolder(folderA))
            folderA.clear();
        if (!folderB.isEmpty() && !d.IsFolder(folderB))
            folderB.clear();
        bool both = false;
        const int r = CompareMissing(folderA, folderB, both);
        if (!both)
            return r;
        // Without a resolved field the folders' sort texts decide; these fall back to the display
        // name when a folder has no sort value.
        if (entry.FieldKey.isEmpty())
            return CompareText(d.GetFolderSortText(folderA, false), d.GetFolderSortText(folderB, false));
        return CompareDetailValues(d.Backend().Folders().GetFolderDetail(folderA, entry.FieldKey),
                                   d.Backend().Folders().GetFolderDetail(folderB, entry.FieldKey), entry.FieldType);
    }
    // The comparer counts its own keys from 0: type ObjectsSortExtended + 2 arrives as 2.
    if (key.type >= ObjectsSortExtended && m_comparer)
        return m_comparer->Compare(a, b, key.type - ObjectsSortExtended, key.field);
    return 0;
}

// Goes through the keys in order until one differs, then through a fixed tie-break that ignores
// the direction of the keys.
int SubjectOrder::Compare(const SortItem& a, const SortItem& b, bool noTieBreak) {
    for (int i = 0; i < CObjectsSort::KeyCount; ++i) {
        const int kind = m_kinds[i];
        if (kind == kNothing)
            continue;
        // Both calls answer for ascending order and the sign is turned afterwards. A descending
        // key therefore also moves subjects without an image or folder from the end to the front.
        const int r = kind >= 0 ? CompareTexts(static_cast<KeptText>(kind), a, b) : CompareKey(i, *a.id, *b.id);
        if (r != 0)
            return m_sort.keys[static_cast<size_t>(i)].ascending ? r : -r;
    }

    // The same id twice is a tie in any case, so duplicates keep their order in the stable sort.
    if (*a.id == *b.id || noTieBreak)
        return 0;
    // Ids that are no subjects come before all subjects and are ordered by id among themselves, as
    // there is no caption to compare.
    const bool aIsSubject = m_document.IsSubject(*a.id);
    const bool bIsSubject = m_document.IsSubject(*b.id);
    if (!aIsSubject && !bIsSubject)
        return ObjectIdLess(*a.id, *b.id) ? -1 : 1;
    if (!aIsSubject)
        return -1;
    if (!bIsSubject)
        return 1;
    // From the cheapest text to the most specific: the bare sort text, the sort key, and at last
    // the caption with display name and subject key.
    int r = CompareTexts(KeptSubjectSortKeys::Caption0, a, b);
    // When one of the keys was the sort key, it has already compared equal for this pair.
    if (r == 0 && !m_comparesSortKeys)
        r = CompareTexts(KeptSubjectSortKeys::SortKey, a, b);
    if (r == 0)
        r = CompareTexts(KeptSubjectSortKeys::Caption256, a, b);
    return r;
}

} // namespace

int CTheDocument::CompareSubjects(const QString& a, const QString& b, const CItemsSort& sort,
                                  SubjectSortComparer* comparer, bool noTieBreak, const ResolvedSubjectSort& resolved) {
    // Without memos each text is made anew, which suits a single comparison. For a whole list use
    // SortSubjectKeys, which keeps the collation keys.
    return SubjectOrder(*this, sort, comparer, resolved).Compare({&a, nullptr}, {&b, nullptr}, noTieBreak);
}

// Returns the ids in sorted order, duplicates included, and leaves the given list as it is. Each
// id is paired with a memo, the first key is fetched for all of them, and then the pairs are
// sorted.
IdList CTheDocument::SortSubjectKeys(const IdList& subjectIds, const CItemsSort& sort, SubjectSortComparer* comparer) {
    // Kept in a local because order refers to it until the end of the sort.
    const ResolvedSubjectSort resolved = ResolveSubjectSort(sort);
    SubjectOrder order(*this, sort, comparer, resolved);
    const int n = subjectIds.size();
    // The back-end keeps the collation keys of its subjects from call to
    // call; other ids keep theirs for this call only.
    SubjectSortKeyCache* kept = Backend().Subjects().GetSubjectSortKeyCache();
    std::vector<KeptSubjectSortKeys> local;
    // Each id adds at most one entry, so n is enough. If the vector grew beyond it, the memo
    // pointers taken earlier would dangle.
    local.reserve(static_cast<size_t>(n)); // the items point into it
    std::vector<SortItem> items;
    items.reserve(static_cast<size_t>(n));
    for (const QString& id : subjectIds) {
        // Only subjects get a new entry in the back-end's cache; an id that is no subject uses the
        // local list, so stray ids do not pile up there. The pointers are held through the whole
        // sort, so entries must not move or be dropped meanwhile.
        KeptSubjectSortKeys* memo = kept ? kept->Find(id) : nullptr;
        if (!memo)
            memo = kept && IsSubject(id) ? &kept->Entry(id) : &local.emplace_back();
        items.push_back({&id, memo});
    }

    // Most pairs differ in their first key: its collation keys are looked up
    // once per item, and only equal ones go through the whole comparison.
    struct Keyed {
        // Null for all items or for none, as FirstKey depends only on the sort specification.
        const QCollatorSortKey* first;
        SortItem item;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    for (const SortItem& item : items)
        keyed.push_back({order.FirstKey(item), item});
    const bool firstAscending = sort.keys[0].ascending;
    // A merge sort: it stays inside the list whatever a caller's comparer
    // answers.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        // Testing a alone is enough, since b.first is null exactly when a.first is.
        if (a.first) {
            const int r = a.first->compare(*b.first);
            // The direction is applied here because this shortcut bypasses Compare, which would
            // otherwise do it.
            if (r != 0)
                return firstAscending ? r < 0 : r > 0;
        }
        // Compare starts again at the first key, but for a kept text that is only a second look at
        // the same two keys. The tie-break is on, so items with equal keys still get a fixed
        // order.
        return order.Compare(a.item, b.item, false) < 0;
    });

    IdList sorted;
    sorted.reserve(n);
    // The items still point at the caller's ids, so the result is copied from there.
    for (const Keyed& k : keyed)
        sorted.append(*k.item.id);
    return sorted;
}
