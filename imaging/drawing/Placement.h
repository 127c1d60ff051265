#pragma once
// Where drawn things go: a frame's box on the device, a picture placed in
// its hole (fit, fill or stretch, then the hole's and the graphic's crop,
// scale and turn), and the drawing of bitmap and vector graphics into such
// a box, with their masks and backgrounds.
//
// Image in a hole:
//   1. a bitmap is cut to its trim aspect, centred, when it has one;
//   2. it is scaled to the hole: fit = the smaller ratio, fill = the
//      larger, stretch = each axis by itself;
//   3. it is multiplied by the holder's relative size and the graphic's
//      scale and moved by the holder's offset and the graphic's crop (in
//      hole widths and heights, along the hole's own axes); it turns with
//      the hole and by the holder's rotation;
//   4. it is clipped to the hole (and the hole's clip placement).
#include "imaging/Geometry.h"

#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QSizeF>
#include <QTransform>

#include <memory>

class QPainter;

namespace pmvImage {

class BitmapGraphic;
class Dib;
class VectorGraphic;
struct HolderPlacement;

bool isFiniteFrame(const TPmvFrame& frame);

// A frame on the device: its box is centred on 0 and sized in device
// pixels; `toDevice` turns, moves (and mirrors) it into place.
struct DeviceBox {
    TPmvFrame frame;       // in the root's units
    TPmvFrame deviceFrame; // device pixels, before mirroring
    QTransform toDevice;

    QRectF box() const;
    QRectF deviceBounds() const { return toDevice.mapRect(box()); }
    QPainterPath devicePath() const;
    bool isAxisAligned() const { return toDevice.type() <= QTransform::TxScale; }
};

DeviceBox deviceBoxOf(const TPmvFrame& frame, const FrameMapping& mapping, const QTransform& mirror);

struct PictureFit {
    int fitMode = 1; // 1 fit, 2 fill, 3 stretch
    double sizeX = 1;
    double sizeY = 1;
    double offsetX = 0; // hole widths
    double offsetY = 0; // hole heights
    double rotation = 0;
};

// A holder's placement, with the crop and scale of the bitmap graphic it
// shows (null for other pictures).
PictureFit holderFit(const HolderPlacement& placement, const TPmvFrame& hole, const BitmapGraphic* graphic);
// A graphic placed straight in its own frame, by its fill mode.
PictureFit graphicFit(int fillMode, const BitmapGraphic* graphic);

// The picture's frame (in the hole's units) for a picture of natural size
// `natural` (only its proportions count; a relative size is relative to the
// hole).
TPmvFrame placePicture(const TPmvFrame& hole, const MeasuredSize& natural, const PictureFit& fit);

// The part of the bitmap a graphic shows: the whole bitmap, or its centre
// cut to the trim aspect.
QRect trimmedSource(const Dib& bitmap, const BitmapGraphic& graphic);
// The proportions the graphic's picture is placed by.
MeasuredSize pictureSize(const BitmapGraphic& graphic);

// Pictures resampled within one render, by bitmap, part, mask and size, so
// that a placeholder shown in many holes is resampled once.
class ScaledPictures {
public:
    QImage* find(const QByteArray& key);
    QImage& insert(const QByteArray& key, QImage image);

private:
    QHash<QByteArray, QImage> m_images;
};

// Draws the graphic into `box` (its background, then its picture masked by
// the bitmap's alpha and the graphic's mask). `deviceToLayer` carries
// device pixels into the painter's. A final render resamples smoothly.
void drawBitmapGraphic(QPainter& painter, const QTransform& deviceToLayer, const BitmapGraphic& graphic,
                       const DeviceBox& box, bool final, ScaledPictures& cache);
void drawVectorGraphic(QPainter& painter, const QTransform& deviceToLayer, const VectorGraphic& graphic,
                       const DeviceBox& box);

// Multiplies the layer's alpha by the mask (grey, 255 = opaque) stretched
// over `box`; outside the box the layer is cleared.
void applyMask(QImage& layer, const QPoint& layerOrigin, const Dib& mask, const DeviceBox& box);

} // namespace pmvImage
