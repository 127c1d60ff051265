#pragma once
// The main window's title: its base title, then " - " and the open job's
// title when there is one. The application shell registers its main window
// and base title; the file commands and job switches retitle it. The model
// knows the frame only as a QObject: the title is written through a
// replaceable setter (the widget layer installs one that sets the window
// title).
#include <QString>

#include <cstddef>
#include <functional>

class QObject;
class QWidget;

// The application's main window (none until the shell sets it). A template
// so that only the shell, which knows the window class, needs it complete.
void SetMainFrameObject(QObject* object, QWidget* frame);
template <class Frame>
void SetMainFrame(Frame* frame) {
    SetMainFrameObject(frame, frame);
}
inline void SetMainFrame(std::nullptr_t) {
    SetMainFrameObject(nullptr, nullptr);
}
QWidget* MainFrame();

// The base title of a frame: the one set here, else the application's
// display name.
void SetFrameBaseTitle(QObject* frame, const QString& baseTitle);
QString FrameBaseTitle(const QObject* frame);

// Titles the frame with its base title followed by " - " and the name when
// the name is not empty. Nothing without a frame.
void SetFrameTitle(QObject* frame, const QString& name);
// The same on the main window.
void RetitleMainFrame(const QString& jobTitle);

// Writes a frame's title. Replaces the setter and returns the previous one;
// an empty one restores the default, which writes the frame's "windowTitle"
// property.
using FrameTitleSetter = std::function<void(QObject* frame, const QString& title)>;
FrameTitleSetter SetFrameTitleSetter(FrameTitleSetter setter);
