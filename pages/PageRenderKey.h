#pragma once
// The render key of a page: two pages that would draw the same pixels get
// the same 16 bytes (print outputs copy a file already rendered for a key
// instead of rendering again). An MD5 digest over every element of the
// page's composition inside the view: its kind, device frame and clip, the
// content keys drawn, the placement of pictures in holes and the holes'
// colour treatments.
#include "imaging/Geometry.h"
#include "imaging/persistence/Records.h"

#include <QByteArray>

#include <memory>

class CPage;
class Md5Context;

namespace pmvImage {
class IImage;
} // namespace pmvImage

// 16 zero bytes for a page without an image. The whole-page frame
// {units, 0, 0, 1, 1, 0} stands for the page image's own frame.
QByteArray GetPageRenderKey(CPage& page, const pmvImage::TPmvFrame& frame);

void DigestComposite(const std::shared_ptr<pmvImage::IImage>& image, const pmvImage::TPmvFrame& imageFrame,
                     const pmvImage::TPmvFrame& viewFrame, Md5Context& context);
// Units, then centre, size and rotation: 44 bytes.
void DigestFrame(Md5Context& context, const pmvImage::TPmvFrame& frame);
// Kind 1: the one frame as stored (48 bytes); kind 2: the count and frames.
void DigestClip(Md5Context& context, const pmvImage::ClipRecord& clip);
