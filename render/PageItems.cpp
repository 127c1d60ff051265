#include "render/PageItems.h"

#include "base/errors/Exception.h"
#include "base/archive/Md5.h"
#include "base/archive/VariantChange.h"
#include "document/fields/FieldExpander.h"
#include "imaging/design/BarcodesFills.h"
#include "imaging/design/Composite.h"
#include "imaging/design/Holders.h"
#include "imaging/persistence/ParseList.h"
#include "imaging/design/Text.h"
#include "render/RichTextFields.h"

#include <QtEndian>

#include <cmath>
#include <map>
#include <tuple>

using pmvImage::IImage;

namespace {

// The labels and page holes of one fill, resolved once each.
struct LayoutFillContext {
    std::map<QString, std::shared_ptr<IImage>> labelImages;
    std::map<std::tuple<int, QString, QString>, std::shared_ptr<IImage>> pageImages;
};

enum class ItemKind { None, Text, Barcode, Barcode2D, Labeled, Page, Hole, Fill };

ItemKind KindOf(IImage* item) {
    if (dynamic_cast<pmvImage::TextBody*>(item))
        return ItemKind::Text;
    if (dynamic_cast<pmvImage::Barcode*>(item))
        return ItemKind::Barcode;
    if (dynamic_cast<pmvImage::Barcode2D*>(item))
        return ItemKind::Barcode2D;
    if (dynamic_cast<pmvImage::LabeledHolder*>(item))
        return ItemKind::Labeled;
    if (dynamic_cast<pmvImage::PageArea*>(item))
        return ItemKind::Page;
    if (dynamic_cast<pmvImage::Holder*>(item))
        return ItemKind::Hole;
    if (dynamic_cast<pmvImage::Fill*>(item))
        return ItemKind::Fill;
    return ItemKind::None;
}

QString ValueText(const VARIANT& value) {
    VARIANT text;
    return VariantChangeType(value, VT_BSTR, text) ? text.bstrVal : QString();
}

// name=value pairs, each followed by "|".
QString PropertiesToText(const HolderProperties& properties) {
    QString text;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        text += it.key() + QLatin1Char('=') + ValueText(it.value()) + QLatin1Char('|');
    return text;
}

std::shared_ptr<IImage> ImageOf(const VARIANT& value) {
    if (value.vt != VT_UNKNOWN)
        return nullptr;
    return std::dynamic_pointer_cast<IImage>(value.punkVal);
}

void Feed(Md5Context& context, const QByteArray& bytes) {
    context.Update(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void FeedLe32(Md5Context& context, std::uint32_t value) {
    unsigned char bytes[4];
    qToLittleEndian<quint32>(value, bytes);
    context.Update(bytes, sizeof bytes);
}

QByteArray Finish(Md5Context& context) {
    QByteArray key(16, Qt::Uninitialized);
    context.Final(reinterpret_cast<unsigned char*>(key.data()));
    return key;
}

// Half up to 3 decimals in inches, to 2 in millimetres.
double RoundSize(double value, std::int32_t units) {
    const double scale = units == pmvImage::UnitsInch ? 1000.0 : units == pmvImage::UnitsMillimetre ? 100.0 : 0;
    return scale == 0 ? value : std::floor(value * scale + 0.5) / scale;
}

void FillImageHolder(pmvImage::Composite* group, const std::shared_ptr<IImage>& item, pmvImage::Holder& holder,
                     CInfoSource& source, bool final, bool rotateToHole) {
    const HolderProperties properties = GetHolderProperties(holder);
    const std::shared_ptr<IImage> image = ImageOf(ResolveField(source, nullptr, final, properties));
    holder.setImage(image);
    if (!image)
        return;
    if (group && rotateToHole) {
        const pmvImage::MeasuredSize size = image->size();
        const bool landscape = size.height < size.width;
        const pmvImage::ChildRef ref(group->indexOf(pmvImage::ChildRef(item)));
        pmvImage::TPmvFrame frame = group->childFrame(ref);
        frame.width = RoundSize(frame.width, frame.units);
        frame.height = RoundSize(frame.height, frame.units);
        const bool portraitHole = frame.width <= frame.height;
        if (frame.width != frame.height && landscape == portraitHole) {
            std::swap(frame.width, frame.height);
            frame.rotation += 0.25;
            if (frame.rotation >= 1)
                frame.rotation -= 1;
        }
        group->setChildFrame(ref, frame);
    }
    Md5Context context;
    Feed(context, holder.key());
    Feed(context, image->key());
    const unsigned char turned = rotateToHole ? 1 : 0;
    context.Update(&turned, 1);
    holder.setKey(Finish(context));
}

void FillLabeledHolder(LayoutFillContext& fill, pmvImage::LabeledHolder& holder, CInfoSource& source, bool final) {
    const QString label = holder.label();
    std::shared_ptr<IImage> image;
    const auto known = fill.labelImages.find(label);
    if (known != fill.labelImages.end()) {
        image = known->second;
    } else {
        const HolderProperties properties = GetHolderProperties(holder);
        VARIANT value = ResolveField(source, &label, final, properties);
        if (value.vt == VT_EMPTY) {
            const QString expanded = ExpandFields(source, label);
            if (!expanded.isEmpty())
                source.GetHolderValue(properties, nullptr, expanded, final ? FieldFlagFullResolution : 0, value,
                                      FieldKindHolder);
        }
        image = ImageOf(value);
        fill.labelImages[label] = image;
    }
    holder.setImage(image);
    if (!image)
        return;
    Md5Context context;
    Feed(context, holder.key());
    Feed(context, image->key());
    holder.setKey(Finish(context));
}

void FillPageItem(LayoutFillContext& fill, pmvImage::PageArea& item, CInfoSource& source, bool final) {
    const int kind = item.pageKind();
    const QString name = item.name();
    const HolderProperties properties = GetHolderProperties(item);
    const auto key = std::make_tuple(kind, name, PropertiesToText(properties));
    std::shared_ptr<IImage> image;
    const auto known = fill.pageImages.find(key);
    if (known != fill.pageImages.end()) {
        image = known->second;
    } else {
        CHolderPage* page = source.QueryHolder(kind, name, properties);
        if (!page) {
            const QString expanded = ExpandFields(source, name);
            if (!expanded.isEmpty())
                page = source.QueryHolder(kind, expanded, properties);
        }
        if (page)
            image = page->GetImage(final ? PageImageFinal : PageImagePreview);
        fill.pageImages[key] = image;
    }
    item.setImage(image);
}

template <class BarcodeKind>
void FillBarcode(BarcodeKind& barcode, CInfoSource& source) {
    const QString text = ExpandFields(source, barcode.text());
    Md5Context context;
    Feed(context, barcode.key());
    QByteArray characters(text.size() * 2, Qt::Uninitialized);
    for (int i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), characters.data() + 2 * i);
    Feed(context, characters);
    barcode.setKey(Finish(context));
    barcode.setText(text);
}

// The colour a "colorNfield" property asks for; false when it gives none.
bool FieldColour(pmvImage::Fill& fill, const char* property, CInfoSource& source, std::uint32_t& colour) {
    const VARIANT reference = fill.namedValue(QLatin1String(property));
    if (reference.vt != VT_BSTR)
        return false;
    const QString text = reference.bstrVal;
    const int colon = text.indexOf(QLatin1Char(':'));
    QString object;
    QString field = text;
    const bool qualified = colon >= 0 && colon + 1 < text.size();
    if (qualified) {
        object = text.left(colon);
        field = text.mid(colon + 1);
    } else if (colon >= 0) {
        field = text.left(colon);
    }
    VARIANT value;
    if (!source.GetValue(qualified ? &object : nullptr, field, 0, value, FieldKindText))
        return false;
    const QString answer = ValueText(value);
    if (answer.isEmpty())
        return false;
    const FormatSpec spec = ParseFormatSpec(answer);
    if (!spec.hasColour)
        return false;
    colour = spec.colour;
    return true;
}

void FillColourFill(pmvImage::Fill& fill, CInfoSource& source) {
    std::uint32_t first = fill.colourFrom();
    std::uint32_t second = fill.colourTo();
    const bool changed =
            FieldColour(fill, "color1field", source, first) | FieldColour(fill, "color2field", source, second);
    if (!changed)
        return;
    Md5Context context;
    Feed(context, fill.key());
    FeedLe32(context, first);
    FeedLe32(context, second);
    fill.setKey(Finish(context));
    fill.setColours(first, second);
}

void FillItem(LayoutFillContext& fill, pmvImage::Composite* group, const std::shared_ptr<IImage>& object, ItemKind kind,
              CInfoSource& source, bool final, int flags) {
    IImage& item = *object;
    switch (kind) {
    case ItemKind::Text:
        FillRichText(dynamic_cast<pmvImage::TextBody&>(item), item, source);
        break;
    case ItemKind::Barcode:
        FillBarcode(static_cast<pmvImage::Barcode&>(item), source);
        break;
    case ItemKind::Barcode2D:
        FillBarcode(static_cast<pmvImage::Barcode2D&>(item), source);
        break;
    case ItemKind::Labeled:
        FillLabeledHolder(fill, static_cast<pmvImage::LabeledHolder&>(item), source, final);
        break;
    case ItemKind::Page:
        if (!(flags & PageItemsLeavePageItems))
            FillPageItem(fill, static_cast<pmvImage::PageArea&>(item), source, final);
        break;
    case ItemKind::Hole:
        FillImageHolder(group, object, static_cast<pmvImage::Holder&>(item), source, final,
                        (flags & PageItemsTurnToHole) != 0);
        break;
    case ItemKind::Fill:
        FillColourFill(static_cast<pmvImage::Fill&>(item), source);
        break;
    case ItemKind::None:
        break;
    }
}

void FillLayoutItem(LayoutFillContext& fill, const std::shared_ptr<IImage>& item, CInfoSource& source, bool final,
                    int flags) {
    const ItemKind kind = KindOf(item.get());
    if (kind != ItemKind::None) {
        FillItem(fill, nullptr, item, kind, source, final, flags);
        return;
    }
    const pmvImage::MeasuredSize size = item->size();
    const pmvImage::TPmvFrame frame = pmvImage::TPmvFrame::Make(size.units, size.width / 2, size.height / 2, size.width,
                                                                size.height, size.rotation);
    pmvImage::FrameMapping mapping;
    mapping.Set(pmvImage::TPmvFrame::Make(frame.units, frame.cx, frame.cy, frame.width, frame.height, 0),
                pmvImage::TPmvFrame::Make(pmvImage::UnitsDevice, 0, 0, 1, 1, 0));
    pmvImage::ClipRecord clip;
    clip.kind = 1;
    clip.frame = frame;
    pmvImage::ParseList list;
    pmvImage::parse(item, list, 0, mapping, frame, clip, pmvImage::ParseNested);
    for (int i = 0; i < list.count(); ++i) {
        const std::shared_ptr<pmvImage::ParseItem> entry = list.item(i);
        if (!entry->parent() || !entry->object())
            continue;
        const auto group = std::dynamic_pointer_cast<pmvImage::Composite>(entry->parent()->object());
        if (!group)
            continue;
        const ItemKind childKind = KindOf(entry->object().get());
        if (childKind == ItemKind::None)
            continue;
        if (childKind == ItemKind::Page && (flags & PageItemsLeavePageItems))
            continue;
        // Asked of the source, a hole's picture would be loaded, keyed by its
        // pixels and then thrown away.
        if (childKind == ItemKind::Hole && (flags & PageItemsLeaveHoles) &&
            entry->object()->classId() == pmvImage::Holder::ClassId)
            continue;
        const std::shared_ptr<IImage> copy = pmvImage::AddToRenderGroup(group, *entry, true);
        if (copy)
            FillItem(fill, group.get(), copy, childKind, source, final, flags);
    }
}

} // namespace

HolderProperties GetHolderProperties(const IImage& object) {
    HolderProperties properties;
    for (const QString& name : object.namedValueNames())
        properties.insert(name, object.namedValue(name));
    return properties;
}

void RenderPageItems(const std::shared_ptr<IImage>& image, CInfoSource& source, bool final, int flags) {
    if (!image)
        THROW_HR(E_POINTER);
    LayoutFillContext fill;
    FillLayoutItem(fill, image, source, final, flags);
}
