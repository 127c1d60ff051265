// The renderer: walks a design, draws each leaf into a layer of its own,
// runs the layer through the hole's filter and mask, the effects and the
// colour hook, and composes it over the target.
#include "imaging/drawing/Renderer.h"

#include "imaging/drawing/AccessEvents.h"
#include "imaging/drawing/BarcodeDrawing.h"
#include "imaging/design/BarcodesFills.h"
#include "imaging/drawing/ColourHook.h"
#include "imaging/design/Composite.h"
#include "imaging/design/EffectLayers.h"
#include "imaging/bitmap/FillsFilters.h"
#include "imaging/design/Graphics.h"
#include "imaging/design/Holders.h"
#include "imaging/bitmap/PixelPool.h"
#include "imaging/drawing/RenderTarget.h"
#include "imaging/design/Text.h"
#include "imaging/design/TextLayout.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <type_traits>
#include <typeinfo>

namespace pmvImage {

namespace {

// Holders may show holders; a longer chain than this is not followed.
constexpr int kMaxHolderChain = 32;
// Effects are drawn from content at most this share of the target's larger
// side outside what can be seen, so a layer is never much larger than the
// visible area.
constexpr double kMaxEffectMargin = 0.25;

// A cast among the design classes. Where the object's exact class is one
// of those listed, the answer is known from the class alone; a
// dynamic_cast instead walks the object's bases and compares type names at
// each, which over a page's objects costs more than drawing the few the
// target shows. Any other class is cast as usual.
template <class T, class Exact>
bool castKnownClass(const IImage* object, const std::type_info& type, const T*& result) {
    if (&type != &typeid(Exact))
        return false;
    if constexpr (std::is_base_of_v<T, Exact>)
        result = static_cast<const Exact*>(object);
    else
        result = nullptr;
    return true;
}

template <class T>
const T* designCast(const IImage* object) {
    if (!object)
        return nullptr;
    const std::type_info& type = typeid(*object);
    const T* result = nullptr;
    if (castKnownClass<T, Fill>(object, type, result) || castKnownClass<T, Text>(object, type, result) ||
        castKnownClass<T, Holder>(object, type, result) || castKnownClass<T, BitmapGraphic>(object, type, result) ||
        castKnownClass<T, Composite>(object, type, result) || castKnownClass<T, Barcode>(object, type, result) ||
        castKnownClass<T, LabeledHolder>(object, type, result) || castKnownClass<T, PageArea>(object, type, result) ||
        castKnownClass<T, VectorGraphic>(object, type, result) || castKnownClass<T, Barcode2D>(object, type, result) ||
        castKnownClass<T, CurvedText>(object, type, result) || castKnownClass<T, GroupNameList>(object, type, result))
        return result;
    return dynamic_cast<const T*>(object);
}

// The same for a shared pointer.
template <class T>
std::shared_ptr<T> designPointerCast(const std::shared_ptr<IImage>& object) {
    return designCast<T>(object.get()) ? std::static_pointer_cast<T>(object) : nullptr;
}

bool lacksPixels(const IImage* picture) {
    if (!picture)
        return true;
    const auto* graphic = designCast<BitmapGraphic>(picture);
    return graphic && (!graphic->bitmap() || graphic->bitmap()->isNull());
}

// The picture at the end of a chain of holders.
std::shared_ptr<IImage> endOfChain(const Holder& holder) {
    std::shared_ptr<IImage> image = holder.image();
    for (int depth = 0; depth < kMaxHolderChain; ++depth) {
        const auto inner = designPointerCast<Holder>(image);
        if (!inner)
            return image;
        image = inner->image();
    }
    return nullptr;
}

// A child frame of a composite drawn at another size than its own: as a
// fraction of that size, so that the content scales with the frame.
TPmvFrame relativeTo(const TPmvFrame& child, const MeasuredSize& own) {
    if (child.units == UnitsRelative || !(own.width > 0 && own.height > 0))
        return child;
    TPmvFrame c = child;
    if (IsPhysicalUnits(child.units) && IsPhysicalUnits(own.units))
        c = child.ConvertTo(own.units);
    else if (child.units != own.units)
        return child;
    return TPmvFrame::Make(UnitsRelative, c.cx / own.width, c.cy / own.height, c.width / own.width,
                           c.height / own.height, c.rotation);
}

bool finiteMapping(const FrameMapping& m) {
    return std::isfinite(m.scale.x) && std::isfinite(m.scale.y) && m.scale.x != 0 && m.scale.y != 0 &&
           std::isfinite(m.source.x) && std::isfinite(m.source.y) && std::isfinite(m.destination.x) &&
           std::isfinite(m.destination.y);
}

[[noreturn]] void failFromHook(const QString& text, HRESULT hr = E_FAIL) {
    fail(hr, QStringLiteral("render"), text.isEmpty() ? QStringLiteral("The colour hook failed") : text);
}

// What a leaf draws and what happens to its layer.
struct Leaf {
    QRectF bounds; // device pixels, before clipping
    std::function<void(QPainter&, const QTransform& deviceToLayer)> paint;
    // Instead of paint: draws into the layer as a target of its own.
    std::function<void(RenderTarget&, const QPainterPath& clip)> render;
    QPainterPath contentClip;     // device pixels; empty: none
    const IImage* part = nullptr; // asked of the hook; null: no hook
    const Filter* filter = nullptr;
    const Dib* mask = nullptr;
    DeviceBox maskBox;
    const IImageEffects* effects = nullptr;
    double relativeLength = 0; // device pixels of a relative effect length
};

class Renderer {
public:
    Renderer(RenderTarget& target, const FrameMapping& mapping, int flags, IRenderIcmCallback* hook, AccessPass& pass,
             ScaledPictures& cache, const QTransform& mirror)
        : m_target(target), m_mapping(mapping), m_flags(flags), m_hook(hook), m_pass(pass), m_cache(cache),
          m_mirror(mirror) {
        m_whole.addRect(QRectF(m_target.deviceRect()));
    }

