#pragma once
// The splash window: a borderless picture (499 x 359) with the version line
// and the copyright drawn over its lower part. Start-up shows it early and
// keeps it up until 3 seconds after the main window was built, or until a
// key or mouse button is pressed; the About command shows the same window
// over the main window until a key or a click. At most one exists. UI thread
// only.
#include <QString>

class QEvent;
class QObject;
class QWidget;

constexpr int kSplashMilliseconds = 3000;

// What the version line is made of.
struct SplashVersion {
    bool privateBuild = false;
    QString productName, productVersion, privateBuildText;
    QString buildComputer, buildUser, buildDate;
};

// "Quenvar Version 0.1.0", or for a private build "Private build · " and
// "\\computer\user" (both known) or the private-build text, then " · date"
// when a date is known.
QString SplashVersionLine(const SplashVersion& version);

// Shows the splash (splash mode) or the about box over parent; nothing while
// one is open.
void ShowSplash(bool splashMode, QWidget* parent);
// Starts the 3-second count of an open splash.
void StartSplashTimer();
// Returns once no splash is open, running the events meanwhile: a key or
// mouse press closes the splash and still goes on to its own window.
void WaitForSplash();
// For every event of the application before it is delivered: a key or mouse
// press while a splash is open (and nobody waits) closes it and is eaten.
bool SplashPreTranslate(QObject* receiver, QEvent* event);

// The open splash window, none when closed.
QWidget* OpenSplash();
