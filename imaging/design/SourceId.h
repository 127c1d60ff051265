#pragma once
// A design object's persistent source id. The ids the program makes have 16
// bytes and are held inline, so copying an object (an undo state copies
// every object of a page) copies 16 bytes and touches no shared count; an id
// of another length, read from a document, is held in a byte array.
#include <QByteArray>

#include <cstring>

namespace pmvImage {

class SourceId {
public:
    bool isEmpty() const { return m_size == 0; }

    void assign(const char* bytes, int size) {
        if (size <= kInline) {
            if (size > 0)
                std::memcpy(m_inline, bytes, std::size_t(size));
            m_other = QByteArray();
        } else {
            m_other = QByteArray(bytes, size);
        }
        m_size = size;
    }

    QByteArray toByteArray() const {
        if (m_size > kInline)
            return m_other;
        return m_size == 0 ? QByteArray() : QByteArray(m_inline, m_size);
    }

private:
    static constexpr int kInline = 16;
    char m_inline[kInline] = {};
    int m_size = 0;     // kInline or less: the bytes are m_inline's first
    QByteArray m_other; // the bytes of a longer id
};

} // namespace pmvImage
