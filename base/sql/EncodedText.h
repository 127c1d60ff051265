#pragma once
// sql::EncodedText: 8-bit text together with the code page it is written in.
// Code page 0 is the machine's ANSI code page, which is UTF-8 here; 65001 is
// UTF-8; 1252 is Windows-1252; other code pages go through the text helpers
// (an unknown code page throws CMyException E_INVALIDARG).
#include "base/TextUtils.h"
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace sql {

using ::CP_ACP;
using ::CP_UTF8;

// Copies the bytes into the array (a null array for null bytes), keeping
// its buffer when it has room and nobody shares it.
void CopyBytesInto(QByteArray& target, const char* bytes, int length);

class EncodedText {
public:
    EncodedText() = default;
    EncodedText(std::int32_t codePage, const QByteArray& bytes) : m_codePage(codePage), m_bytes(bytes) {}

    std::int32_t CodePage() const { return m_codePage; }
    const QByteArray& Bytes() const { return m_bytes; }
    bool IsEmpty() const { return m_bytes.isEmpty(); }

    // The text decoded with its own code page.
    QString ToWide() const;
    QString ToQString() const;
    // The text re-encoded in another code page.
    QByteArray ToCodePage(std::int32_t codePage) const;

    // Stores the text as UTF-8 (code page 65001).
    void SetWide(const QString& text);
    // Stores the bytes as given (see CopyBytesInto).
    void SetBytes(std::int32_t codePage, const char* bytes, int length);
    void SetBytes(std::int32_t codePage, const QByteArray& bytes);

    bool operator==(const EncodedText& other) const {
        return m_codePage == other.m_codePage && m_bytes == other.m_bytes;
    }

    // Decoding and encoding of 8-bit text in a code page (0 = ANSI = UTF-8);
    // embedded NUL bytes are kept.
    static QString Decode(std::int32_t codePage, const QByteArray& bytes);
    static QByteArray Encode(std::int32_t codePage, const QString& text);

private:
    std::int32_t m_codePage = CP_ACP;
    QByteArray m_bytes;
};

} // namespace sql
