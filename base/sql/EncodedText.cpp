#include "base/sql/EncodedText.h"

#include <cstring>

namespace sql {

namespace {

bool IsUtf8(std::int32_t codePage) {
    return codePage == CP_ACP || codePage == CP_UTF8;
}

} // namespace

QString EncodedText::Decode(std::int32_t codePage, const QByteArray& bytes) {
    // With the length: Qt's QByteArray overload would stop at a NUL byte.
    if (IsUtf8(codePage))
        return QString::fromUtf8(bytes.constData(), bytes.size());
    return FromMultiByte(bytes, codePage);
}

QByteArray EncodedText::Encode(std::int32_t codePage, const QString& text) {
    return ToMultiByte(text, codePage);
}

QString EncodedText::ToWide() const {
    return Decode(m_codePage, m_bytes);
}

QString EncodedText::ToQString() const {
    return ToWide();
}

QByteArray EncodedText::ToCodePage(std::int32_t codePage) const {
    if (codePage == m_codePage || (IsUtf8(codePage) && IsUtf8(m_codePage)))
        return m_bytes; // same encoding: nothing to convert
    return Encode(codePage, ToWide());
}

void EncodedText::SetWide(const QString& text) {
    m_codePage = CP_UTF8;
    m_bytes = text.toUtf8();
}

void CopyBytesInto(QByteArray& target, const char* bytes, int length) {
    if (!bytes) {
        target = QByteArray();
    } else if (target.isDetached() && !target.isNull() && target.capacity() >= length) {
        target.resize(length);
        std::memcpy(target.data(), bytes, std::size_t(length));
    } else {
        target = QByteArray(bytes, length);
    }
}

void EncodedText::SetBytes(std::int32_t codePage, const char* bytes, int length) {
    m_codePage = codePage;
    CopyBytesInto(m_bytes, bytes, length);
}

void EncodedText::SetBytes(std::int32_t codePage, const QByteArray& bytes) {
    m_codePage = codePage;
    m_bytes = bytes;
}

} // namespace sql
