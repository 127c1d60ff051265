// CQuenvar: the page of an order component, built on the item's job through
// the job cache and wrapped with its caption number and field sources.
#include "orders/engine/QuenvarPages.h"

#include "base/errors/CurrentException.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/JobBackend.h"
#include "document/TheDocument.h"
#include "document/fields/OrderItemInfoSource.h"
#include "orders/engine/QuenvarJobBackends.h"
#include "base/options/Options.h"
#include "pages/GroupPage.h"
#include "pages/ImagePage.h"
#include "pages/MarkerPages.h"
#include "pages/composite/CompositePage.h"
#include "pages/pack/CollagePage.h"
#include "pages/pack/FamilyPageCreator.h"
#include "pages/pack/PackPageFacade.h"
#include "pages/pack/PackPageFamily.h"
#include "pages/pack/PackPageFolder.h"
#include "pages/pack/PackPageImage.h"
#include "pages/pack/PackPageItem.h"
#include "templates/DesignCatalog.h"
#include "templates/Designs.h"

#include <algorithm>
#include <stdexcept>

namespace {

// What is thrown here while a page is built ends in GetComponentPage, which turns it into an error
// text and an error page.
[[noreturn]] void Fail(const char* text) {
    throw std::runtime_error(text);
}

// A component key is the decimal text of its row id; anything else names
// no component.
bool IsRowId(const QString& key) {
    // Ten digits are enough for the largest 32-bit number, and they can't overflow the 64-bit
    // conversion below: "4294967295" passes, "4294967296" does not. Leading zeros are accepted.
    if (key.isEmpty() || key.size() > 10)
        return false;
    for (const QChar c : key)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return key.toULongLong() <= 0xFFFFFFFFull;
}

// Follows the keys from component to item to order. The row is written only once all three are
// found, so a broken chain leaves it untouched. The row holds copies and stays usable after the
// tree is gone.
bool RowFromTree(const QuenvarOrderTree& tree, const QString& key, QuenvarComponentRow& row) {
    const auto component = tree.components.find(key);
    if (component == tree.components.end())
        return false;
    const auto item = tree.items.find(component->second.ItemKey);
    if (item == tree.items.end())
        return false;
    const auto order = tree.orders.find(item->second.OrderKey);
    if (order == tree.orders.end())
        return false;
    row.Order = order->second;
    row.Item = item->second;
    row.Component = component->second;
    return true;
}

// The text of the first column of the statement's first row; empty for none.
QString FirstText(sql::Server& connection, const char* text, const QString& key, int jobId) {
    // The parameters are bound by position, the key first and the job id second, so a statement
    // passed in needs exactly these two placeholders in this order.
    const std::unique_ptr<sql::PreparedStmt> statement = connection.Prepare(text);
    statement->BindValue(0, sql::Value::FromText(key));
    statement->BindValue(1, sql::Value(jobId));
    const std::unique_ptr<sql::Result> rows = statement->Execute();
    sql::Value value;
    if (!rows->Next() || !rows->Get(0, &value))
        return QString();
    return value.ToQString();
}

// The option "version" (any case) overrides the product's version code.
QString VersionCode(const QString& versionCode, const QMap<QString, QString>& options) {
    // One lower-case lookup covers any case because the option names are stored in lower case. An
    // option that is present but empty also overrides, and the callers then look up no version.
    const auto found = options.find(QStringLiteral("version"));
    return found != options.end() ? found.value() : versionCode;
}

// The first id that is set decides, in the order subject, family, folder, ticket; an item with
// both a subject and a family counts as the subject's. With none set the default reference goes
// back, and FindItemTargetJob tests for ObjectKindNone.
ObjectRef TargetOf(const QuenvarItemEntry& item) {
    if (!item.SubjectID.isEmpty())
        return {ObjectKindSubject, item.SubjectID};
    if (!item.FamilyID.isEmpty())
        return {ObjectKindFamily, item.FamilyID};
    if (!item.FolderID.isEmpty())
        return {ObjectKindFolder, item.FolderID};
    if (!item.TicketID.isEmpty())
        return {ObjectKindTicket, item.TicketID};
    return {};
}

// The page of a template package component.
std::shared_ptr<CPage> MakePackagePage(CTheDocument& document, CDesigns* designs, const QuenvarComponentRow& row) {
    const QuenvarItemEntry& item = row.Item;
    const QuenvarComponent& component = row.Component;
    QString name = component.TemplateCode;
    QString itemLayout = component.ProductOptions.value(QStringLiteral("item"));
    if (name.isEmpty())
        Fail("Empty template name");
    // Missing designs or packs are reported just like an unknown template.
    CPacks* packs = designs ? designs->GetPacks() : nullptr;
    if (!packs)
        throw std::runtime_error(QStringLiteral("Template '%1' not found").arg(component.TemplateCode).toStdString());
    // The template code may itself be the key of a pack. If not, it is looked up as a code and
    // name becomes the key found, which is empty when there is none. The messages therefore quote
    // TemplateCode and not name.
    if (!packs->HasPack(PackRef{-1, name}))
        name = packs->CountPacksByCode(name).second;
    if (name.isEmpty())
        throw std::runtime_error(QStringLiteral("Template '%1' not found").arg(component.TemplateCode).toStdString());

    CTemplateDesigns* catalogue = CTemplateDesigns::Of(designs);
    // A multi-layout template leaves the method here: the family page creator builds the page, and
    // the component's images, product target and item texts don't enter into it. It needs a
    // family, either the subject's or the item's own, so an item of a folder, a ticket or the job
    // fails.
    if (catalogue && catalogue->PackLayouts().IsMultiLayout(name)) {
        QString family;
        ObjectRef owner;
        if (!item.SubjectID.isEmpty()) {
            family = document.Backend().Families().GetSubjectFamilyWithoutSet(item.SubjectID);
            owner = {ObjectKindSubject, item.SubjectID};
        } else if (!item.FamilyID.isEmpty()) {
            family = item.FamilyID;
            owner = {ObjectKindFamily, item.FamilyID};
        }
        if (family.isEmpty())
            Fail("Unable to find family");
        const CFamilyPageCreator creator(&document, family, QString(), designs, name, itemLayout);
        if (!creator.IsValid())
            Fail("Failed to create family creator");
        return std::shared_ptr<CPage>(creator.CreatePage(0, owner));
    }

    const CPacks::PackRecord pack = packs->GetPack(PackRef{-1, name});
    // The option "item" comes before the pack's default layout. The choice is then resolved like
    // the template, first as a key and then as a code. Finding no layout is no error: the page
    // gets an empty plate record.
    if (itemLayout.isEmpty())
        itemLayout = pack.DefaultItem;
    if (!packs->HasPlateLayout(PackRef{-1, itemLayout}))
        itemLayout = packs->CountPlateLayoutsByCode(itemLayout).second;
    const CPacks::PlateLayoutRecord plate =
            itemLayout.isEmpty() ? CPacks::PlateLayoutRecord() : packs->GetPlateLayout(PackRef{-1, itemLayout});

    const QString& image = component.ImageID;
    const QString& background = component.BackgroundID;
    const ObjectRef noOwner;
    if (!item.SubjectID.isEmpty()) {
        // For a subject's item, target 0 is the subject itself, 2 its home folder and 5 its
        // family. The last two make a plain pack page, which takes neither the component's image
        // nor the item texts.
        switch (component.ProductTarget) {
        case 0:
            // The component's image is used if it has one; otherwise an empty PackPose takes its
            // place in the call. The family and folder branches choose in the same way.
            if (!image.isEmpty())
                return std::make_shared<CPackPageItem>(&document, item.SubjectID, noOwner, image, background, pack,
                                                       plate, item.Texts, 0);
            return std::make_shared<CPackPageItem>(&document, item.SubjectID, noOwner, PackPose(), background, pack,
                                                   plate, item.Texts, 0);
        case 2:
        case 5: {
            // Another object of the subject's: its home folder or its family.
            const ObjectRef object =
                    component.ProductTarget == 2
                            ? ObjectRef(ObjectKindFolder,
                                        document.Backend().Subjects().GetSubjectHomeFolder(item.SubjectID))
                            : ObjectRef(ObjectKindFamily,
                                        document.Backend().Families().GetSubjectFamilyWithoutSet(item.SubjectID));
            // A subject without a home folder or family gives no page instead of an exception;
            // CreateComponentPage turns the null into "Unable to create page".
            if (object.key.isEmpty())
                return nullptr;
            return std::make_shared<CPackPage>(&document, object, noOwner, PackPose(), background, pack, plate, 0);
        }
        default:
            Fail("Invalid product target");
        }
    }
    if (!item.FamilyID.isEmpty()) {
        // A family's item can be aimed at itself by 0 or by the family code 5. The folder branch
        // below does the same with 0 and 2.
        if (component.ProductTarget != 0 && component.ProductTarget != 5)
            Fail("Product is not family target");
        if (!image.isEmpty())
            return std::make_shared<CPackPageFamily>(&document, item.FamilyID, noOwner, image, background, pack, plate,
                                                     item.Texts, 0);
        return std::make_shared<CPackPageFamily>(&document, item.FamilyID, noOwner, PackPose(), background, pack, plate,
                                                 item.Texts, 0);
    }
    if (!item.FolderID.isEmpty()) {
        if (component.ProductTarget != 0 && component.ProductTarget != 2)
            Fail("Product is not folder target");
        if (!image.isEmpty())
            return std::make_shared<CPackPageFolder>(&document, item.FolderID, noOwner, image, background, pack, plate,
                                                     item.Texts, 0);
        return std::make_shared<CPackPageFolder>(&document, item.FolderID, noOwner, PackPose(), background, pack, plate,
                                                 item.Texts, 0);
    }
    // Items of a ticket or of the whole job end here. Their product target is not checked, and the
    // image may be empty.
    return std::make_shared<CPackPageImage>(&document, image, background, noOwner, PackPose(), pack, plate, 0);
}

// The image of an image or retouching component: its own, else the primary
// image of the item's subject, family or folder.
QString ComponentImage(CTheDocument& document, const QuenvarComponentRow& row) {
    // Ticket and job items have no primary image to fall back on, so without an image of their own
    // they fail. The caller can rely on a non-empty result.
    QString image = row.Component.ImageID;
    const QuenvarItemEntry& item = row.Item;
    if (image.isEmpty()) {
        if (!item.SubjectID.isEmpty())
            image = document.GetSubjectPrimaryImage(item.SubjectID);
        else if (!item.FamilyID.isEmpty())
            image = document.GetFamilyPrimaryImage(item.FamilyID);
        else if (!item.FolderID.isEmpty())
            image = document.GetFolderPrimaryImage(item.FolderID);
    }
    if (image.isEmpty())
        Fail("Unable to find image");
    return image;
}

} // namespace

