#pragma once
// CPrinterSettings: one printer (a CUPS queue) with its driver settings and
// its colour profile. The driver settings are our own record of the queue's
// page layout, resolution and options, kept in the profile as a versioned
// byte block ("DevMode").
#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The dialog results EditDevMode answers.
enum DevModeResult : int {
    kDevModeOk = 1,
    kDevModeCancel = 2,
};

// A printer's driver settings.
struct PrinterDevMode {
    int pageSizeId = 0;     // QPageSize::PageSizeId; Custom uses the size
    double pageWidthMm = 0; // the page's size in millimetres
    double pageHeightMm = 0;
    int orientation = 0; // QPageLayout::Orientation
    int resolution = 0;  // dots per inch; 0 the driver's own
    int duplex = 0;      // QPrinter::DuplexMode
    int colorMode = 1;   // QPrinter::ColorMode
    int copies = 1;
    QMap<QString, QString> options; // further queue options by name

    bool operator==(const PrinterDevMode& other) const;
    bool operator!=(const PrinterDevMode& other) const { return !(*this == other); }

    QByteArray Serialise() const;
    // None for an empty block, a block of another format or version, or one
    // that does not read whole.
    static std::optional<PrinterDevMode> Parse(const QByteArray& bytes);
};

// What the print system tells of a queue.
struct PrinterQueueInfo {
    QString name;
    QString makeAndModel; // the driver's make and model
    PrinterDevMode defaults;
};

// The queue of that name; none when the print system does not know it.
// Replaceable (tests set their queues); an empty function puts the print
// system (QPrinterInfo) back. Returns the previous function.
using PrinterLookup = std::function<std::optional<PrinterQueueInfo>(const QString& name)>;
PrinterLookup SetPrinterLookup(PrinterLookup lookup);
std::optional<PrinterQueueInfo> LookUpPrinter(const QString& name);

// The driver's properties dialog: edits `settings` (the queue's defaults
// merged with the stored settings) and answers whether the operator
// confirmed. Replaceable; until a dialog is installed the answer is no.
using DevModeEditor = std::function<bool(QWidget* parent, const PrinterQueueInfo& queue, PrinterDevMode& settings)>;
DevModeEditor SetDevModeEditor(DevModeEditor editor);

class CPrinterSettings {
public:
    CPrinterSettings() = default;
    explicit CPrinterSettings(const QString& name) : m_name(name) {}

    const QString& GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    const std::optional<PrinterDevMode>& GetDevMode() const { return m_devMode; }
    void SetDevMode(std::optional<PrinterDevMode> devMode) { m_devMode = std::move(devMode); }

    // prefix + "Name", prefix + "DevMode" (an empty or unreadable block
    // gives no driver settings), prefix + "ICMProfile".
    void Load(const QString& section, const QString& prefix);
    // The profile is written only when set; otherwise its value is deleted.
    void Save(const QString& section, const QString& prefix) const;

    // kDevModeCancel for a queue the print system does not know or a
    // cancelled dialog (the stored settings stay); kDevModeOk replaces them.
    int EditDevMode(QWidget* parent, bool prompt);
    bool RefreshDevMode(QWidget* parent) { return EditDevMode(parent, false) == kDevModeOk; }
    bool ShowProperties(QWidget* parent) { return EditDevMode(parent, true) == kDevModeOk; }

    // The stored profile; else, for a named printer, the first profile the
    // colour daemon gives the queue, relative to the colour folders.
    QString GetIcmProfile() const;
    const QString& GetStoredIcmProfile() const { return m_icmProfile; }
    void SetIcmProfile(const QString& profile) { m_icmProfile = profile; }
    void ClearIcmProfile() { m_icmProfile.clear(); }

    // The queue's make and model holds "(Z)": a cut-to-size driver.
    bool HasZDriverMark() const;

    bool operator==(const CPrinterSettings& other) const {
        return m_name == other.m_name && m_devMode == other.m_devMode && m_icmProfile == other.m_icmProfile;
    }

private:
    QString m_name;
    std::optional<PrinterDevMode> m_devMode;
    QString m_icmProfile;
};
