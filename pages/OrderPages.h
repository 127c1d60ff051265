#pragma once
// The pages of order administration: the order header sheet printed ahead of
// an order's pages (COrderHeaderPage: the customer, the address, the notes,
// the list of the items) and the strip printed with an order item
// (COrderItemStripPage: its package, shoot and images). Each fills a template
// of its catalogue, looked up by the name the print settings hold, from the
// order's or the item's field source. The two differ in the table below and
// in nothing else:
//
//   | | header | strip |
//   |---|---|---|
//   | object id | order id | order item id |
//   | owned source | COrderInfoSource | COrderItemInfoSource |
//   | catalogue | order headers | order item strips |
//   | GetValue | the owned source only | attached sources, then the owned one |
//   | GetHolderValue | attached sources' values, then the owned one's | the page default |
//   | item walk | the owned source's | none |
#include "document/fields/PictureLoader.h"
#include "pages/Page.h"

#include <array>
#include <memory>

class CDesignCatalog;

class COrderDesignPage : public CPage, public CPictureLoader {
public:
    ~COrderDesignPage() override;

    // MD5 of the kind's prefix, the object id, "," and the design name.
    QByteArray GetHash() override;
    // The catalogue's display name of the design; E_INVALIDARG for a name it
    // does not know.
    QString GetCaption() override;
    // The template's file name without folder and extension.
    QString GetTypeText() override;
    // The design's size in inches (single precision); 0 x 0 for a name the
    // catalogue does not know.
    pmvImage::MeasuredSize GetPageSize() override;
    CCutMarks GetCutMarks() override;
    CDesigns* GetDesigns() override { return m_designs; }
    // Kinds 0, 1 and 2, each built once: the design filled from the page.
    // Null while the catalogue does not know the name; E_UNEXPECTED for any
    // other kind.
    std::shared_ptr<pmvImage::IImage> GetImage(int kind) override;

    // The final pictures of the order's items come from the page's final
    // images.
    std::shared_ptr<pmvImage::IImage> LoadFinalPicture(const QString& imageId, const QString& backgroundId) override;

protected:
    COrderDesignPage(CTheDocument* document, const QString& objectId, const QString& designName, CDesigns* designs,
                     int catalogIndex, const char* hashPrefix, const char* sourceName);

    // The attached sources' text values, in order; the first answer wins.
    bool AskAttached(const QString* object, const QString& field, int flags, VARIANT& result, int kind);
    // Null when the designs are not a template catalogue.
    CDesignCatalog* Catalog();
    bool HasDesign();

    CTheDocument* m_document;
    CDesigns* m_designs;
    QString m_designName;
    QString m_objectId;

private:
    int m_catalogIndex;
    const char* m_hashPrefix;
    const char* m_sourceName;
    std::array<std::shared_ptr<pmvImage::IImage>, 3> m_images;
};

class COrderInfoSource;
class COrderItemInfoSource;

class COrderHeaderPage : public COrderDesignPage {
public:
    // designs: null for the document's catalogue.
    COrderHeaderPage(CTheDocument* document, const QString& orderId, const QString& designName,
                     CDesigns* designs = nullptr);
    ~COrderHeaderPage() override;

    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;
    bool GetHolderValue(const HolderProperties& properties, const QString* object, const QString& field, int flags,
                        VARIANT& result, int kind) override;
    bool IsMultiple() override;
    void ResetIteration() override;
    bool NextItem() override;
    void EndIteration() override;

private:
    std::unique_ptr<COrderInfoSource> m_source;
};

class COrderItemStripPage : public COrderDesignPage {
public:
    COrderItemStripPage(CTheDocument* document, const QString& orderItemId, const QString& designName,
                        CDesigns* designs = nullptr);
    ~COrderItemStripPage() override;

    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;

private:
    std::unique_ptr<COrderItemInfoSource> m_source;
};
