#include "render/PrintOutput.h"

#include <QMap>

#include <atomic>
#include <mutex>

namespace {

constexpr int kDefaultAlign = 1;

// What rendering sees before print output registers itself (and in tests
// that need no print settings): the printer output, no profiles until told,
// nothing kept anywhere.
class UnsetPrintOutput : public PrintOutput {
public:
    int GetOutputType() override { return kOutputPrinter; }
    QString GetIcmProfile(int outputType) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_profiles.value(outputType);
    }
    bool SetIcmProfile(int outputType, const QString& name) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_profiles.insert(outputType, name);
        return true;
    }
    QString GetPrinterName() override { return QString(); }
    QString GetDumpPluginName() override { return QString(); }
    QString GetDumpPluginProgId() override { return QString(); }
    int GetAlign() override { return kDefaultAlign; }
    bool GetMirror() override { return false; }
    bool GetIndexLine() override { return m_indexLine.load(); }
    void SetIndexLine(bool on) override { m_indexLine.store(on); }
    IndexLineSettings GetIndexLineSettings() override { return IndexLineSettings(); }
    LutList& GetLutList() override { return m_luts; }

private:
    std::mutex m_mutex;
    QMap<int, QString> m_profiles;
    std::atomic<bool> m_indexLine{false};
    LutList m_luts;
};

std::mutex g_mutex;
std::shared_ptr<PrintOutput> g_registered;

} // namespace

std::shared_ptr<PrintOutput> CurrentPrintOutput() {
    static const std::shared_ptr<PrintOutput> fallback = std::make_shared<UnsetPrintOutput>();
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_registered ? g_registered : fallback;
}

void SetPrintOutput(std::shared_ptr<PrintOutput> output) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_registered = std::move(output);
}
