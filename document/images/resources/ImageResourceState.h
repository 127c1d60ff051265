#pragma once
// The caches of the background, mask, graphic and colour-space store for the
// open job. Loaded lazily; Reset empties them all at the job-state reset.
#include "document/images/ColorProfileStreams.h"
#include "document/images/ImageCache.h"
#include "document/images/resources/ImageResourceOps.h"
#include "document/images/ObjectCaches.h"

#include <QByteArray>

#include <map>

// A background or mask as the database holds it: the reduced picture, its
// code and its content key.
struct StoredPictureInfo {
    BitmapPtr Picture;
    QString Code;
    QString Key;
};
using BackgroundInfo = StoredPictureInfo;
using MaskInfo = StoredPictureInfo;

// A content-key map (case-sensitive) loaded on first use while stale.
struct ContentKeyMap {
    std::map<QString, QString> keys;
    bool stale = true;

    void Reset() {
        keys.clear();
        stale = true;
    }
};

// The colour setting of one image type.
struct ColorEntry {
    int ColorSpace = kColorSpaceNotSet;
    QByteArray Profile; // only with kColorSpaceStoredProfile
};

struct ImageResourceState {
    ContentKeyMap backgroundKeys;
    ObjectIdMap<BackgroundInfo> backgrounds;
    ImageCache backgroundBitmaps{kBackgroundCacheEntries}; // reduced, from the job database
    ImageCache backgroundImages{kBackgroundCacheEntries};  // full pictures

    ContentKeyMap maskKeys;
    ObjectIdMap<MaskInfo> masks;
    ObjectCache maskPictures;          // turned masks of the job database
    ObjectCache auxiliaryMaskPictures; // turned masks of the auxiliary store

    ContentKeyMap graphicKeys; // GraphicKey to GraphicID
    IdList graphicKeyList;     // sorted, without duplicates, while not stale
    bool graphicKeyListStale = true;
    bool graphicKeyListSorted = true;
    std::map<QString, GraphicInfo> graphicRecords; // preview records by key
    DocumentCache previewGraphics;
    DocumentCache fullGraphics;

    std::map<int, ColorEntry> colors;

    void Reset() {
        backgroundKeys.Reset();
        backgrounds.clear();
        backgroundBitmaps.RemoveAll();
        backgroundImages.RemoveAll();
        maskKeys.Reset();
        masks.clear();
        maskPictures.Clear();
        auxiliaryMaskPictures.Clear();
        graphicKeys.Reset();
        graphicKeyList.clear();
        graphicKeyListStale = true;
        graphicKeyListSorted = true;
        graphicRecords.clear();
        previewGraphics.Purge();
        fullGraphics.Purge();
        colors.clear();
    }
};
