/*
 * Sets toolbar checks by holding back the ActionChanged event. SetChecked raises m_settingCheck
 * around QAction::setChecked, eventFilter swallows the event meanwhile, and the button is then
 * checked directly. A button takes part only after Add has put the filter on it and placed it in
 * the group.
 */
#include "designer/ui/dialogs/ToolbarChecks.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QEvent>
#include <QSignalBlocker>
#include <QToolBar>

ToolbarChecks::ToolbarChecks(QToolBar* toolbar)
    : QObject(toolbar), m_toolbar(toolbar), m_buttons(new QButtonGroup(this)) {
    m_buttons->setExclusive(false);
    m_toolbar->installEventFilter(this);
}

void ToolbarChecks::Add(QAction* action) {
    if (auto* button = qobject_cast<QAbstractButton*>(m_toolbar->widgetForAction(action))) {
        button->installEventFilter(this);
        m_buttons->addButton(button);
    }
}

void ToolbarChecks::SetChecked(QAction* action, bool checked) {
    if (action->isChecked() == checked)
        return;
    auto* button = qobject_cast<QAbstractButton*>(m_toolbar->widgetForAction(action));
    {
        // The blocker stops the action's signals but not the events it sends to its widgets; those
        // need the flag and the filter.
        const QSignalBlocker block(action);
        // Only a button this object watches is set directly; any other
        // takes the action's change round.
        m_settingCheck = button && button->group() == m_buttons;
        action->setChecked(checked);
        m_settingCheck = false;
    }
    if (button)
        button->setChecked(checked);
}

bool ToolbarChecks::eventFilter(QObject* watched, QEvent* event) {
    if (m_settingCheck && event->type() == QEvent::ActionChanged)
        return true;
    return QObject::eventFilter(watched, event);
}
