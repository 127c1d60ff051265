/*
 * Composes window titles and keeps the program's one main frame and one title setter in
 * function-local statics. The base title is a dynamic property of the frame itself, so each frame
 * carries its own. RetitleMainFrame hands the recorded object to SetFrameTitle, which builds the
 * text and passes it to the setter.
 */
#include "document/job/shell/FrameTitle.h"

#include <QGuiApplication>
#include <QPointer>
#include <QVariant>

namespace {

const char kBaseTitleProperty[] = "quenvarBaseTitle";

// The QPointer turns null when the object is destroyed, the raw frame pointer does not: read frame
// only while object is set.
struct MainFrameSlot {
    QPointer<QObject> object;
    QWidget* frame = nullptr;
};

MainFrameSlot& MainFrameRecord() {
    static MainFrameSlot slot;
    return slot;
}

FrameTitleSetter& TitleSetter() {
    static FrameTitleSetter setter;
    return setter;
}

} // namespace

void SetMainFrameObject(QObject* object, QWidget* frame) {
    MainFrameRecord().object = object;
    MainFrameRecord().frame = object ? frame : nullptr;
}

QWidget* MainFrame() {
    const MainFrameSlot& slot = MainFrameRecord();
    return slot.object ? slot.frame : nullptr;
}

void SetFrameBaseTitle(QObject* frame, const QString& baseTitle) {
    if (frame)
        frame->setProperty(kBaseTitleProperty, baseTitle);
}

QString FrameBaseTitle(const QObject* frame) {
    const QVariant base = frame ? frame->property(kBaseTitleProperty) : QVariant();
    // A base title set to an empty string is still valid and is used; only a missing property
    // falls back to the display name.
    return base.isValid() ? base.toString() : QGuiApplication::applicationDisplayName();
}

void SetFrameTitle(QObject* frame, const QString& name) {
    if (!frame)
        return;
    QString title = FrameBaseTitle(frame);
    if (!name.isEmpty())
        title += QStringLiteral(" - ") + name;
    const FrameTitleSetter& setter = TitleSetter();
    if (setter)
        setter(frame, title);
    else
        frame->setProperty("windowTitle", title);
}

void RetitleMainFrame(const QString& jobTitle) {
    SetFrameTitle(MainFrameRecord().object.data(), jobTitle);
}

FrameTitleSetter SetFrameTitleSetter(FrameTitleSetter setter) {
    FrameTitleSetter previous = std::move(TitleSetter());
    TitleSetter() = std::move(setter);
    return previous;
}
