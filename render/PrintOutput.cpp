#include "render/PrintOutput.h"

#include "render/ProgramProfile.h"

#include <atomic>
#include <mutex>

namespace {

const QString kPrintSection = QStringLiteral("Print");
const QString kPrinterSection = QStringLiteral("Print\\Printer");
const QString kIndexLineSection = QStringLiteral("Index Line");
const QString kPrinterProfileKey = QStringLiteral("ICMProfile");
// The value the per-output profiles fall back on (older profiles).
const QString kOldProfileKey = QStringLiteral("IcmProfile");
constexpr int kDefaultAlign = 1;
constexpr int kLastOutputType = kOutputPdf;
constexpr int kLastIndexLineChoice = 2;

// The profile key of an output type kept in section "Print"; empty for the
// printer (its own section) and the plug-in (none without print output).
QString profileKey(int outputType) {
    switch (outputType) {
    case kOutputPrintJobFile:
        return QStringLiteral("IcmProfileWQD");
    case kOutputBitmapFiles:
        return QStringLiteral("IcmProfileBitmap");
    case kOutputPdf:
        return QStringLiteral("IcmProfilePDF");
    default:
        return QString();
    }
}

bool Stored(ProgramProfile& profile) {
    profile.settings().sync();
    return profile.settings().status() == QSettings::NoError;
}

int choice(int stored) {
    return stored >= 0 && stored <= kLastIndexLineChoice ? stored : 0;
}

// The print settings' values as the program's profile holds them.
class ProfilePrintOutput : public PrintOutput {
public:
    int GetOutputType() override {
        const int stored = ProgramProfile(kPrintSection).settings().value(QStringLiteral("ToScript"), 0).toInt();
        return stored >= 0 && stored <= kLastOutputType ? stored : kOutputPrinter;
    }

    QString GetIcmProfile(int outputType) override {
        if (outputType == kOutputPrinter)
            return ProgramProfile(kPrinterSection).settings().value(kPrinterProfileKey).toString();
        const QString key = profileKey(outputType);
        if (key.isEmpty())
            return QString();
        ProgramProfile profile(kPrintSection);
        return profile.settings().value(key, profile.settings().value(kOldProfileKey)).toString();
    }

    bool SetIcmProfile(int outputType, const QString& name) override {
        if (outputType == kOutputPrinter) {
            ProgramProfile profile(kPrinterSection);
            if (name.isEmpty())
                profile.settings().remove(kPrinterProfileKey);
            else
                profile.settings().setValue(kPrinterProfileKey, name);
            return Stored(profile);
        }
        const QString key = profileKey(outputType);
        if (key.isEmpty())
            return false;
        ProgramProfile profile(kPrintSection);
        profile.settings().setValue(key, name);
        return Stored(profile);
    }

    QString GetPrinterName() override {
        return ProgramProfile(kPrinterSection).settings().value(QStringLiteral("Name")).toString();
    }
    // No plug-in can be chosen before the print output exists.
    QString GetDumpPluginName() override { return QString(); }
    QString GetDumpPluginProgId() override { return QString(); }

    int GetAlign() override {
        return ProgramProfile(kPrintSection).settings().value(QStringLiteral("Align"), kDefaultAlign).toInt();
    }
    bool GetMirror() override {
        return ProgramProfile(kPrintSection).settings().value(QStringLiteral("Mirror"), 0).toInt() != 0;
    }
    bool GetIndexLine() override { return m_indexLine.load(); }
    void SetIndexLine(bool on) override { m_indexLine.store(on); }

    IndexLineSettings GetIndexLineSettings() override {
        ProgramProfile profile(kIndexLineSection);
        QSettings& settings = profile.settings();
        IndexLineSettings line;
        line.height = settings.value(QStringLiteral("Height"), line.height).toInt();
        line.gap = settings.value(QStringLiteral("Gap"), line.gap).toInt();
        line.position = choice(settings.value(QStringLiteral("Position"), 0).toInt());
        line.align = choice(settings.value(QStringLiteral("Align"), 0).toInt());
        line.text = settings.value(QStringLiteral("Text")).toString();
        return line;
    }

    LutList& GetLutList() override {
        std::call_once(m_lutsLoaded, [this] { m_luts.Load(kPrintLutListName); });
        return m_luts;
    }

private:
    std::atomic<bool> m_indexLine{false};
    std::once_flag m_lutsLoaded;
    LutList m_luts;
};

std::mutex g_mutex;
std::shared_ptr<PrintOutput> g_registered;

} // namespace

std::shared_ptr<PrintOutput> CurrentPrintOutput() {
    static const std::shared_ptr<PrintOutput> fallback = std::make_shared<ProfilePrintOutput>();
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_registered ? g_registered : fallback;
}

void SetPrintOutput(std::shared_ptr<PrintOutput> output) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_registered = std::move(output);
}
