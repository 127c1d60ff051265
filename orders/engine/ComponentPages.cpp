/*
 * Turns the key of an ordered component into a page. Create finds the component's row in the tree
 * given at construction or else in the database, determines the job that holds the item's target,
 * opens it through the job cache, builds the page for the product type and wraps it so that job
 * and document stay alive with it. Most failures on the way are thrown as exceptions. Create lets
 * them through to its caller, while Get turns them into an error page and a text.
 */
#include "orders/engine/ComponentPages.h"

#include "base/errors/OperatorExplainedError.h"
#include "base/options/Options.h"
#include "document/JobBackend.h"
#include "document/TheDocument.h"
#include "document/fields/OrderItemInfoSource.h"
#include "orders/engine/QuenvarDetailColumns.h"
#include "orders/engine/QuenvarJobBackends.h"
#include "orders/engine/QuenvarSettings.h"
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
#include "print/PrintEngine.h"
#include "templates/DesignCatalog.h"
#include "templates/Designs.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Marked as never returning, so that callers with a result, such as the default case of the
// product target switch, need no return after it.
[[noreturn]] void FailComponentPage(const char* text) {
    throw std::runtime_error(text);
}

// A component key is the decimal text of its row id; anything else names
// no component.
bool IsComponentRowId(const QString& key) {
    // 4294967295, the largest id accepted, has ten digits. The limit also keeps the conversion
    // below from overflowing.
    if (key.isEmpty() || key.size() > 10)
        return false;
    // Checked by hand because toULongLong alone would also take surrounding spaces or a plus sign.
    for (const QChar c : key)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // Ten digits can still be too large: 9999999999 gets this far and is refused.
    return key.toULongLong() <= 0xFFFFFFFFull;
}

// Follows the keys from component to item to order. The row is filled only after all three are
// found, so on false it is as the caller left it.
bool ComponentRowFromTree(const QuenvarOrderTree& tree, const QString& key, QuenvarComponentRow& row) {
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

// The option "version" (any case) overrides the product's version code.
QString ProductVersionCode(const QString& versionCode, const QMap<QString, QString>& options) {
    // An option that is present but empty still wins; the code is then empty and the callers
    // choose no version.
    const auto found = options.find(QStringLiteral("version"));
    return found != options.end() ? found.value() : versionCode;
}

// The first key set wins, in the order subject, family, folder, ticket, so an item with both a
// subject and a family counts as the subject's. An item with none gives the default reference,
// which FindItemTargetJob tests for.
ObjectRef ItemTargetOf(const QuenvarItemEntry& item) {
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
        FailComponentPage("Empty template name");
    CPacks* packs = designs ? designs->GetPacks() : nullptr;
    if (!packs)
        throw std::runtime_error(QStringLiteral("Template '%1' not found").arg(component.TemplateCode).toStdString());
    // The template code is tried as a pack's own name first and only then looked up as a code. An
    // empty name after that means that nothing matched.
    if (!packs->HasPack(PackRef{-1, name}))
        name = packs->CountPacksByCode(name).second;
    if (name.isEmpty())
        throw std::runtime_error(QStringLiteral("Template '%1' not found").arg(component.TemplateCode).toStdString());

    CTemplateDesigns* catalogue = CTemplateDesigns::Of(designs);
    // A template with several layouts is built through the family creator and so needs a family.
    // For a subject the family is looked up, but the subject remains the owner. An item that has
    // only a folder or a ticket ends in the failure below.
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
            FailComponentPage("Unable to find family");
        const CFamilyPageCreator creator(&document, family, QString(), designs, name, itemLayout);
        if (!creator.IsValid())
            FailComponentPage("Failed to create family creator");
        return std::shared_ptr<CPage>(creator.CreatePage(0, owner));
    }

    const CPacks::PackRecord pack = packs->GetPack(PackRef{-1, name});
    // The layout is chosen in steps: the order's "item" option, else the pack's default, and
    // whichever it is may be a name or a code.
    if (itemLayout.isEmpty())
        itemLayout = pack.DefaultItem;
    if (!packs->HasPlateLayout(PackRef{-1, itemLayout}))
        itemLayout = packs->CountPlateLayoutsByCode(itemLayout).second;
    // An empty layout name is never asked for; the page then gets an empty plate record.
    const CPacks::PlateLayoutRecord plate =
            itemLayout.isEmpty() ? CPacks::PlateLayoutRecord() : packs->GetPlateLayout(PackRef{-1, itemLayout});

    const QString& image = component.ImageID;
    const QString& background = component.BackgroundID;
    const ObjectRef noOwner;
    if (!item.SubjectID.isEmpty()) {
        // Here 0 is the subject itself, 2 its home folder and 5 its family; other targets are
        // refused.
        switch (component.ProductTarget) {
        case 0:
            if (!image.isEmpty())
                return std::make_shared<CPackPageItem>(&document, item.SubjectID, noOwner, image, background, pack,
                                                       plate, item.Texts, 0);
            // Without an image of its own the component passes a default pose in the image's
            // place.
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
            // No exception here: the null travels back to Create, which reports that the page
            // could not be created.
            if (object.key.isEmpty())
                return nullptr;
            // Unlike the subject's own page, this one is given neither the component's image nor
            // the item's texts.
            return std::make_shared<CPackPage>(&document, object, noOwner, PackPose(), background, pack, plate, 0);
        }
        default:
            FailComponentPage("Invalid product target");
        }
    }
    if (!item.FamilyID.isEmpty()) {
        // For an item of a family, 0 and 5 both mean that family. Target 2, a folder, is an error
        // here although a subject's item allows it.
        if (component.ProductTarget != 0 && component.ProductTarget != 5)
            FailComponentPage("Product is not family target");
        if (!image.isEmpty())
            return std::make_shared<CPackPageFamily>(&document, item.FamilyID, noOwner, image, background, pack, plate,
                                                     item.Texts, 0);
        return std::make_shared<CPackPageFamily>(&document, item.FamilyID, noOwner, PackPose(), background, pack, plate,
                                                 item.Texts, 0);
    }
    if (!item.FolderID.isEmpty()) {
        // The same rule for folders: 0 and 2 are accepted, 5 is not.
        if (component.ProductTarget != 0 && component.ProductTarget != 2)
            FailComponentPage("Product is not folder target");
        if (!image.isEmpty())
            return std::make_shared<CPackPageFolder>(&document, item.FolderID, noOwner, image, background, pack, plate,
                                                     item.Texts, 0);
        return std::make_shared<CPackPageFolder>(&document, item.FolderID, noOwner, PackPose(), background, pack, plate,
                                                 item.Texts, 0);
    }
    // Reached only by items without subject, family or folder, such as those with just a ticket.
    // The page rests on the component's image and background alone.
    return std::make_shared<CPackPageImage>(&document, image, background, noOwner, PackPose(), pack, plate, 0);
}

