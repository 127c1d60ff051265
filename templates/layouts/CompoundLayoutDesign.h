#pragma once
// CDesignCompoundLayout: a compound-layout file opened as a design. It
// answers as a pack layout; its image is the sheet on which its member pack
// layouts lie one after another, and its cut marks are the sheet's cuts.
#include "templates/layouts/CompoundArrangement.h"
#include "templates/layouts/CompoundLayoutFile.h"
#include "templates/Design.h"
#include "templates/DesignSource.h"

#include <memory>
#include <vector>

struct CompoundMember {
    std::shared_ptr<CDesign> design;
    pmvImage::MeasuredSize size; // the member's page, in the sheet units
    double start = 0;            // along the sheet
    bool turned = false;         // its height runs along the sheet
};

class CDesignCompoundLayout : public CDesign {
public:
    std::int32_t GetKind() const override { return 0; }
    int ExcludesBarcodes() const override { return 0; }
    int FormFlagA() const override { return 1; }
    bool FormFlagB() const override { return false; }
    bool HasCutMarks() const override { return true; }

    // A new page with the members' items laid on it; arranges first.
    DesignImage GetImage(bool editable) override;
    const CCutMarks& GetCutMarks() override;
    QStringList GetMemberNames() const override;

    const DesignCompoundLayoutFile& File() const { return m_file; }
    const DesignSource& Source() const { return m_source; }
    const std::vector<CompoundMember>& Members() const { return m_members; }
    // The sheet's size in its units; arranges first.
    pmvImage::MeasuredSize SheetSize();

private:
    friend std::unique_ptr<CDesignCompoundLayout> LoadCompoundLayout(const DesignSource& source);
    // Opens the members and lays them along the sheet; after a failure the
    // next request starts again.
    void Arrange();
    void arrangeIfNeeded();

    DesignSource m_source;
    DesignCompoundLayoutFile m_file;
    std::vector<CompoundMember> m_members;
    CCutMarks m_cutMarks;
    std::int32_t m_units = pmvImage::UnitsInch;
    double m_across = 0;
    double m_along = 0;
    bool m_arranged = false;
};

// Null when the source is not a compound-layout file; errors of reading
// the file pass on. Nothing is arranged yet.
std::unique_ptr<CDesignCompoundLayout> LoadCompoundLayout(const DesignSource& source);

// Maps an item placed on a page into the sheet: see MapItemFrame; the
// outline's frames go the same way, and an outline of another kind becomes
// the whole relative frame.
pmvImage::ClipRecord MapItemOutline(const pmvImage::ClipRecord& outline, const pmvImage::MeasuredSize& page,
                                    const pmvImage::TPmvFrame& target);