    void drawRoot(const std::shared_ptr<IImage>& root, TPmvFrame frame, const ClipRecord& clip) {
        if (!isFiniteFrame(frame) || !finiteMapping(m_mapping))
            return;
        if (frame.units == UnitsRelative)
            frame.units = UnitsAbstract; // as the parse list takes it
        if (m_flags & RenderMirror) {
            const TPmvFrame device = m_mapping.MapFrame(frame);
            m_mirror = QTransform(-1, 0, 0, 1, 2 * device.cx, 0);
        }
        const QPainterPath rootClip = clipOf(
                clip, [](const TPmvFrame& f) { return f; }, m_whole);
        if (const auto composite = designPointerCast<Composite>(root))
            drawChildren(*composite, frame, rootClip, nullptr);
        else
            drawObject(root, frame, rootClip);
    }

    // A text laid out beforehand, drawn as drawObject draws a text leaf.
    void drawLaidOutText(const Text& text, const TextDrawing& drawing) {
        if (drawing.isEmpty())
            return;
        Leaf leaf;
        leaf.bounds = drawing.deviceBounds();
        leaf.paint = [&drawing](QPainter& p, const QTransform& t) { drawing.draw(p, t); };
        leaf.part = &text;
        leaf.effects = &text;
        const QRectF own = drawing.box().box();
        leaf.relativeLength = std::min(own.width(), own.height());
        drawLeaf(leaf, m_whole);
    }

