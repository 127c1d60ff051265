/*
 * Keeps bitmaps by key together with their colour correction, keying and rotation, and works out
 * the adjusted bitmaps only when GetImage asks for them. Put stores a source; the setters change
 * one setting and drop the derived bitmaps, which Process rebuilds on the next request. m_used is
 * the running sum of the entries' byte estimates, so each change to a bitmap must go through the
 * matching change of the sum. When it exceeds m_budget, Trim evicts the entries least recently
 * used.
 */
#include "document/images/ImageCache.h"

#include "imaging/bitmap/Dib.h"
#include "imaging/bitmap/KeyProfile.h"

#include <cmath>

namespace {

// A full turn is 3600 tenths of a degree.
double TurnsOf(std::int32_t rotate) {
    // 900 tenths give 0.25.
    return static_cast<float>(rotate / 3600.0);
}

// A fresh bitmap with the pixels of the given one.
DibPtr CopyOf(const DibPtr& bitmap) {
    if (!bitmap)
        return nullptr;
    DibPtr copy = pmvImage::Dib::make();
    copy->copyFrom(*bitmap);
    return copy;
}

// The colour that fills the corners a rotation uncovers: the keying
// profile's background when the image is keyed by one, else white.
std::uint32_t RotationFill(const ImageCacheParams& chroma) {
    if (!chroma.IsSwitchedOn() || chroma.Method != 1)
        return 0xFFFFFF;
    pmvImage::KeyProfile profile;
    profile.load(QString::fromUtf8(chroma.Profile));
    return profile.fillColour();
}

// Degrees to a fraction of a turn; the remainder keeps the sign of the
// degrees, so a negative hue stays negative (and keys nothing).
double TurnsOfDegrees(int degrees) {
    return (degrees % 360) / 360.0;
}

DibPtr KeyedCopy(const pmvImage::Dib& processed, const ImageCacheParams& chroma, std::int32_t rotate) {
    DibPtr keyed = pmvImage::Dib::make();
    keyed->copyFrom(processed);
    if (chroma.Method == 1) {
        keyed->keyProfile(QString::fromUtf8(chroma.Profile));
        if (!chroma.Opaque.empty() || !chroma.Garbage.empty()) {
            // One whole turn less is the same angle: 900 gives 0.25 - 1 = -0.75.
            const double turns = rotate == 0 ? 0.0 : TurnsOf(rotate) - 1;
            keyed->keyRegions(ImageCacheParams::FormatRects(chroma.Opaque),
                              ImageCacheParams::FormatRects(chroma.Garbage), turns);
        }
    } else {
        // KeyColor shifts the hue by a third or two thirds of the circle: 2 with Hue 150 makes
        // 390, which TurnsOfDegrees wraps to 30, about 0.083. Other values give -1, a negative
        // hue.
        const int hue = chroma.KeyColor == 1 ? chroma.Hue + 120 : chroma.KeyColor == 2 ? chroma.Hue + 240 : -1;
        keyed->keyHue(TurnsOfDegrees(hue), TurnsOfDegrees(chroma.HueAngle2), TurnsOfDegrees(chroma.HueAngle3),
                      chroma.Threshold1, chroma.Threshold2);
    }
    return keyed;
}

} // namespace

QString ImageCacheParams::FormatRects(const std::vector<Region>& regions) {
    QString text;
    // The layout that ParseChromaRegions reads, with a space before each number: " 0 1 2 3 4".
    for (const Region& r : regions)
        text += QString::asprintf(" %i %i %i %i %i", r[0], r[1], r[2], r[3], r[4]);
    return text;
}

ImageCache::ImageCache(int maxEntries, std::uint32_t budget) : m_budget(budget), m_maxEntries(maxEntries) {}

std::uint32_t ImageCache::EstimateBytes(const pmvImage::Dib* bitmap) {
    if (!bitmap)
        return 0;
    // Three bytes per pixel whatever the real depth: 1000 x 800 counts as 2400000. An encoded
    // source alone raises that to 2924288, the lossless flag alone to 3200000.
    std::uint32_t size =
            static_cast<std::uint32_t>(bitmap->width()) * static_cast<std::uint32_t>(bitmap->height()) * 3u;
    if (bitmap->keepsEncodedSource())
        size += std::min<std::uint32_t>(size, 0x80000);
    if (bitmap->keepLossless())
        size += size / 3; // one more byte per pixel
    return size;
}

ImageCacheEntry* ImageCache::Find(const QString& key) {
    auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second;
}

void ImageCache::DropProcessed(ImageCacheEntry& entry) {
    // Zeroing the estimate after taking it off makes a second call harmless.
    m_used -= entry.ProcessedBytes;
    entry.ProcessedBytes = 0;
    entry.Processed.reset();
    entry.Keyed.reset();
}

void ImageCache::Erase(Entries::iterator it) {
    m_used -= it->second.SourceBytes + it->second.ProcessedBytes;
    m_entries.erase(it);
}

void ImageCache::Put(const QString& key, DibPtr source, const ColorCorrection& correction,
                     const ImageCacheParams& chroma, std::int32_t rotate) {
    ImageCacheEntry* entry = Find(key);
    if (!entry) {
        // One eviction makes room for one new entry; replacing an existing key evicts nothing
        // here.
        if (Count() >= m_maxEntries && !m_entries.empty())
            Erase(LeastRecentlyUsed(m_entries));
        entry = &m_entries[key];
    } else {
        // The derived bitmaps came from the old source.
        DropProcessed(*entry);
    }
    entry->Correction = correction;
    entry->Chroma = chroma;
    entry->Rotate = rotate;
    entry->LastUse = Now();

    // The old estimate leaves the sum before the new one enters, and the new one is taken before
    // source is moved away.
    m_used -= entry->SourceBytes;
    entry->SourceBytes = EstimateBytes(source.get());
    m_used += entry->SourceBytes;
    entry->Source = std::move(source);
    Trim();
}

