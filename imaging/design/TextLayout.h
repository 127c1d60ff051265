#pragma once
// Laying out and drawing texts, curved texts and names lists.
//
// A text is laid out once, in logical units: 1000 to the em of its size
// reference (the length a character size of 1.0 stands for), with fonts
// unhinted, so that it breaks lines at the same words at every resolution;
// drawing it is that layout scaled into the frame. Sizes: a character is
// size reference x scale x the run's size. Fit to frame scales the text to
// the largest size that fits (wrapping where it wraps); shrink-only fit
// (multiple layout 1) never grows it beyond its own size; a text without a
// size reference fits itself. Lines are stacked at their height times the
// line spacing; paragraphs align left, centre or right, the block top,
// middle or bottom. Windows face names reach their Linux equivalents
// through fontconfig's aliases ("Arial" draws as Liberation Sans, "Times
// New Roman" as Liberation Serif); a text without a face is Times New Roman.
//
// A curved text runs along the upper half of the ellipse inscribed in its
// frame, its characters upright on the curve, spaced by its kerning (1.0 =
// 100 %) and aligned to the curve's start, middle or end; a text longer
// than the curve is shrunk to fit it.
//
// A names list draws its rows as centred paragraphs ("row: name, name"),
// fitted to its frame, in the format of its "unfeatured-text" text when it
// has one.
#include "imaging/drawing/Placement.h"

#include <QRectF>
#include <QStringList>
#include <QTransform>
#include <QVector>

#include <memory>

class QPainter;

namespace pmvImage {

class CurvedText;
class GroupNameList;
class Text;

class TextDrawing {
public:
    // `pixelsPerInch` converts a physical size reference when the frame's
    // units are not physical.
    TextDrawing(const Text& text, const DeviceBox& box, double pixelsPerInch);
    // The same, taking over from the drawing of the text before an edit the
    // paragraphs the edit left alone, so only the changed ones are shaped again.
    TextDrawing(const Text& text, const DeviceBox& box, double pixelsPerInch, std::unique_ptr<TextDrawing> before);
    ~TextDrawing();
    TextDrawing(const TextDrawing&) = delete;
    TextDrawing& operator=(const TextDrawing&) = delete;

    // True when there is nothing to draw (no visible text, an empty frame).
    bool isEmpty() const;
    const DeviceBox& box() const;
    // Where it draws (its frame, and any text running out of it).
    QRectF deviceBounds() const;
    // Lines that cannot reach the painter's clip (or, without one, its
    // device) are not drawn.
    void draw(QPainter& painter, const QTransform& deviceToLayer) const;
    // The same onto pixels that are all transparent, shifted by whole
    // pixels: a drawing drawn this way again keeps its pixels (when small)
    // and copies them instead of drawing every glyph anew.
    void drawOnClear(QPainter& painter, const QTransform& deviceToLayer) const;

    // The text of each line, in order.
    QStringList lines() const;
    // Whether the text, at the size it is drawn, fits its frame.
    bool fits() const;
    // The largest size reference, in device pixels, at which it fits.
    double fittingSize() const;

    // Where the laid-out text puts its characters, in device pixels, for an
    // editor: positions are character indices of the text (its closing
    // paragraph mark included), and a blank text is laid out as well, so it
    // has a caret.
    int lineCount() const;
    // A zero-width rectangle as tall as the position's line.
    QRectF caretRect(int position) const;
    struct Hit {
        int position = 0;
        QRectF character; // the character at the position; no width at a line's end
    };
    // The character under a point: on the line whose step (from its top to
    // the next line's) holds the point's y (the first or last line above or
    // below the text), the one whose extent holds its x (the line's first or
    // last beside it).
    Hit hitTest(const QPointF& point) const;
    struct Line {
        int number = 0; // 1-based over the whole text; 0 without a layout
        QRectF rect;    // the line's text, as tall as the step to the next line
    };
    Line lineOf(int position) const;
    // Each line's characters and its rectangle (as lineOf gives it), in order.
    struct LineSpan {
        int start = 0; // of its first character in the whole text
        int length = 0;
        QRectF rect;
    };
    QVector<LineSpan> lineSpans() const;
    // The laid-out lines together.
    QRectF textBounds() const;
    // The rectangles that show the characters from `from` up to `to`, one a line.
    QVector<QRectF> rangeRects(int from, int to) const;

private:
    struct Layout;
    QTransform logicalToDevice() const;
    std::unique_ptr<Layout> m_layout;
};

class CurvedTextDrawing {
public:
    CurvedTextDrawing(const CurvedText& text, const DeviceBox& box, double pixelsPerInch);
    ~CurvedTextDrawing();
    CurvedTextDrawing(const CurvedTextDrawing&) = delete;
    CurvedTextDrawing& operator=(const CurvedTextDrawing&) = delete;

    bool isEmpty() const;
    QRectF deviceBounds() const;
    void draw(QPainter& painter, const QTransform& deviceToLayer) const;

private:
    struct Layout;
    std::unique_ptr<Layout> m_layout;
};

// The drawing of `text` in `box`, shared with earlier calls on this thread
// for the same content stamp, box and resolution, so that a text that did
// not change is not laid out again on every render. A drawing is only
// ever read once made.
std::shared_ptr<const TextDrawing> sharedTextDrawing(const Text& text, const DeviceBox& box, double pixelsPerInch);

// The text a names list draws.
std::shared_ptr<Text> nameListText(const GroupNameList& list);

} // namespace pmvImage
