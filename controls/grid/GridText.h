#pragma once
// Draws a cell's text as its format flags and ellipsis mode say: aligned in
// the rectangle, one line or wrapped, shortened with "..." when it does not
// fit, and clipped to the rectangle unless DT_NOCLIP.
#include <QFontMetrics>
#include <QRect>
#include <QString>

#include <cstdint>

class QPainter;

// width: the text's width in the painter's font when known (-1: measure);
// it receives the measured width.
void DrawGridText(QPainter& painter, const QFontMetrics& metrics, const QRect& rect, const QString& text,
                  std::uint32_t format, int ellipsis, int* width = nullptr);
