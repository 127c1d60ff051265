#include "controls/lists/ListExchange.h"

#include "controls/lists/MenuList.h"
#include "controls/lists/PickList.h"

namespace {

template <class Control>
void ExchangeValue(bool saveAndValidate, Control* control, int& value) {
    if (saveAndValidate)
        value = control->value();
    else
        control->setValue(value);
}

} // namespace

void DDX_MenuList(bool saveAndValidate, CMenuList* control, int& value) {
    ExchangeValue(saveAndValidate, control, value);
}

void DDX_MenuList(bool saveAndValidate, CPickList* control, int& value) {
    ExchangeValue(saveAndValidate, control, value);
}

void DDX_PickListText(bool saveAndValidate, CPickList* control, QString& text) {
    if (saveAndValidate)
        text = control->GetSelectedText();
}
