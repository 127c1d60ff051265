#pragma once
// CPacksPageCollage: the page of a collage pack, one pack layout showing the
// pictures of several objects of the job (a family's members, a folder's
// subjects ...) with their texts. The pictures are loaded once per image
// kind before the layout is filled: holes without "index" take them in hole
// order, "index" n the n-th, "main" the shown object's picture. A folder's
// own picture among them becomes the main one. Texts of one object are
// asked as "#n:field" (#0 the shown object).
//
// A page stays on the thread that owns its document.
#include "document/queues/QueuePageRecord.h"
#include "pages/pack/PackPage.h"

#include <map>
#include <memory>
#include <vector>

class CPacksPageCollage : public CPage {
public:
    // From a production-queue page; the purpose is the default one.
    CPacksPageCollage(CTheDocument* document, const QString& queuePageId);
    CPacksPageCollage(CTheDocument* document, const QueuePageRecord& record);
    // From a list of objects, kept in the order given.
    CPacksPageCollage(CTheDocument* document, const ObjectRef& shown, const QueuePageContent& objects,
                      int collageNumber, const ObjectRef& owner, const CPacks::PackRecord& pack,
                      const CPacks::PlateLayoutRecord& plate, int purpose);
    ~CPacksPageCollage() override;

    QByteArray GetHash() override;
    std::set<int> GetPageTypes() override { return {PageTypePackage}; }
    ObjectRef GetOwner() override { return m_shown; }
    QString GetCaption() override;
    QString GetImageNumber() override { return m_number; }
    QString GetImageTag() override { return m_number; }
    QString GetTitle() override;
    QString GetTypeText() override { return m_pack->Name; }
    QString GetTypeDescription() override { return m_pack->Key; }
    // The layout the collage draws is its design, as for a pack page.
    QString GetDesignName() override { return m_pack->Name; }
    QString GetDesignDescription() override { return m_pack->DisplayName; }
    QString GetSizeCode() override { return m_pack->SizeCode; }
    QString GetPriceCode() override { return m_pack->PriceCode; }
    int GetVersionPurpose() override { return m_purpose; }
    pmvImage::MeasuredSize GetPageSize() override;
    std::shared_ptr<pmvImage::IImage> GetImage(int kind) override;
    CCutMarks GetCutMarks() override;

    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;
    bool GetHolderValue(const HolderProperties& properties, const QString* object, const QString& field, int flags,
                        VARIANT& result, int kind) override;

    // The picture of an object for a pose (empty: its primary one); empty
    // for none. std::invalid_argument for kinds other than none, folder,
    // subject, family and image.
    QString ImageOf(const ObjectRef& object, const QString& pose);

    ImageKeySet GetObjects() override;

    // The objects in the order shown (a family's members sorted as the
    // family orders them), their pictures, the main picture and the folder
    // all pictures share; found on first use.
    const QueuePageContent& Objects() {
        Resolve();
        return m_objects;
    }
    const QStringList& ImageKeys() {
        Resolve();
        return m_imageKeys;
    }
    const QString& MainImageKey() {
        Resolve();
        return m_mainImage;
    }
    const QString& CommonFolder() {
        Resolve();
        return m_commonFolder;
    }

protected:
    using ImageRef = std::shared_ptr<pmvImage::IImage>;
    struct Context {
        int kind = PageImagePreview;
        bool failed = false;
        ImageRef layout;
        std::vector<ImageRef> images;
        ImageRef main;
        bool horizontal = false;
        int next = 0;
    };

    // Loads the pictures of the context's kind.
    void LoadImages(Context& context);
    // The layout image for the purpose and orientation; null when the
    // catalogue has none.
    ImageRef LayoutImage(bool horizontal, bool final);

    Context* m_current = nullptr;

private:
    // std::invalid_argument for a shown object or objects ImageOf cannot
    // answer for.
    void CheckObjects();
    // Finds the pictures, the members' order and the common folder once.
    void Resolve();
    void Init();
    CInfoSource* ObjectSource(const ObjectRef& object);
    // "#n": the source of collage object n; null when there is none.
    CInfoSource* NumberedSource(const QString& object);
    bool PackValue(const QString& field, VARIANT& result, int kind);
    bool AnswerImage(const QString& imageKey, VARIANT& result);

    int m_purpose = 0;
    bool m_resolved = false;
    bool m_sortMembers = false; // a queue page's family members
    ObjectRef m_shown;
    QueuePageContent m_objects;
    QString m_mainImage;
    QString m_pose;
    QStringList m_imageKeys;
    QStringList m_imageViews;
    QString m_extraText;
    QString m_commonFolder;
    QString m_number;
    ObjectRef m_owner;
    KeptRecord<CPacks::PackRecord> m_pack;
    KeptRecord<CPacks::PlateLayoutRecord> m_plate;
    // The sources of the objects asked by number and of the owner, made on
    // first use.
    std::map<std::pair<int, QString>, std::shared_ptr<CInfoSource>> m_objectSources;
    std::map<int, std::unique_ptr<Context>> m_contexts;
};

// A collage number written in base 32 ("0"-"9", "A"-"V"); 0 gives "".
QString CollageNumberText(int number);
