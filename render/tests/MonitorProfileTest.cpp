// The monitor's profile as an X server publishes it, read from a private
// Xvfb; without X11 (the tests' offscreen platform) there is none.
#include "render/colour/MonitorProfile.h"

#include <QProcess>

#include <gtest/gtest.h>
#include <lcms2.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

class PrivateXServer {
public:
    PrivateXServer() {
        m_process.start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("64x64x24")});
        // A minute: a loaded machine is slow to start it.
        if (!m_process.waitForStarted(60000))
            return;
        while (!m_process.canReadLine() && m_process.waitForReadyRead(60000)) {
        }
        const QByteArray number = m_process.readLine().trimmed();
        if (!number.isEmpty())
            m_connection = xcb_connect((":" + number).constData(), nullptr);
    }
    ~PrivateXServer() {
        if (m_connection)
            xcb_disconnect(m_connection);
        m_process.terminate();
        m_process.waitForFinished(10000);
    }
    xcb_connection_t* connection() const { return m_connection; }

    void publish(const QByteArray& profile) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
                xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, 12, "_ICC_PROFILE"), nullptr),
                &std::free);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, screen->root, atom->atom, XCB_ATOM_CARDINAL, 8,
                            std::uint32_t(profile.size()), profile.constData());
        xcb_flush(m_connection);
    }

private:
    QProcess m_process;
    xcb_connection_t* m_connection = nullptr;
};

} // namespace

TEST(MonitorProfile, TheRootWindowsProfileIsReadWhenPublished) {
    PrivateXServer server;
    ASSERT_TRUE(server.connection() && !xcb_connection_has_error(server.connection())) << "Xvfb is installed";
    EXPECT_TRUE(ReadX11MonitorProfile(server.connection(), 0).isEmpty());
    const QByteArray profile = SrgbDeviceProfile() + QByteArray(100000, 'x'); // longer than one request
    server.publish(profile);
    EXPECT_EQ(ReadX11MonitorProfile(server.connection(), 0), profile);
    EXPECT_TRUE(ReadX11MonitorProfile(server.connection(), 1).isEmpty()) << "there is no second screen";
}

TEST(MonitorProfile, OffscreenHasNoneAndTheStandInIsSrgb) {
    EXPECT_TRUE(ApplicationMonitorProfile().isEmpty());
    cmsHPROFILE srgb =
            cmsOpenProfileFromMem(SrgbDeviceProfile().constData(), cmsUInt32Number(SrgbDeviceProfile().size()));
    ASSERT_TRUE(srgb);
    EXPECT_EQ(cmsGetColorSpace(srgb), cmsSigRgbData);
    cmsCloseProfile(srgb);
}
