#pragma once
// ImageCache: per image (or background), the source bitmap as loaded and the
// bitmaps made from it by its edit settings (rotation, chroma key, colour
// correction). Processing is lazy: setting changes only drop the processed
// bitmaps. The cache stays within an entry limit and a byte budget by
// dropping the least recently used entries.
#include "base/archive/ObjectId.h"
#include "imaging/bitmap/ColorCorrection.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace pmvImage {
class Dib;
}

// Limits of the back-end's caches, to be tuned by measurement.
constexpr std::uint32_t kImageCacheBudget = 0x2000000; // 32 MiB per instance
constexpr int kImageCacheEntries = 32;                 // the job's image bitmaps
constexpr int kBackgroundCacheEntries = 16;            // each background cache

// The recency stamp of a cache entry: a per-cache use counter rather than a
// millisecond tick, so that uses within one millisecond still order and the
// counter never wraps.
using CacheStamp = std::uint64_t;

// The least recently used entry of a map whose values carry a LastUse stamp;
// among equal stamps the first in key order. The map must not be empty.
template <class Map>
typename Map::iterator LeastRecentlyUsed(Map& entries) {
    return std::min_element(entries.begin(), entries.end(),
                            [](const auto& a, const auto& b) { return a.second.LastUse < b.second.LastUse; });
}

// The chroma-key settings of an image as the image store gives them.
struct ImageCacheParams {
    // kind, left, top, right, bottom
    using Region = std::array<std::int32_t, 5>;

    std::int32_t Method = 0;   // 1 keying by a stored profile, else by hue
    std::int32_t IsOn = 0;     // only the low byte counts
    std::int32_t KeyColor = 0; // hue method: 1 and 2 offset the hue by 120 and 240 degrees; 0 none
    std::int16_t Hue = 0;      // degrees
    std::int16_t HueAngle2 = 10;
    std::int16_t HueAngle3 = 3;
    float Threshold1 = 0.05f;
    float Threshold2 = 0.2f;
    QByteArray Profile; // the keying profile text
    std::vector<Region> Opaque;
    std::vector<Region> Garbage;

    bool IsSwitchedOn() const { return (IsOn & 0xFF) != 0; }
    // " %i %i %i %i %i" per region, concatenated; empty for no regions.
    static QString FormatRects(const std::vector<Region>& regions);
};

using DibPtr = std::shared_ptr<pmvImage::Dib>;

struct ImageCacheEntry {
    DibPtr Source;
    DibPtr Processed; // rotation and colour correction applied
    DibPtr Keyed;     // the chroma-keyed bitmap; only with Processed
    ColorCorrection Correction;
    ImageCacheParams Chroma;
    std::int32_t Rotate = 0; // tenths of a degree
    CacheStamp LastUse = 0;
    std::uint32_t SourceBytes = 0;
    std::uint32_t ProcessedBytes = 0; // Processed and Keyed together
};

class ImageCache {
public:
    // budget is for tests; the back-end's instances use the default.
    explicit ImageCache(int maxEntries, std::uint32_t budget = kImageCacheBudget);

    // Stores the source and settings of a key, replacing what was there.
    void Put(const QString& key, DibPtr source, const ColorCorrection& correction, const ImageCacheParams& chroma,
             std::int32_t rotate);
    // The processed bitmap, made on demand; unless plain, the chroma-keyed
    // one when there is one. Null for a missing key or a failed processing.
    DibPtr GetImage(const QString& key, bool plain);
    DibPtr GetSource(const QString& key) const;
    bool Contains(const QString& key) const;

    // Each drops the key's processed bitmaps; a missing key is ignored.
    void SetColorCorrection(const QString& key, const ColorCorrection& correction);
    void SetChromaKey(const QString& key, const ImageCacheParams& chroma);
    void SetRotation(const QString& key, std::int32_t rotate);

    void Remove(const QString& key);
    void RemoveAll();
    // Every entry drops its processed bitmaps; sources and settings stay.
    void ReleaseAllProcessed();
    // While over budget and holding at least two entries, drops the least
    // recently used; the newest entry stays even when it alone is too big.
    void Trim();

    // width x height x 3, grown for the two size properties of the bitmap.
    static std::uint32_t EstimateBytes(const pmvImage::Dib* bitmap);

    std::uint32_t Budget() const { return m_budget; }
    std::uint32_t Used() const { return m_used; }
    int MaxEntries() const { return m_maxEntries; }
    int Count() const { return static_cast<int>(m_entries.size()); }

private:
    using Entries = ObjectIdMap<ImageCacheEntry>;

    CacheStamp Now() { return ++m_clock; }
    void DropProcessed(ImageCacheEntry& entry);
    void Erase(Entries::iterator it);
    ImageCacheEntry* Find(const QString& key);
    // Makes the processed bitmaps of an entry; false when that failed.
    bool Process(ImageCacheEntry& entry);

    std::uint32_t m_budget;
    std::uint32_t m_used = 0;
    int m_maxEntries;
    Entries m_entries;
    CacheStamp m_clock = 0;
};
