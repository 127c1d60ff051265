#pragma once
// The header every control's notification starts with, and the codes the
// controls share. A control sends its notifications through its notify
// signal; the owner reads the code and casts the record it names.
class QWidget;

struct NMHDR {
    QWidget* hwndFrom = nullptr;
    int idFrom = 0;
    int code = 0;
};

enum ControlNotifyCode : int {
    NM_CHANGED = 1,    // the user's new choice (pick list, menu list)
    NM_CLICK = -2,     // the left button went down
    NM_DBLCLK = -3,    // a left double click
    NM_SETFOCUS = -7,  // the control received the focus
    NM_KILLFOCUS = -8, // the control lost the focus
};
