#pragma once
// The byte streams that move an ICC profile into and out of a job, in
// chunks, so that neither side needs the whole profile in one call.
#include <QFile>

#include <cstdint>

// Bytes of a stored profile and the chunk size they move in.
constexpr std::int64_t kColorProfileChunk = 0x40000;

namespace ColorProfile {
// Receives a profile's bytes block by block; false stops the writing.
class ProfileStream {
public:
    virtual ~ProfileStream() = default;
    virtual bool Write(const char* data, std::int64_t length) = 0;
};
} // namespace ColorProfile

// Delivers a profile's bytes. count: the room in the buffer on entry, the
// bytes delivered on return (0 at the end); false on a read error.
class ColorProfileSource {
public:
    virtual ~ColorProfileSource() = default;
    virtual bool Read(char* buffer, std::int64_t& count) = 0;
};

// A profile read from an open file.
class ProfileFileReader : public ColorProfileSource {
public:
    explicit ProfileFileReader(QFile& file) : m_file(file), m_size(file.size()) {}
    bool Read(char* buffer, std::int64_t& count) override {
        const std::int64_t wanted = qMin(count, m_size - m_position);
        const qint64 got = wanted > 0 ? m_file.read(buffer, wanted) : 0;
        if (got < 0)
            return false;
        m_position += got;
        count = got;
        return true;
    }

private:
    QFile& m_file;
    std::int64_t m_size;
    std::int64_t m_position = 0;
};
