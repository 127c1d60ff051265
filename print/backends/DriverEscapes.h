#pragma once
// The requests of the maker's cutting driver, sent through the printer
// escape (PrinterEscape.h) only after the driver has identified itself:
// the cut capability query, the cut positions of a sheet, the text
// capability query and the backprint text of a sheet. Integers are 32-bit
// little-endian; every request starts with its command and the driver tag.
#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

// The escape number of every request of the maker's driver.
constexpr int kMakerEscape = 0x7F00;

enum MakerCommand : int {
    kCommandTextCapability = 48,
    kCommandBackprintText = 49,
    kCommandCutCapability = 64,
    kCommandCutPositions = 65,
};

// The most cut positions the driver takes along the sheet's width
// (direction 1) and along its height (direction 2).
struct CutCapability {
    int alongWidth = 0;
    int alongHeight = 0;
    int ForDirection(int direction) const { return direction == 1 ? alongWidth : direction == 2 ? alongHeight : 0; }
};

// The driver of one printer; IsMakers tells whether it identified itself.
class MakerDriver {
public:
    MakerDriver() = default;
    // Sends the identification request once.
    explicit MakerDriver(const QString& printer);
    MakerDriver(const QString& printer, bool isMakers) : m_printer(printer), m_isMakers(isMakers) {}

    bool IsMakers() const { return m_isMakers; }
    // None when the driver is not the maker's or does not answer.
    std::optional<CutCapability> QueryCuts() const;
    // Positions in micrometres, along the direction (1 or 2; 0 clears).
    void SendCutPositions(int direction, const QVector<quint32>& micrometres) const;
    // Command 64, then, when answered, command 65 with no positions.
    void ClearCutPositions() const;
    // Command 48, then, when answered, command 49 with the text in the
    // configured 8-bit code page and its terminating zero.
    void SendBackprintText(const QString& text) const;

private:
    int Send(int command, const QByteArray& body, QByteArray& reply, int replySize) const;

    QString m_printer;
    bool m_isMakers = false;
};

// The code page of the backprint text the maker's driver receives; a codec
// name, Windows-1252 by default.
QByteArray BackprintCodecName();
void SetBackprintCodecName(const QByteArray& name);
