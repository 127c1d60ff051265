/*
 * Works out a page's key from its composition without drawing it. GetPageRenderKey takes the
 * preview image, settles the image and view frames and starts one MD5 context; DigestComposite
 * then parses the image into a flat list and feeds that context a tagged record for each element
 * that overlaps the view, calling itself for groups. The helpers write into the same context and
 * return nothing, so the order, width and byte order of what they feed are part of the key.
 * Md5Finish comes last and closes it.
 */
#include "pages/PageRenderKey.h"

#include "base/archive/Md5.h"
#include "imaging/design/Composite.h"
#include "imaging/design/Effects.h"
#include "imaging/design/Holders.h"
#include "imaging/persistence/ParseList.h"
#include "pages/ContentKeys.h"
#include "pages/Page.h"

#include <QtEndian>

#include <cstring>

namespace {

// Parse flags: nested items, children's clips, the page item first.
constexpr int kDigestParseFlags = pmvImage::ParseNested | pmvImage::ParseChildClips | pmvImage::ParsePageItemFirst;

// The value is narrowed to a float and written low byte first, so the bytes don't depend on the
// machine's own order. Two doubles that round to the same float feed the same bytes.
void FeedFloat(Md5Context& context, double value) {
    const float single = static_cast<float>(value);
    quint32 bits = 0;
    std::memcpy(&bits, &single, sizeof bits);
    unsigned char bytes[4];
    qToLittleEndian<quint32>(bits, bytes);
    context.Update(bytes, sizeof bytes);
}

// The cast drops the fraction: 12.7 feeds 12, as the bytes 12 and 0. The value has to fit a signed
// 16-bit integer, because the conversion is undefined beyond that.
void FeedInt16(Md5Context& context, double value) {
    unsigned char bytes[2];
    qToLittleEndian<qint16>(static_cast<qint16>(value), bytes);
    context.Update(bytes, sizeof bytes);
}

void FeedStoredFrame(Md5Context& context, const pmvImage::TPmvFrame& frame) {
    context.Update(&frame, sizeof frame); // 48 bytes, the four after the units included
}

// The prefix keeps the kinds apart, so black-and-white and sepia filters with equal density and
// contrast still feed different bytes. A holder without a filter adds nothing.
void DigestTreatment(Md5Context& context, const pmvImage::Holder& holder) {
    const std::shared_ptr<pmvImage::Filter>& filter = holder.filter();
    if (!filter)
        return;
    if (dynamic_cast<const pmvImage::BlackWhiteFilter*>(filter.get())) {
        Md5Prefix(context, "bw-filter,");
        FeedFloat(context, filter->property(pmvImage::BlackWhiteDensity));
        FeedFloat(context, filter->property(pmvImage::BlackWhiteContrast));
    } else if (dynamic_cast<const pmvImage::SepiaFilter*>(filter.get())) {
        Md5Prefix(context, "sepia-filter,");
        FeedFloat(context, filter->property(pmvImage::SepiaDensity));
        FeedFloat(context, filter->property(pmvImage::SepiaContrast));
        // The hue too: pages that differ only in it draw different pixels.
        FeedInt16(context, filter->property(pmvImage::SepiaHue));
    } else if (dynamic_cast<const pmvImage::CrossProcessFilter*>(filter.get())) {
        Md5Prefix(context, "e6xp-filter,");
        FeedFloat(context, filter->property(pmvImage::CrossProcessSaturation));
        FeedFloat(context, filter->property(pmvImage::CrossProcessDensity));
        FeedFloat(context, filter->property(pmvImage::CrossProcessContrast));
    }
}

// The comparison is exact and ignores the units. A unit square centred on 0.5, 0.5 is therefore a
// real view and not the whole-page mark.
bool IsWholePage(const pmvImage::TPmvFrame& frame) {
    return frame.cx == 0 && frame.cy == 0 && frame.width == 1 && frame.height == 1 && frame.rotation == 0;
}

} // namespace

void DigestFrame(Md5Context& context, const pmvImage::TPmvFrame& frame) {
    Md5Int32(context, frame.units);
    Md5Double(context, frame.cx);
    Md5Double(context, frame.cy);
    Md5Double(context, frame.width);
    Md5Double(context, frame.height);
    Md5Double(context, frame.rotation);
}

