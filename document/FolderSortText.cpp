// The sort text of a folder, by which folder lists and subjects by folder
// are ordered.
#include "document/fields/FieldExpander.h"
#include "document/fields/FolderInfoSource.h"
#include "document/model/NumericSortKey.h"
#include "document/TheDocument.h"

// The CodeSorting pattern wins when it is set; otherwise the detail field named by
// GetSpecial11Field supplies the value, and with neither it stays empty. An id that is no folder
// gives the empty text.
QString CTheDocument::GetFolderSortText(const QString& id, bool withKey) {
    if (!IsFolder(id))
        return QString();
    const DetailFieldSets& sets = GetDetailFieldSets();
    QString sortValue;
    const AsTagsSettings::Text& pattern = sets.FolderTags.CodeSorting;
    if (!pattern.IsNull && !pattern.Value.isEmpty()) {
        const QString text = pattern.Value;
        CFolderInfoSource source(this, id);
        sortValue = ExpandFields(source, text);
    } else {
        const QString field = GetSpecial11Field(sets.Folders);
        if (!field.isEmpty())
            sortValue = DetailValueToText(GetFolderDetail(id, field));
    }
    const QString displayName = GetFolderDisplayName(id);
    if (withKey)
        return MakeNumericSortKey(sortValue, displayName, GetFolderKey(id));
    // The display name stands in for an empty sort value, so a folder named 12 A yields ten
    // columns holding 12, then /12 A//.
    return MakeNumericSortKey(sortValue.isEmpty() ? displayName : sortValue, QString(), QString());
}
