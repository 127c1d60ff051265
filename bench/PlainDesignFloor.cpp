#include "bench/PlainDesignFloor.h"

#include <cstring>

namespace bench {

namespace {

// The three classes' ids in their saved byte order; they differ in the
// first byte alone.
constexpr unsigned char kCompositeId[16] = {0x8E, 0x0C, 0x5D, 0x30, 0xB2, 0xB6, 0xD0, 0x11,
                                            0xB5, 0xD8, 0xA0, 0x33, 0x2E, 0x90, 0x21, 0x4F};
constexpr unsigned char kHolderFirst = 0x82;
constexpr unsigned char kTextFirst = 0x9E;

enum Tag : std::uint16_t {
    SourceId = 0x0001,
    NamedValues = 0x0003,
    Size = 0x0004,
    FillMode = 0x0005,
    Flags = 0x0009,
    Children = 0x0101,
    NamedContents = 0x0102,
    HeldImage = 0x0111,
    Placement = 0x0112,
    BodyText = 0x0201,
    Runs = 0x0202,
    Paragraphs = 0x0203,
    InsertFormat = 0x0204,
    TextLayout = 0x0211,
};
constexpr std::uint16_t kI2 = 2;
constexpr std::uint32_t kClipHeadSize = 56;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Writes into a buffer of the known size.
struct Out {
    char* at;

    template <class T>
    void put(const T& v) {
        std::memcpy(at, &v, sizeof v);
        at += sizeof v;
    }
    void raw(const void* data, std::size_t size) {
        std::memcpy(at, data, size);
        at += size;
    }
    void shortText(const QString& s) {
        put(std::uint16_t(s.size()));
        raw(s.utf16(), std::size_t(s.size()) * 2);
    }
    void longText(const QString& s) {
        put(std::uint32_t(s.size()));
        raw(s.utf16(), std::size_t(s.size()) * 2);
    }
    // A field's head with its length filled in by end().
    char* begin(std::uint16_t tag) {
        put(tag);
        char* length = at;
        at += 4;
        return length;
    }
    void end(char* length) {
        const std::uint32_t n = std::uint32_t(at - length - 4);
        std::memcpy(length, &n, 4);
    }
    template <class T>
    void field(std::uint16_t tag, const T& v) {
        put(tag);
        put(std::uint32_t(sizeof v));
        put(v);
    }
};

std::uint32_t indexOf(const std::shared_ptr<PlainObject>& o) {
    return o ? o->index : kNone;
}

void writeCommon(Out& out, const PlainObject& o) {
    out.put(std::uint16_t(SourceId));
    out.put(std::uint32_t(o.sourceIdSize));
    out.raw(o.sourceId, std::size_t(o.sourceIdSize));
    if (o.hasSize)
        out.field(Size, o.size);
    out.field(FillMode, o.fillMode);
    if (o.flag)
        out.field(Flags, o.flag);
    if (o.values.empty())
        return;
    char* length = out.begin(NamedValues);
    out.put(std::uint32_t(o.values.size()));
    for (const auto& v : o.values) {
        out.shortText(v.first);
        out.put(kI2);
        out.put(v.second);
    }
    out.end(length);
}

void writeComposite(Out& out, const PlainComposite& c) {
    char* length = out.begin(Children);
    out.put(std::uint32_t(c.children.size()));
    for (const PlainChild& child : c.children) {
        out.shortText(child.name);
        out.put(child.frame);
        out.put(kClipHeadSize);
        out.put(child.clipKind);
        out.put(child.clipPad);
        out.put(child.clipFrame);
        out.put(indexOf(child.object));
    }
    out.end(length);
    if (c.named.empty())
        return;
    length = out.begin(NamedContents);
    out.put(std::uint32_t(c.named.size()));
    for (const auto& n : c.named) {
        out.shortText(n.first);
        out.put(indexOf(n.second));
    }
    out.end(length);
}

void writeText(Out& out, const PlainText& t) {
    char* length = out.begin(BodyText);
    out.longText(t.text);
    out.end(length);
    length = out.begin(Runs);
    out.put(std::uint32_t(t.runs.size()));
    for (const auto& r : t.runs) {
        out.put(r.start);
        out.put(r.format);
    }
    out.end(length);
    length = out.begin(Paragraphs);
    out.put(std::uint32_t(t.paragraphs.size()));
    for (const auto& p : t.paragraphs) {
        out.put(p.start);
        out.put(p.format);
    }
    out.end(length);
    out.field(InsertFormat, t.insertFormat);
    length = out.begin(TextLayout);
    out.put(t.fitToFrame);
    out.put(t.sizeReference);
    out.put(t.scale);
    out.put(t.lineSpacing);
    out.put(t.multipleLayout);
    out.put(t.verticalAlignment);
    out.put(t.wrap);
    out.end(length);
}

// Reads what the floor wrote; `ok` turns false at a field it does not know.
struct In {
    const char* at;

