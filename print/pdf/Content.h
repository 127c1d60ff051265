#pragma once
// Content streams: the drawing operators of a page or form, written
// compressed, with the names under which they draw image XObjects.
#include "print/pdf/Object.h"
#include "print/pdf/StreamObject.h"

#include <map>

namespace pdf {

class Content : public BufferStreamObject {
public:
    // The size in points; a form's own dictionary does not use it.
    Content(double width, double height);

    double Width() const { return m_width; }
    double Height() const { return m_height; }

    // The content's name for an image object ("Img1", "Img2", … in the
    // order of first use).
    QByteArray GetXObjectName(ObjectRef image);
    // Paints the image, whose unit square is mapped onto the rectangle;
    // rotation is in turns about the image's own origin.
    void DrawXObject(ObjectRef image, double x, double y, double width, double height, double rotation);
    // The matrix operators of DrawXObject: scale and move first, then turn.
    void WriteTransform(double x, double y, double width, double height, double rotation);

    // Image object -> resource name, in object-number order.
    const std::map<ObjectRef, QByteArray>& ImageNames() const { return m_imageNames; }

private:
    double m_width;
    double m_height;
    std::map<ObjectRef, QByteArray> m_imageNames;
};

// A page of the document: a content of the page's size.
class Page : public Content {
public:
    Page(double width, double height) : Content(width, height) {}
};

} // namespace pdf
