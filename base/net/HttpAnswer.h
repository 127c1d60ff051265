#pragma once
// The answer to one HTTP/1.1 request, parsed from a device (a socket) no
// further than the reader has room for: the status line and the header
// fields (kMaxAnswerHeadBytes at most, with the trailer fields of a chunked
// body), interim 1xx answers passed over, then the body as the head frames
// it (RFC 9112): none for a HEAD request or a 204 or 304 answer; chunks
// when the last transfer coding is "chunked"; the bytes Content-Length
// names; otherwise everything up to the end of the connection. Nothing is
// taken from the device before the part that needs it, so the device's own
// read buffer and the room given bound what an answer costs, whatever the
// peer sends and however fast.
//
// A head or framing the rules refuse (no "HTTP/1." status line, a field
// without a name, a length that is not one number, a chunk size that is not
// hexadecimal or too long) fails the answer: the peer is not speaking HTTP.
#include <QByteArray>
#include <QList>
#include <QPair>

class QIODevice;

constexpr qint64 kMaxAnswerHeadBytes = 64 * 1024;

class HttpAnswerReader {
public:
    enum class State { Head, Body, Done, Failed };
    using Field = QPair<QByteArray, QByteArray>;

    // A HEAD request's answer has no body, whatever its head says.
    explicit HttpAnswerReader(bool headRequest) : m_headRequest(headRequest) {}

    // Reads what the device holds, appending body bytes to body while it
    // is shorter than room allows (room: how many more may be appended).
    // Returns whether the head became known in this call.
    bool Read(QIODevice& device, QByteArray& body, qint64 room);
    // The connection ended: a body that runs to its end is complete;
    // anything else was cut short (the state stays as it is).
    void ConnectionEnded();

    State GetState() const { return m_state; }
    bool IsComplete() const { return m_state == State::Done; }
    bool HasHead() const { return m_state == State::Body || m_state == State::Done; }
    int Status() const { return m_status; }
    const QByteArray& Reason() const { return m_reason; }
    // The fields of the final answer's head, in order, names as sent.
    const QList<Field>& Fields() const { return m_fields; }
    // The body bytes read so far.
    qint64 BodyBytes() const { return m_bodyBytes; }
    // The body's announced length; -1 when it has none (chunks, to the end).
    qint64 BodyLength() const { return m_framing == Framing::Length ? m_remaining + m_bodyBytes : -1; }

private:
    enum class Framing { None, Length, Chunked, ToEnd };
    enum class ChunkPart { Size, Data, DataEnd, Trailer };

    // A whole line without its line end into m_line; false when the device
    // holds no line end yet (what it held is kept) or the head grew too long.
    bool ReadLine(QIODevice& device, qint64 limit);
    bool ReadHead(QIODevice& device);
    bool TakeHeadLine();
    void TakeStatusLine(const QByteArray& line);
    void StartBody();
    void ReadBody(QIODevice& device, QByteArray& body, qint64 room);
    void ReadChunks(QIODevice& device, QByteArray& body, qint64 room);
    // Up to count body bytes, no more than the device holds; how many.
    qint64 ReadData(QIODevice& device, QByteArray& body, qint64 count);
    void Fail() { m_state = State::Failed; }

    bool m_headRequest;
    State m_state = State::Head;
    Framing m_framing = Framing::None;
    ChunkPart m_chunkPart = ChunkPart::Size;
    bool m_statusRead = false;
    int m_status = 0;
    QByteArray m_reason;
    QList<Field> m_fields;
    QByteArray m_line;
    qint64 m_headBytes = 0; // head and trailer bytes taken, for the limit
    qint64 m_remaining = 0; // of the body or of the current chunk
    qint64 m_bodyBytes = 0;
};