// The image of an image or retouching component: its own, else the primary
// image of the item's subject, family or folder.
QString ComponentImage(CTheDocument& document, const QuenvarComponentRow& row) {
    QString image = row.Component.ImageID;
    const QuenvarItemEntry& item = row.Item;
    if (image.isEmpty()) {
        // Only the first key set is asked. A subject without a primary image does not fall back to
        // its family's, but ends in the failure below.
        if (!item.SubjectID.isEmpty())
            image = document.GetSubjectPrimaryImage(item.SubjectID);
        else if (!item.FamilyID.isEmpty())
            image = document.GetFamilyPrimaryImage(item.FamilyID);
        else if (!item.FolderID.isEmpty())
            image = document.GetFolderPrimaryImage(item.FolderID);
    }
    if (image.isEmpty())
        FailComponentPage("Unable to find image");
    return image;
}

} // namespace

ComponentPages::ComponentPages(std::shared_ptr<sql::Server> connection, const QuenvarOrderTree* tree)
    : m_connection(std::move(connection)), m_tree(tree), m_jobCache(TheQuenvarSettings().OpenJobCacheSize) {}

ComponentPages::~ComponentPages() = default;

// The single place a component's row is read; the tree's rows are the ones
// the screen shows.
QuenvarComponentRow ComponentPages::LoadRow(const QString& componentKey) {
    // Every failure in this method returns an empty row instead of throwing, and Create recognises
    // it by an order id of 0.
    QuenvarComponentRow row;
    if (m_tree && m_tree->components.count(componentKey) != 0) {
        // A component that is in the tree but lacks its item or order there counts as not found;
        // the database is not tried for it.
        if (!ComponentRowFromTree(*m_tree, componentKey, row))
            return QuenvarComponentRow();
        return row;
    }
    if (!IsComponentRowId(componentKey))
        return row;
    const quint64 id = componentKey.toULongLong();
    try {
        QuenvarOrderTree tree;
        QuenvarDetailColumns columns(m_connection);
        // The loaded component is looked up by the id written afresh, not by the key passed in:
        // "0042" passes the check above, but its row is sought as "42".
        if (!columns.LoadComponent(id, tree) || !ComponentRowFromTree(tree, QString::number(id), row))
            return QuenvarComponentRow();
    } catch (...) {
        // Database errors end here too, so Create reports them like a component that does not
        // exist.
        return QuenvarComponentRow();
    }
    return row;
}

