/*
 * Modal boxes need a QApplication, and the offscreen and minimal platforms show no window to
 * answer.
 */
#include "base/ModalBoxes.h"

#include <QApplication>

bool CanShowModalBoxes() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
