#pragma once
// The dialogs' controls carry their numeric control id as object name, so
// that callers and tests find a control by its id.
#include <QString>

template <class Widget>
Widget* Named(Widget* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}
