#include "base/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

WaitCursor::WaitCursor() {
    QCoreApplication* app = QCoreApplication::instance();
    m_shown = qobject_cast<QGuiApplication*>(app) && QThread::currentThread() == app->thread();
    if (m_shown)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor() {
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
}
