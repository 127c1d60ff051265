#include "templates/PackImages.h"

#include "imaging/design/Holders.h"
#include "imaging/persistence/ParseList.h"

const QString kDefaultPlaceholder = QStringLiteral("default");
const QString kBitmapPlaceholder = QStringLiteral("bitmap");
const QString kPlatePlaceholder = QStringLiteral("image");

namespace {

constexpr double kMillimetresPerInch = 25.4;
// The holder property that asks for the bitmap placeholder.
const QString kFillProperty = QStringLiteral("fill");
constexpr int kFillBitmap = 1;

// The whole frame of an image, for its parse list.
const pmvImage::Rect kWholeFrame{0, 0, 1, 1};

// Binds a placeholder to every holder of the image (labelled holders are
// bound to their data source and left alone): each holder is replaced in
// its group by a copy that holds the placeholder pick chooses for it.
template <class Pick>
void BindHolders(const DesignImage& image, Pick pick) {
    const std::shared_ptr<pmvImage::ParseList> list = pmvImage::CreateParseList(image, kWholeFrame);
    for (int i = 0; i < list->count(); ++i) {
        const std::shared_ptr<pmvImage::ParseItem> item = list->item(i);
        const auto holder = pmvImage::query<pmvImage::Holder>(item->object());
        if (!holder || pmvImage::query<pmvImage::LabeledHolder>(item->object()))
            continue;
        std::shared_ptr<pmvImage::Composite> group =
                item->parent() ? pmvImage::query<pmvImage::Composite>(item->parent()->object()) : image;
        if (!group)
            continue;
        const auto child = pmvImage::query<pmvImage::Holder>(pmvImage::AddToRenderGroup(group, *item, true));
        child->setImage(pick(*holder));
    }
}

} // namespace

int CPackImages::ChainVersion(const QString& name, Chain chain) {
    CDesignCatalog& packs = m_designs.PackLayouts();
    switch (chain) {
    case Chain::Preview:
        if (packs.HasPreviewVersion(name))
            return VersionPreview;
        break;
    case Chain::Customer:
        if (packs.HasCustomerVersion(name))
            return VersionCustomer;
        break;
    case Chain::Customize:
        if (packs.HasCustomizeVersion(name))
            return VersionCustomize;
        if (packs.HasCustomerVersion(name))
            return VersionCustomer;
        break;
    case Chain::Default:
        break;
    }
    return VersionDefault;
}

DesignImage CPackImages::ChainImage(const QString& name, Chain chain, bool horizontal, bool editable) {
    CDesignCatalog& packs = m_designs.PackLayouts();
    switch (ChainVersion(name, chain)) {
    case VersionPreview:
        return packs.GetPreviewImage(name, horizontal, editable);
    case VersionCustomer:
        return packs.GetCustomerImage(name, horizontal, editable);
    case VersionCustomize:
        return packs.GetCustomizeImage(name, horizontal, editable);
    default:
        return packs.GetOrientedVersionImage(name, horizontal, editable);
    }
}

std::vector<pmvImage::PageItemRecord> CPackImages::ListPackPageItems(const QString& name, int purpose,
                                                                     bool horizontal) {
    CDesignCatalog& packs = m_designs.PackLayouts();
    if (!packs.Contains(name))
        return {};
    const Chain chain = purpose == VersionPreview     ? Chain::Preview
                        : purpose == VersionCustomer  ? Chain::Customer
                        : purpose == VersionCustomize ? Chain::Customize
                                                      : Chain::Default;
    return packs.ListPageItems(name, ChainVersion(name, chain), horizontal);
}

DesignImage CPackImages::GetPackDefaultImage(const QString& name, bool horizontal, bool editable) {
    if (!m_designs.PackLayouts().Contains(name))
        return nullptr;
    return AttachPackLayouts(ChainImage(name, Chain::Default, horizontal, editable));
}

DesignImage CPackImages::GetPackPreviewImage(const QString& name, bool horizontal, bool editable) {
    if (!m_designs.PackLayouts().Contains(name))
        return nullptr;
    return AttachPackLayouts(ChainImage(name, Chain::Preview, horizontal, editable));
}

