#include "controls/frames/ButtonListClass.h"

#include "base/ui/NamedWidgets.h"
#include "controls/grid/GridDefs.h"

#include <QWidget>

bool RegisterButtonListClass() {
    if (IsNamedWidgetRegistered(kButtonListCtlClassName))
        return true;
    if (!IsNamedWidgetRegistered(kGridCtlClassName))
        return false;
    // The grid's window made plain: the arrow cursor on the button face.
    return RegisterNamedWidget(kButtonListCtlClassName, [](QWidget* parent) {
        auto* area = new QWidget(parent);
        area->setCursor(Qt::ArrowCursor);
        area->setBackgroundRole(QPalette::Button);
        area->setAutoFillBackground(true);
        return area;
    });
}
