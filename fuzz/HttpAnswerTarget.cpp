// A peer's answer to an HTTP request, as the program's connections parse
// it: the bytes arrive in pieces and the reader has room for a few at a
// time (both taken from the first byte). Nothing is thrown; a refused
// answer is the state Failed. It must never take more body bytes than the
// room given, and an answer it completes with a length has exactly that
// many; the same bytes read whole at once must give the same answer.
#include "base/net/HttpAnswer.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzTarget.h"

#include <QBuffer>

#include <limits>

namespace {

struct Outcome {
    HttpAnswerReader::State state;
    int status;
    QByteArray body;
};

Outcome readAnswer(const QByteArray& text, int piece, qint64 room) {
    HttpAnswerReader reader(false);
    QByteArray arrived;
    QBuffer device(&arrived);
    device.open(QIODevice::ReadOnly);
    QByteArray body;
    int at = 0;
    for (int round = 0; round < text.size() * 2 + 4; ++round) {
        if (reader.GetState() == HttpAnswerReader::State::Failed || reader.IsComplete())
            break;
        if (at < text.size()) {
            arrived += text.mid(at, piece);
            at += piece;
        } else if (device.atEnd()) {
            break;
        }
        const int before = body.size();
        reader.Read(device, body, room);
        fuzzExpect(body.size() - before <= room, "more body bytes were taken than the room given");
        fuzzExpect(reader.BodyBytes() == body.size(), "the body count differs from the bytes taken");
    }
    if (device.atEnd())
        reader.ConnectionEnded();
    if (reader.IsComplete() && reader.BodyLength() >= 0)
        fuzzExpect(reader.BodyLength() == body.size(), "a completed answer's body differs from its length");
    return {reader.GetState(), reader.Status(), body};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const int piece = 1 + (data[0] & 0x0F);
    const qint64 room = 1 + (data[0] >> 4);
    const QByteArray text = fuzzBytes(data + 1, size - 1);
    const Outcome paced = readAnswer(text, piece, room);
    const Outcome whole = readAnswer(text, text.size() + 1, std::numeric_limits<int>::max());
    fuzzExpect(paced.state == whole.state && paced.status == whole.status && paced.body == whole.body,
               "the answer read in pieces differs from the answer read whole");
    return 0;
}