    void drawChildren(const Composite& composite, const TPmvFrame& frame, const QPainterPath& clip,
                      const MeasuredSize* ownSize) {
        for (int i = 0; i < composite.childCount(); ++i) {
            const CompositeChild child = composite.childAt(i); // holds the object while it draws
            if (!child.object)
                continue;
            auto toParent = [&](const TPmvFrame& f) {
                try {
                    return frame.MapChildFrame(ownSize ? relativeTo(f, *ownSize) : f);
                } catch (const pmvimage_exception&) {
                    fail(E_INVALIDARG, QStringLiteral("render"),
                         QStringLiteral("The frame of child \"%1\" cannot be placed in its parent's units")
                                 .arg(child.name));
                }
            };
            const TPmvFrame placed = toParent(child.frame);
            if (!isFiniteFrame(placed))
                continue;
            // Only a placement that clips is read as the whole record.
            const int kind = child.placement.kind();
            const QPainterPath childClip = kind == ClipRecord::kOneFrame || kind == ClipRecord::kFrameList
                                                   ? clipOf(child.placement, toParent, clip)
                                                   : clip;
            if (!childClip.isEmpty())
                drawObject(child.object, placed, childClip, clip);
        }
    }

private:
    DeviceBox box(const TPmvFrame& frame) const { return deviceBoxOf(frame, m_mapping, m_mirror); }
    bool final() const { return m_flags & RenderFinal; }

    double pixelsPerInch() const {
        if (IsPhysicalUnits(m_mapping.source.units))
            return ConvertUnits(1, UnitsInch, m_mapping.source.units) / std::fabs(m_mapping.scale.y);
        return m_target.dpiY();
    }

    // The clip record's frames (given in the space `toRoot` maps from) on the
    // device, within `parent`.
    template <class ToRoot>
    QPainterPath clipOf(const ClipRecord& clip, ToRoot toRoot, const QPainterPath& parent) const {
        if (clip.kind != ClipRecord::kOneFrame && clip.kind != ClipRecord::kFrameList)
            return parent; // whole
        const int n = clip.kind == ClipRecord::kOneFrame ? 1 : std::min<int>(clip.count, ClipRecord::kMaxFrames);
        if (n == 0)
            return parent;
        QPainterPath area;
        for (int i = 0; i < n; ++i) {
            const TPmvFrame f = toRoot(clip.kind == ClipRecord::kOneFrame ? clip.frame : clip.frames[i]);
            if (!isFiniteFrame(f))
                return QPainterPath();
            area = area.united(box(f).devicePath());
        }
        return parent.intersected(area);
    }

    // `clip` cuts what the object draws; its effects reach past it as far as
    // `outer` (its parent's area; empty: the same as clip).
    void drawObject(const std::shared_ptr<IImage>& object, const TPmvFrame& frame, const QPainterPath& clip,
                    const QPainterPath& outer = QPainterPath()) {
        if (const auto* composite = designCast<Composite>(object.get())) {
            drawChildren(*composite, frame, clip, nullptr);
            return;
        }
        if (const auto holder = designPointerCast<Holder>(object)) {
            drawHolder(holder, frame, clip, outer);
            return;
        }
        if (outsideTarget(*object, frame))
            return;
        Leaf leaf;
        // A graphic sits in its frame by its fill mode, crop and scale.
        TPmvFrame content = frame;
        if (const auto* graphic = designCast<BitmapGraphic>(object.get()))
            content = placePicture(frame, pictureSize(*graphic), graphicFit(graphic->fillMode(), graphic));
        else if (designCast<VectorGraphic>(object.get()))
            content = placePicture(frame, object->size(), graphicFit(object->fillMode(), nullptr));
        if (!isFiniteFrame(content) || !contentOf(*object, content, leaf))
            return;
        leaf.part = object.get();
        leaf.effects = designCast<IImageEffects>(object.get());
        const DeviceBox own = box(frame);
        leaf.relativeLength = std::min(own.box().width(), own.box().height());
        if (designCast<Graphic>(object.get()))
            leaf.contentClip = own.devicePath(); // a graphic that fills its frame is cut to it
        drawLeaf(leaf, clip, outer);
    }

    // A fill, and a graphic (cut to its frame), draw nothing outside their
    // frame but what their effects reach: one whose reach misses the target
    // would compose only transparent pixels, so it is not drawn at all.
    // Other leaves (a text may run past its frame) are always drawn.
    bool outsideTarget(const IImage& object, const TPmvFrame& frame) const {
        const IImageEffects* effects = nullptr;
        if (const auto* fill = designCast<Fill>(&object))
            effects = fill;
        else if (const auto* graphic = designCast<Graphic>(&object))
            effects = graphic;
        else
            return false;
        const DeviceBox own = box(frame);
        double reach = 1; // an antialiased edge
        if (effects->count() > 0) {
            EffectScale scale;
            scale.perRelative = std::min(own.box().width(), own.box().height());
            scale.perInch = pixelsPerInch();
            reach += effectsReach(*effects, scale);
        }
        return !own.deviceBounds().adjusted(-reach, -reach, reach, reach).intersects(QRectF(m_target.deviceRect()));
    }

