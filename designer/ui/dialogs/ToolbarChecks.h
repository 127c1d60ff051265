#pragma once
// The checked state of a toolbar's checkable actions, set by the program
// (a dialog's toolbar following its model) at the cost of the check alone.
//
// QAction::setChecked sends its whole change round: every tool button of
// the action re-applies its text, icon, tip and font, and the toolbar
// invalidates its layout, though only the check changed. While these
// setters run, that round is held back from the toolbar and the action's
// buttons, and each button is checked directly, so the action and its
// buttons still show one state. The action's changed() and toggled()
// signals are not sent: they tell of the operator's changes, which go
// through the action (or a button) as before.
//
// The buttons are also put in one non-exclusive QButtonGroup: a button
// unchecked outside a group searches every child of the toolbar for
// exclusive siblings, one in a group asks the group.
#include <QObject>

class QAction;
class QButtonGroup;
class QToolBar;

class ToolbarChecks : public QObject {
public:
    explicit ToolbarChecks(QToolBar* toolbar);

    // Takes a checkable action of the toolbar (after it is added to it).
    void Add(QAction* action);
    // Checks or unchecks the action and its button; nothing happens when
    // the action already shows `checked`.
    void SetChecked(QAction* action, bool checked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolBar* m_toolbar;
    QButtonGroup* m_buttons;
    bool m_settingCheck = false; // while the change round is held back
};
