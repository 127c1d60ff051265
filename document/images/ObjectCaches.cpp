/*
 * Builds the records that hold one graphic's objects, computes their content keys and keeps
 * records and single objects in two bounded caches. Both caches work alike: EntryForInsert finds
 * or makes the slot, the caller fills it and stamps it from the cache's own rising clock, and a
 * later hit stamps it again. Dropping an entry releases only the cache's share of its objects, so
 * one handed out earlier stays alive with its holder.
 */
#include "document/images/ObjectCaches.h"

#include "imaging/bitmap/Dib.h"
#include "imaging/design/Graphics.h"
#include "imaging/codecs/Metafile.h"
#include "platform/Stream.h"

#include <algorithm>

namespace {

void WriteBytes(CMD5_IStream& stream, const QByteArray& bytes) {
    stream.Write(bytes.constData(), static_cast<std::uint32_t>(bytes.size()), nullptr);
}

// A bitmap writes itself into the digest; a failed encode adds nothing.
void WriteBitmap(CMD5_IStream& stream, const pmvImage::Dib& bitmap, int format, int quality) {
    try {
        WriteBytes(stream, bitmap.saveBytes(format, 0, quality));
    } catch (const pmvImage::Error&) {
    }
}

ContentKey DigestOf(const CMD5_IStream& stream) {
    ContentKey key;
    stream.GetDigest(key.data());
    return key;
}

// The entry of a key in a count-bounded cache: the present one, or a new
// one, made after the least recently used entry was dropped from a full cache.
template <class Map>
typename Map::mapped_type& EntryForInsert(Map& entries, int maxEntries, const typename Map::key_type& key) {
    // A present key is looked for before room is made, so replacing a record in a full cache drops
    // no other entry.
    auto it = entries.find(key);
    if (it != entries.end())
        return it->second;
    // The test for an empty map matters for a bound of 0: there is nothing to erase then, and the
    // cache holds one entry, replaced by each new key.
    if (static_cast<int>(entries.size()) >= maxEntries && !entries.empty())
        entries.erase(LeastRecentlyUsed(entries));
    // The new entry's LastUse is still 0 here; the caller has to stamp it.
    return entries[key];
}

} // namespace

ImagingObjectRef::ImagingObjectRef(std::shared_ptr<pmvImage::Dib> bitmap, const ContentKey& key)
    : ImagingObjectRef(std::move(bitmap), nullptr, key) {}

ImagingObjectRef::ImagingObjectRef(std::shared_ptr<pmvImage::Dib> bitmap, std::shared_ptr<pmvImage::Dib> mask,
                                   const ContentKey& key)
    : Kind(BitmapKind), Bitmap(std::move(bitmap)), Mask(std::move(mask)), Key(key) {
    // Kept in a local of the derived type because View is a pointer to the base Graphic. The page
    // object is given the same Dib that Bitmap holds.
    auto view = pmvImage::BitmapGraphic::make();
    view->setBitmap(Bitmap);
    View = std::move(view);
}

ImagingObjectRef::ImagingObjectRef(std::shared_ptr<pmvImage::Metafile> vector, const ContentKey& key)
    : Kind(VectorKind), Vector(std::move(vector)), Key(key) {
    auto view = pmvImage::VectorGraphic::make();
    view->setMetafile(Vector);
    View = std::move(view);
}

bool ImagingObjectRef::IsZero(const ContentKey& key) {
    return std::all_of(key.begin(), key.end(), [](std::uint8_t b) { return b == 0; });
}

// A key that is already set is returned unchanged, so a later change of the view, the mask or the
// mask colour does not alter it.
const ContentKey& ImagingObjectRef::ComputeKey() {
    if (!IsZero(Key))
        return Key;
    // The key covers what the page object shows.
    if (Kind == BitmapKind) {
        // The bitmap is taken from the page object, not from the Bitmap member; without a view
        // that shows one, the key stays as it is.
        auto* view = pmvImage::query<pmvImage::BitmapGraphic>(View.get());
        const pmvImage::Dib* shown = view ? view->bitmap().get() : nullptr;
        if (shown) {
            CMD5_IStream stream;
            WriteBitmap(stream, *shown, pmvImage::FormatJpeg, 2);
            const std::uint32_t color = static_cast<std::uint32_t>(MaskColor);
            // The colour is split by shifts, lowest byte first, so that the digest does not depend
            // on the machine's byte order: 0x00112233 goes in as 33 22 11 00, and the default -1
            // as four bytes FF.
            const std::uint8_t colorBytes[4] = {static_cast<std::uint8_t>(color), static_cast<std::uint8_t>(color >> 8),
                                                static_cast<std::uint8_t>(color >> 16),
                                                static_cast<std::uint8_t>(color >> 24)};
            stream.Write(colorBytes, 4, nullptr);
            if (Mask)
                WriteBitmap(stream, *Mask, pmvImage::FormatPng, -1);
            Key = DigestOf(stream);
        }
    } else if (Kind == VectorKind) {
        auto* view = pmvImage::query<pmvImage::VectorGraphic>(View.get());
        const pmvImage::Metafile* shown = view ? view->metafile().get() : nullptr;
        if (shown) {
            CMD5_IStream stream;
            WriteBytes(stream, shown->save());
            Key = DigestOf(stream);
        }
    }
    return Key;
}

DocumentCache::DocumentCache(int maxEntries) : m_maxEntries(maxEntries) {}

// Asking does not stamp the entry, so it does not save it from being dropped.
bool DocumentCache::Contains(const QString& key) const {
    return m_entries.count(key) != 0;
}

// The returned copy shares the imaging objects with the cached record, so a change made to such an
// object shows in both.
GraphicInfo DocumentCache::Find(const QString& key) {
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return GraphicInfo();
    it->second.LastUse = ++m_clock;
    return it->second.Info;
}

void DocumentCache::Insert(const QString& key, const GraphicInfo& info) {
    Entry& entry = EntryForInsert(m_entries, m_maxEntries, key);
    entry.Info = info;
    entry.LastUse = ++m_clock;
}

void DocumentCache::Purge() {
    m_entries.clear();
}

ObjectCache::ObjectCache(int maxEntries) : m_maxEntries(maxEntries) {}

bool ObjectCache::Contains(const QString& name, std::int32_t number) const {
    return m_entries.count({name, number}) != 0;
}

// Null has two meanings here; Contains tells a stored null from a missing key.
ObjectCache::ObjectPtr ObjectCache::Get(const QString& name, std::int32_t number) {
    auto it = m_entries.find({name, number});
    if (it == m_entries.end())
        return nullptr;
    it->second.LastUse = ++m_clock;
    return it->second.Object;
}

void ObjectCache::Put(const QString& name, std::int32_t number, ObjectPtr object) {
    Entry& entry = EntryForInsert(m_entries, m_maxEntries, {name, number});
    entry.Object = std::move(object);
    entry.LastUse = ++m_clock;
}

void ObjectCache::Clear() {
    m_entries.clear();
}