    // The pixels of a leaf object in `frame` (for a graphic: the frame its
    // picture fills); false when it draws nothing.
    bool contentOf(const IImage& object, const TPmvFrame& frame, Leaf& leaf) {
        const DeviceBox own = box(frame);
        if (const auto* graphic = designCast<BitmapGraphic>(&object))
            return pictureContent(*graphic, own, leaf);
        if (const auto* graphic = designCast<VectorGraphic>(&object))
            return pictureContent(*graphic, own, leaf);
        if (const auto* text = designCast<Text>(&object))
            return textContent(*text, own, leaf);
        if (const auto* list = designCast<GroupNameList>(&object))
            return textContent(*nameListText(*list), own, leaf, false);
        if (const auto* curved = designCast<CurvedText>(&object)) {
            auto drawing = std::make_shared<CurvedTextDrawing>(*curved, own, pixelsPerInch());
            if (drawing->isEmpty())
                return false;
            leaf.bounds = drawing->deviceBounds();
            leaf.paint = [drawing](QPainter& p, const QTransform& t) { drawing->draw(p, t); };
            return true;
        }
        if (const auto* barcode = designCast<Barcode>(&object))
            return barcodeContent(
                    *barcode, [&] { return BarcodeDrawing(*barcode, own, pixelsPerInch()); }, leaf);
        if (const auto* barcode = designCast<Barcode2D>(&object))
            return barcodeContent(
                    *barcode, [&] { return BarcodeDrawing(*barcode, own); }, leaf);
        if (const auto* fill = designCast<Fill>(&object)) {
            leaf.bounds = own.deviceBounds();
            leaf.paint = [fill, own](QPainter& p, const QTransform& t) {
                drawFill(p, own.toDevice * t, *fill, own.box());
            };
            return true;
        }
        return false; // an object of a kind this module does not know draws nothing
    }

    bool pictureContent(const BitmapGraphic& graphic, const DeviceBox& picture, Leaf& leaf) {
        if (!graphic.bitmap() || graphic.bitmap()->isNull())
            return false;
        leaf.bounds = picture.deviceBounds();
        const bool smooth = final();
        leaf.paint = [this, &graphic, picture, smooth](QPainter& p, const QTransform& t) {
            drawBitmapGraphic(p, t, graphic, picture, smooth, m_cache);
        };
        return true;
    }

    bool pictureContent(const VectorGraphic& graphic, const DeviceBox& picture, Leaf& leaf) {
        if (!graphic.metafile() || graphic.metafile()->format() != Metafile::Svg)
            return false;
        leaf.bounds = picture.deviceBounds();
        leaf.paint = [&graphic, picture](QPainter& p, const QTransform& t) {
            drawVectorGraphic(p, t, graphic, picture);
        };
        return true;
    }

    // A names list's text is made afresh for each render, so it is not shared.
    bool textContent(const Text& text, const DeviceBox& own, Leaf& leaf, bool shared = true) {
        std::shared_ptr<const TextDrawing> drawing = shared ? sharedTextDrawing(text, own, pixelsPerInch())
                                                            : std::make_shared<TextDrawing>(text, own, pixelsPerInch());
        if (drawing->isEmpty())
            return false;
        leaf.bounds = drawing->deviceBounds();
        // The layer is cleared before its leaf paints.
        leaf.paint = [drawing](QPainter& p, const QTransform& t) { drawing->drawOnClear(p, t); };
        return true;
    }

