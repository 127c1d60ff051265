#pragma once
// What the printed-page benchmarks share besides their page
// (TwoPicturePage.h): a printer output through the Adobe RGB profile, the
// bound's colour step to it, and the run's print settings.
#include "bench/CmsTransform.h"
#include "bench/TwoPicturePage.h"
#include "render/colour/ColorManagementSettings.h"
#include "render/colour/ColorSpace.h"
#include "render/PrintOutput.h"

#include <QSettings>
#include <QString>

#include <memory>

namespace benchprint {

using namespace pmvImage;

const QString kAdobe = QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
const QString kAdobeName = QStringLiteral("compatibleWithAdobeRGB1998.icc");

// A printer output with the Adobe RGB profile.
class AdobeOutput : public PrintOutput {
public:
    explicit AdobeOutput(QString printer = QString(), int align = 0) : m_printer(std::move(printer)), m_align(align) {}
    int GetOutputType() override { return kOutputPrinter; }
    QString GetIcmProfile(int) override { return kAdobeName; }
    bool SetIcmProfile(int, const QString&) override { return false; }
    QString GetPrinterName() override { return m_printer; }
    QString GetDumpPluginName() override { return QString(); }
    QString GetDumpPluginProgId() override { return QString(); }
    int GetAlign() override { return m_align; }
    bool GetMirror() override { return false; }
    bool GetIndexLine() override { return false; }
    void SetIndexLine(bool) override {}
    IndexLineSettings GetIndexLineSettings() override { return {}; }
    LutList& GetLutList() override { return m_luts; }

private:
    QString m_printer;
    int m_align;
    LutList m_luts;
};

// The bound's colour step: from the program's sRGB working space (the
// pages' parts are in it) to the Adobe RGB profile.
inline std::unique_ptr<CmsTransform> MakeAdobeTransform() {
    return std::make_unique<CmsTransform>(MakeWorkingSpaceProfile(WorkingSpaceDefinitionOf(kWorkingSpaceSrgb)),
                                          ProfileBytes(kAdobe));
}

// The run's settings in the folder, colour management on and the output
// installed; the output removed again at the end.
class PrintSetup {
public:
    PrintSetup(const QString& settingsFolder, std::shared_ptr<PrintOutput> output) {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder);
        ColorManagementSettings::SetEnabled(true);
        SetPrintOutput(std::move(output));
    }
    PrintSetup(const PrintSetup&) = delete;
    PrintSetup& operator=(const PrintSetup&) = delete;
    ~PrintSetup() { SetPrintOutput(nullptr); }
};

} // namespace benchprint
