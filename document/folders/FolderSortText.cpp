// The sort text of a folder, by which folder lists and subjects by folder
// are ordered.
#include "document/sql/NumericSortKey.h"
#include "document/TheDocument.h"

QString CTheDocument::GetFolderSortText(const QString& id, bool withKey) {
    if (!IsFolder(id))
        return QString();
    const DetailFieldSets& sets = GetDetailFieldSets();
    QString sortValue;
    const AsTagsSettings::Text& pattern = sets.FolderTags.CodeSorting;
    if (!pattern.IsNull && !pattern.Value.isEmpty()) {
        sortValue = ExpandFieldPatternWith(pattern.Value, sets.Folders, GetFolderDetails(id), GetFolderName(id),
                                           GetFolderKey(id));
    } else {
        const QString field = GetSpecial11Field(sets.Folders);
        if (!field.isEmpty())
            sortValue = DetailValueToText(GetFolderDetail(id, field));
    }
    const QString displayName = GetFolderDisplayName(id);
    if (withKey)
        return MakeNumericSortKey(sortValue, displayName, GetFolderKey(id));
    return MakeNumericSortKey(sortValue.isEmpty() ? displayName : sortValue, QString(), QString());
}
