#pragma once
// Widgets made by class name, as dialog templates named window classes: a
// control library registers its name once ("kvbGridCtl"), and a dialog
// places the control by that name.
#include <QString>

#include <functional>

class QWidget;

using NamedWidgetMaker = std::function<QWidget*(QWidget* parent)>;

// False (and nothing changes) when the name is already registered or the
// maker is empty.
bool RegisterNamedWidget(const QString& className, NamedWidgetMaker maker);
bool IsNamedWidgetRegistered(const QString& className);
// A new widget of the class as a child of parent; null for an unknown name.
QWidget* CreateNamedWidget(const QString& className, QWidget* parent = nullptr);