void DigestClip(Md5Context& context, const pmvImage::ClipRecord& clip) {
    Md5Int32(context, clip.kind);
    if (clip.kind == 1) {
        FeedStoredFrame(context, clip.frame);
    } else if (clip.kind == 2) {
        unsigned char count[2];
        qToLittleEndian<quint16>(clip.count, count);
        context.Update(count, sizeof count);
        // At most eight frames are read, whatever the count says; a count of 3 feeds the number 3
        // and then three frames.
        for (int i = 0; i < clip.count && i < 8; ++i)
            FeedStoredFrame(context, clip.frames[i]);
    }
}

void DigestComposite(const std::shared_ptr<pmvImage::IImage>& image, const pmvImage::TPmvFrame& imageFrame,
                     const pmvImage::TPmvFrame& viewFrame, Md5Context& context) {
    const pmvImage::Rect view{0, 0, static_cast<std::int32_t>(viewFrame.width),
                              static_cast<std::int32_t>(viewFrame.height)};
    pmvImage::FrameMapping mapping(view);
    mapping.Set(viewFrame, view);
    // The parse is clipped to the whole image. The view comes in only afterwards, in the overlap
    // test inside the loop.
    pmvImage::ClipRecord clip;
    clip.kind = 1;
    clip.frame = imageFrame;
    pmvImage::ParseList list;
    pmvImage::parse(image, list, 0, mapping, imageFrame, clip, kDigestParseFlags);
    const pmvImage::TPmvFrame viewBounds = viewFrame.GetBounds();
    for (int i = 0; i < list.count(); ++i) {
        const std::shared_ptr<pmvImage::ParseItem> item = list.item(i);
        const std::shared_ptr<pmvImage::IImage>& object = item->object();
        if (!item->parent() || !object)
            continue;
        // An overlap without width or height means that nothing of the element shows in the view,
        // so changes outside the view don't alter the key. Bounds are compared here, not the
        // rotated shapes themselves.
        const pmvImage::TPmvFrame overlap = pmvImage::IntersectFrames(viewBounds, item->frame().GetBounds());
        if (overlap.width == 0 || overlap.height == 0)
            continue;
        pmvImage::ClipRecord deviceClip;
        deviceClip.kind = 1;
        deviceClip.frame = item->deviceClip();
        if (auto group = std::dynamic_pointer_cast<pmvImage::Composite>(object)) {
            Md5Prefix(context, "composite/");
            DigestFrame(context, item->deviceFrame());
            DigestClip(context, deviceClip);
            // The group's elements follow its own record in the same context and are measured
            // against the same image and view frames, not against the group's frame.
            DigestComposite(group, imageFrame, viewFrame, context);
        } else if (auto holder = std::dynamic_pointer_cast<pmvImage::Holder>(object)) {
            // The test comes before the prefix, so a hole without a picture leaves no trace in the
            // key at all.
            if (!holder->image())
                continue;
            Md5Prefix(context, "holder/");
            DigestFrame(context, item->deviceFrame());
            DigestClip(context, deviceClip);
            // Placement, picture key and treatment go in after the frame and clip. The same
            // picture moved within an unchanged hole therefore gives another key.
            const QByteArray placement = holder->placement().digestBytes();
            context.Update(placement.constData(), static_cast<std::size_t>(placement.size()));
            const QByteArray key = holder->image()->key();
            context.Update(key.constData(), static_cast<std::size_t>(key.size()));
            DigestTreatment(context, *holder);
        } else {
            Md5Prefix(context, "item/");
            DigestFrame(context, item->deviceFrame());
            DigestClip(context, deviceClip);
            const QByteArray key = object->key();
            context.Update(key.constData(), static_cast<std::size_t>(key.size()));
        }
    }
}

QByteArray GetPageRenderKey(CPage& page, const pmvImage::TPmvFrame& frame) {
    const std::shared_ptr<pmvImage::IImage> image = page.GetImage(PageImagePreview);
    if (!image)
        return QByteArray(16, '\0');
    const pmvImage::MeasuredSize size = image->size();
    // The centre is half the size, so the image's corner lies at the origin when it isn't rotated:
    // 8 by 10 is centred on 4, 5. A caller passing exactly this frame gets the same key as with
    // the whole-page mark.
    const pmvImage::TPmvFrame imageFrame = pmvImage::TPmvFrame::Make(size.units, size.width / 2, size.height / 2,
                                                                     size.width, size.height, size.rotation);
    const pmvImage::TPmvFrame viewFrame = IsWholePage(frame) ? imageFrame : frame;
    Md5Context context;
    DigestComposite(image, imageFrame, viewFrame, context);
    return Md5Finish(context);
}
