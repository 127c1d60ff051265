// The parser of an HTTP answer on its own, fed through a buffer in pieces:
// how the head frames the body, what it refuses, and that it reads no body
// byte the reader has no room for.
#include "base/net/HttpAnswer.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <limits>

namespace {

using State = HttpAnswerReader::State;

// The answer fed a few bytes at a time (the device holding only what has
// "arrived"), the reader taking every body byte at once; then the end of
// the connection when the whole text was not enough.
struct Parsed {
    // The defaults describe a parser that has seen nothing yet.
    State state = State::Head;
    int status = 0;
    QByteArray body;
    qint64 length = -1;
};

// Feeds the text in pieces of 7 bytes, so that status lines, field names, chunk sizes and line
// ends are split across calls of Read: the first piece of an ordinary answer is just "HTTP/1.". It
// stops as soon as the answer is complete or has failed, so text after that point may never arrive
// at all.
Parsed Parse(const QByteArray& text, bool headRequest = false, bool endConnection = true) {
    HttpAnswerReader reader(headRequest);
    QByteArray arrived;
    QBuffer device(&arrived);
    device.open(QIODevice::ReadOnly);
    Parsed parsed;
    for (int at = 0; at < text.size() && reader.GetState() != State::Failed && !reader.IsComplete(); at += 7) {
        // The buffer reads straight from the array that grows here. Its position is saved and put
        // back, so the reader goes on at the first byte it has not taken.
        const qint64 position = device.pos();
        arrived += text.mid(at, 7);
        device.seek(position);
        reader.Read(device, parsed.body, std::numeric_limits<qint64>::max());
    }
    // The end is reported only when all arrived bytes are taken, the same condition under which
    // SocketReply::Pump reports it.
    if (endConnection && device.atEnd())
        reader.ConnectionEnded();
    parsed.state = reader.GetState();
    parsed.status = reader.Status();
    parsed.length = reader.BodyLength();
    return parsed;
}

// Each row gives an answer and what must come out of it. In the row with extensions the sizes are
// hexadecimal: 5 covers "hello" and 1A, which is 26, the alphabet; "MORE" lies behind the trailers
// and must not reach the body.
TEST(HttpAnswerTest, TheHeadFramesTheBody) {
    const struct {
        const char* what;
        QByteArray text;
        bool headRequest;
        // Rows cut short expect Body and not Failed: the parser only stays incomplete, and
        // SocketReply turns that into "Connection closed".
        State state;
        // 0 where no valid status line was read. A failure later in the head keeps the status, as
        // in the row with two lengths.
        int status;
        // Bytes taken before a failure stay. In the row without a chunk's line end, the size 2
        // covers "ab" and the "c" stands where the line end belongs, so "ab" is expected.
        QByteArray body;
    } cases[] = {
            {"a length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloMORE", false, State::Done, 200, "hello"},
            {"the same length twice", "HTTP/1.1 200 OK\r\nContent-Length: 5, 5\r\n\r\nhello", false, State::Done, 200,
             "hello"},
            {"bare line feeds", "HTTP/1.0 200 OK\nContent-Length: 2\n\nhi", false, State::Done, 200, "hi"},
            {"chunks with extensions and trailers",
             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\n1A \r\n"
             "abcdefghijklmnopqrstuvwxyz\r\n0\r\nTrailer: yes\r\n\r\nMORE",
             false, State::Done, 200, "helloabcdefghijklmnopqrstuvwxyz"},
            {"chunks win over a length",
             "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n", false,
             State::Done, 200, "ab"},
            {"another last coding runs to the end",
             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\n\r\n2\r\nab", false, State::Done, 200, "2\r\nab"},
            {"no length runs to the end", "HTTP/1.1 200 OK\r\n\r\nto the end", false, State::Done, 200, "to the end"},
            {"interim answers passed over",
             "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early\r\nLink: x\r\n\r\nHTTP/1.1 404 Not Found\r\n"
             "Content-Length: 1\r\n\r\nx",
             false, State::Done, 404, "x"},
            {"no body after HEAD", "HTTP/1.1 200 OK\r\nContent-Length: 300\r\n\r\n", true, State::Done, 200, ""},
            {"no body in a 204", "HTTP/1.1 204 No Content\r\n\r\nstray", false, State::Done, 204, ""},
            {"a folded field", "HTTP/1.1 200 OK\r\nX-A: one\r\n two\r\nContent-Length: 0\r\n\r\n", false, State::Done,
             200, ""},
            {"a length cut short", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhello", false, State::Body, 200,
             "hello"},
            {"chunks cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", false, State::Body,
             200, "hel"},
            {"no status line", "<html>hello</html>\r\n\r\n", false, State::Failed, 0, ""},
            {"a status of two digits", "HTTP/1.1 20 OK\r\n\r\n", false, State::Failed, 0, ""},
            {"HTTP/2 framing", "HTTP/2 200\r\n\r\n", false, State::Failed, 0, ""},
            {"a field without a name", "HTTP/1.1 200 OK\r\n: x\r\n\r\n", false, State::Failed, 200, ""},
            {"a blank before the colon", "HTTP/1.1 200 OK\r\nContent-Length : 1\r\n\r\nx", false, State::Failed, 200,
             ""},
            {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nxx", false, State::Failed,
             200, ""},
            {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, State::Failed, 200,
             ""},
            {"a chunk size that is no number", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false,
             State::Failed, 200, ""},
            {"a chunk size too long", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10000000000000000\r\n",
             false, State::Failed, 200, ""},
            {"a chunk without its line end",
             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n", false, State::Failed, 200,
             "ab"},
            {"a switch of protocols", "HTTP/1.1 101 Switching\r\n\r\n", false, State::Failed, 101, ""},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message; the EXPECT checks let the remaining rows run.
        SCOPED_TRACE(c.what);
        const Parsed parsed = Parse(c.text, c.headRequest);
        EXPECT_EQ(parsed.state, c.state);
        EXPECT_EQ(parsed.status, c.status);
        EXPECT_EQ(parsed.body, c.body);
    }
}

// A head, or trailers, longer than the limit fail however slowly they come.
TEST(HttpAnswerTest, AHeadOverItsLimitFails) {
    // One field is 1012 bytes: 10 for the name and separator, 1000 of filler and 2 for the line
    // end.
    const QByteArray field = "X-Filler: " + QByteArray(1000, 'x') + "\r\n";
    QByteArray head = "HTTP/1.1 200 OK\r\n";
    // Stops at the first size above the limit, so the head is too long by at most one field.
    while (head.size() <= kMaxAnswerHeadBytes)
        head += field;
    EXPECT_EQ(Parse(head + "\r\n").state, State::Failed);
    // A single line that never ends must fail as well, and not be collected while its line end is
    // awaited.
    EXPECT_EQ(Parse("HTTP/1.1 200 OK\r\nX-Long: " + QByteArray(kMaxAnswerHeadBytes, 'x')).state, State::Failed);
    // The status line is 17 bytes with its line end, so mid(17) leaves just the fields, which here
    // follow the last chunk as trailers.
    EXPECT_EQ(Parse("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n" + head.mid(17) + "\r\n").state,
              State::Failed);
    // The line with a chunk's size is bounded too: 5000 bytes of extension without a line end
    // fail.
    EXPECT_EQ(Parse("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;" + QByteArray(5000, 'x')).state,
              State::Failed);
}

// No body byte is taken from the device before the reader has room for it:
// what it has no room for stays in the device.
TEST(HttpAnswerTest, ItReadsNoFurtherThanTheRoomGiven) {
    // The three ways to frame a body: by length, by the end of the connection and in chunks. The
    // chunk size 14 is hexadecimal for 20, the number of letters that follow.
    for (const QByteArray& framing : {QByteArray("Content-Length: 20\r\n\r\n"), QByteArray("\r\n"),
                                      QByteArray("Transfer-Encoding: chunked\r\n\r\n14\r\n")}) {
        SCOPED_TRACE(framing.constData());
        QByteArray text = "HTTP/1.1 200 OK\r\n" + framing + "abcdefghijklmnopqrst";
        QBuffer device(&text);
        device.open(QIODevice::ReadOnly);
        HttpAnswerReader reader(false);
        QByteArray body;
        // With no room the head is still read, which the result reports, and in the chunked case
        // the size line as well: exactly the 20 body bytes remain in the device.
        EXPECT_TRUE(reader.Read(device, body, 0));
        EXPECT_TRUE(body.isEmpty());
        EXPECT_EQ(device.bytesAvailable(), 20);
        // Room for 8 takes 8 and leaves 20 - 8 = 12, although the device could give them all.
        reader.Read(device, body, 8);
        EXPECT_EQ(body, "abcdefgh");
        EXPECT_EQ(device.bytesAvailable(), 12);
        reader.Read(device, body, 12);
        EXPECT_EQ(body, "abcdefghijklmnopqrst");
        // The count runs over all calls, 0 + 8 + 12, and leaves out the framing. PumpOnce relies
        // on this when it subtracts the count before a read from the one after.
        EXPECT_EQ(reader.BodyBytes(), 20);
    }
}

} // namespace