// Reads from the loaded tree if the component is there, else from the database. Failure shows only
// as an empty row, which CreateComponentPage recognizes by an OrderID of 0.
QuenvarComponentRow CQuenvar::LoadComponentRow(const QString& componentKey) {
    QuenvarComponentRow row;
    if (m_tree.components.count(componentKey) != 0) {
        // A component in the tree whose item or order is absent gives the empty row; the database
        // is not asked in that case.
        if (!RowFromTree(m_tree, componentKey, row))
            return QuenvarComponentRow();
        return row;
    }
    if (!IsRowId(componentKey))
        return row;
    const quint64 id = componentKey.toULongLong();
    try {
        // The single component goes into a tree of its own, so m_tree keeps just what its filter
        // selected.
        QuenvarOrderTree tree;
        QuenvarDetailColumns columns(m_connection);
        // The lookup uses the number's own text, not componentKey: the key "007" passes IsRowId,
        // but the row is looked up as "7".
        if (!columns.LoadComponent(id, tree) || !RowFromTree(tree, QString::number(id), row))
            return QuenvarComponentRow();
    } catch (...) {
        // An exception from the query ends up as the same empty row as a component that doesn't
        // exist, so the caller reports both with one text.
        return QuenvarComponentRow();
    }
    return row;
}

