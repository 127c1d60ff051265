#pragma once
// The bytes of one saved field. A field being written owns its bytes; a
// field being read is a view into the document it was read from, valid
// while that document's reader lives, so reading a large document does
// not copy every field into an allocation of its own. Whatever outlives
// the reader takes a copy (toByteArray).
#include <QByteArray>

namespace pmvImage {

class FieldBytes {
public:
    FieldBytes() = default;
    FieldBytes(QByteArray bytes) : m_owned(std::move(bytes)) {}
    static FieldBytes view(const char* data, int size) {
        FieldBytes b;
        b.m_view = data;
        b.m_size = size;
        return b;
    }

    const char* constData() const { return m_view ? m_view : m_owned.constData(); }
    int size() const { return m_view ? m_size : m_owned.size(); }
    char at(int i) const { return constData()[i]; }
    // A QByteArray that owns its bytes: shared when owned, else a copy.
    QByteArray toByteArray() const { return m_view ? QByteArray(m_view, m_size) : m_owned; }

private:
    QByteArray m_owned;
    const char* m_view = nullptr;
    int m_size = 0;
};

} // namespace pmvImage
