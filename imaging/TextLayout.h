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
#include "imaging/Placement.h"

#include <QRectF>
#include <QStringList>
#include <QTransform>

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
    ~TextDrawing();
    TextDrawing(const TextDrawing&) = delete;
    TextDrawing& operator=(const TextDrawing&) = delete;

    // True when there is nothing to draw (no visible text, an empty frame).
    bool isEmpty() const;
    // Where it draws (its frame, and any text running out of it).
    QRectF deviceBounds() const;
    void draw(QPainter& painter, const QTransform& deviceToLayer) const;

    // The text of each line, in order.
    QStringList lines() const;
    // Whether the text, at the size it is drawn, fits its frame.
    bool fits() const;
    // The largest size reference, in device pixels, at which it fits.
    double fittingSize() const;

private:
    struct Layout;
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

// The text a names list draws.
std::shared_ptr<Text> nameListText(const GroupNameList& list);

} // namespace pmvImage
