#pragma once
// What the page base puts into the images it makes for holders: the crop
// parameters and the names of the properties it sets.
#include "document/images/ImageRecord.h"
#include "imaging/persistence/ParseList.h"

inline pmvImage::BitmapImageParameters CropParameters(const ImageCropScale& crop) {
    pmvImage::BitmapImageParameters parameters;
    parameters.cropX = crop.X;
    parameters.cropY = crop.Y;
    parameters.scale = crop.Scale;
    parameters.fit = crop.HasTrim;
    parameters.size1 = crop.TrimWidth;
    parameters.size2 = crop.TrimHeight;
    return parameters;
}

// The name of the image property that carries the image type (the picture's
// source colour space).
constexpr char kIcmTransformName[] = "_Pelox_IcmTransform";

// Final images: the image id, the resolved file of an image with one, the
// JPEG file written for one without.
constexpr char kIdProperty[] = "id";
constexpr char kReferenceProperty[] = "reference";
constexpr char kFileProperty[] = "file";