// Gives the page id and the version key. The qualifier is looked up within the given job, as the
// statement also asks for the JobID. The version code, or the option that overrides it, matters
// only for a page found this way.
QPair<QString, QString> CQuenvar::ResolveCompositePage(CTheDocumentImpl& job, int jobId, const QString& subjectId,
                                                       const QString& versionCode, const QString& qualifier,
                                                       const QMap<QString, QString>& options) {
    QString pageId;
    if (!qualifier.isEmpty())
        pageId = FirstText(*m_connection,
                           "SELECT CompositePageID FROM CompositePages WHERE CompositePageKey=? AND JobID=?", qualifier,
                           jobId);
    if (!pageId.isEmpty()) {
        const QString code = VersionCode(versionCode, options);
        const QString key =
                code.isEmpty() ? QString() : job.Composites().GetCompositeVersions(pageId).FindKeyByCode(code);
        return {pageId, key};
    }
    // Reached without a qualifier and also with one that matches no row: the first composite page
    // for the subject is taken, with an empty version key. Without such a page both texts are
    // empty, and the caller fails.
    const IdList pages = job.Composites().GetCompositePagesFor(subjectId);
    return {pages.isEmpty() ? QString() : pages.first(), QString()};
}

// Works like ResolveCompositePage on the group pages, except that the version is a number, with 0
// when there is no code or no qualified page.
QPair<QString, int> CQuenvar::ResolveGroupPage(CTheDocumentImpl& job, int jobId, const QString& subjectId,
                                               const QString& versionCode, const QString& qualifier,
                                               const QMap<QString, QString>& options) {
    QString pageId;
    if (!qualifier.isEmpty())
        pageId = FirstText(*m_connection, "SELECT GroupPageID FROM GroupPages WHERE GroupPageKey=? AND JobID=?",
                           qualifier, jobId);
    if (!pageId.isEmpty()) {
        const QString code = VersionCode(versionCode, options);
        const int version = code.isEmpty() ? 0 : job.GroupPages().GetGroupPageVersions(pageId).FindByCode(code);
        return {pageId, version};
    }
    const IdList pages = job.GroupPages().GetGroupPagesFor(subjectId);
    return {pages.isEmpty() ? QString() : pages.first(), 0};
}