    template <class T>
    T get() {
        T v;
        std::memcpy(static_cast<void*>(&v), at, sizeof v);
        at += sizeof v;
        return v;
    }
    QString text(std::uint32_t chars) {
        QString s(int(chars), Qt::Uninitialized);
        std::memcpy(s.data(), at, std::size_t(chars) * 2);
        at += std::size_t(chars) * 2;
        return s;
    }
    QString shortText() { return text(get<std::uint16_t>()); }
    QString longText() { return text(get<std::uint32_t>()); }
};

std::shared_ptr<PlainObject> newObject(const char* classId) {
    if (std::memcmp(classId + 1, kCompositeId + 1, 15) != 0)
        return nullptr;
    switch (static_cast<unsigned char>(classId[0])) {
    case kCompositeId[0]:
        return std::make_shared<PlainComposite>();
    case kHolderFirst:
        return std::make_shared<PlainHolder>();
    case kTextFirst:
        return std::make_shared<PlainText>();
    default:
        return nullptr;
    }
}

// The fields every object has; false for a field of the object's own.
bool readCommon(In& in, std::uint16_t tag, std::uint32_t size, PlainObject& o) {
    switch (tag) {
    case SourceId:
        o.sourceIdSize = int(size);
        std::memcpy(o.sourceId, in.at, size);
        in.at += size;
        return true;
    case Size:
        o.hasSize = true;
        o.size = in.get<pmvImage::MeasuredSize>();
        return true;
    case FillMode:
        o.fillMode = in.get<std::int32_t>();
        return true;
    case Flags:
        o.flag = in.get<std::int32_t>();
        return true;
    case NamedValues: {
        const std::uint32_t count = in.get<std::uint32_t>();
        o.values.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            QString name = in.shortText();
            in.get<std::uint16_t>(); // VT_I2
            o.values.emplace_back(std::move(name), in.get<std::int16_t>());
        }
        return true;
    }
    default:
        return false;
    }
}

bool readOwn(In& in, std::uint16_t tag, PlainObject& o, const std::vector<std::shared_ptr<PlainObject>>& objects) {
    const auto ref = [&](std::uint32_t index) { return index == kNone ? nullptr : objects[index]; };
    switch (o.kind) {
    case PlainObject::Kind::Composite: {
        auto& c = static_cast<PlainComposite&>(o);
        if (tag == Children) {
            const std::uint32_t count = in.get<std::uint32_t>();
            c.children.resize(count);
            for (PlainChild& child : c.children) {
                child.name = in.shortText();
                child.frame = in.get<pmvImage::TPmvFrame>();
                in.get<std::uint32_t>(); // the head's size
                child.clipKind = in.get<std::int32_t>();
                child.clipPad = in.get<std::int32_t>();
                child.clipFrame = in.get<pmvImage::TPmvFrame>();
                child.object = ref(in.get<std::uint32_t>());
            }
            return true;
        }
        if (tag == NamedContents) {
            const std::uint32_t count = in.get<std::uint32_t>();
            c.named.reserve(count);
            for (std::uint32_t i = 0; i < count; ++i) {
                QString name = in.shortText();
                c.named.emplace_back(std::move(name), ref(in.get<std::uint32_t>()));
            }
            return true;
        }
        return false;
    }
    case PlainObject::Kind::Holder: {
        auto& h = static_cast<PlainHolder&>(o);
        if (tag == HeldImage)
            h.image = ref(in.get<std::uint32_t>());
        else if (tag == Placement)
            h.placement = in.get<pmvImage::HolderPlacement>();
        else
            return false;
        return true;
    }
    case PlainObject::Kind::Text: {
        auto& t = static_cast<PlainText&>(o);
        switch (tag) {
        case BodyText:
            t.text = in.longText();
            return true;
        case Runs:
            t.runs.resize(in.get<std::uint32_t>());
            for (auto& r : t.runs) {
                r.start = in.get<std::uint32_t>();
                r.format = in.get<pmvImage::TextFormat>();
            }
            return true;
        case Paragraphs:
            t.paragraphs.resize(in.get<std::uint32_t>());
            for (auto& p : t.paragraphs) {
                p.start = in.get<std::uint32_t>();
                p.format = in.get<pmvImage::ParagraphFormat>();
            }
            return true;
        case InsertFormat:
            t.insertFormat = in.get<pmvImage::TextFormat>();
            return true;
        case TextLayout:
            t.fitToFrame = in.get<std::uint8_t>();
            t.sizeReference = in.get<pmvImage::SizeReference>();
            t.scale = in.get<double>();
            t.lineSpacing = in.get<double>();
            t.multipleLayout = in.get<std::int32_t>();
            t.verticalAlignment = in.get<std::int32_t>();
            t.wrap = in.get<std::int32_t>();
            return true;
        default:
            return false;
        }
    }
    }
    return false;
}

} // namespace

