#pragma once
// The bytes of one saved field as it is read: a view into the document it
// was read from, valid while that document's reader lives, so reading a
// large document does not copy every field into an allocation of its own.
// Whatever outlives the reader takes a copy (toByteArray).
#include <QByteArray>

namespace pmvImage {

class FieldBytes {
public:
    FieldBytes() = default;
    static FieldBytes view(const char* data, int size) {
        FieldBytes b;
        b.m_data = data;
        b.m_size = size;
        return b;
    }

    const char* constData() const { return m_data; }
    int size() const { return m_size; }
    char at(int i) const { return m_data[i]; }
    QByteArray toByteArray() const { return QByteArray(m_data, m_size); }

private:
    const char* m_data = nullptr;
    int m_size = 0;
};

} // namespace pmvImage