bool ImageCache::Process(ImageCacheEntry& entry) {
    // The setters and Put clear Processed, so a bitmap found here matches the current settings.
    if (entry.Processed) {
        entry.LastUse = Now();
        return true;
    }
    DropProcessed(entry);

    // Neutral settings share the source itself and cost nothing more.
    if (entry.Correction.IsNeutral() && !entry.Chroma.IsSwitchedOn() && entry.Rotate == 0) {
        // ProcessedBytes stays 0, so the shared bitmap is not counted twice. Without a source the
        // answer is false.
        entry.Processed = entry.Source;
        entry.Keyed = entry.Source;
        entry.LastUse = Now();
        return entry.Processed != nullptr;
    }

    DibPtr processed;
    DibPtr keyed;
    try {
        // The work is done on a copy, because the source must stay untouched for the next change
        // of settings.
        processed = CopyOf(entry.Source);
        if (!processed)
            return false;
        if (entry.Rotate != 0)
            processed->rotateWithFill(TurnsOf(entry.Rotate), 0, RotationFill(entry.Chroma));
        // Keying starts from the rotated bitmap, before the colour correction, so the correction
        // does not shift the colours being keyed. A hue keying with KeyColor 0 makes no keyed
        // copy.
        if (entry.Chroma.IsSwitchedOn() && (entry.Chroma.Method == 1 || entry.Chroma.KeyColor != 0))
            keyed = KeyedCopy(*processed, entry.Chroma, entry.Rotate);
    } catch (const pmvImage::Error&) {
        return false; // processed again on the next request
    }

    // Failures of the correction are the caller's to see.
    if (!entry.Correction.IsNeutral()) {
        const Variant curves = entry.Correction.BuildCurves();
        // The keyed copy was split off before the correction and needs the same pass of its own.
        // An exception here leaves the entry and m_used as they were, as both bitmaps are still
        // local.
        ApplyLut(curves, processed.get());
        if (keyed)
            ApplyLut(curves, keyed.get());
        if (entry.Correction.Saturation != 0) {
            const float factor = entry.Correction.GetLastFactor();
            processed->applySaturation(factor);
            if (keyed)
                keyed->applySaturation(factor);
        }
    }

    // Estimated before the moves below empty the pointers; a null keyed bitmap adds 0.
    entry.ProcessedBytes = EstimateBytes(processed.get()) + EstimateBytes(keyed.get());
    m_used += entry.ProcessedBytes;
    entry.Processed = std::move(processed);
    entry.Keyed = std::move(keyed);
    entry.LastUse = Now();
    return true;
}

DibPtr ImageCache::GetImage(const QString& key, bool plain) {
    ImageCacheEntry* entry = Find(key);
    if (!entry || !Process(*entry))
        return nullptr;
    // Held in a local pointer before Trim, which may evict this very entry; entry must not be used
    // after that. The caller shares the cached bitmap, and with neutral settings that is the
    // source itself, so drawing into it would change the cache.
    DibPtr image = plain || !entry->Keyed ? entry->Processed : entry->Keyed;
    Trim();
    return image;
}

DibPtr ImageCache::GetSource(const QString& key) const {
    // LastUse is not touched, so reading a source does not protect its entry from eviction.
    auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : it->second.Source;
}

bool ImageCache::Contains(const QString& key) const {
    return m_entries.count(key) != 0;
}

void ImageCache::SetColorCorrection(const QString& key, const ColorCorrection& correction) {
    if (ImageCacheEntry* entry = Find(key)) {
        // An unknown key is ignored. Known ones lose their derived bitmaps even when the new
        // setting equals the old; the same holds for the next two setters.
        DropProcessed(*entry);
        entry->Correction = correction;
        entry->LastUse = Now();
    }
}

void ImageCache::SetChromaKey(const QString& key, const ImageCacheParams& chroma) {
    if (ImageCacheEntry* entry = Find(key)) {
        DropProcessed(*entry);
        entry->Chroma = chroma;
        entry->LastUse = Now();
    }
}

void ImageCache::SetRotation(const QString& key, std::int32_t rotate) {
    if (ImageCacheEntry* entry = Find(key)) {
        DropProcessed(*entry);
        entry->Rotate = rotate;
        entry->LastUse = Now();
    }
}

void ImageCache::Remove(const QString& key) {
    auto it = m_entries.find(key);
    if (it != m_entries.end())
        Erase(it);
}

void ImageCache::RemoveAll() {
    m_entries.clear();
    m_used = 0;
}

void ImageCache::ReleaseAllProcessed() {
    // Sources and settings stay, so GetImage can rebuild what is dropped here.
    for (auto& item : m_entries)
        DropProcessed(item.second);
}

void ImageCache::Trim() {
    // The last entry stays even when it alone exceeds the budget, so a very large bitmap can still
    // be served. With a budget of 10 and entries of 6, 3 and 4, oldest first, dropping the 6
    // leaves 7 and ends the loop.
    while (m_used > m_budget && m_entries.size() >= 2)
        Erase(LeastRecentlyUsed(m_entries));
}
