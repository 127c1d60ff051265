#pragma once
// A page of the tests: a design made in code, the same for every image kind,
// of a size in inches.
#include "imaging/design/Composite.h"
#include "pages/Page.h"

#include <memory>

class TestPage : public CPage {
public:
    TestPage(CTheDocument* document, std::shared_ptr<pmvImage::Composite> design)
        : CPage(document), m_design(std::move(design)) {}
    pmvImage::MeasuredSize GetPageSize() override {
        if (zeroSize || !m_design)
            return {};
        return m_design->size().ConvertUnits(pmvImage::UnitsInch);
    }
    std::shared_ptr<pmvImage::IImage> GetImage(int) override { return m_design; }
    void SetDesign(std::shared_ptr<pmvImage::Composite> design) { m_design = std::move(design); }

    bool zeroSize = false; // reports a page of no size

private:
    std::shared_ptr<pmvImage::Composite> m_design;
};
