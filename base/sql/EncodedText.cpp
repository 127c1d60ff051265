#include "base/sql/EncodedText.h"
#include <QTextCodec>

namespace sql {

namespace {

// Qt's codec for a Windows code page; null for UTF-8 (and the ANSI code page,
// which is UTF-8 here) and for code pages Qt does not know.
QTextCodec* CodecFor(std::int32_t codePage)
{
    if (codePage == CP_ACP || codePage == CP_UTF8)
        return nullptr;
    if (QTextCodec* c = QTextCodec::codecForName("windows-" + QByteArray::number(codePage)))
        return c;
    return QTextCodec::codecForName("CP" + QByteArray::number(codePage));
}

} // namespace

QString EncodedText::Decode(std::int32_t codePage, const QByteArray& bytes)
{
    if (QTextCodec* c = CodecFor(codePage))
        return c->toUnicode(bytes);
    return QString::fromUtf8(bytes);
}

QByteArray EncodedText::Encode(std::int32_t codePage, const QString& text)
{
    if (QTextCodec* c = CodecFor(codePage))
        return c->fromUnicode(text);
    return text.toUtf8();
}

QString EncodedText::ToWide() const
{
    return Decode(m_codePage, m_bytes);
}

QString EncodedText::ToQString() const
{
    return ToWide();
}

QByteArray EncodedText::ToCodePage(std::int32_t codePage) const
{
    if (codePage == m_codePage && m_bytes.isEmpty())
        return m_bytes;
    if (CodecFor(codePage) == CodecFor(m_codePage))
        return m_bytes;   // same encoding: nothing to convert
    return Encode(codePage, ToWide());
}

void EncodedText::SetWide(const QString& text)
{
    m_codePage = CP_UTF8;
    m_bytes = text.toUtf8();
}

void EncodedText::SetBytes(std::int32_t codePage, const char* bytes, int length)
{
    m_codePage = codePage;
    m_bytes = bytes ? QByteArray(bytes, length) : QByteArray();
}

void EncodedText::SetBytes(std::int32_t codePage, const QByteArray& bytes)
{
    m_codePage = codePage;
    m_bytes = bytes;
}

} // namespace sql
