#include "base/net/HttpAnswer.h"

#include <QIODevice>

namespace {

// A chunk's size line with its extensions, and the line end after its data.
constexpr qint64 kMaxChunkLineBytes = 4096;
// Fifteen hexadecimal digits: a size that a qint64 still holds with room.
constexpr int kMaxChunkSizeDigits = 15;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The values of every field of that name, split at commas and trimmed.
QList<QByteArray> ListValues(const QList<HttpAnswerReader::Field>& fields, const char* name) {
    QList<QByteArray> values;
    for (const HttpAnswerReader::Field& field : fields) {
        if (field.first.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray& value : field.second.split(','))
            values << value.trimmed();
    }
    return values;
}

// A decimal number of at most 18 digits; -1 for anything else.
qint64 DecimalLength(const QByteArray& text) {
    if (text.isEmpty() || text.size() > 18)
        return -1;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The size at the start of a chunk's size line (extensions after ";" are
// passed over); -1 when it is not hexadecimal or too long.
qint64 ChunkSize(const QByteArray& line) {
    qint64 value = 0;
    int digits = 0;
    int at = 0;
    for (; at < line.size(); ++at) {
        const char c = line[at];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            break;
        if (++digits > kMaxChunkSizeDigits)
            return -1;
        value = value * 16 + digit;
    }
    while (at < line.size() && IsBlank(line[at]))
        ++at;
    if (digits == 0 || (at < line.size() && line[at] != ';'))
        return -1;
    return value;
}

} // namespace

bool HttpAnswerReader::Read(QIODevice& device, QByteArray& body, qint64 room) {
    const bool hadHead = HasHead();
    if (m_state == State::Head && !ReadHead(device))
        return false;
    if (m_state == State::Body)
        ReadBody(device, body, room);
    return !hadHead && HasHead();
}

void HttpAnswerReader::ConnectionEnded() {
    if (m_state == State::Body && m_framing == Framing::ToEnd)
        m_state = State::Done;
}

bool HttpAnswerReader::ReadLine(QIODevice& device, qint64 limit) {
    while (!m_line.endsWith('\n')) {
        if (limit <= 0) {
            Fail();
            return false;
        }
        // Never past the limit (readLine keeps one byte of its size for a
        // terminating zero), and never past the line end.
        const QByteArray piece = device.readLine(limit + 1);
        if (piece.isEmpty())
            return false;
        m_line += piece;
        limit -= piece.size();
        if (m_state == State::Head || m_chunkPart == ChunkPart::Trailer)
            m_headBytes += piece.size();
    }
    m_line.chop(1);
    if (m_line.endsWith('\r'))
        m_line.chop(1);
    return true;
}

bool HttpAnswerReader::ReadHead(QIODevice& device) {
    while (m_state == State::Head) {
        if (!ReadLine(device, kMaxAnswerHeadBytes - m_headBytes))
            return false;
        if (!TakeHeadLine())
            return false;
    }
    return true;
}

// One line of the head: the status line, a field, or the empty line that
// ends it (and with it an interim answer, or the head).
bool HttpAnswerReader::TakeHeadLine() {
    const QByteArray line = m_line;
    m_line.clear();
    if (!m_statusRead) {
        TakeStatusLine(line);
        return m_state != State::Failed;
    }
    if (line.isEmpty()) {
        if (m_status >= 200) {
            StartBody();
            return m_state != State::Failed;
        }
        if (m_status == 101) { // a switch of protocols nobody asked for
            Fail();
            return false;
        }
        m_statusRead = false; // an interim answer: the real one follows
        m_fields.clear();
        return true;
    }
    if (IsBlank(line[0])) { // a field folded onto a further line
        if (m_fields.isEmpty()) {
            Fail();
            return false;
        }
        m_fields.last().second += ' ' + line.trimmed();
        return true;
    }
    const int colon = line.indexOf(':');
    const QByteArray name = colon > 0 ? line.left(colon) : QByteArray();
    if (name.isEmpty() || name.contains(' ') || name.contains('\t')) {
        Fail();
        return false;
    }
    m_fields.append({name, line.mid(colon + 1).trimmed()});
    return true;
}

void HttpAnswerReader::TakeStatusLine(const QByteArray& line) {
    // "HTTP/1.1 200 OK": the version, three digits, the reason (may be empty).
    const bool version =
            line.startsWith("HTTP/1.") && line.size() >= 12 && line[7] >= '0' && line[7] <= '9' && line[8] == ' ';
    const QByteArray digits = line.mid(9, 3);
    bool number = digits.size() == 3 && digits[0] >= '1' && digits[0] <= '9';
    for (const char c : digits)
        number = number && c >= '0' && c <= '9';
    if (!version || !number || (line.size() > 12 && line[12] != ' ')) {
        Fail();
        return;
    }
    m_status = digits.toInt();
    m_reason = line.mid(13);
    m_statusRead = true;
}

void HttpAnswerReader::StartBody() {
    m_state = State::Body;
    if (m_headRequest || m_status == 204 || m_status == 304) {
        m_framing = Framing::None;
        m_state = State::Done;
        return;
    }
    const QList<QByteArray> codings = ListValues(m_fields, "Transfer-Encoding");
    if (!codings.isEmpty()) {
        // Chunks only when they are the last coding; otherwise the body
        // ends with the connection, whatever length is announced.
        m_framing = codings.last().compare("chunked", Qt::CaseInsensitive) == 0 ? Framing::Chunked : Framing::ToEnd;
        return;
    }
    const QList<QByteArray> lengths = ListValues(m_fields, "Content-Length");
    if (lengths.isEmpty()) {
        m_framing = Framing::ToEnd;
        return;
    }
    const qint64 length = DecimalLength(lengths.first());
    for (const QByteArray& other : lengths) {
        if (length < 0 || other != lengths.first()) {
            Fail();
            return;
        }
    }
    m_framing = Framing::Length;
    m_remaining = length;
    if (length == 0)
        m_state = State::Done;
}

void HttpAnswerReader::ReadBody(QIODevice& device, QByteArray& body, qint64 room) {
    switch (m_framing) {
    case Framing::Length:
        ReadData(device, body, qMin(room, m_remaining));
        if (m_remaining == 0)
            m_state = State::Done;
        break;
    case Framing::ToEnd:
        ReadData(device, body, room);
        break;
    case Framing::Chunked:
        ReadChunks(device, body, room);
        break;
    case Framing::None:
        m_state = State::Done;
        break;
    }
}

void HttpAnswerReader::ReadChunks(QIODevice& device, QByteArray& body, qint64 room) {
    while (m_state == State::Body) {
        switch (m_chunkPart) {
        case ChunkPart::Size: {
            if (!ReadLine(device, kMaxChunkLineBytes - m_line.size()))
                return;
            const qint64 size = ChunkSize(m_line);
            m_line.clear();
            if (size < 0) {
                Fail();
                return;
            }
            m_remaining = size;
            m_chunkPart = size == 0 ? ChunkPart::Trailer : ChunkPart::Data;
            break;
        }
        case ChunkPart::Data:
            room -= ReadData(device, body, qMin(room, m_remaining));
            if (m_remaining > 0)
                return; // the device is empty, or the reader has no room
            m_chunkPart = ChunkPart::DataEnd;
            break;
        case ChunkPart::DataEnd:
            if (!ReadLine(device, kMaxChunkLineBytes - m_line.size()))
                return;
            if (!m_line.isEmpty()) {
                Fail();
                return;
            }
            m_chunkPart = ChunkPart::Size;
            break;
        case ChunkPart::Trailer:
            if (!ReadLine(device, kMaxAnswerHeadBytes - m_headBytes))
                return;
            if (m_line.isEmpty())
                m_state = State::Done;
            m_line.clear(); // trailer fields are not kept
            break;
        }
    }
}

qint64 HttpAnswerReader::ReadData(QIODevice& device, QByteArray& body, qint64 count) {
    // Only what the device holds: a read asks for no more, so it never
    // allocates ahead of the bytes.
    const qint64 wanted = qMin(count, device.bytesAvailable());
    if (wanted <= 0)
        return 0;
    const int old = body.size();
    body.resize(old + int(wanted));
    const qint64 got = qMax<qint64>(device.read(body.data() + old, wanted), 0);
    body.resize(old + int(got));
    m_bodyBytes += got;
    if (m_framing != Framing::ToEnd)
        m_remaining -= got;
    return got;
}
