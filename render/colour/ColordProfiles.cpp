/*
 * Asks colord over the system bus for the device that stands for a printer, then for that device's
 * profiles, then for the file name of each. Every step depends on the object path the previous one
 * returned, and a failure on the way to the device ends the search with an empty list.
 */
#include "render/colour/ColordProfiles.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QVariant>

namespace {

const QString kService = QStringLiteral("org.freedesktop.ColorManager");
const QString kDeviceInterface = QStringLiteral("org.freedesktop.ColorManager.Device");
const QString kProfileInterface = QStringLiteral("org.freedesktop.ColorManager.Profile");
// The limit holds for one call, not for the whole search, so a device with several slow profiles
// can take longer than two seconds.
constexpr int kTimeoutMs = 2000;

} // namespace

QStringList PrinterProfilesFromColord(const QString& printerName) {
    QStringList files;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (printerName.isEmpty() || !bus.isConnected())
        return files;
    QDBusInterface manager(kService, QStringLiteral("/org/freedesktop/ColorManager"), kService, bus);
    if (!manager.isValid())
        return files;
    manager.setTimeout(kTimeoutMs);
    const QDBusReply<QDBusObjectPath> device =
            manager.call(QStringLiteral("FindDeviceById"), QStringLiteral("cups-") + printerName);
    if (!device.isValid())
        return files;
    QDBusInterface deviceObject(kService, device.value().path(), kDeviceInterface, bus);
    deviceObject.setTimeout(kTimeoutMs);
    // An unreadable property gives an empty list, and the loop does not run.
    const auto profiles = qdbus_cast<QList<QDBusObjectPath>>(deviceObject.property("Profiles"));
    for (const QDBusObjectPath& path : profiles) {
        QDBusInterface profile(kService, path.path(), kProfileInterface, bus);
        profile.setTimeout(kTimeoutMs);
        // A profile whose file name is empty or cannot be read is skipped; the others are still
        // returned.
        const QString file = profile.property("Filename").toString();
        if (!file.isEmpty())
            files << file;
    }
    return files;
}
