#pragma once
// The main window's title: its base title, then " - " and the open job's
// title when there is one. The application shell registers its main window
// and base title; the file commands and job switches retitle it.
#include <QString>

class QWidget;

// The application's main window (none until the shell sets it).
void SetMainFrame(QWidget* frame);
QWidget* MainFrame();

// The base title of a frame: the one set here, else the application's
// display name.
void SetFrameBaseTitle(QWidget* frame, const QString& baseTitle);
QString FrameBaseTitle(const QWidget* frame);

// Titles the frame with its base title followed by " - " and the name when
// the name is not empty. Nothing without a frame.
void SetFrameTitle(QWidget* frame, const QString& name);
// The same on the main window.
void RetitleMainFrame(const QString& jobTitle);
