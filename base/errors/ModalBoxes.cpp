/*
 * Checks the application's class by name, which needs no Qt Widgets header, and only then the
 * platform's name.
 */
#include "base/errors/ModalBoxes.h"

#include <QGuiApplication>

bool CanShowModalBoxes() {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || !app->inherits("QApplication"))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
