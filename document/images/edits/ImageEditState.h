#pragma once
// The edit part of the image store's state: the edits waiting for the flush,
// by image. They survive the job-state reset (closing writes them first).
#include "document/images/ImageOps.h"

// The settings of one image waiting for the deferred write.
struct PendingImageEdit {
    enum Flag : int {
        Crop = 0x01,
        Views = 0x02,
        ColorCorrection = 0x04,
        ChromaKey = 0x08,
        Rotation = 0x10,
        Marks = 0x20,
    };
    int Flags = 0;
    ImageCropScale CropValue;
    ObjectIdMap<ImageCropScale> ViewValues;
    ImageColorCorrection ColorCorrectionValue;
    ImageCacheParams ChromaKeyValue;
    std::int32_t RotationValue = 0;
    ImageMarks MarksValue;
};

struct ImageEditState {
    ObjectIdMap<PendingImageEdit> pendingEdits;
    // False only while the flush writes.
    bool deferImageEdits = true;
};
