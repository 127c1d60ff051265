#pragma once
// CPackPage_: the common base of the package pages that show one object of
// the job (an image, a family, a folder, a subject). A package is a pack
// layout of the template catalogue filled for that object, optionally
// framed by a plate layout. The base holds the two layouts and the version
// purpose, the production-queue page the page was made from, the owner and
// order the page belongs to, and the page's pose, view, image and
// background; it answers the package, product, order, customer, image and
// layout fields and builds the page's image once per image kind. The page
// kinds fill the holders (GetHolderValue) and add their own fields.
//
// A page stays on the thread that owns its document.
#include "base/TextUtils.h"
#include "document/job/packs/Packs.h"
#include "document/orders/OrderRecords.h"
#include "document/queues/QueuePageRecord.h"
#include "document/model/StoreTypes.h"
#include "document/details/DetailFields.h"
#include "pages/Page.h"

#include <QMap>

#include <map>
#include <memory>
#include <vector>

class CDesignSets;
class CPackImages;
class COrderInfoSource;
class COrderItemInfoSource;

// The versions of a pack layout a page may draw.
enum VersionPurposeKind : int {
    PurposeDefault = 0,
    PurposePreview = 1,
    PurposeCustomer = 2,
    PurposeCustomize = 3,
};

// The pose and view name a page's picture is chosen by.
struct PackPose {
    QString pose;
    QString view;
};

// The name under which an image file beside the pack layout is asked for
// (a holder or field named ".\name"): the layout file's folder and the name;
// empty when the name's rest is absolute or holds "..", so that nothing
// outside that folder is named.
QString PackRelativeFileName(const QString& packPath, const QString& field);

// A holder property converted to the type; the conversion's COM error when
// it does not convert.
VARIANT HolderProperty(const HolderProperties& properties, const QString& name, VARTYPE type);

// The caption of a package page: the name (its ":" included), the layout's
// display name and, with a plate layout, " / " and the plate's.
QString PackPageCaption(const QString& name, const CPacks::PackRecord& pack, const CPacks::PlateLayoutRecord& plate);

// A page digest written as a GUID's 32 upper-case hexadecimal digits.
QString DigestAsGuidText(const QByteArray& digest);

class CPackPage_ : public CPage {
public:
    using ImageRef = std::shared_ptr<pmvImage::IImage>;
    // Implicitly shared, so that a holder can save and put back the map.
    using ImageMap = QMap<QString, ImageRef>;

    // The state of building one image kind of the page.
    struct BuildContext {
        int kind = PageImagePreview;
        bool failed = false;  // no layout image was obtained; later requests answer none
        bool listing = false; // a content listing: holders record their images, load none
        ImageRef layoutImage;
        bool layoutHorizontal = false;
        ImageRef baseImage; // the plate layout filled for the page
        ImageMap mainWithBackground;
        ImageMap mainWithoutBackground;
        std::map<QString, ImageRef> holderImages;   // by the page kind's holder key
        std::map<QString, ImageRef> embeddedImages; // templates in holders, by frame key
        bool rendering = false;                     // the base image or an embedded template is being rendered
        std::set<QString, CaseInsensitiveLess> templatesRendering;
    };

    ~CPackPage_() override;

    QByteArray GetHash() override = 0;
    ImageKeySet GetObjects() override;
    std::set<int> GetPageTypes() override { return {PageTypePackage}; }
    ObjectRef GetOwner() override { return m_owner; }
    QString GetName() override { return m_problem; }
    QString GetImageNumber() override;
    QString GetImageTag() override;
    QString GetCorrections() override;
    QString GetDesignName() override { return m_pack->Name; }
    QString GetDesignDescription() override { return m_pack->DisplayName; }
    QString GetSizeCode() override { return m_pack->SizeCode; }
    QString GetPriceCode() override { return m_pack->PriceCode; }
    QString GetTypeText() override { return m_pack->Name; }
    QString GetTypeDescription() override { return m_pack->Key; }
    bool IsValid() override { return m_problem.isEmpty(); }
    pmvImage::MeasuredSize GetPageSize() override;
    std::shared_ptr<pmvImage::IImage> GetImage(int kind) override;
    bool NeedsPreparation() override;
    void StartPreparation() override;
    bool IsPreparationPending() override;
    bool IsPrepared() override;
    bool PrepareStep(int& step) override;
    void PrepareAll() override;
    CCutMarks GetCutMarks() override;
    int GetVersionPurpose() override { return m_purpose; }
    using CPage::GetContents;
    ImageKeySet GetContents(PageContentsContext& context) override;

    // The embedded pages the preparation applies to; none here.
    virtual std::vector<PagePtr> GetSubPages() { return {}; }
    // Cut marks that embedded holders add; none here.
    virtual CCutMarks GetHolderCutMarks() { return {}; }

