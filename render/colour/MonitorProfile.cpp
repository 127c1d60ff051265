/*
 * Finds the ICC profile of the screen and supplies a ready-made sRGB one.
 * ApplicationMonitorProfile checks that Qt runs on X11 and passes its connection and screen to
 * ReadX11MonitorProfile, which asks the server for an atom by name and then for the root window's
 * property under it.
 */
#include "render/colour/MonitorProfile.h"

#include "render/colour/SavedProfile.h"

#include <QGuiApplication>
#include <QX11Info>

#include <lcms2.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr char kIccProfileAtom[] = "_ICC_PROFILE";
// The longest profile read, in 32-bit units (64 MiB).
constexpr std::uint32_t kMaxProfileUnits = 16u << 20;

QByteArray makeSrgbProfile() {
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    QByteArray bytes = SavedProfileBytes(profile);
    if (profile)
        cmsCloseProfile(profile);
    return bytes;
}

} // namespace

QByteArray ReadX11MonitorProfile(xcb_connection_t* connection, int screen) {
    // A connection that failed is still a non-null pointer, so both tests are needed.
    if (!connection || xcb_connection_has_error(connection))
        return QByteArray();
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem <= 0)
        return QByteArray();
    // Screen 0 publishes "_ICC_PROFILE", screen n "_ICC_PROFILE_n".
    QByteArray name(kIccProfileAtom);
    if (screen > 0)
        name += '_' + QByteArray::number(screen);
    // The 1 asks for the atom only if it exists; an unknown name gives XCB_ATOM_NONE instead of
    // creating an atom on the server.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()),
                                  nullptr),
            &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return QByteArray();
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 0, screens.data->root, atom->atom,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxProfileUnits),
                                   nullptr),
            &std::free);
    // A property that is not set comes back with format 0 and is caught here too.
    if (!property || property->format != 8)
        return QByteArray();
    const int length = xcb_get_property_value_length(property.get());
    // Copies the bytes, since the reply that holds them is freed on return.
    return QByteArray(static_cast<const char*>(xcb_get_property_value(property.get())), length);
}

QByteArray ApplicationMonitorProfile() {
    if (!QGuiApplication::instance() || !QX11Info::isPlatformX11())
        return QByteArray();
    return ReadX11MonitorProfile(QX11Info::connection(), QX11Info::appScreen());
}

// Built at the first call and kept, so the reference stays valid until exit.
const QByteArray& SrgbDeviceProfile() {
    static const QByteArray profile = makeSrgbProfile();
    return profile;
}