    template <class Symbol, class Make>
    bool barcodeContent(const Symbol& barcode, Make make, Leaf& leaf) {
        std::shared_ptr<BarcodeDrawing> drawing;
        try {
            drawing = std::make_shared<BarcodeDrawing>(make());
        } catch (const std::exception& e) {
            barcode.setSymbolMessage(QString::fromLocal8Bit(e.what()));
            return false;
        }
        barcode.setSymbolMessage(drawing->message());
        if (!drawing->isValid())
            return false;
        leaf.bounds = drawing->deviceBounds();
        leaf.paint = [drawing](QPainter& p, const QTransform& t) { drawing->draw(p, t); };
        return true;
    }

    // The holder's picture, after asking every holder on the way that has
    // listeners and no pixels to show.
    std::shared_ptr<IImage> pictureOf(const std::shared_ptr<Holder>& holder, std::vector<const Holder*>& chain) {
        std::shared_ptr<Holder> current = holder;
        for (int depth = 0; current && depth < kMaxHolderChain; ++depth) {
            chain.push_back(current.get());
            if (current->accessEvents().hasListeners() && lacksPixels(endOfChain(*current).get()))
                m_pass.want(current);
            std::shared_ptr<IImage> image = current->image();
            auto inner = designPointerCast<Holder>(image);
            if (!inner)
                return image;
            current = inner;
        }
        return nullptr;
    }

    void drawHolder(const std::shared_ptr<Holder>& holder, const TPmvFrame& frame, const QPainterPath& clip,
                    const QPainterPath& outer) {
        std::vector<const Holder*> chain;
        const std::shared_ptr<IImage> picture = pictureOf(holder, chain);
        // Holders asked for pixels are released after the pass once they
        // were drawn (or found nothing to draw); a failure discards them.
        auto drawn = [&] {
            for (const Holder* h : chain)
                m_pass.drawn(h);
        };
        if (!picture)
            return drawn();
        const DeviceBox hole = box(frame);
        Leaf leaf;
        leaf.contentClip = hole.devicePath();
        leaf.filter = holder->filter().get();
        leaf.mask = holder->mask() && !holder->mask()->isNull() ? holder->mask().get() : nullptr;
        leaf.maskBox = hole;
        leaf.effects = holder.get();
        leaf.relativeLength = std::min(hole.box().width(), hole.box().height());

        const auto* graphic = designCast<BitmapGraphic>(picture.get());
        const MeasuredSize natural = graphic ? pictureSize(*graphic) : picture->size();
        const TPmvFrame placed = placePicture(frame, natural, holderFit(holder->placement(), frame, graphic));
        if (!isFiniteFrame(placed))
            return drawn();
        if (const auto page = designPointerCast<Composite>(picture)) {
            // An embedded page: its own leaves go through the hook into the
            // hole's layer, which then needs no hook of its own.
            const MeasuredSize own = page->size();
            leaf.bounds = hole.deviceBounds();
            leaf.render = [this, page, placed, own](RenderTarget& layer, const QPainterPath& inner) {
                Renderer nested(layer, m_mapping, m_flags, m_hook, m_pass, m_cache, m_mirror);
                nested.drawChildren(*page, placed, inner, &own);
            };
        } else {
            if (!contentOf(*picture, placed, leaf))
                return drawn();
            leaf.part = picture.get();
            leaf.bounds = leaf.bounds.intersected(hole.deviceBounds());
        }
        drawLeaf(leaf, clip, outer);
        drawn();
    }