    // The package fields; page kinds ask this first.
    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;
    bool GetHolderValue(const HolderProperties& properties, const QString* object, const QString& field, int flags,
                        VARIANT& result, int kind) override;

    const CPacks::PackRecord& PackDefinition() const { return *m_pack; }
    const CPacks::PlateLayoutRecord& PlateDefinition() const { return *m_plate; }
    const QueuePageRecord& QueuePage() const { return *m_record; }

protected:
    // From a production-queue page, by its id or with its record in hand.
    CPackPage_(CTheDocument* document, const QString& queuePageId, int purpose);
    CPackPage_(CTheDocument* document, std::shared_ptr<const QueuePageRecord> record, int purpose);
    // From explicit data; the queue page record stays empty.
    CPackPage_(CTheDocument* document, const ObjectRef& owner, const CPacks::PackRecord& pack,
               const CPacks::PlateLayoutRecord& plate, int purpose);

    // The keys a page kind derives from its object (its picture, home
    // folder, family) are found on first use, so that a page made only for
    // its layout's texts never looks them up. Every operation that reads
    // them calls Resolve first.
    void Resolve();
    virtual void FindKeys() {}
    // The pose, view, background, texts and picture the queue page's
    // record gives the page of its own object.
    void TakeRecordContents();
    // The picture the page was made with; else FindKeys finds it.
    void GivePicture(const QString& imageKey) {
        m_givenImage = imageKey;
        m_imageGiven = true;
    }

    // Field answers for the page kinds; each is true when it knew the field.
    bool GetCustomerValue(const QString& field, VARIANT& result, int kind);
    bool GetImageValue(const QString& field, VARIANT& result, int kind);
    bool GetLayoutValue(const QString& field, VARIANT& result, int kind);
    bool GetRelativeValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind);
    // The package part of the page's identity.
    void HashPackFields(Md5Context& context);

    // A job image for a holder (placement corrected when the options ask),
    // which joins the page's used images.
    ImageRef LoadImage(int kind, const QString& imageKey, const QString& viewCode, const QString& backgroundKey);
    // The page's main image for a view ("": the page's view).
    ImageRef GetViewImage(BuildContext& context, const QString& viewName, bool withBackground);
    // The base image, else the main image.
    ImageRef GetBaseImage(BuildContext& context);
    void AddEmbeddedDesign(const QString& name) { m_embeddedDesigns.insert(name); }
    CPacks* GetPacks();
    // The catalogue's per-kind catalogues; E_INVALIDARG without one.
    CDesignSets& DesignSets();
    // The code of a view name in the job's view sets; empty for none.
    QString ViewCode(const QString& viewName);
    // The page kind's way to load the details of its object.
    virtual void LoadDetails() {}

    // The "views" property read as a list: the first listed view with a
    // code, and its code; both empty when none has one.
    void ChooseView(const HolderProperties& properties, QString& viewName, QString& viewCode);
    // Renders a template into the context with the rendering flag set and
    // the name among the templates being rendered.
    void RenderEmbedded(BuildContext& context, const ImageRef& image, const QString& name, bool final);

    QString m_problem;
    int m_prepareCursor = 0;
    QString m_packName;
    QString m_plateName;
    // Shared with the queue's page cache, which never changes it in place;
    // one empty record for the pages made from explicit data.
    std::shared_ptr<const QueuePageRecord> m_record;
    int m_purpose = PurposeDefault;
    ObjectRef m_owner;
    KeptRecord<CPacks::PackRecord> m_pack;
    KeptRecord<CPacks::PlateLayoutRecord> m_plate;
    QString m_pose;
    QString m_view;
    QString m_imageKey;
    QString m_givenImage;
    bool m_imageGiven = false;
    bool m_keysFound = false;
    QString m_backgroundKey;
    QString m_folderKey;
    QString m_familyKey;
    std::map<int, PoseSet> m_poses; // by object kind; pose pages fill it on first use
    bool m_posesFound = false;
    OrderItemTexts m_pageTexts;
    std::unique_ptr<COrderInfoSource> m_orderSource;
    std::unique_ptr<COrderItemInfoSource> m_orderItemSource;
    std::map<int, std::unique_ptr<BuildContext>> m_contexts;
    DetailsFields m_detailFields;
    DetailsValues m_detailValues;
    bool m_detailsLoaded = false;
    BuildContext* m_current = nullptr;
    std::set<QString, CaseInsensitiveLess> m_embeddedDesigns;

private:
    // The layout GetPageSize made for its size, until a build takes it.
    ImageRef m_spareLayout;
    bool m_spareHorizontal = false;

    // The purpose the layout has a version for and the problem of a name the
    // job's templates do not know.
    void CheckLayouts(bool packKnown, bool plateKnown);
    ImageRef Build(BuildContext& context);
    void MakeBaseImage(BuildContext& context);
    bool IsHorizontal(BuildContext& context);
    ImageRef LayoutImage(bool horizontal, bool final);
    QString CustomerKey();
};
