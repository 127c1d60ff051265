#include "base/archive/Md5.h"

#include <cstring>

Md5Context::Md5Context() : m_hash(QCryptographicHash::Md5) {}

void Md5Context::Init() {
    m_hash.reset();
    m_length = 0;
}

namespace {

// QCryptographicHash takes an int length: huge blocks go in pieces.
void AddToMd5InPieces(QCryptographicHash& hash, const void* data, std::size_t length) {
    const char* bytes = static_cast<const char*>(data);
    constexpr std::size_t piece = 1u << 30;
    while (length > 0) {
        const std::size_t n = length < piece ? length : piece;
        hash.addData(bytes, static_cast<int>(n));
        bytes += n;
        length -= n;
    }
}

} // namespace

void Md5Context::Update(const void* data, std::size_t length) {
    AddToMd5InPieces(m_hash, data, length);
    m_length += length;
}

void Md5Context::Final(unsigned char* out) {
    const QByteArray digest = m_hash.result();
    std::memcpy(out, digest.constData(), 16);
    // The padding the digest closed with: 0x80, zeros up to 56 bytes modulo
    // 64, the message's length in bits (little-endian).
    QByteArray padding(1, '\x80');
    padding.append(static_cast<int>((55 - m_length % 64 + 64) % 64), '\0');
    const quint64 bits = m_length * 8;
    for (int i = 0; i < 8; ++i)
        padding.append(static_cast<char>((bits >> (8 * i)) & 0xFF));
    Update(padding.constData(), static_cast<std::size_t>(padding.size()));
}

unsigned char* Md5Digest(unsigned char* out, const void* data, std::size_t length) {
    // One message and nothing after it: the context's going on past Final
    // is not needed.
    QCryptographicHash hash(QCryptographicHash::Md5);
    AddToMd5InPieces(hash, data, length);
    const QByteArray digest = hash.result();
    std::memcpy(out, digest.constData(), 16);
    return out;
}

QString FormatDigestHex(const unsigned char* d) {
    const auto le32 = [d](int i) {
        return quint32(d[i]) | quint32(d[i + 1]) << 8 | quint32(d[i + 2]) << 16 | quint32(d[i + 3]) << 24;
    };
    const auto le16 = [d](int i) { return quint16(d[i] | d[i + 1] << 8); };
    QString text = QStringLiteral("%1%2%3")
                           .arg(le32(0), 8, 16, QLatin1Char('0'))
                           .arg(le16(4), 4, 16, QLatin1Char('0'))
                           .arg(le16(6), 4, 16, QLatin1Char('0'));
    text += QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(d + 8), 8).toHex());
    return text.toUpper();
}
