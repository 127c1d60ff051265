#pragma once
// SVG pictures, read and drawn by Qt's SVG renderer. The renderer's module
// brings the QtWidgets headers and library with it, so it lives in this small
// library of its own (linked PRIVATE) and the imaging code sees only QtGui.
#include <QByteArray>
#include <QRectF>
#include <QSize>

class QPainter;

namespace pmvImage::svg {

// The picture's own size in user units; empty when the bytes hold no valid SVG.
QSize defaultSize(const QByteArray& bytes);

// Draws the picture into box with the painter's current state; false (and
// nothing drawn) when the bytes hold no valid SVG.
bool render(QPainter& painter, const QByteArray& bytes, const QRectF& box);

} // namespace pmvImage::svg
