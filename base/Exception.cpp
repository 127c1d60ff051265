#include "base/Exception.h"

CMyException::CMyException(HRESULT hr, const char* name, const char* sourceFile, int line)
    : m_hr(hr), m_message(name)
{
}

CMyException::CMyException(HRESULT hr, const QString& text) : m_hr(hr), m_message(text.toUtf8()) {}

CMyException::CMyException(HRESULT hr, const wchar_t* text)
    : m_hr(hr), m_message(text ? QString::fromWCharArray(text).toUtf8() : QByteArray())
{
}

CMyException::CMyException(HRESULT hr, const QByteArray& bytes) : m_hr(hr), m_message(bytes) {}

CMyException::CMyException(HRESULT hr, const char* bytes) : m_hr(hr), m_message(bytes) {}

const char* CMyException::what() const noexcept
{
    return m_message.constData();
}

QString CMyException::GetText() const
{
    return QString::fromUtf8(m_message);
}
