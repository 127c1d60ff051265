#pragma once
// A print output whose profile a test or benchmark chooses, the same for
// every output type, counting how often it is asked.
#include "render/PrintOutput.h"

#include <atomic>

namespace fixtures {

class ChosenPrintOutput : public PrintOutput {
public:
    explicit ChosenPrintOutput(QString profile) : profile(std::move(profile)) {}
    QString profile;
    std::atomic<int> profileQuestions{0};

    int GetOutputType() override { return kOutputPrinter; }
    QString GetIcmProfile(int) override {
        ++profileQuestions;
        return profile;
    }
    bool SetIcmProfile(int, const QString& name) override {
        profile = name;
        return true;
    }
    QString GetPrinterName() override { return QString(); }
    QString GetDumpPluginName() override { return QString(); }
    QString GetDumpPluginProgId() override { return QString(); }
    int GetAlign() override { return 1; }
    bool GetMirror() override { return false; }
    bool GetIndexLine() override { return false; }
    void SetIndexLine(bool) override {}
    IndexLineSettings GetIndexLineSettings() override { return {}; }
    LutList& GetLutList() override { return luts; }
    LutList luts;
};

} // namespace fixtures
