#pragma once
// The template kinds: one class per kind code, answering the kind's fixed
// capabilities, and the factory that makes a template from a kind code.
#include "templates/DesignTemplate.h"

#include <memory>

// The fixed answers of a kind.
struct DesignKindAnswers {
    std::int32_t kind;
    int excludesBarcodes;
    int formFlagA;
    bool formFlagB;
    bool hasCutMarks;
    bool allowsImageHoles;
    bool allowsOrientationVersions;
    bool resizesBothOrientations;
    bool allowsPreview;
    bool allowsCustomer;
    bool allowsCustomize;
};

class CDesignKindTemplate : public CDesignTemplate {
public:
    std::int32_t GetKind() const override { return m_answers.kind; }
    int ExcludesBarcodes() const override { return m_answers.excludesBarcodes; }
    int FormFlagA() const override { return m_answers.formFlagA; }
    bool FormFlagB() const override { return m_answers.formFlagB; }
    bool HasCutMarks() const override { return m_answers.hasCutMarks; }
    bool AllowsImageHoles() const override { return m_answers.allowsImageHoles; }
    bool AllowsOrientationVersions() const override { return m_answers.allowsOrientationVersions; }
    bool ResizesBothOrientations() const override { return m_answers.resizesBothOrientations; }
    bool AllowsPreviewVersion() const override { return m_answers.allowsPreview; }
    bool AllowsCustomerVersion() const override { return m_answers.allowsCustomer; }
    bool AllowsCustomizeVersion() const override { return m_answers.allowsCustomize; }

protected:
    explicit CDesignKindTemplate(DesignKind kind);

private:
    const DesignKindAnswers& m_answers;
};

#define QUENVAR_DESIGN_KIND(Class, Kind)                                                                               \
    class Class : public CDesignKindTemplate {                                                                         \
    public:                                                                                                            \
        Class() : CDesignKindTemplate(Kind) {}                                                                         \
    };

QUENVAR_DESIGN_KIND(CDesignPackLayout, DesignKindPackLayout)
QUENVAR_DESIGN_KIND(CDesignPackPlate, DesignKindPackPlate)
QUENVAR_DESIGN_KIND(CDesignPackPlateSized, DesignKindPackPlateSized)
QUENVAR_DESIGN_KIND(CDesignGroup, DesignKindGroup)
QUENVAR_DESIGN_KIND(CDesignCompositeBlock, DesignKindCompositeBlock)
QUENVAR_DESIGN_KIND(CDesignCompositeBoard, DesignKindCompositeBoard)
QUENVAR_DESIGN_KIND(CDesignSubjectStrip, DesignKindSubjectStrip)
QUENVAR_DESIGN_KIND(CDesignFolderHeader, DesignKindFolderHeader)
QUENVAR_DESIGN_KIND(CDesignSheetLayout, DesignKindSheetLayout)
QUENVAR_DESIGN_KIND(CDesignOrderItemStrip, DesignKindOrderItemStrip)
QUENVAR_DESIGN_KIND(CDesignOrderHeader, DesignKindOrderHeader)
QUENVAR_DESIGN_KIND(CDesignPackage, DesignKindPackage)
#undef QUENVAR_DESIGN_KIND

// A composite page names its versions differently: Default only, with the
// orientation images "Rotated" and "NonRotated".
class CDesignCompositePage : public CDesignKindTemplate {
public:
    CDesignCompositePage() : CDesignKindTemplate(DesignKindCompositePage) {}
    QString GetVersionName(int purpose) const override;
    QString GetHorizontalVersionName(int purpose) const override;
    QString GetVerticalVersionName(int purpose) const override;
};

// The answers of a kind with a class; null for the others.
const DesignKindAnswers* FindDesignKindAnswers(std::int32_t kind);

// A new template of the kind in its initial state; null for a kind
// without a class (3, or outside 0 to 13).
std::unique_ptr<CDesignTemplate> CreateDesignTemplate(std::int32_t kind);
// CreateDesignTemplate and NewFile; null for a kind without a class.
std::unique_ptr<CDesignTemplate> NewDesignTemplate(std::int32_t kind);
