/*
 * Builds the cutting driver's requests as byte arrays and reads its replies. The public requests
 * do nothing unless the driver was identified, and Send puts the command and the driver tag before
 * each body. Clearing cuts and sending text first ask for a capability and go on only when it is
 * answered. The code page name is shared by the whole process, behind a mutex.
 */
#include "print/backends/DriverEscapes.h"

#include "print/backends/PrinterEscape.h"

#include <QTextCodec>
#include <QtEndian>

#include <mutex>

namespace {

constexpr int kCutReplySize = 16;
constexpr int kTextReplySize = 4;

std::mutex g_codecMutex;
QByteArray g_codecName = QByteArrayLiteral("Windows-1252");

void AppendInt(QByteArray& bytes, quint32 value) {
    char le[4];
    qToLittleEndian(value, le);
    bytes.append(le, 4);
}

quint32 IntAt(const QByteArray& bytes, int offset) {
    // A reply too short for the word reads as 0 instead of running past its end.
    if (bytes.size() < offset + 4)
        return 0;
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

} // namespace

MakerDriver::MakerDriver(const QString& printer) : m_printer(printer), m_isMakers(IsOwnPrinterDriver(printer)) {}

int MakerDriver::Send(int command, const QByteArray& body, QByteArray& reply, int replySize) const {
    QByteArray request;
    AppendInt(request, static_cast<quint32>(command));
    request += OwnDriverTag();
    request += body;
    // The reply starts zero-filled at the size the command expects.
    reply = QByteArray(replySize, '\0');
    return CurrentPrinterEscape()->Send(m_printer, kMakerEscape, request, reply);
}

std::optional<CutCapability> MakerDriver::QueryCuts() const {
    if (!m_isMakers)
        return std::nullopt;
    QByteArray body;
    AppendInt(body, 1);
    QByteArray reply;
    if (Send(kCommandCutCapability, body, reply, kCutReplySize) <= 0)
        return std::nullopt;
    CutCapability capability;
    // The limits are the third and fourth words of the 16-byte reply.
    capability.alongWidth = static_cast<int>(IntAt(reply, 8));
    capability.alongHeight = static_cast<int>(IntAt(reply, 12));
    return capability;
}

void MakerDriver::SendCutPositions(int direction, const QVector<quint32>& micrometres) const {
    if (!m_isMakers)
        return;
    QByteArray body;
    AppendInt(body, 1);
    // Both counts are sent whatever the direction: three positions along direction 1 give 3 and 0,
    // and direction 0 gives 0 and 0.
    AppendInt(body, direction == 1 ? static_cast<quint32>(micrometres.size()) : 0);
    AppendInt(body, direction == 2 ? static_cast<quint32>(micrometres.size()) : 0);
    for (quint32 position : micrometres)
        AppendInt(body, position);
    AppendInt(body, 0); // the driver reads a word past the last position
    QByteArray reply;
    Send(kCommandCutPositions, body, reply, 0);
}

void MakerDriver::ClearCutPositions() const {
    if (QueryCuts())
        SendCutPositions(0, {});
}

void MakerDriver::SendBackprintText(const QString& text) const {
    if (!m_isMakers)
        return;
    QByteArray reply;
    if (Send(kCommandTextCapability, QByteArray(), reply, kTextReplySize) <= 0)
        return;
    QTextCodec* codec = QTextCodec::codecForName(BackprintCodecName());
    // A codec name Qt does not know falls back to Latin-1.
    QByteArray body = codec ? codec->fromUnicode(text) : text.toLatin1();
    body.append('\0');
    Send(kCommandBackprintText, body, reply, 0);
}

QByteArray BackprintCodecName() {
    std::lock_guard<std::mutex> lock(g_codecMutex);
    return g_codecName;
}

void SetBackprintCodecName(const QByteArray& name) {
    std::lock_guard<std::mutex> lock(g_codecMutex);
    g_codecName = name;
}
