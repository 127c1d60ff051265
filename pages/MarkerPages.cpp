/*
 * Lays a small picture from the library's resources over the image of a wrapped page. GetImage
 * takes size and image from the wrapped page, combines them with the picture in a Composite and
 * keeps one result per image kind. The picture itself is loaded once and shared by the kinds; if
 * it cannot be loaded, the page appears unmarked instead of failing.
 */
#include "pages/MarkerPages.h"

#include "imaging/design/Composite.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Graphics.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>

namespace {

// The version purpose of pages shown to customers, which carry no marker.
constexpr int kCustomerVersion = 2;

// The frame that covers the whole page, given by its centre as TPmvFrame::Make expects.
pmvImage::TPmvFrame PageItemFrame(const pmvImage::MeasuredSize& page) {
    return pmvImage::TPmvFrame::Make(page.units, page.width / 2, page.height / 2, page.width, page.height,
                                     page.rotation);
}

QString ResourceName(CMarkerPage::Marker marker) {
    return marker == CMarkerPage::Marker::Download ? QStringLiteral(":/pages/Download.png")
                                                   : QStringLiteral(":/pages/Retouch.png");
}

} // namespace

// Resources of a static library are registered by hand, outside any
// namespace.
static void InitMarkerResources() {
    Q_INIT_RESOURCE(markers);
}

// On an unrotated 10 x 8 page the side is 2.4 and the centre lies at (8.56, 6.32), so the picture
// ends at 9.76 across and 7.52 down.
pmvImage::TPmvFrame MarkerFrame(const pmvImage::MeasuredSize& page) {
    const double side = std::min(page.width * 0.3, page.height * 0.3);
    const pmvImage::MeasuredPoint corner = PageItemFrame(page).GetBottomRight();
    return pmvImage::TPmvFrame::Make(page.units, corner.x - side / 2 - 0.1 * side, corner.y - side / 2 - 0.2 * side,
                                     side, side, 0);
}

CMarkerPage::CMarkerPage(CTheDocument* document, PagePtr wrapped, Marker marker, bool opaque)
    : CForwardingPage(document, std::move(wrapped), "CMarkerPage: no page to wrap"), m_marker(marker),
      m_opaque(opaque) {
    // Asks the base for the page, because the parameter has already been moved from.
    if (!WrappedPage())
        throw std::invalid_argument("CMarkerPage: no page to wrap");
}

CMarkerPage::~CMarkerPage() {
    for (auto& image : m_images)
        image.reset();
    m_picture.reset();
}

std::shared_ptr<pmvImage::IImage> CMarkerPage::Picture() {
    // After a failed first attempt m_picture exists without a bitmap; the check turns that into
    // null, so no empty graphic is added to a page and the resource is not read again.
    if (m_pictureMade)
        return m_picture && m_picture->bitmap() ? m_picture : nullptr;
    m_pictureMade = true;
    m_picture = pmvImage::BitmapGraphic::make();
    // Must come before the resource is opened: until it is registered, QFile does not find the
    // path.
    InitMarkerResources();
    QFile resource(ResourceName(m_marker));
    if (!resource.open(QIODevice::ReadOnly))
        return nullptr;
    QByteArray bytes = resource.readAll();
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    auto bitmap = pmvImage::Dib::make();
    if (!bitmap->loadStream(stream).isOk())
        return nullptr;
    if (m_opaque)
        bitmap->removeAlpha();
    m_picture->setBitmap(bitmap);
    return m_picture;
}

std::shared_ptr<pmvImage::IImage> CMarkerPage::GetImage(int kind) {
    // The kind is also the index into m_images, so it is checked before use.
    if (kind < PageImagePreview || kind > PageImageFinal)
        return nullptr;
    const pmvImage::MeasuredSize size = Wrapped().GetPageSize();
    std::shared_ptr<pmvImage::IImage>& entry = m_images[static_cast<std::size_t>(kind)];
    if (entry)
        return entry;
    const auto wrapped = Wrapped().GetImage(kind);
    // A missing image is not remembered; the next call asks the wrapped page again.
    if (!wrapped)
        return nullptr;
    auto group = pmvImage::Composite::make();
    group->setSize(size);
    group->addChild(QString(), QString(), PageItemFrame(size), pmvImage::ClipRecord(), wrapped);
    if (Wrapped().GetVersionPurpose() != kCustomerVersion) {
        if (const auto picture = Picture())
            group->addChild(QString(), QString(), MarkerFrame(size), pmvImage::ClipRecord(), picture);
    }
    // The stored composite is final: a later change of the wrapped page's image or version purpose
    // does not show in it.
    entry = group;
    return group;
}
