#pragma once
// A page of the printer tests: red, with a blue band along its top and a
// green square at its top left (so turns and offsets show), and cut marks.
#include "imaging/tests/RenderFixtures.h"
#include "pages/Page.h"

namespace fixtures {

class SheetPage : public CPage {
public:
    SheetPage(double width, double height) : CPage(nullptr), m_width(width), m_height(height) {
        m_design = inchPage(width, height);
        AddFill(0x0000FF, inches(width / 2, height / 2, width, height));
        AddFill(0xFF0000, inches(width / 2, 0.25, width, 0.5));
        AddFill(0x00FF00, inches(0.5, 1, 0.5, 0.5));
    }
    CCutMarks marks;
    pmvImage::MeasuredSize GetPageSize() override { return {UnitsInch, 0, m_width, m_height}; }
    std::shared_ptr<IImage> GetImage(int) override { return m_design; }
    CCutMarks GetCutMarks() override { return marks; }
    QString GetCaption() override { return QStringLiteral("Sheet"); }

    // Marks at the offsets (inches); hard ones split the page.
    void Cut(bool alongWidth, std::initializer_list<std::pair<double, bool>> offsets) {
        marks.alongHorizontal = alongWidth;
        marks.units = UnitsInch;
        for (const auto& offset : offsets)
            marks.marks.append({offset.first, offset.second, false});
    }

private:
    void AddFill(std::uint32_t colour, const TPmvFrame& frame) {
        auto fill = Fill::make();
        fill->setColours(colour, colour);
        addChild(*m_design, fill, frame);
    }

    double m_width, m_height;
    std::shared_ptr<Composite> m_design;
};

} // namespace fixtures
