#pragma once
// The screens' codes and menu ids, and the stand-in screen that tests and
// tools get where no real screen is registered: a frame with its menu id
// and a line saying what it is.
#include "controls/frames/ChildFrame.h"

// The screens' codes, child-window ids and menu ids.
enum ScreenCode : int { ScreenNone = 0, ScreenOrders = 1, ScreenDelivery = 2, ScreenDesigner = 3 };
enum ScreenMenuId : int { MenuOrders = 115, MenuDelivery = 117, MenuDesigner = 512 };

class StandInScreen : public CChildFrame {
public:
    StandInScreen(int menuId, const QString& text);
    int GetScreenMenuId() const override { return m_menuId; }

private:
    int m_menuId;
};
