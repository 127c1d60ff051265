/*
 * Keeps one process-wide channel for the driver's private requests and uses it to identify a
 * driver. While no channel is installed, callers get a built-in one that returns 0 and an empty
 * output, so no printer then counts as the maker's.
 */
#include "print/backends/PrinterEscape.h"

#include <QtEndian>

#include <mutex>

namespace {

class NotTheMakersDriver : public PrinterEscape {
public:
    int Send(const QString&, int, const QByteArray&, QByteArray& output) override {
        output.clear();
        return 0;
    }
};

std::mutex g_escapeMutex;
std::shared_ptr<PrinterEscape> g_escape;

} // namespace

QByteArray OwnDriverTag() {
    return QByteArrayLiteral("Quenvar-DrvQuery");
}

QByteArray OwnDriverAnswer() {
    return QByteArrayLiteral("Brevamont-Driver");
}

std::shared_ptr<PrinterEscape> CurrentPrinterEscape() {
    static const std::shared_ptr<PrinterEscape> production = std::make_shared<NotTheMakersDriver>();
    // The caller receives its own shared reference, so a channel replaced on another thread lives
    // on until a running Send is done with it.
    std::lock_guard<std::mutex> lock(g_escapeMutex);
    return g_escape ? g_escape : production;
}

void SetPrinterEscape(std::shared_ptr<PrinterEscape> escape) {
    std::lock_guard<std::mutex> lock(g_escapeMutex);
    g_escape = std::move(escape);
}

bool IsOwnPrinterDriver(const QString& printer) {
    QByteArray input(4, '\0'); // a 32-bit zero, then the tag
    input += OwnDriverTag();
    QByteArray output(kEscapeIdentifyAnswerSize, '\0');
    const int result = CurrentPrinterEscape()->Send(printer, kEscapeIdentify, input, output);
    return result > 0 && output == OwnDriverAnswer();
}
