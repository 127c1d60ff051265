/*
 * Stores a printer's driver settings as a tagged, versioned byte block and answers questions about
 * its queue. Load and Save move the name, that block and the colour profile between the object and
 * a profile section, under keys that share a prefix. What the print system or a dialog must answer
 * goes through two replaceable functions held in globals under one mutex.
 */
#include "print/PrinterSettings.h"

#include "base/options/ProfileSection.h"
#include "render/colour/ColordProfiles.h"
#include "render/colour/ProfilePaths.h"

#include <QDataStream>
#include <QIODevice>
#include <QMutex>

namespace {

// "QDVM" and the format's version.
constexpr quint32 kDevModeMagic = 0x5144564Du;
// Parse accepts this version alone, so a change to the fields or their order in Serialise needs a
// new number, and blocks stored earlier then read as no settings.
constexpr quint16 kDevModeVersion = 1;

QMutex g_printerSettingsMutex;
PrinterLookup g_lookup;
DevModeEditor g_editor;

} // namespace

// Lengths are compared exactly; the block holds them as full doubles, so settings that went
// through Serialise and Parse still compare equal.
bool PrinterDevMode::operator==(const PrinterDevMode& other) const {
    return pageSizeId == other.pageSizeId && pageWidthMm == other.pageWidthMm && pageHeightMm == other.pageHeightMm &&
           orientation == other.orientation && resolution == other.resolution && duplex == other.duplex &&
           colorMode == other.colorMode && copies == other.copies && options == other.options;
}

QByteArray PrinterDevMode::Serialise() const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pins how Qt encodes the strings and the map, whatever Qt runs the program; Parse must set
    // the same version.
    out.setVersion(QDataStream::Qt_5_15);
    out << kDevModeMagic << kDevModeVersion;
    out << qint32(pageSizeId) << pageWidthMm << pageHeightMm << qint32(orientation) << qint32(resolution)
        << qint32(duplex) << qint32(colorMode) << qint32(copies) << options;
    return bytes;
}

std::optional<PrinterDevMode> PrinterDevMode::Parse(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return std::nullopt;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    // A block shorter than the six bytes of magic and version fails on the stream status here.
    if (in.status() != QDataStream::Ok || magic != kDevModeMagic || version != kDevModeVersion)
        return std::nullopt;
    PrinterDevMode mode;
    qint32 sizeId = 0, orientation = 0, resolution = 0, duplex = 0, colorMode = 0, copies = 0;
    in >> sizeId >> mode.pageWidthMm >> mode.pageHeightMm >> orientation >> resolution >> duplex >> colorMode >>
            copies >> mode.options;
    // Bytes left over after the options also reject the block, so a partly understood one never
    // yields settings.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    mode.pageSizeId = sizeId;
    mode.orientation = orientation;
    mode.resolution = resolution;
    mode.duplex = duplex;
    mode.colorMode = colorMode;
    mode.copies = copies;
    return mode;
}

PrinterLookup SetPrinterLookup(PrinterLookup lookup) {
    QMutexLocker lock(&g_printerSettingsMutex);
    PrinterLookup previous = std::move(g_lookup);
    g_lookup = std::move(lookup);
    return previous;
}

std::optional<PrinterQueueInfo> LookUpPrinter(const QString& name) {
    PrinterLookup lookup;
    {
        QMutexLocker lock(&g_printerSettingsMutex);
        lookup = g_lookup;
    }
    // The copy is called after the lock is released, because the mutex is not recursive and a
    // lookup that called SetPrinterLookup would otherwise deadlock. With no function installed, no
    // queue is known.
    return lookup ? lookup(name) : std::nullopt;
}

DevModeEditor SetDevModeEditor(DevModeEditor editor) {
    QMutexLocker lock(&g_printerSettingsMutex);
    DevModeEditor previous = std::move(g_editor);
    g_editor = std::move(editor);
    return previous;
}

void CPrinterSettings::Load(const QString& section, const QString& prefix) {
    const ProfileSection profile(section);
    m_name = profile.Text(prefix + QStringLiteral("Name"));
    m_devMode = PrinterDevMode::Parse(profile.Bytes(prefix + QStringLiteral("DevMode")));
    m_icmProfile = profile.Text(prefix + QStringLiteral("ICMProfile"));
}

void CPrinterSettings::Save(const QString& section, const QString& prefix) const {
    ProfileSection profile(section);
    profile.SetText(prefix + QStringLiteral("Name"), m_name);
    // Without driver settings an empty block is written over the old one, and Load reads that back
    // as none.
    profile.SetBytes(prefix + QStringLiteral("DevMode"), m_devMode ? m_devMode->Serialise() : QByteArray());
    if (m_icmProfile.isEmpty())
        profile.Remove(prefix + QStringLiteral("ICMProfile"));
    else
        profile.SetText(prefix + QStringLiteral("ICMProfile"), m_icmProfile);
}

// Without a prompt, a known queue's defaults are stored when nothing was stored before; settings
// already there stay as they are. The editor works on a copy, so cancelling leaves m_devMode
// untouched.
int CPrinterSettings::EditDevMode(QWidget* parent, bool prompt) {
    const std::optional<PrinterQueueInfo> queue = LookUpPrinter(m_name);
    if (!queue)
        return kDevModeCancel;
    // The driver's answer starts from its defaults with the stored settings
    // laid over them.
    PrinterDevMode edited = m_devMode ? *m_devMode : queue->defaults;
    if (prompt) {
        DevModeEditor editor;
        {
            QMutexLocker lock(&g_printerSettingsMutex);
            editor = g_editor;
        }
        if (!editor || !editor(parent, *queue, edited))
            return kDevModeCancel;
    }
    m_devMode = edited;
    return kDevModeOk;
}

// A profile found through the colour daemon is not kept in m_icmProfile, so Save and the
// comparison see only one that was set, and a later call asks the daemon again.
QString CPrinterSettings::GetIcmProfile() const {
    if (!m_icmProfile.isEmpty())
        return m_icmProfile;
    if (m_name.isEmpty())
        return QString();
    const QStringList profiles = PrinterProfilesFromColord(m_name);
    if (profiles.isEmpty())
        return QString();
    QString name = profiles.first();
    MakeColorDirRelative(name);
    return name;
}

// The match is case-sensitive and may sit anywhere in the text; an unknown queue answers false.
bool CPrinterSettings::HasZDriverMark() const {
    const std::optional<PrinterQueueInfo> queue = LookUpPrinter(m_name);
    return queue && queue->makeAndModel.contains(QLatin1String("(Z)"));
}