    void drawLeaf(const Leaf& leaf, const QPainterPath& clip, const QPainterPath& outer = QPainterPath()) {
        const double largest = std::max(m_target.deviceRect().width(), m_target.deviceRect().height());
        EffectScale scale;
        scale.perRelative = leaf.relativeLength;
        scale.perInch = pixelsPerInch();
        const double reach =
                leaf.effects ? std::min(effectsReach(*leaf.effects, scale), largest * kMaxEffectMargin) : 0;
        // The clip cuts the content before its effects are drawn, so that a
        // shadow or glow of the clipped shape falls outside the clip, within
        // the parent's area.
        const bool spreads = reach > 0 && !outer.isEmpty() && outer != clip;
        const QPainterPath& shown = spreads ? outer : clip;
        const QRectF visible = shown.boundingRect().intersected(QRectF(m_target.deviceRect()));
        if (visible.isEmpty() || leaf.bounds.isEmpty())
            return;
        // The layer covers what can be seen, and as much around it as the
        // effects reach in from outside; never more than that.
        const QRectF around = visible.adjusted(-reach, -reach, reach, reach);
        const QRect area = leaf.bounds.adjusted(-reach, -reach, reach, reach).intersected(around).toAlignedRect();
        if (area.isEmpty())
            return;
        QImage layer = pooledImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        if (layer.isNull())
            fail(E_OUTOFMEMORY, QStringLiteral("render"),
                 QStringLiteral("No memory for a layer of %1 x %2 pixels").arg(area.width()).arg(area.height()));
        layer.fill(Qt::transparent);
        const QTransform deviceToLayer = QTransform::fromTranslate(-area.left(), -area.top());

        if (leaf.render) {
            RenderTarget sub(layer, area.topLeft(), m_target.dpiX(), m_target.dpiY());
            leaf.render(sub, leaf.contentClip.isEmpty() ? clip : clip.intersected(leaf.contentClip));
        } else {
            QPainter painter(&layer);
            QPainterPath content = leaf.contentClip;
            if (spreads)
                content = content.isEmpty() ? clip : content.intersected(clip);
            if (!content.isEmpty()) {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setClipPath(deviceToLayer.map(content));
            }
            leaf.paint(painter, deviceToLayer);
        }
        if (leaf.filter)
            applyFilter(layer, *leaf.filter);
        if (leaf.mask)
            applyMask(layer, area.topLeft(), *leaf.mask, leaf.maskBox);
        if (leaf.effects)
            applyEffects(layer, *leaf.effects, scale);
        if (leaf.part && m_hook)
            convertThroughHook(layer, *leaf.part);

        m_target.compose(layer, area.topLeft(), shown == m_whole ? QPainterPath() : shown);
    }

    void convertThroughHook(QImage& layer, const IImage& part) {
        try {
            if (const std::shared_ptr<const ColourTransform> transform = m_hook->onRenderIcm(part))
                convertLayer(layer, *transform);
        } catch (const Error& e) {
            failFromHook(e.text(), e.hr());
        } catch (const ComError& e) {
            failFromHook(e.Description().isEmpty() ? e.ErrorMessage() : e.Description(), e.Error());
        } catch (const std::exception& e) {
            failFromHook(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            failFromHook(QString());
        }
    }

    RenderTarget& m_target;
    const FrameMapping& m_mapping;
    int m_flags;
    IRenderIcmCallback* m_hook;
    AccessPass& m_pass;
    ScaledPictures& m_cache;
    QTransform m_mirror;
    QPainterPath m_whole; // the target's whole area
};

} // namespace

void IImage::render(RenderTarget& target, const FrameMapping& mapping, const TPmvFrame& frame, const ClipRecord& clip,
                    int flags) {
    renderWithCallback(target, mapping, frame, clip, flags, nullptr);
}

void IImage::renderWithCallback(RenderTarget& target, const FrameMapping& mapping, const TPmvFrame& frame,
                                const ClipRecord& clip, int flags, IRenderIcmCallback* hook) {
    target.check();
    AccessPass pass(flags & RenderFinal);
    ScaledPictures cache;
    Renderer renderer(target, mapping, flags, hook, pass, cache, QTransform());
    // The caller owns this object for the whole render.
    renderer.drawRoot(std::shared_ptr<IImage>(this, [](IImage*) {}), frame, clip);
    pass.finish();
}

void renderLaidOutText(RenderTarget& target, const Text& text, const TextDrawing& drawing, int flags) {
    target.check();
    AccessPass pass(flags & RenderFinal);
    ScaledPictures cache;
    const FrameMapping deviceMapping;
    Renderer(target, deviceMapping, flags, nullptr, pass, cache, QTransform()).drawLaidOutText(text, drawing);
    pass.finish();
}

} // namespace pmvImage