// A qualifier that names a page decides, and only then is a version looked for. Without a
// qualifier, or with one that finds nothing, the first page listed for the subject is taken and
// any version code is ignored. Two empty strings mean that there is no page.
QPair<QString, QString> ComponentPages::ResolveCompositePage(CTheDocumentImpl& job, const QString& subjectId,
                                                             const QString& versionCode, const QString& qualifier,
                                                             const QMap<QString, QString>& options) {
    const QString pageId = qualifier.isEmpty() ? QString() : job.Composites().FindCompositePage(qualifier);
    if (!pageId.isEmpty()) {
        const QString code = ProductVersionCode(versionCode, options);
        const QString key =
                code.isEmpty() ? QString() : job.Composites().GetCompositeVersions(pageId).FindKeyByCode(code);
        return {pageId, key};
    }
    const IdList pages = job.Composites().GetCompositePagesFor(subjectId);
    return {pages.isEmpty() ? QString() : pages.first(), QString()};
}

// Follows the same order as ResolveCompositePage, but the version is a number, and 0 stands for no
// version chosen.
QPair<QString, int> ComponentPages::ResolveGroupPage(CTheDocumentImpl& job, const QString& subjectId,
                                                     const QString& versionCode, const QString& qualifier,
                                                     const QMap<QString, QString>& options) {
    const QString pageId = qualifier.isEmpty() ? QString() : job.GroupPages().FindGroupPage(qualifier);
    if (!pageId.isEmpty()) {
        const QString code = ProductVersionCode(versionCode, options);
        const int version = code.isEmpty() ? 0 : job.GroupPages().GetGroupPageVersions(pageId).FindByCode(code);
        return {pageId, version};
    }
    const IdList pages = job.GroupPages().GetGroupPagesFor(subjectId);
    return {pages.isEmpty() ? QString() : pages.first(), 0};
}

int ComponentPages::FindItemTargetJob(const QString& itemId, const QuenvarItemEntry& item, OrderItemPlace& place) {
    // The back-end used for looking up places is made on first need and kept for later calls,
    // apart from the jobs in the cache.
    if (!m_jobFinder)
        m_jobFinder = QuenvarNewBackend(m_connection);
    const ObjectRef target = ItemTargetOf(item);
    // Asked for even when the item has no target, because Create hands the place on to the order
    // item's field source.
    place = m_jobFinder->Orders().GetOrderItemPlace(itemId, target);
    // An item without a target belongs to the job named in its own row. Otherwise the job found
    // for the target counts, even if the item's row names another.
    return target.kind == ObjectKindNone ? item.JobID : place.targetJobId;
}

// Returns null when the job cannot be opened, where AcquireJob throws. Both go through the same
// cache, so a job opened by one can serve the other.
std::shared_ptr<CTheDocumentImpl> ComponentPages::OpenJob(int jobId) {
    const std::shared_ptr<sql::Server> connection = m_connection;
    // The loader captures a local by reference, so it may run only during this call and must not
    // be kept by the cache.
    return m_jobCache.Acquire(jobId, [&connection](int id) {
        std::shared_ptr<CTheDocumentImpl> opened = QuenvarNewBackend(connection);
        return OpenSqlJob(*opened, id, OpenJobReloadTemplates) ? opened : nullptr;
    });
}

std::shared_ptr<CTheDocumentImpl> ComponentPages::AcquireJob(int jobId) {
    // Tells two causes of a null job apart: the loader ran and could not open the job, or the
    // cache gave nothing for another reason.
    bool openFailed = false;
    const std::shared_ptr<CTheDocumentImpl> job = m_jobCache.Acquire(jobId, [&](int id) {
        std::shared_ptr<CTheDocumentImpl> backend = QuenvarNewBackend(m_connection);
        if (OpenSqlJob(*backend, id, OpenJobReloadTemplates))
            return backend;
        openFailed = true;
        // Spelled out as a typed null because both returns of the lambda must have the same type;
        // a bare nullptr would not compile.
        return std::shared_ptr<CTheDocumentImpl>();
    });
    if (openFailed)
        FailComponentPage("Unable to open job");
    if (!job)
        FailComponentPage("Unable to retrieve job from cache");
    return job;
}

