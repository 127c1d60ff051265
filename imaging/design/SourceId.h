#pragma once
// A design object's persistent source id. The ids the program makes have 16
// bytes and are held inline, so copying an object (an undo state copies
// every object of a page) copies 16 bytes and touches no shared count; an id
// of another length, read from a document, is held in a block of its own.
#include <QByteArray>

#include <cstring>
#include <memory>

namespace pmvImage {

class SourceId {
public:
    SourceId() = default;
    SourceId(const SourceId& other) : m_size(other.m_size) {
        std::memcpy(m_inline, other.m_inline, kInline);
        if (other.m_long)
            setLong(other.m_long.get(), other.m_size);
    }
    SourceId& operator=(const SourceId&) = delete;

    bool isEmpty() const { return m_size == 0; }

    void assign(const char* bytes, int size) {
        if (size <= kInline) {
            if (size > 0)
                std::memcpy(m_inline, bytes, std::size_t(size));
            m_long.reset();
        } else {
            setLong(bytes, size);
        }
        m_size = size;
    }

    const char* constData() const { return m_long ? m_long.get() : m_inline; }
    int size() const { return m_size; }
    QByteArray toByteArray() const { return m_size == 0 ? QByteArray() : QByteArray(constData(), m_size); }

private:
    static constexpr int kInline = 16;

    void setLong(const char* bytes, int size) {
        m_long.reset(new char[std::size_t(size)]);
        std::memcpy(m_long.get(), bytes, std::size_t(size));
    }

    char m_inline[kInline] = {};
    int m_size = 0;
    std::unique_ptr<char[]> m_long; // the bytes of a longer id
};

} // namespace pmvImage
