#include "controls/DialogItem.h"

#include <QLayout>
#include <QLayoutItem>
#include <QWidget>

bool TakeDialogItemPlace(QWidget* placeholder, QWidget* control) {
    if (!placeholder || !control || placeholder == control)
        return false;
    QWidget* parent = placeholder->parentWidget();
    if (!parent)
        return false;
    control->setParent(parent);
    control->setGeometry(placeholder->geometry());
    if (placeholder->testAttribute(Qt::WA_SetFont))
        control->setFont(placeholder->font());
    if (QLayout* layout = parent->layout())
        delete layout->replaceWidget(placeholder, control, Qt::FindChildrenRecursively);
    QWidget::setTabOrder(placeholder, control);
    control->setEnabled(placeholder->isEnabled());
    control->setVisible(!placeholder->isHidden());
    delete placeholder;
    return true;
}