namespace {

// The page of the row's product on the job's document; null for a product
// type that has none.
std::shared_ptr<CPage> MakeComponentProductPage(CTheDocumentImpl& job, CTheDocument& document,
                                                const QuenvarComponentRow& row) {
    const QuenvarItemEntry& item = row.Item;
    const QuenvarComponent& component = row.Component;
    const ObjectRef target = ItemTargetOf(item);
    switch (component.ProductType) {
    case ProductTypeTemplatePackage:
        return MakePackagePage(document, document.GetDesigns(), row);
    case ProductTypeComposite: {
        const auto [pageId, versionKey] = ComponentPages::ResolveCompositePage(
                job, item.SubjectID, component.ProductVersionCode, item.CompositeQualifier, component.ProductOptions);
        if (pageId.isEmpty())
            FailComponentPage("Unable to find composite page");
        auto composite = std::make_shared<CCompositePage>(&document, CompositePageKeys{pageId, versionKey},
                                                          component.ProductSpecialize);
        composite->SetOwner(target);
        // Where the page has versions by subject, the item's subject is shown: found third in the
        // list, it selects version 2. A subject that is not listed leaves the selection as it was.
        if (composite->HasSubjectVersions()) {
            const std::vector<QString>& subjects = composite->GetVersionSubjects();
            const auto found = std::find(subjects.begin(), subjects.end(), item.SubjectID);
            if (found != subjects.end())
                composite->SelectVersion(static_cast<int>(found - subjects.begin()));
        }
        return composite;
    }
    case ProductTypeGroup: {
        const auto [pageId, version] = ComponentPages::ResolveGroupPage(
                job, item.SubjectID, component.ProductVersionCode, item.GroupQualifier, component.ProductOptions);
        if (pageId.isEmpty())
            FailComponentPage("Unable to find group page");
        auto group =
                std::make_shared<CGroupPage>(&document, GroupPageRef{pageId, version}, component.ProductSpecialize);
        // The owner is the item's target, which may be a family or folder, while the page itself
        // was resolved by the subject's key.
        group->SetOwner(target);
        return group;
    }
    case ProductTypeImage:
    case ProductTypeRetouching: {
        const QString image = ComponentImage(document, row);
        auto imagePage = std::make_shared<CImagePage>(&document, image, component.BackgroundID,
                                                      GetOptions().ViewSizeHeight / 2.0);
        // Both product types start from the same image page; retouching wraps it in a further page
        // that is also told whether the image has retouches.
        if (component.ProductType == ProductTypeImage)
            return imagePage;
        return std::make_shared<CRetouchingPage>(&document, imagePage, document.HasImageRetouches(image));
    }
    default:
        return nullptr;
    }
}

} // namespace

// The order of steps matters: the row names the item, the item leads to the job, and the document
// needs the open job. A failure at any step throws, so the result is never null.
std::shared_ptr<ComponentPage> ComponentPages::Create(const QString& componentKey) {
    const QuenvarComponentRow row = LoadRow(componentKey);
    if (row.Order.OrderID == 0)
        FailComponentPage("Unable to LoadForComponent()");
    const QuenvarComponent& component = row.Component;

    // The item's place is read with its job: its field source takes it.
    OrderItemPlace place;
    // This call also fills the place, so it must come before the field sources are added.
    const int jobId = FindItemTargetJob(component.ItemKey, row.Item, place);
    if (jobId == 0)
        FailComponentPage("Unable to find job-id");
    const std::shared_ptr<CTheDocumentImpl> job = AcquireJob(jobId);
    const std::shared_ptr<CTheDocument> document = QuenvarDocumentOver(job);

    const std::shared_ptr<CPage> page = MakeComponentProductPage(*job, *document, row);
    if (!page)
        FailComponentPage("Unable to create page");
    // Like the pages, this source gets only a bare pointer to the document. The wrapper returned
    // below holds the document, so the inner page must not be used without it.
    page->AddInfoSource(std::make_shared<COrderItemInfoSource>(document.get(), component.ItemKey, place, QString()));
    page->AddInfoSource(std::make_shared<ComponentInfoSource>(component));
    // Only the tree knows the component's place in its order. A row read from the database alone
    // gets 0 and its captions start with "1 - "; an index of 2 gives "3 - ".
    const int index = m_tree && m_tree->components.count(componentKey) != 0 ? component.Index : 0;
    return std::make_shared<ComponentPage>(job, document, page, index);
}

// The result is never null, so success cannot be told from the pointer. The error text is written
// only on failure and only if asked for; a caller who wants to test it must clear it beforehand.
std::shared_ptr<CPage> ComponentPages::Get(const QString& componentKey, QString* errorText) {
    try {
        return Create(componentKey);
    } catch (...) {
        // A server away is told in the operator's words (the technical text
        // goes to the log).
        if (errorText)
            *errorText = CurrentOperatorText();
        return std::make_shared<ComponentErrorPage>();
    }
}
