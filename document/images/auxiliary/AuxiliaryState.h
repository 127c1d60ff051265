#pragma once
// What the SQL back-end keeps of the open job's auxiliary store besides its
// binding: the job's stored image sizes per image type, read once when the
// store is attached or made.
#include <QList>

#include <map>

struct AuxiliaryImageSize {
    int Size = 0;    // KB
    int Quality = 0; // JPEG quality the size is written with; 0 lossless
};

struct AuxiliaryStoreState {
    // Image type code (-2 group images, -1 individual images) to its sizes in
    // ascending order.
    std::map<int, QList<AuxiliaryImageSize>> ImageSizes;

    void Reset() { ImageSizes.clear(); }
};
