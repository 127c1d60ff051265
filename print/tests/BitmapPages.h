#pragma once
// Pages of the page base drawn for real by the file outputs: a design made
// in code, with a red block in its top-left quarter so that turns and
// mirroring show, optional cut marks, a page size in millimetres, and a
// count of its renders.
#include "imaging/design/BarcodesFills.h"
#include "imaging/tests/RenderFixtures.h"
#include "pages/tests/TestPage.h"
#include "print/PrintablePage.h"

#include <functional>
#include <memory>
#include <stdexcept>

namespace fixtures {

// A page of width x height inches, white, with a block of the colour
// (COLORREF) over its top-left quarter.
inline std::shared_ptr<pmvImage::Composite> QuarterPage(double width, double height, std::uint32_t colour = 0x0000FF) {
    auto design = inchPage(width, height);
    auto white = pmvImage::Fill::make();
    white->setColours(0xFFFFFF, 0xFFFFFF);
    addChild(*design, white, inches(width / 2, height / 2, width, height));
    auto block = pmvImage::Fill::make();
    block->setColours(colour, colour);
    addChild(*design, block, inches(width / 4, height / 4, width / 2, height / 2));
    return design;
}

class CountingPage : public ::TestPage {
public:
    using ::TestPage::TestPage;
    int renders = 0;
    bool shareable = false;
    bool millimetres = false;
    CCutMarks cutMarks;
    ObjectRef owner, subject;
    bool throwOnRender = false;
    std::function<void()> beforeRender; // runs before each render

    void Render(RenderDevice& device, int kind, const pmvImage::FrameMapping& mapping, const pmvImage::TPmvFrame& frame,
                const pmvImage::ClipRecord& clip, int flags, int element) override {
        ++renders;
        if (beforeRender)
            beforeRender();
        if (throwOnRender)
            throw std::runtime_error("The page's template is damaged");
        ::TestPage::Render(device, kind, mapping, frame, clip, flags, element);
    }
    bool IsShareable() override { return shareable; }
    ObjectRef GetOwner() override { return owner; }
    ObjectRef GetSubject() override { return subject; }
    CCutMarks GetCutMarks() override { return cutMarks; }
    pmvImage::MeasuredSize GetPageSize() override {
        const auto size = ::TestPage::GetPageSize();
        return millimetres ? size.ConvertUnits(pmvImage::UnitsMillimetre) : size;
    }
};

// The page as print output sees it: its title names its file.
class DrawnPage : public PrintablePage {
public:
    DrawnPage(QString title, std::shared_ptr<pmvImage::Composite> design)
        : page(nullptr, std::move(design)), title(std::move(title)) {}
    CountingPage page;
    QString title;

    CTheDocument* GetDocument() override { return nullptr; }
    QString GetCaption() override { return title; }
    QString GetTitle() override { return title; }
    CPage* GetPage() override { return &page; }
    pmvImage::MeasuredSize GetPageSize() override { return page.GetPageSize(); }
    CCutMarks GetCutMarks() override { return page.GetCutMarks(); }
};

} // namespace fixtures