// GCC takes the buffer for Qt's shared empty array, whose data() it can see,
// and warns of writes past it; the buffer here is never empty.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
QByteArray savePlainDesign(const PlainDesign& design) {
    QByteArray bytes(design.savedSize, Qt::Uninitialized);
    Out out{bytes.data()};
    const char header[8] = {'P', 'M', 'V', 'O', 1, 0, 0, 0};
    unsigned char rootId[16];
    std::memcpy(rootId, kCompositeId, 16);
    out.raw(rootId, 16);
    out.raw(header, 8);
    out.put(std::uint32_t(design.objects.size()));
    out.put(std::uint32_t(0));
    for (const auto& o : design.objects) {
        unsigned char id[16];
        std::memcpy(id, kCompositeId, 16);
        id[0] = o->kind == PlainObject::Kind::Composite ? kCompositeId[0]
                : o->kind == PlainObject::Kind::Holder  ? kHolderFirst
                                                        : kTextFirst;
        out.raw(id, 16);
        char* length = out.at;
        out.at += 4;
        writeCommon(out, *o);
        switch (o->kind) {
        case PlainObject::Kind::Composite:
            writeComposite(out, static_cast<const PlainComposite&>(*o));
            break;
        case PlainObject::Kind::Holder: {
            const auto& h = static_cast<const PlainHolder&>(*o);
            out.field(HeldImage, indexOf(h.image));
            out.field(Placement, h.placement);
            break;
        }
        case PlainObject::Kind::Text:
            writeText(out, static_cast<const PlainText&>(*o));
            break;
        }
        out.end(length); // the payload's length, as a field's
    }
    return bytes;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

PlainDesign loadPlainDesign(const QByteArray& bytes) {
    PlainDesign design;
    const char* start = bytes.constData();
    if (bytes.size() < 32 || std::memcmp(start + 16, "PMVO", 4) != 0)
        return design;
    std::uint32_t count;
    std::memcpy(&count, start + 24, 4);
    // First every object, so that references in either direction find
    // theirs; then their fields.
    std::vector<const char*> payloads(count);
    design.objects.resize(count);
    const char* at = start + 32;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto o = newObject(at);
        if (!o)
            return PlainDesign();
        o->index = i;
        design.objects[i] = std::move(o);
        payloads[i] = at + 16;
        std::uint32_t length;
        std::memcpy(&length, at + 16, 4);
        at += 20 + length;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t length;
        std::memcpy(&length, payloads[i], 4);
        In in{payloads[i] + 4};
        const char* end = in.at + length;
        PlainObject& o = *design.objects[i];
        while (in.at < end) {
            const auto tag = in.get<std::uint16_t>();
            const auto size = in.get<std::uint32_t>();
            const char* next = in.at + size;
            if (!readCommon(in, tag, size, o) && !readOwn(in, tag, o, design.objects))
                return PlainDesign();
            if (in.at != next)
                return PlainDesign();
        }
    }
    design.savedSize = int(at - start);
    return design;
}

} // namespace bench
