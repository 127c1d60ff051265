#pragma once
// The designer screen's own menus and keys (menu and accelerators 512).
#include "app/ScreenMenus.h"

std::vector<ScreenMenu> DesignerMenus();
std::vector<ScreenAccelerator> DesignerAccelerators();
