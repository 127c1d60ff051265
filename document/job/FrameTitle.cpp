/*
 * Builds a window title from a base title, kept as a dynamic property on the widget itself, and an
 * optional name. The main window sits in one guarded pointer that turns null when the widget is
 * destroyed, so a later retitle does nothing.
 */
#include "document/job/FrameTitle.h"

#include <QGuiApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace {

const char kBaseTitleProperty[] = "quenvarBaseTitle";

QPointer<QWidget>& MainFrameSlot() {
    static QPointer<QWidget> frame;
    return frame;
}

} // namespace

void SetMainFrame(QWidget* frame) {
    MainFrameSlot() = frame;
}

QWidget* MainFrame() {
    return MainFrameSlot().data();
}

void SetFrameBaseTitle(QWidget* frame, const QString& baseTitle) {
    if (frame)
        frame->setProperty(kBaseTitleProperty, baseTitle);
}

QString FrameBaseTitle(const QWidget* frame) {
    const QVariant base = frame ? frame->property(kBaseTitleProperty) : QVariant();
    // A property that was not set reads as an invalid QVariant; a base title set to empty text is
    // valid and wins.
    return base.isValid() ? base.toString() : QGuiApplication::applicationDisplayName();
}

void SetFrameTitle(QWidget* frame, const QString& name) {
    if (!frame)
        return;
    QString title = FrameBaseTitle(frame);
    if (!name.isEmpty())
        title += QStringLiteral(" - ") + name;
    frame->setWindowTitle(title);
}

void RetitleMainFrame(const QString& jobTitle) {
    SetFrameTitle(MainFrame(), jobTitle);
}
