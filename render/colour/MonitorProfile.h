#pragma once
// The monitor's ICC profile as the desktop publishes it on X11: the root
// window's property "_ICC_PROFILE" (a colour manager such as colord sets
// it). On other platforms, or without one, the screen is taken as sRGB.
#include <QByteArray>

#include <cstdint>

struct xcb_connection_t;

// The profile of the X screen `screen` of a connection; empty when the
// property is not set.
QByteArray ReadX11MonitorProfile(xcb_connection_t* connection, int screen);

// The profile of the application's screen; empty when there is none (not
// on X11, or no profile published).
QByteArray ApplicationMonitorProfile();

// The sRGB profile that stands in for screens without one and that sRGB
// bitmaps and printers are converted to.
const QByteArray& SrgbDeviceProfile();
