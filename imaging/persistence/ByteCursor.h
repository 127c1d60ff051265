#pragma once
// Reading and writing the fields of saved objects. The reader checks every
// length and count against the bytes that remain before it allocates, so a
// damaged or hostile payload fails with a clear Error instead of a crash or
// a huge allocation.
#include "imaging/Error.h"
#include "imaging/persistence/ByteWriter.h"
#include "imaging/persistence/FieldBytes.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace pmvImage {

class ByteCursor {
public:
    // The bytes must outlive the cursor.
    ByteCursor(const char* data, int size, QString what) : m_data(data), m_size(size), m_what(std::move(what)) {}
    ByteCursor(const QByteArray& bytes, QString what) : ByteCursor(bytes.constData(), bytes.size(), std::move(what)) {}
    ByteCursor(const FieldBytes& bytes, QString what) : ByteCursor(bytes.constData(), bytes.size(), std::move(what)) {}
    ByteCursor(QByteArray&&, QString) = delete; // would point into a temporary

    int remaining() const { return m_size - m_pos; }
    bool atEnd() const { return m_pos >= m_size; }

    std::uint8_t u8() { return take<std::uint8_t>(); }
    std::uint16_t u16() { return take<std::uint16_t>(); }
    std::uint32_t u32() { return take<std::uint32_t>(); }
    std::int32_t i32() { return take<std::int32_t>(); }
    float f32() { return take<float>(); }
    double f64() { return take<double>(); }

    // A record in its memory layout.
    template <class T>
    T record() {
        static_assert(std::is_trivially_copyable<T>::value, "records are plain bytes");
        return take<T>();
    }
    // The first `size` bytes of a record; the rest keeps its defaults.
    template <class T>
    T partialRecord(int size) {
        T out;
        need(size);
        std::memcpy(static_cast<void*>(&out), m_data + m_pos, static_cast<std::size_t>(size));
        m_pos += size;
        return out;
    }

    QByteArray bytes(std::uint32_t count) {
        need(count);
        const QByteArray out(m_data + m_pos, static_cast<int>(count));
        m_pos += static_cast<int>(count);
        return out;
    }
    // u16 character count, then UTF-16.
    QString shortText() { return utf16(u16()); }
    // u32 character count, then UTF-16.
    QString longText() { return utf16(u32()); }

    // A count of entries of at least `minEntrySize` bytes each, refused when
    // the remaining bytes cannot hold them.
    std::uint32_t count(std::uint32_t minEntrySize) {
        const std::uint32_t n = u32();
        if (minEntrySize > 0 && n > static_cast<std::uint32_t>(remaining()) / minEntrySize)
            damaged(QStringLiteral("a count of %1 entries exceeds the saved bytes").arg(n));
        return n;
    }

    [[noreturn]] void damaged(const QString& why) const {
        fail(E_FAIL, QStringLiteral("DocumentReader"), QStringLiteral("Damaged %1: %2").arg(m_what, why));
    }

private:
    void need(std::uint64_t size) const {
        if (size > static_cast<std::uint64_t>(remaining()))
            damaged(QStringLiteral("it ends early"));
    }
    template <class T>
    T take() {
        need(sizeof(T));
        T out;
        std::memcpy(static_cast<void*>(&out), m_data + m_pos, sizeof(T));
        m_pos += static_cast<int>(sizeof(T));
        return out;
    }
    QString utf16(std::uint32_t chars) {
        need(std::uint64_t(chars) * 2);
        QString out(static_cast<int>(chars), Qt::Uninitialized);
        std::memcpy(out.data(), m_data + m_pos, std::size_t(chars) * 2);
        m_pos += static_cast<int>(chars) * 2;
        return out;
    }

    const char* m_data;
    int m_size;
    QString m_what;
    int m_pos = 0;
};

} // namespace pmvImage
