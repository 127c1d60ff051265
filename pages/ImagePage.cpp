/*
 * Shows one job image as a page by placing it in a Composite that it fills completely. The page's
 * shape comes from the preview picture and is worked out once in Frame, which GetPageSize and
 * GetImage share, so the composites of all kinds have the same size. GetImage keeps its result per
 * kind, failures included.
 */
#include "pages/ImagePage.h"

#include "document/TheDocument.h"
#include "imaging/design/Composite.h"

namespace {

// The frame a page starts with, and keeps if Frame cannot fit it to a picture.
pmvImage::MeasuredSize RelativeUnitFrame() {
    pmvImage::MeasuredSize frame;
    frame.units = pmvImage::UnitsRelative;
    frame.width = 1;
    frame.height = 1;
    return frame;
}

} // namespace

CImagePage::CImagePage(CTheDocument* document, const QString& imageKey, const QString& backgroundKey, double side)
    : CImagePage(document, imageKey, backgroundKey, ObjectRef(), QString(), side) {}

CImagePage::CImagePage(CTheDocument* document, const QString& imageKey, const QString& backgroundKey,
                       const ObjectRef& owner, const QString& caption, double side)
    : CPage(document), m_imageKey(imageKey), m_backgroundKey(backgroundKey), m_side(side), m_frame(RelativeUnitFrame()),
      m_owner(owner), m_caption(caption) {
    if (!imageKey.isEmpty())
        m_usedImages.insert(imageKey);
}

const pmvImage::MeasuredSize& CImagePage::Frame() {
    if (m_frameFitted || m_side == 0)
        return m_frame;
    // Set before loading, so a picture that is missing or throws is not loaded again at each size
    // request.
    m_frameFitted = true;
    const auto image = LoadHolderImage(m_imageKey, QString(), m_backgroundKey, PageImagePreview);
    if (!image)
        return m_frame;
    pmvImage::MeasuredSize size = image->size();
    // A side of zero gives no proportions to fit into the square.
    if (size.width == 0 || size.height == 0)
        return m_frame;
    // The preview is a reduced copy whose sides are rounded to whole pixels;
    // the picture's own size gives the page its exact shape, so that the
    // final picture fills it without being stretched (and a page made to
    // the picture's pixels has all of them).
    const QSize picture = GetDocument() ? GetDocument()->PeekRenderedImageSize(m_imageKey) : QSize();
    if (size.units == pmvImage::UnitsDevice && !picture.isEmpty()) {
        size.width = picture.width();
        size.height = picture.height();
    }
    // The square is given by its centre and spans 0 to m_side both ways. With a side of 8, a 6000
    // x 4000 picture gives a page of 8 x 5.333 inches; its 400 x 267 preview would have given 8 x
    // 5.34.
    const auto square = pmvImage::TPmvFrame::Make(pmvImage::UnitsInch, m_side / 2, m_side / 2, m_side, m_side, 0);
    const pmvImage::TPmvFrame fitted = square.FitSize(size);
    m_frame.units = fitted.units;
    m_frame.width = fitted.width;
    m_frame.height = fitted.height;
    m_frame.rotation = fitted.rotation;
    return m_frame;
}

pmvImage::MeasuredSize CImagePage::GetPageSize() {
    return Frame();
}

CImagePage::~CImagePage() {
    m_images.clear();
}

std::shared_ptr<pmvImage::IImage> CImagePage::GetImage(int kind) {
    Entry& entry = m_images[kind];
    if (entry.failed)
        return nullptr;
    if (entry.image)
        return entry.image;
    // If this throws, the entry is neither failed nor filled, and the next call tries again; only
    // a null result is remembered as a failure.
    const auto image = LoadHolderImage(m_imageKey, QString(), m_backgroundKey, kind);
    if (!image) {
        entry.failed = true;
        return nullptr;
    }
    const pmvImage::MeasuredSize& frame = Frame();
    auto group = pmvImage::Composite::make();
    group->setSize(frame);
    // Frames are placed by their centre, so half the width and height makes the picture cover the
    // page exactly.
    const auto itemFrame = pmvImage::TPmvFrame::Make(frame.units, frame.width / 2, frame.height / 2, frame.width,
                                                     frame.height, frame.rotation);
    group->addChild(QString(), QString(), itemFrame, pmvImage::ClipRecord(), image);
    entry.image = group;
    return group;
}
