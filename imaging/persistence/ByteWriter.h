#pragma once
// Writing the bytes of saved objects: a growing buffer whose appends are
// inline (one capacity check and a copy), and a writer of little-endian
// values and records into it. A document writer hands each object a writer
// into that object's payload, so writing a field allocates nothing once the
// buffer has grown to the size of the largest payload.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

namespace pmvImage {

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "records are saved in their little-endian memory layout");

class ByteBuffer {
public:
    ByteBuffer() = default;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    int size() const { return m_size; }
    const char* constData() const { return m_data; }
    char* data() { return m_data; }

    // Room for `count` more bytes at the end, to be written by the caller.
    char* extend(int count) {
        if (count > m_capacity - m_size)
            grow(count);
        char* at = m_data + m_size;
        m_size += count;
        return at;
    }
    void reserve(int capacity) {
        if (capacity > m_capacity)
            grow(capacity - m_size);
    }
    // Drops the bytes from `size` on; the capacity stays for the next use.
    void truncate(int size) { m_size = std::min(size, m_size); }
    void clear() { m_size = 0; }
    int capacity() const { return m_capacity; }
    // Gives the memory back.
    void release() {
        m_bytes = QByteArray();
        m_data = nullptr;
        m_size = m_capacity = 0;
    }
    QByteArray toByteArray() const { return QByteArray(m_data, m_size); }

private:
    void grow(int count) {
        constexpr qint64 kLargest = std::numeric_limits<int>::max() - 64;
        const qint64 needed = qint64(m_size) + count;
        if (count < 0 || needed > kLargest)
            throw std::bad_alloc();
        const qint64 doubled = std::min<qint64>(qint64(m_capacity) * 2, kLargest);
        m_bytes.resize(int(std::max<qint64>({needed, doubled, 256})));
        m_data = m_bytes.data();
        m_capacity = m_bytes.size();
    }

    QByteArray m_bytes; // its size is the capacity; only the first m_size bytes are written
    char* m_data = nullptr;
    int m_size = 0;
    int m_capacity = 0;
};

class ByteWriter {
public:
    // Into bytes of its own, read back with bytes().
    ByteWriter() = default;
    // Room for `size` bytes, so that bytes whose size is known grow once.
    explicit ByteWriter(int size) { m_own.reserve(size); }
    // Appends to `out`, which must outlive the writer.
    explicit ByteWriter(ByteBuffer& out) : m_out(&out) {}
    ByteWriter(const ByteWriter&) = delete;
    ByteWriter& operator=(const ByteWriter&) = delete;

    template <class T>
    ByteWriter& put(const T& value) {
        static_assert(std::is_trivially_copyable<T>::value, "plain bytes only");
        std::memcpy(m_out->extend(int(sizeof(T))), &value, sizeof(T));
        return *this;
    }
    ByteWriter& u8(std::uint8_t v) { return put(v); }
    ByteWriter& u16(std::uint16_t v) { return put(v); }
    ByteWriter& u32(std::uint32_t v) { return put(v); }
    ByteWriter& i32(std::int32_t v) { return put(v); }
    ByteWriter& f32(float v) { return put(v); }
    ByteWriter& f64(double v) { return put(v); }
    ByteWriter& raw(const QByteArray& b) { return raw(b.constData(), b.size()); }
    ByteWriter& raw(const void* data, int size) {
        if (size > 0)
            std::memcpy(m_out->extend(size), data, std::size_t(size));
        return *this;
    }
    // u16 character count (at most 65535 are written), then UTF-16.
    ByteWriter& shortText(const QString& s) {
        const int n = std::min(s.size(), 0xFFFF);
        u16(static_cast<std::uint16_t>(n));
        return raw(s.utf16(), n * 2);
    }
    // u32 character count, then UTF-16.
    ByteWriter& longText(const QString& s) {
        u32(static_cast<std::uint32_t>(s.size()));
        return raw(s.utf16(), s.size() * 2);
    }
    // What a writer with bytes of its own has written.
    QByteArray bytes() const { return m_own.toByteArray(); }

private:
    ByteBuffer m_own;
    ByteBuffer* m_out = &m_own;
};

} // namespace pmvImage