DesignImage CPackImages::GetPackCustomerImage(const QString& name, bool horizontal, bool editable) {
    if (!m_designs.PackLayouts().Contains(name))
        return nullptr;
    return AttachPackLayouts(ChainImage(name, Chain::Customer, horizontal, editable));
}

DesignImage CPackImages::GetPackCustomizeImage(const QString& name, bool horizontal, bool editable) {
    if (!m_designs.PackLayouts().Contains(name))
        return nullptr;
    return AttachPackLayouts(ChainImage(name, Chain::Customize, horizontal, editable));
}

void CPackImages::ChainSize(const QString& name, Chain chain, bool horizontal, PackImageSize& size) {
    if (!m_designs.PackLayouts().Contains(name))
        return;
    const DesignImage image = chain == Chain::Default ? m_designs.PackLayouts().GetImage(name, false)
                                                      : ChainImage(name, chain, horizontal, false);
    size = GetImageSize(*image);
}

void CPackImages::GetPackDefaultSize(const QString& name, bool horizontal, PackImageSize& size) {
    ChainSize(name, Chain::Default, horizontal, size);
}

void CPackImages::GetPackPreviewSize(const QString& name, bool horizontal, PackImageSize& size) {
    ChainSize(name, Chain::Preview, horizontal, size);
}

void CPackImages::GetPackCustomerSize(const QString& name, bool horizontal, PackImageSize& size) {
    ChainSize(name, Chain::Customer, horizontal, size);
}

void CPackImages::GetPackCustomizeSize(const QString& name, bool horizontal, PackImageSize& size) {
    ChainSize(name, Chain::Customize, horizontal, size);
}

PackImageSize CPackImages::GetImageSize(const pmvImage::IImage& image) {
    PackImageSize size;
    const pmvImage::MeasuredSize measured = image.size();
    if (measured.units == pmvImage::UnitsInch) {
        size.width = static_cast<float>(measured.width);
        size.height = static_cast<float>(measured.height);
    } else if (measured.units == pmvImage::UnitsMillimetre) {
        size.width = static_cast<float>(measured.width / kMillimetresPerInch);
        size.height = static_cast<float>(measured.height / kMillimetresPerInch);
    }
    return size;
}

bool CPackImages::HasPackVersion(const QString& name, int purpose) {
    CDesignCatalog& packs = m_designs.PackLayouts();
    switch (purpose) {
    case VersionPreview:
        return packs.HasPreviewVersion(name);
    case VersionCustomer:
        return packs.HasCustomerVersion(name);
    case VersionCustomize:
        return packs.HasCustomizeVersion(name);
    default:
        return true;
    }
}

bool CPackImages::IsPackVersionOriented(const QString& name, int purpose) {
    return m_designs.PackLayouts().IsVersionOriented(name, purpose);
}

const CCutMarks& CPackImages::GetPackCutMarks(const QString& name) {
    static const CCutMarks none;
    if (!m_designs.PackLayouts().Contains(name))
        return none;
    return m_designs.PackLayouts().GetCutMarks(name);
}

bool CPackImages::IsPlateOriented(const QString& name) {
    return m_designs.Plates().IsVersionOriented(name, VersionDefault);
}

DesignImage CPackImages::MakePlateImage(const QString& name, bool horizontal, bool editable) {
    if (!m_designs.Plates().Contains(name))
        return nullptr;
    const DesignImage plate = m_designs.Plates().GetOrientedVersionImage(name, horizontal, editable);
    const std::shared_ptr<pmvImage::Holder> placeholder = pmvImage::Holder::make();
    plate->defineNamedContent(kPlatePlaceholder, 0, placeholder);
    BindHolders(plate, [&](const pmvImage::Holder&) { return placeholder; });
    return plate;
}

DesignImage CPackImages::AttachPackLayouts(const DesignImage& image) {
    const std::shared_ptr<pmvImage::Holder> byDefault = pmvImage::Holder::make();
    const std::shared_ptr<pmvImage::Holder> bitmap = pmvImage::Holder::make();
    image->defineNamedContent(kDefaultPlaceholder, 0, byDefault);
    image->defineNamedContent(kBitmapPlaceholder, 0, bitmap);
    BindHolders(image, [&](const pmvImage::Holder& holder) {
        return pmvImage::variantInt(holder.namedValue(kFillProperty)) == kFillBitmap ? bitmap : byDefault;
    });
    return image;
}
