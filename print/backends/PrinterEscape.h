#pragma once
// The private escape of the maker's printer driver: requests by function
// number with an input block and an output block. The program sends them
// through one replaceable channel; the production channel stands for a
// driver that is not the maker's and answers every request as unsupported.
// Tests install a channel that records the requests byte for byte.
#include <QByteArray>
#include <QString>

#include <memory>

// The identification request and its blocks.
constexpr int kEscapeIdentify = 0x7F00;
constexpr int kEscapeIdentifyAnswerSize = 16;
// The 16-byte tag the program sends and the answer the maker's driver gives.
QByteArray OwnDriverTag();
QByteArray OwnDriverAnswer();

class PrinterEscape {
public:
    virtual ~PrinterEscape() = default;
    // Sends the request to the printer's driver; above 0 when the driver
    // answered (output then holds its answer), 0 when it does not support
    // the request, below 0 on failure.
    virtual int Send(const QString& printer, int function, const QByteArray& input, QByteArray& output) = 0;
};

// The channel in use; installing null puts the production channel back.
std::shared_ptr<PrinterEscape> CurrentPrinterEscape();
void SetPrinterEscape(std::shared_ptr<PrinterEscape> escape);

// Whether the printer's driver answers the identification request with the
// maker's answer.
bool IsOwnPrinterDriver(const QString& printer);
