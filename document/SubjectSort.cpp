// Subject captions and the order of subjects under a sort specification.
#include "document/SubjectSort.h"

#include "base/ObjectId.h"
#include "document/TheDocument.h"

#include <QCollator>

#include <utility>

namespace {

const char* const kTokens[] = {"{label}", "{image:tag}", "{image:no}", "{height}", "{relative-height}", "{sort}"};

// Locale collation without regard to case. Collators are costly to make, so
// each thread keeps one.
int CompareText(const QString& a, const QString& b)
{
  thread_local QCollator collator = [] {
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  return collator.compare(a, b);
}

template <typename T>
int CompareValues(T a, T b)
{
  return a < b ? -1 : (b < a ? 1 : 0);
}

// The leading decimal number of a right-aligned in 10 characters ("_" for
// an empty a, "?" without a leading number), then a, b and c, joined by "/".
QString MakeNumericSortKey(const QString& a, const QString& b, const QString& c)
{
  QString number;
  if (a.isEmpty()) {
    number = QStringLiteral("_");
  } else {
    int digits = 0;
    while (digits < a.size() && a[digits] >= '0' && a[digits] <= '9')
      ++digits;
    if (digits == 0) {
      number = QStringLiteral("?");
    } else {
      bool ok = false;
      const int value = a.left(digits).toInt(&ok);
      number = QStringLiteral("%1").arg(ok ? value : 0, 10);
    }
  }
  return number + '/' + a + '/' + b + '/' + c;
}

// The sort text of a folder without its key: its sort value, or its display
// name when that is empty.
QString FolderSortText(CTheDocument& document, const QString& folderId)
{
  if (!document.IsFolder(folderId))
    return QString();
  const DetailFieldSets& sets = document.GetDetailFieldSets();
  QString sortText;
  if (!sets.FolderTags.CodeSorting.IsNull && !sets.FolderTags.CodeSorting.Value.isEmpty()) {
    sortText = ExpandFieldPatternWith(sets.FolderTags.CodeSorting.Value, sets.Folders,
                                      document.GetFolderDetails(folderId), document.GetFolderName(folderId),
                                      document.GetFolderKey(folderId));
  } else {
    const QString field = GetSpecial11Field(sets.Folders);
    if (!field.isEmpty())
      sortText = DetailValueToText(document.GetFolderDetail(folderId, field));
  }
  return MakeNumericSortKey(sortText.isEmpty() ? document.GetFolderDisplayName(folderId) : sortText, QString(),
                            QString());
}

// The representative image of a subject when it is an image of the job.
QString SubjectImage(CTheDocument& document, const QString& subjectId)
{
  const QString image = document.GetSubjectPrimaryImage(subjectId);
  return !image.isEmpty() && document.IsImage(image) ? image : QString();
}

// Missing partners go last: 1 when only b has one, -1 when only a has one,
// 0 when neither; `both` tells whether both have one.
int CompareMissing(const QString& a, const QString& b, bool& both)
{
  both = !a.isEmpty() && !b.isEmpty();
  if (a.isEmpty())
    return b.isEmpty() ? 0 : 1;
  return b.isEmpty() ? -1 : 0;
}

}  // namespace

QString CTheDocument::FormatSubjectCaption(const QString& subjectId, int flags)
{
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

ResolvedSubjectSort CTheDocument::ResolveSubjectSort(const CItemsSort& sort)
{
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

int CTheDocument::CompareSubjects(const QString& a, const QString& b, const CItemsSort& sort,
                                  SubjectSortComparer* comparer, bool noTieBreak, const ResolvedSubjectSort& resolved)
{
  bool comparedSortKeys = false;
  for (int i = 0; i < CObjectsSort::KeyCount; ++i) {
    const ObjectsSortKey& key = sort.keys[static_cast<size_t>(i)];
    const ResolvedSubjectSortKey& entry = resolved[static_cast<size_t>(i)];
    int r = 0;
    if (key.type == ObjectsSortSubjectField) {
      const QString& token = entry.Token;
      if (!entry.FieldKey.isEmpty()) {
        r = CompareDetailValues(GetSubjectDetail(a, entry.FieldKey), GetSubjectDetail(b, entry.FieldKey),
                                entry.FieldType);
      } else if (token.isEmpty()) {
        r = CompareText(GetSubjectSortKey(a), GetSubjectSortKey(b));
        comparedSortKeys = true;
      } else if (token == QLatin1String("{label}")) {
        r = CompareText(Backend().GetSubjectLabel(a), Backend().GetSubjectLabel(b));
      } else if (token == QLatin1String("{height}")) {
        r = CompareValues(HeightToCentimetres(GetSubjectHeight(a)), HeightToCentimetres(GetSubjectHeight(b)));
      } else if (token == QLatin1String("{sort}")) {
        r = CompareText(FormatSubjectCaption(a, 1), FormatSubjectCaption(b, 1));
      } else {
        const QString imageA = SubjectImage(*this, a);
        const QString imageB = SubjectImage(*this, b);
        bool both = false;
        r = CompareMissing(imageA, imageB, both);
        if (both) {
          if (token == QLatin1String("{image:tag}"))
            r = CompareText(GetImageFileName(imageA, false), GetImageFileName(imageB, false));
          else if (token == QLatin1String("{image:no}"))
            r = CompareValues(GetImageNumber(imageA), GetImageNumber(imageB));
          else
            r = CompareValues(GetImageMeasurements(imageA).Values[0], GetImageMeasurements(imageB).Values[0]);
        }
      }
    } else if (key.type == ObjectsSortImageField) {
      QString folderA = GetSubjectHomeFolder(a);
      QString folderB = GetSubjectHomeFolder(b);
      if (!folderA.isEmpty() && !IsFolder(folderA))
        folderA.clear();
      if (!folderB.isEmpty() && !IsFolder(folderB))
        folderB.clear();
      bool both = false;
      r = CompareMissing(folderA, folderB, both);
      if (both) {
        if (entry.FieldKey.isEmpty())
          r = CompareText(FolderSortText(*this, folderA), FolderSortText(*this, folderB));
        else
          r = CompareDetailValues(GetFolderDetail(folderA, entry.FieldKey), GetFolderDetail(folderB, entry.FieldKey),
                                  entry.FieldType);
      }
    } else if (key.type >= ObjectsSortExtended && comparer) {
      r = comparer->Compare(a, b, key.type - ObjectsSortExtended, key.field);
    }
    if (r != 0)
      return key.ascending ? r : -r;
  }

  if (a == b || noTieBreak)
    return 0;
  const bool aIsSubject = IsSubject(a);
  const bool bIsSubject = IsSubject(b);
  if (!aIsSubject && !bIsSubject)
    return ObjectIdLess(a, b) ? -1 : 1;
  if (!aIsSubject)
    return -1;
  if (!bIsSubject)
    return 1;
  int r = CompareText(FormatSubjectCaption(a, 0), FormatSubjectCaption(b, 0));
  if (r == 0 && !comparedSortKeys)
    r = CompareText(GetSubjectSortKey(a), GetSubjectSortKey(b));
  if (r == 0)
    r = CompareText(FormatSubjectCaption(a, 256), FormatSubjectCaption(b, 256));
  return r;
}

IdList CTheDocument::SortSubjectKeys(const IdList& subjectIds, const CItemsSort& sort, SubjectSortComparer* comparer)
{
  const ResolvedSubjectSort resolved = ResolveSubjectSort(sort);
  IdList list = subjectIds;
  const int n = list.size();
  // Shell sort with halving gaps.
  for (int gap = n / 2; gap > 0; gap /= 2) {
    for (int i = gap; i < n; ++i) {
      for (int j = i - gap; j >= 0 && CompareSubjects(list[j], list[j + gap], sort, comparer, false, resolved) > 0;
           j -= gap)
        list.swapItemsAt(j, j + gap);
    }
  }
  return list;
}
