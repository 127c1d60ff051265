#pragma once
// A digital component's picture: its page rendered into an sRGB bitmap as
// ComponentOutput plans it, then encoded as a JPEG (quality 85) carrying the
// plan's resolution as its density. The caller holds the page's final-image
// mode and checks for a cancel between the steps.
#include "delivery/ComponentOutput.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

class CPage;

// The pixel size of the page's first held picture (the image rule): the
// page's final image must be a composite ("Missing image." otherwise) with a
// holder among its children, or, on an image page, the picture itself
// (E_POINTER otherwise).
QSize FirstHeldPictureSize(CPage& page);

ComponentBitmapPlan PlanComponentPicture(CPage& page, quint32 componentId, const ComponentOutput& output);

// The page drawn through an sRGB printer device into a new bitmap of the
// plan's size and resolution; throws CMyException E_OUTOFMEMORY when the
// bitmap cannot be made.
QImage RenderComponentBitmap(CPage& page, const ComponentBitmapPlan& plan);

QByteArray EncodeComponentJpeg(const QImage& bitmap, int resolution);
