#include "base/archive/Base64.h"

#include "base/archive/Md5.h"

#include <QRandomGenerator>

namespace {

constexpr int KeyLength = 22;

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '/' || c == '=' || c == '_';
}

} // namespace

void Base64Encode(QByteArray& out, const void* data, std::size_t length, bool urlSafe) {
    const QByteArray bytes = QByteArray::fromRawData(static_cast<const char*>(data), static_cast<int>(length));
    out = bytes.toBase64(urlSafe ? QByteArray::Base64UrlEncoding : QByteArray::Base64Encoding);
}

bool Base64Decode(const char* text, std::size_t length, QByteArray& out) {
    out.clear();
    if (length == 0)
        return true;
    std::size_t m = length;
    while (m > 0 && text[m - 1] == '=')
        --m;
    for (std::size_t i = 0; i < m; ++i) {
        if (!IsBase64Char(text[i]))
            return false;
    }
    // Every group of four characters carries three bytes; a last group of a
    // single character carries none and is invalid.
    const std::size_t outLength = m - (m + 3) / 4;
    if (outLength == m || (outLength + 2) / 3 * 4 < m)
        return false;

    // One alphabet for Qt's decoder; an inner "=" stands for zero bits.
    QByteArray normal(text, static_cast<int>(m));
    for (char& c : normal) {
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
        else if (c == '=')
            c = 'A';
    }
    out = QByteArray::fromBase64(normal, QByteArray::Base64Encoding);
    out.truncate(static_cast<int>(outLength));
    return true;
}

void EncodeKey(QByteArray& out, const unsigned char* data) {
    Base64Encode(out, data, 16, true);
    out.truncate(KeyLength); // drops the "==" of the last group
}

QString NewObjectKey() {
    // A version 4 GUID: 122 bits from the system's secure source.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    auto* guid = reinterpret_cast<unsigned char*>(words);
    guid[7] = static_cast<unsigned char>((guid[7] & 0x0F) | 0x40);
    guid[8] = static_cast<unsigned char>((guid[8] & 0x3F) | 0x80);
    QByteArray key;
    EncodeKey(key, guid);
    return QString::fromLatin1(key);
}

QString KeyFromText(const QString& text) {
    if (text.size() == KeyLength)
        return text;
    return QString::fromLatin1(KeyOfUtf8(text.toUtf8()));
}

QByteArray KeyOfUtf8(const QByteArray& utf8) {
    unsigned char digest[16];
    Md5Digest(digest, utf8.constData(), static_cast<std::size_t>(utf8.size()));
    QByteArray key;
    EncodeKey(key, digest);
    return key;
}
