// The composite page's designs: the page design of each version and purpose
// (resized onto the version's paper when it names one), the block and
// main-block designs, each fetched once from its catalogue and kept.
#include "pages/composite/CompositePage.h"

#include "base/errors/Exception.h"
#include "base/archive/Md5.h"
#include "imaging/design/Composite.h"
#include "pages/ContentKeys.h"
#include "templates/DesignCatalog.h"
#include "templates/DesignSets.h"
#include "templates/Designs.h"
#include "templates/layouts/PlacementSpec.h"

namespace {

// The resize modes of a PageResize text; any other stretches.
constexpr std::int32_t kResizeFit = 1;
constexpr std::int32_t kResizeFill = 2;

// A purpose of 0 asks the catalogue for its shared image, any other for one
// the caller may change.
bool Editable(int purpose) {
    return purpose != 0;
}

// A child's frame in the design's units (a relative frame taken over the
// design's size), so that the resize moves it with the design.
pmvImage::TPmvFrame InDesignUnits(const pmvImage::TPmvFrame& frame, const pmvImage::MeasuredSize& design) {
    if (frame.units == pmvImage::UnitsRelative)
        return pmvImage::TPmvFrame::Make(design.units, frame.cx * design.width, frame.cy * design.height,
                                         frame.width * design.width, frame.height * design.height, frame.rotation);
    return frame.ConvertTo(design.units);
}

} // namespace

std::shared_ptr<pmvImage::Composite> CCompositePage::TemplateImage(std::shared_ptr<pmvImage::Composite>* cache,
                                                                   int purpose, const QString& name) {
    std::shared_ptr<pmvImage::Composite>& slot = cache[purpose == 0 ? 0 : 1];
    if (slot)
        return slot;
    CDesignCatalog* catalog = Catalog(CatalogCompositeBlocks);
    if (!catalog || name.isEmpty() || !catalog->Contains(name))
        return nullptr;
    slot = catalog->GetImage(name, Editable(purpose));
    return slot;
}

std::shared_ptr<pmvImage::Composite> CCompositePage::GetBlockDesign(int purpose) {
    return TemplateImage(m_blockDesigns, purpose, m_blockLayout);
}

std::shared_ptr<pmvImage::Composite> CCompositePage::GetMainBlockDesign(int purpose) {
    return TemplateImage(m_mainBlockDesigns, purpose, m_mainBlockLayout);
}

std::shared_ptr<pmvImage::Composite> CCompositePage::GetPageDesign(bool resized, int versionFlag, int purpose) {
    const int index = (purpose == 0 ? 0 : 1) + 2 * (versionFlag == 0 ? 0 : 1) + 4 * (resized ? 1 : 0);
    std::shared_ptr<pmvImage::Composite>& slot = m_pageDesigns[index];
    if (slot)
        return slot;
    CDesignCatalog* catalog = Catalog(CatalogCompositePages);
    if (!catalog || m_pageLayout.isEmpty() || !catalog->Contains(m_pageLayout))
        return nullptr;
    if (!resized) {
        // The rotated version is the template's "Rotated" image, the other
        // its "NonRotated" one.
        slot = catalog->IsVersionOriented(m_pageLayout, VersionDefault)
                       ? catalog->GetOrientedVersionImage(m_pageLayout, versionFlag != 0, Editable(purpose))
                       : catalog->GetImage(m_pageLayout, Editable(purpose));
        return slot;
    }

    const ResizeTransform t = GetResizeTransform(versionFlag);
    const std::shared_ptr<pmvImage::Composite> base = GetPageDesign(false, versionFlag, purpose);
    if (t.IsIdentity()) {
        slot = base;
        return slot;
    }
    if (!base)
        THROW_HR(E_POINTER);
    const auto copy = std::dynamic_pointer_cast<pmvImage::Composite>(base->clone());
    if (!copy)
        THROW_HR(E_POINTER);

    // Downstream caches tell the resized design from its source by a key of
    // the source's key and the transform.
    Md5Context context;
    const QByteArray sourceKey = base->key();
    context.Update(sourceKey.constData(), static_cast<std::size_t>(sourceKey.size()));
    for (const double value : {t.scaleX, t.scaleY, t.offsetX, t.offsetY})
        Md5Double(context, value);
    copy->setKey(Md5Finish(context));

    const pmvImage::MeasuredSize designSize = copy->size();
    std::int32_t mode = 0;
    pmvImage::MeasuredSize target = ParsePlacementSpec(m_resize, mode).ConvertUnits(designSize.units);
    target.rotation = 0;
    copy->setSize(target);
    for (int i = 0; i < copy->childCount(); ++i) {
        const pmvImage::ChildRef child(i);
        copy->setChildFrame(child, t.Map(InDesignUnits(copy->childFrame(child), designSize)));
        pmvImage::ClipRecord record = copy->childPlacement(child);
        if (record.kind == 1 && record.frame.units != pmvImage::UnitsRelative) {
            record.frame = t.Map(record.frame.ConvertTo(designSize.units));
            copy->setChildPlacement(child, record);
        }
    }
    slot = copy;
    return slot;
}

CCompositePage::ResizeTransform CCompositePage::GetResizeTransform(int versionFlag) {
    if (m_resize.isEmpty())
        return {};
    const std::shared_ptr<pmvImage::Composite> base = GetPageDesign(false, versionFlag, 0);
    if (!base)
        return {};
    const pmvImage::MeasuredSize size = base->size();
    if (size.width <= 0 || size.height <= 0)
        return {};
    std::int32_t mode = 0;
    const pmvImage::MeasuredSize target = ParsePlacementSpec(m_resize, mode).ConvertUnits(size.units);
    const auto box =
            pmvImage::TPmvFrame::Make(size.units, target.width / 2, target.height / 2, target.width, target.height, 0);
    pmvImage::TPmvFrame placed = box;
    if (mode == kResizeFit)
        placed = box.FitSize(size);
    else if (mode == kResizeFill)
        placed = box.FillSize(size);
    const auto origin = pmvImage::RotatePoint(placed.cx - placed.width / 2, placed.cy - placed.height / 2, placed.cx,
                                              placed.cy, placed.rotation);
    return {placed.width / size.width, placed.height / size.height, origin.first, origin.second};
}
