#pragma once
// Dialog data exchange with the pick list and the menu list: saveAndValidate
// true reads the control into the variable, false sets the control.
#include <QString>

class CMenuList;
class CPickList;

// The menu list's selected value as an int.
void DDX_MenuList(bool saveAndValidate, CMenuList* control, int& value);
// The pick list's selection index (-1: none), exchanged the same way.
void DDX_MenuList(bool saveAndValidate, CPickList* control, int& value);
// The pick list's selected text; loading changes nothing.
void DDX_PickListText(bool saveAndValidate, CPickList* control, QString& text);
