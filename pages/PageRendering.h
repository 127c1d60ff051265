#pragma once
// Where pages meet render devices: a page's final image onto paper
// (printers, PDF files) or into a bitmap with its index line, a thumbnail
// with a frame and a folded corner, and the preview bitmap of a print-job
// file. All run on the thread that owns the device.
#include "imaging/Geometry.h"

#include <QString>

#include <memory>

class CPage;
class CTheDocument;
class DisplayDevice;
class PrinterDevice;

namespace pmvImage {
class Dib;
class IImage;
} // namespace pmvImage

// The frame styles of a thumbnail.
enum PreviewStyle : int {
    PreviewNoFrame = 0,
    PreviewThinFrame = 1,
    PreviewFrame = 2,
    PreviewFoldedCorner = 3,
};

// Draws the page's final image into target (device pixels) on paper of the
// given size in inches, placed by the device's alignment code.
void RenderPageToDC(PrinterDevice& device, const pmvImage::Rect& target, CPage& page,
                    const pmvImage::MeasuredSize& paper, const pmvImage::TPmvFrame& pageFrame, bool mirror);

// The same for bitmap files, plug-ins and digital delivery; a paper in units
// 1 fits the page into the target. With the print output's index-line
// switch on and a text given, the index line is drawn beside the page.
void RenderPageToBitmapDC(PrinterDevice& device, const pmvImage::Rect& target, CPage& page,
                          const pmvImage::MeasuredSize& paper, bool mirror, const QString* indexText);

// A thumbnail of the page (its preview image) in a plain frame, with the
// folded corner when dogEar. size 1 x 1 stands for the page's own size.
// out, when given, receives the page's rectangle.
void DrawPagePreview(DisplayDevice& device, const pmvImage::Rect& target, CPage& page,
                     const pmvImage::MeasuredSize& size, bool dogEar, int element, pmvImage::Rect* out);
void DrawPagePreviewStyled(DisplayDevice& device, const pmvImage::Rect& target, CPage& page,
                           const pmvImage::MeasuredSize& size, int flags, int style, int element, pmvImage::Rect* out);

// A 24-bit bitmap of the image fitted into maxWidth x maxHeight, white
// around it; white of the whole size without an image. The document's image
// colour spaces apply (sRGB without a document).
std::shared_ptr<pmvImage::Dib> RenderJobPreview(CTheDocument* document, const std::shared_ptr<pmvImage::IImage>& image,
                                                int maxWidth, int maxHeight);
