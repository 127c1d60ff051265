/*
 * Supplies the answers a kind of design gets when it does not override them. Calls for a version
 * ignore the purpose and use the design's plain image or orientation; horizontal and vertical
 * images throw, and no layout is chosen.
 */
#include "templates/Design.h"

#include "platform/ComError.h"

CDesign::~CDesign() = default;

bool CDesign::IsVersionOriented(int) const {
    return IsOriented();
}

DesignImage CDesign::GetVersionImage(int, bool editable) {
    return GetImage(editable);
}

DesignImage CDesign::GetDefaultImage(bool editable) {
    return GetImage(editable);
}

DesignImage CDesign::GetHorizontalVersionImage(int, bool editable) {
    return GetHorizontalImage(editable);
}

DesignImage CDesign::GetHorizontalImage(bool) {
    throw ComError(E_FAIL);
}

DesignImage CDesign::GetVerticalVersionImage(int, bool editable) {
    return GetVerticalImage(editable);
}

DesignImage CDesign::GetVerticalImage(bool) {
    throw ComError(E_FAIL);
}

LayoutChoice CDesign::ChooseLayout(const std::vector<ImageSize>&, ImageSize) {
    return LayoutChoice();
}
