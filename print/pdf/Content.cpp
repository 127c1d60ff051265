#include "print/pdf/Content.h"

#include "print/pdf/Document.h"
#include "print/pdf/Numbers.h"

#include <cmath>

namespace pdf {

namespace {

constexpr double kPi = 3.141592653589793;

// The cosine and sine of a turn, exact at the quarter turns.
double TurnCosine(double turns) {
    if (turns == 0.25 || turns == 0.75)
        return 0;
    if (turns == 0.5)
        return -1;
    return std::cos(2 * kPi * turns);
}

double TurnSine(double turns) {
    if (turns == 0.5)
        return 0;
    if (turns == 0.25)
        return 1;
    if (turns == 0.75)
        return -1;
    return std::sin(2 * kPi * turns);
}

QByteArray Numbers(std::initializer_list<double> values) {
    QByteArray text;
    for (const double value : values) {
        if (!text.isEmpty())
            text += ' ';
        text += FormatContentNumber(value);
    }
    return text;
}

} // namespace

Content::Content(double width, double height) : BufferStreamObject(true), m_width(width), m_height(height) {}

QByteArray Content::GetXObjectName(ObjectRef image) {
    auto found = m_imageNames.find(image);
    if (found == m_imageNames.end())
        found = m_imageNames.emplace(image, "Img" + QByteArray::number(qulonglong(m_imageNames.size() + 1))).first;
    return found->second;
}

void Content::DrawXObject(ObjectRef image, double x, double y, double width, double height, double rotation) {
    const QByteArray name = GetXObjectName(image);
    const bool transformed = x != 0 || y != 0 || width != 1 || height != 1 || rotation != 0;
    if (transformed) {
        Append("q" + kLineEnd);
        WriteTransform(x, y, width, height, rotation);
    }
    Append('/' + name + " Do" + kLineEnd);
    if (transformed)
        Append("Q" + kLineEnd);
}

void Content::WriteTransform(double x, double y, double width, double height, double rotation) {
    if (x != 0 || y != 0 || width != 1 || height != 1)
        Append(Numbers({width, 0, 0, height, x, y}) + " cm" + kLineEnd);
    if (rotation != 0) {
        const double c = TurnCosine(rotation);
        const double s = TurnSine(rotation);
        Append(Numbers({c, s, -s, c, 0, 0}) + " cm" + kLineEnd);
    }
}

Dictionary Document::WriteResources(const Content& content) {
    Dictionary resources;
    resources["ProcSet"] = Array{Object::Name("PDF"), Object::Name("Text"), Object::Name("ImageB"),
                                 Object::Name("ImageC"), Object::Name("ImageI")};
    if (!content.ImageNames().empty()) {
        Dictionary images;
        for (const auto& [image, name] : content.ImageNames())
            images[name] = image;
        resources["XObject"] = images;
    }
    return resources;
}

void Document::AddPage(const Page& page, unsigned copies) {
    Guarded([&] {
        if (m_pagesTree.IsNull())
            m_pagesTree = NewObjectNumber();
        const ObjectRef contents = NewObjectNumber();
        Dictionary dictionary("Page");
        dictionary["Parent"] = m_pagesTree;
        dictionary["MediaBox"] = Array{0.0, 0.0, page.Width(), page.Height()};
        dictionary["Resources"] = WriteResources(page);
        dictionary["Contents"] = contents;
        WriteStreamObject(contents, Dictionary(), page);
        for (unsigned copy = 0; copy < copies; ++copy) {
            const ObjectRef pageObject = NewObjectNumber();
            WriteObjectAt(pageObject, dictionary);
            m_pages.push_back(pageObject);
        }
    });
}

} // namespace pdf
