#pragma once
// Pages that show another page with a small picture in the bottom-right
// corner: CDownloadPage marks a product delivered as a download (a globe
// over a downward arrow), CRetouchingPage an image ordered for retouching
// (a paint brush; opaque once the image has been retouched). Everything but
// the image and its drawing (hash, captions, size, versions, copies,
// contents, fields, attached sources) is the wrapped page's. Customer
// versions are shown unmarked.
//
// The pictures are the resources ":/pages/Download.png" and
// ":/pages/Retouch.png" of this library.
#include "pages/ForwardingPage.h"

#include <array>
#include <memory>

namespace pmvImage {
class BitmapGraphic;
}

class CMarkerPage : public CForwardingPage {
public:
    enum class Marker { Download, Retouch };

    CMarkerPage(CTheDocument* document, PagePtr wrapped, Marker marker, bool opaque);
    ~CMarkerPage() override;

    // The wrapped page's image with the picture over it.
    std::shared_ptr<pmvImage::IImage> GetImage(int kind) override;
    // Draws the marked image, as the page base draws any page's image.
    void Render(RenderDevice& device, int kind, const pmvImage::FrameMapping& mapping, const pmvImage::TPmvFrame& frame,
                const pmvImage::ClipRecord& clip, int flags, int element) override {
        CPage::Render(device, kind, mapping, frame, clip, flags, element);
    }

private:
    std::shared_ptr<pmvImage::IImage> Picture();

    Marker m_marker;
    bool m_opaque;
    bool m_pictureMade = false;
    std::shared_ptr<pmvImage::BitmapGraphic> m_picture;
    std::array<std::shared_ptr<pmvImage::IImage>, 3> m_images;
};

class CDownloadPage : public CMarkerPage {
public:
    CDownloadPage(CTheDocument* document, PagePtr wrapped)
        : CMarkerPage(document, std::move(wrapped), Marker::Download, false) {}
};

class CRetouchingPage : public CMarkerPage {
public:
    // retouched: the image has retouch records already; the picture loses
    // its transparency.
    CRetouchingPage(CTheDocument* document, PagePtr wrapped, bool retouched)
        : CMarkerPage(document, std::move(wrapped), Marker::Retouch, retouched) {}
};

// The picture's square relative to the page: side 0.3 of the shorter side,
// its right edge 0.1 side inside the page's, its bottom 0.2 side above it.
pmvImage::TPmvFrame MarkerFrame(const pmvImage::MeasuredSize& page);
