#pragma once
// CDesignMultiLayout: a multi-layout file opened as a design. It has no
// image and no cut marks; it chooses the member pack layout whose image
// holes fit a family's images.
#include "templates/Design.h"
#include "templates/DesignSource.h"
#include "templates/layouts/LayoutChoice.h"
#include "templates/layouts/MultiLayoutFile.h"

#include <memory>

class CDesignMultiLayout : public CDesign {
public:
    CDesignMultiLayout();

    std::int32_t GetKind() const override { return 0; }
    int ExcludesBarcodes() const override { return 0; }
    int FormFlagA() const override { return 1; }
    bool FormFlagB() const override { return true; }
    bool HasCutMarks() const override { return true; }
    bool IsMultiLayout() const override { return true; }
    DesignImage GetImage(bool) override { return nullptr; }
    const CCutMarks& GetCutMarks() override { return m_cutMarks; }
    // Reads the members' holes on the first call.
    LayoutChoice ChooseLayout(const std::vector<ImageSize>& images, ImageSize main) override;

    const DesignMultiLayoutFile& File() const { return m_file; }

private:
    friend std::unique_ptr<CDesignMultiLayout> LoadMultiLayout(const DesignSource& source);
    // Opens each member and records its hole sequence and counts; members
    // that are not pack layouts or have no image are left out.
    void ReadHoleCounts();

    DesignSource m_source;
    DesignMultiLayoutFile m_file;
    CCutMarks m_cutMarks;
    LayoutChooser m_chooser;
    bool m_counted = false;
};

// Null when the source is not a multi-layout file.
std::unique_ptr<CDesignMultiLayout> LoadMultiLayout(const DesignSource& source);

// The hole sequence and counts of a pack layout's page.
struct PageHoles {
    HoleSequence sequence;
    HoleCounts counts;
};
PageHoles ReadPageHoles(const std::shared_ptr<pmvImage::IImage>& page);
