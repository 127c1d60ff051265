// Whether an item's pages have a picture to show: an item whose order sent
// no image for its picture products shows its owner's image, and an owner
// with none (a subject just created by identification) prints pages with
// empty holes. The screens mark such items; printing goes on.
#include "orders/engine/Quenvar.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/orders/OfferRecords.h"

#include <QCoreApplication>

namespace {

// The statement that finds an image matched to the owner, by owner column.
QByteArray MatchedImageStatement(const char* ownerColumn) {
    return QByteArray("SELECT 1 FROM ImageMatches WHERE ") + ownerColumn + "=? LIMIT 1";
}

} // namespace

QString CQuenvar::MissingPictureText() {
    return QCoreApplication::translate("CQuenvar", "Missing image.");
}

bool CQuenvar::ItemLacksPicture(const QString& itemKey) {
    const QuenvarItemEntry* item = FindItem(itemKey);
    return item && ItemLacksPicture(*item);
}

bool CQuenvar::ItemLacksPicture(const QuenvarItemEntry& entry) {
    if (entry.LacksPicture)
        return *entry.LacksPicture;
    if (entry.IsToIdentify())
        return false;
    bool showsPicture = false;
    bool sentPicture = false;
    for (const QString& componentKey : entry.ComponentKeys) {
        const auto component = m_tree.components.find(componentKey);
        if (component == m_tree.components.end())
            continue;
        const int type = component->second.ProductType;
        if (type != ProductTypeTemplatePackage && type != ProductTypeImage)
            continue;
        showsPicture = true;
        sentPicture = sentPicture || !component->second.ImageID.isEmpty();
    }
    bool lacks = false;
    if (showsPicture && !sentPicture) {
        const char* column = !entry.SubjectID.isEmpty()  ? "SubjectID"
                             : !entry.FamilyID.isEmpty() ? "FamilyID"
                             : !entry.FolderID.isEmpty() ? "FolderID"
                                                         : nullptr;
        const QString& owner = !entry.SubjectID.isEmpty()  ? entry.SubjectID
                               : !entry.FamilyID.isEmpty() ? entry.FamilyID
                                                           : entry.FolderID;
        if (column) {
            const std::shared_ptr<sql::PreparedStmt> statement = m_statements.Prepare(MatchedImageStatement(column), 1);
            statement->BindValue(0, sql::Value::FromText(owner));
            lacks = !statement->Execute()->Next();
        }
    }
    entry.LacksPicture = lacks;
    return lacks;
}
