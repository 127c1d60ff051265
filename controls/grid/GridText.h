#pragma once
// Draws a cell's text as its format flags and ellipsis mode say: aligned in
// the rectangle, one line or wrapped, shortened with "..." when it does not
// fit, and clipped to the rectangle unless DT_NOCLIP.
#include <QFontMetrics>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

class QPainter;

// Each printable ASCII character's advance in a font, with room added for
// rounding and kerning (a pixel and an eighth): a left-aligned line of such characters whose
// advances add up to no more than its room surely fits, and is drawn
// without being measured first (shaping a line costs as much as drawing
// it). Empty for a font whose spacing or capitalisation makes a line wider
// than its characters.
using GridAsciiAdvances = std::vector<int>;
GridAsciiAdvances MeasureAsciiAdvances(const QFont& font);

// width: the text's width in the painter's font when known (-1: measure);
// it receives the measured width. advances: the painter's font's, when
// known.
void DrawGridText(QPainter& painter, const QFontMetrics& metrics, const QRect& rect, const QString& text,
                  std::uint32_t format, int ellipsis, int* width = nullptr,
                  const GridAsciiAdvances* advances = nullptr);