int CQuenvar::FindItemTargetJob(const QString& itemId, const QuenvarItemEntry& item, OrderItemPlace& place) {
    // The backend for these lookups is made on first use and kept for later components.
    if (!m_jobFinder)
        m_jobFinder = QuenvarNewBackend(m_connection);
    const ObjectRef target = TargetOf(item);
    // The place is read even when the item has no target and its own JobID is returned, because
    // CreateComponentPage hands the place to the item's field source.
    place = m_jobFinder->Orders().GetOrderItemPlace(itemId, target);
    return target.kind == ObjectKindNone ? item.JobID : place.targetJobId;
}

// Loads the row, finds and opens the job, builds the page for the product type, then attaches the
// field sources and wraps it. Each step needs the result of the one before, and each failure is
// thrown.
std::shared_ptr<CQuenvar::CMyPage> CQuenvar::CreateComponentPage(const QString& componentKey) {
    const QuenvarComponentRow row = LoadComponentRow(componentKey);
    if (row.Order.OrderID == 0)
        Fail("Unable to LoadForComponent()");
    const QuenvarItemEntry& item = row.Item;
    const QuenvarComponent& component = row.Component;

    // The item's place is read with its job: its field source takes it.
    OrderItemPlace place;
    const int jobId = FindItemTargetJob(component.ItemKey, item, place);
    if (jobId == 0)
        Fail("Unable to find job-id");

    // Acquire returns only a pointer, so this flag tells a job that would not open from a cache
    // that gave none for another reason. The opener captures locals by reference and must not be
    // kept beyond the call.
    bool openFailed = false;
    const std::shared_ptr<CTheDocumentImpl> job = m_jobCache.Acquire(jobId, [&](int id) {
        std::shared_ptr<CTheDocumentImpl> backend = QuenvarNewBackend(m_connection);
        if (OpenSqlJob(*backend, id, OpenJobReloadTemplates))
            return backend;
        openFailed = true;
        return std::shared_ptr<CTheDocumentImpl>();
    });
    if (openFailed)
        Fail("Unable to open job");
    if (!job)
        Fail("Unable to retrieve job from cache");

    // The pages below get only a raw pointer to the document. It has to outlive them, which is why
    // job and document go into the CMyPage together with the page.
    const std::shared_ptr<CTheDocument> document = QuenvarDocumentOver(job);
    const ObjectRef target = TargetOf(item);
    CDesigns* designs = document->GetDesigns();

    std::shared_ptr<CPage> page;
    switch (component.ProductType) {
    case ProductTypeTemplatePackage:
        page = MakePackagePage(*document, designs, row);
        break;
    case ProductTypeComposite: {
        const auto [pageId, versionKey] =
                ResolveCompositePage(*job, jobId, item.SubjectID, component.ProductVersionCode, item.CompositeQualifier,
                                     component.ProductOptions);
        if (pageId.isEmpty())
            Fail("Unable to find composite page");
        auto composite = std::make_shared<CCompositePage>(document.get(), CompositePageKeys{pageId, versionKey},
                                                          component.ProductSpecialize);
        composite->SetOwner(target);
        if (composite->HasSubjectVersions()) {
            // The position of the item's subject in the list is the version to select: with the
            // subjects A, B, C and an item for B it is 1. A subject not in the list leaves the
            // selection as it was.
            const std::vector<QString>& subjects = composite->GetVersionSubjects();
            const auto found = std::find(subjects.begin(), subjects.end(), item.SubjectID);
            if (found != subjects.end())
                composite->SelectVersion(static_cast<int>(found - subjects.begin()));
        }
        page = composite;
        break;
    }
    case ProductTypeGroup: {
        const auto [pageId, version] = ResolveGroupPage(*job, jobId, item.SubjectID, component.ProductVersionCode,
                                                        item.GroupQualifier, component.ProductOptions);
        if (pageId.isEmpty())
            Fail("Unable to find group page");
        page = std::make_shared<CGroupPage>(document.get(), GroupPageRef{pageId, version}, component.ProductSpecialize);
        page->SetOwner(target);
        break;
    }
    case ProductTypeImage:
    case ProductTypeRetouching: {
        const QString image = ComponentImage(*document, row);
        auto imagePage = std::make_shared<CImagePage>(document.get(), image, component.BackgroundID,
                                                      GetOptions().ViewSizeHeight / 2.0);
        // A retouching component shows the same image page, wrapped in a page that is also told
        // whether the image has retouches.
        if (component.ProductType == ProductTypeImage)
            page = imagePage;
        else
            page = std::make_shared<CRetouchingPage>(document.get(), imagePage, document->HasImageRetouches(image));
        break;
    }
    default:
        Fail("Unable to create page");
    }
    // MakePackagePage can return null, for example when a product aims at a home folder the
    // subject doesn't have.
    if (!page)
        Fail("Unable to create page");

    // The sources must be attached before the page is moved into the wrapper below.
    page->AddInfoSource(std::make_shared<COrderItemInfoSource>(document.get(), component.ItemKey, place, QString()));
    page->AddInfoSource(std::make_shared<CComponentInfoSource>(component));
    // The index counts within the order, so it is used only for a component of the loaded tree.
    // One read on its own gets 0 and is captioned as number 1.
    const int index = m_tree.components.count(componentKey) != 0 ? component.Index : 0;
    return std::make_shared<CMyPage>(job, document, std::move(page), index);
}

// Callers get a page in either case: a failed build gives the error page, with the reason in
// errorText if that was passed. The text is read inside the handler, where the exception is still
// current.
std::shared_ptr<CPage> CQuenvar::GetComponentPage(const QString& componentKey, QString* errorText) {
    try {
        return CreateComponentPage(componentKey);
    } catch (...) {
        if (errorText)
            *errorText = CurrentException().ToQString();
        return std::make_shared<CErrorPage>();
    }
}
