#pragma once
// CDesignSets: the sixteen per-kind catalogues of a template catalogue, its
// pack collection, and what its last scan found: the folders it entered
// and the templates found in each (read by the template report and the page
// builders).
#include "document/job/packs/Packs.h"
#include "templates/DesignCatalog.h"
#include "templates/DesignHeader.h"

#include <array>

// The catalogues by index; 4, 5, 10 and 11 stay empty.
enum DesignCatalogIndex : int {
    CatalogPackLayouts = 0,     // kind 0
    CatalogPlates = 1,          // kinds 1 and 2 together
    CatalogPackPlates = 2,      // kind 1
    CatalogSizedPackPlates = 3, // kind 2
    CatalogGroupPages = 6,      // kind 4
    CatalogCompositePages = 7,  // kind 5
    CatalogCompositeBlocks = 8, // kind 6
    CatalogCompositeBoards = 9, // kind 7
    CatalogSheetLayouts = 12,   // kind 10
    CatalogOrderItemStrips = 13,
    CatalogOrderHeaders = 14,
    CatalogPackages = 15, // kind 13
};
constexpr int kDesignCatalogCount = 16;

class CDesignSets {
public:
    explicit CDesignSets(CDesigns* packsOwner) : m_packs(packsOwner) {}
    virtual ~CDesignSets() = default;
    CDesignSets(const CDesignSets&) = delete;
    CDesignSets& operator=(const CDesignSets&) = delete;

    // The folders of the last scan, in the order it entered them.
    virtual QStringList GetSetNames() const { return {}; }
    virtual int GetSetSize(int /*folder*/) const { return 0; }
    // Empty when the folder has no templates; item stays below the set size.
    virtual QString GetSetItemPath(int /*folder*/, int /*item*/) const { return {}; }
    // The empty header (kind -1) when the folder has no templates.
    virtual DesignHeader GetSetItemHeader(int /*folder*/, int /*item*/) const { return {}; }

    CDesignCatalog& Catalog(int index) { return m_catalogs.at(static_cast<size_t>(index)); }
    const CDesignCatalog& Catalog(int index) const { return m_catalogs.at(static_cast<size_t>(index)); }

    CDesignCatalog& PackLayouts() { return Catalog(CatalogPackLayouts); }
    CDesignCatalog& Plates() { return Catalog(CatalogPlates); }
    CDesignCatalog& PackPlates() { return Catalog(CatalogPackPlates); }
    CDesignCatalog& SizedPackPlates() { return Catalog(CatalogSizedPackPlates); }
    CDesignCatalog& GroupPages() { return Catalog(CatalogGroupPages); }
    CDesignCatalog& CompositePages() { return Catalog(CatalogCompositePages); }
    CDesignCatalog& CompositeBlocks() { return Catalog(CatalogCompositeBlocks); }
    CDesignCatalog& CompositeBoards() { return Catalog(CatalogCompositeBoards); }
    CDesignCatalog& SheetLayouts() { return Catalog(CatalogSheetLayouts); }
    CDesignCatalog& OrderItemStrips() { return Catalog(CatalogOrderItemStrips); }
    CDesignCatalog& OrderHeaders() { return Catalog(CatalogOrderHeaders); }
    CDesignCatalog& Packages() { return Catalog(CatalogPackages); }

protected:
    std::array<CDesignCatalog, kDesignCatalogCount> m_catalogs;
    CPacks m_packs;
};
