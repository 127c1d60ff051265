/*
 * Turns the data supplied with an order item into a new entity of the document. CreateEntity tests
 * the data's concrete type, collects detail values under the keys that the document's field set
 * gives for the special meanings, and passes them to the matching add call. Subjects and families
 * first send their folder text through FindFolderByName, and its answer, even an empty one,
 * becomes the home argument.
 */
#include "orders/identify/CreateEntity.h"

#include "document/TheDocument.h"
#include "document/orders/OrderItemIdentify.h"

namespace {

// The value under the key of the set's field with that meaning, when the
// set has one.
void SetSpecial(const DetailsFields& fields, DetailsValues& values, int special, const QString& value) {
    // A set without such a field drops the value silently; the entity is still created, just
    // without it.
    if (fields.HasSpecial(special))
        values.SetAt(fields.GetBySpecial(special).Key, VARIANT::FromBstr(value));
}

} // namespace

QString FindFolderByName(CTheDocument& document, const QString& name) {
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return QString();
    QString found;
    for (const QString& id : document.GetFolders()) {
        if (document.GetFolderName(id).compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        // A second match makes the name ambiguous: with folders "5A" and "5a" in the job, the text
        // "5A" yields no folder rather than the first one.
        if (!found.isEmpty())
            return QString();
        found = id;
    }
    return found;
}

ObjectRef CreateEntity(CTheDocument& document, const COrderItemIdentifiyObject& supplied) {
    DetailsValues values;
    if (auto folder = dynamic_cast<const COrderItemIdentifiyFolder*>(&supplied)) {
        SetSpecial(document.GetFolderDetailFields(), values, DetailSpecialUniqueId, folder->ID);
        return {ObjectKindFolder, document.AddFolder(QString(), folder->Name.trimmed(), values)};
    }
    if (auto subject = dynamic_cast<const COrderItemIdentifiySubject*>(&supplied)) {
        const DetailsFields& fields = document.GetItemDetailFields();
        SetSpecial(fields, values, DetailSpecialUniqueId, subject->ID);
        SetSpecial(fields, values, DetailSpecialFirstName, subject->Firstname);
        SetSpecial(fields, values, DetailSpecialLastName, subject->Lastname);
        const QString home = FindFolderByName(document, subject->Folder);
        return {ObjectKindSubject, document.AddSubjectWithDetails(home, QString(), values)};
    }
    if (auto family = dynamic_cast<const COrderItemIdentifiyFamily*>(&supplied)) {
        SetSpecial(document.GetFamilyDetailFields(), values, DetailSpecialUniqueId, family->ID);
        QString name = family->Name.trimmed();
        // Name "Lee" with members "Ann, Tom" becomes "Lee (Ann, Tom)".
        if (!family->Members.isEmpty())
            name += QStringLiteral(" (") + family->Members + QLatin1Char(')');
        const QString home = FindFolderByName(document, family->Folder);
        return {ObjectKindFamily, document.AddFamily(QString(), home, name, values)};
    }
    return {};
}
