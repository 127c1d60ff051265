#pragma once
// The back-end's small caches of imaging objects, bounded by a count of
// entries and giving up the least recently used first: graphic records by
// graphic code (DocumentCache) and single objects, such as turned mask
// bitmaps, by a name and a number (ObjectCache). Also the graphic record
// itself: the objects of one graphic with its 16-byte content key.
#include "document/images/ImageCache.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace pmvImage {
class Dib;
class Graphic;
class Metafile;
class Object;
} // namespace pmvImage

constexpr int kGraphicCacheEntries = 16; // each graphic record cache
constexpr int kMaskCacheEntries = 16;    // each mask bitmap cache

// An MD5 digest naming a graphic's content; all zero for none.
using ContentKey = std::array<std::uint8_t, 16>;

// The imaging objects of one graphic: a bitmap or a vector drawing, its mask
// and the page object that shows it, with a content key.
struct ImagingObjectRef {
    enum GraphicKind : std::int32_t { NoGraphic = 0, BitmapKind = 1, VectorKind = 2 };

    // Members are released in reverse order: mask, vector, bitmap, view.
    std::int32_t Kind = NoGraphic;
    std::shared_ptr<pmvImage::Graphic> View; // the page object
    std::shared_ptr<pmvImage::Dib> Bitmap;
    std::shared_ptr<pmvImage::Metafile> Vector;
    std::int32_t MaskColor = -1;
    std::shared_ptr<pmvImage::Dib> Mask;
    ContentKey Key{};

    ImagingObjectRef() = default;
    // A bitmap graphic, optionally with a mask; its page object is made.
    ImagingObjectRef(std::shared_ptr<pmvImage::Dib> bitmap, const ContentKey& key);
    ImagingObjectRef(std::shared_ptr<pmvImage::Dib> bitmap, std::shared_ptr<pmvImage::Dib> mask, const ContentKey& key);
    // A vector graphic; its page object is made.
    ImagingObjectRef(std::shared_ptr<pmvImage::Metafile> vector, const ContentKey& key);

    // The key; while it is zero, first computed as the MD5 of the shown
    // bitmap as JPEG, the mask colour and the mask as PNG (or of the
    // drawing's saved bytes). A graphic that cannot be written keeps zero.
    const ContentKey& ComputeKey();

    static bool IsZero(const ContentKey& key);
};

// A graphic record of the image store: the objects and two texts that the
// graphic look-up fills (for a graphic of the job database, its Source and
// an empty Path). Copies share the objects.
struct GraphicInfo : ImagingObjectRef {
    QString Source;
    QString Path;

    GraphicInfo() = default;
    explicit GraphicInfo(const ImagingObjectRef& ref, QString source = QString(), QString path = QString())
        : ImagingObjectRef(ref), Source(std::move(source)), Path(std::move(path)) {}
};

// Graphic records by graphic code (compared case-sensitively).
class DocumentCache {
public:
    explicit DocumentCache(int maxEntries = kGraphicCacheEntries);

    bool Contains(const QString& key) const;
    // A copy of the key's record, which counts as a use; an empty record
    // for a key without entry.
    GraphicInfo Find(const QString& key);
    // Replaces the record of a present key; a new key into a full cache
    // first drops the least recently used entry.
    void Insert(const QString& key, const GraphicInfo& info);
    void Purge();

    int Count() const { return static_cast<int>(m_entries.size()); }
    int MaxEntries() const { return m_maxEntries; }

private:
    struct Entry {
        GraphicInfo Info;
        CacheStamp LastUse = 0;
    };

    int m_maxEntries;
    std::map<QString, Entry> m_entries;
    CacheStamp m_clock = 0;
};

// Single imaging objects by (name, number), names compared case-sensitively.
// A null object is stored like any other: it records that the object could
// not be had, so that it is not looked for again.
class ObjectCache {
public:
    using ObjectPtr = std::shared_ptr<pmvImage::Object>;

    explicit ObjectCache(int maxEntries = kMaskCacheEntries);

    bool Contains(const QString& name, std::int32_t number) const;
    // The entry's object (counts as a use); null for a stored null or a
    // missing key.
    ObjectPtr Get(const QString& name, std::int32_t number);
    // Same rule as DocumentCache::Insert.
    void Put(const QString& name, std::int32_t number, ObjectPtr object);
    void Clear();

    int Count() const { return static_cast<int>(m_entries.size()); }
    int MaxEntries() const { return m_maxEntries; }

private:
    struct Entry {
        ObjectPtr Object;
        CacheStamp LastUse = 0;
    };

    int m_maxEntries;
    std::map<std::pair<QString, std::int32_t>, Entry> m_entries;
    CacheStamp m_clock = 0;
};
