#pragma once
// A control taking the place of a dialog item: dialogs lay out plain
// placeholder widgets (an edit, an empty area) and a control object then
// stands in for one of them, as a control attached to a dialog item does.
class QWidget;

// The control takes the placeholder's parent, geometry, place in its
// layout, tab order, font (when set), visibility and enabled state; the
// placeholder is deleted. False, and nothing changes, when the placeholder
// is null, has no parent or is the control itself.
bool TakeDialogItemPlace(QWidget* placeholder, QWidget* control);
