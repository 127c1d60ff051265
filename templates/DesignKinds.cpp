/*
 * Maps a template kind code to its class and its fixed capabilities. A constant table holds one
 * row for each kind that has a class; the CDesignKindTemplate constructor looks its row up once
 * and keeps a reference, from which the getters answer. CreateDesignTemplate picks the class in a
 * switch over the same codes, and NewDesignTemplate goes on to make the object a new file. A kind
 * therefore needs both a row and a case.
 */
#include "templates/DesignKinds.h"

#include "base/errors/Exception.h"

namespace {

// Rows are filled by position, so their order must follow the fields of DesignKindAnswers. The
// DesignKindPackage row, for example, reads 1, 0, F, F, T, T, T, F, F, T: excludesBarcodes is 1,
// there are no cut marks, image holes, orientation versions and resizing of both orientations are
// on, and of preview, customer and customize only the last is allowed.
constexpr bool T = true;
constexpr bool F = false;

// kind, excludes barcodes, form flag A, form flag B, cut marks, image holes,
// form flag C, resizes both orientations, preview, customer, customize.
const DesignKindAnswers kKindAnswers[] = {
        {DesignKindPackLayout, 0, 1, F, T, T, F, F, T, T, T},
        {DesignKindPackPlate, 1, 0, T, F, T, T, F, F, F, F},
        {DesignKindPackPlateSized, 0, 0, T, F, T, T, F, F, F, F},
        {DesignKindGroup, 0, 0, F, T, T, T, F, F, F, F},
        {DesignKindCompositePage, 0, 0, F, T, T, T, F, F, F, F},
        {DesignKindCompositeBlock, 1, 0, T, F, T, F, F, F, F, F},
        {DesignKindCompositeBoard, 1, 0, T, F, T, F, F, F, F, F},
        {DesignKindSubjectStrip, 0, 1, F, T, T, F, F, F, F, F},
        {DesignKindFolderHeader, 0, 1, F, T, F, F, F, F, F, F},
        {DesignKindSheetLayout, 0, 0, F, T, F, F, F, F, F, F},
        {DesignKindOrderItemStrip, 0, 1, F, T, T, F, F, F, F, F},
        {DesignKindOrderHeader, 0, 1, F, T, T, F, F, F, F, F},
        {DesignKindPackage, 1, 0, F, F, T, T, T, F, F, T},
};

} // namespace

const DesignKindAnswers* FindDesignKindAnswers(std::int32_t kind) {
    for (const DesignKindAnswers& answers : kKindAnswers)
        if (answers.kind == kind)
            return &answers;
    return nullptr;
}

// The lookup result is dereferenced at once, so the kind must have a row. The reference stays
// valid because the table lasts as long as the program.
CDesignKindTemplate::CDesignKindTemplate(DesignKind kind) : m_answers(*FindDesignKindAnswers(kind)) {}

QString CDesignCompositePage::GetVersionName(int purpose) const {
    return purpose == VersionDefault ? QStringLiteral("Default") : QString();
}

QString CDesignCompositePage::GetHorizontalVersionName(int purpose) const {
    return purpose == VersionDefault ? QStringLiteral("Rotated") : QString();
}

QString CDesignCompositePage::GetVerticalVersionName(int purpose) const {
    return purpose == VersionDefault ? QStringLiteral("NonRotated") : QString();
}

std::unique_ptr<CDesignTemplate> CreateDesignTemplate(std::int32_t kind) {
    switch (kind) {
    case DesignKindPackLayout:
        return std::make_unique<CDesignPackLayout>();
    case DesignKindPackPlate:
        return std::make_unique<CDesignPackPlate>();
    case DesignKindPackPlateSized:
        return std::make_unique<CDesignPackPlateSized>();
    case DesignKindGroup:
        return std::make_unique<CDesignGroup>();
    case DesignKindCompositePage:
        return std::make_unique<CDesignCompositePage>();
    case DesignKindCompositeBlock:
        return std::make_unique<CDesignCompositeBlock>();
    case DesignKindCompositeBoard:
        return std::make_unique<CDesignCompositeBoard>();
    case DesignKindSubjectStrip:
        return std::make_unique<CDesignSubjectStrip>();
    case DesignKindFolderHeader:
        return std::make_unique<CDesignFolderHeader>();
    case DesignKindSheetLayout:
        return std::make_unique<CDesignSheetLayout>();
    case DesignKindOrderItemStrip:
        return std::make_unique<CDesignOrderItemStrip>();
    case DesignKindOrderHeader:
        return std::make_unique<CDesignOrderHeader>();
    case DesignKindPackage:
        return std::make_unique<CDesignPackage>();
    // Codes without a class, such as 3, end here; NewDesignTemplate passes the null on without
    // calling NewFile.
    default:
        return nullptr;
    }
}

std::unique_ptr<CDesignTemplate> NewDesignTemplate(std::int32_t kind) {
    std::unique_ptr<CDesignTemplate> design = CreateDesignTemplate(kind);
    if (design)
        design->NewFile();
    return design;
}
