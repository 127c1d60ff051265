#include "base/errors/Exception.h"

#include "base/errors/SystemMessages.h"

namespace {

// The file name of a source path: accepts both "/" and "\" separators.
QByteArray FileNameOf(const char* sourceFile) {
    const QByteArray path(sourceFile);
    const int cut = qMax(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return cut < 0 ? path : path.mid(cut + 1);
}

} // namespace

CMyException::CMyException(HRESULT hr, const char* name, const char* sourceFile, int line) : m_hr(hr) {
    QByteArray text(name);
    // Interface-specific codes (FACILITY_ITF from 0x200 up) mean what their
    // thrower says; every other code gets the system's text when it has one.
    const bool interfaceCode = HRESULT_FACILITY(hr) == FACILITY_ITF && HRESULT_CODE(hr) >= 0x200;
    if (!interfaceCode) {
        QByteArray system;
        if (FormatSystemMessageA(system, static_cast<std::uint32_t>(hr)) && !system.isEmpty())
            text = system;
    }
    if (text.isEmpty())
        text = "Error";
    m_message = text + ' ' + FileNameOf(sourceFile) + '(' + QByteArray::number(line) + ')';
}

CMyException::CMyException(HRESULT hr, const QString& text) : m_hr(hr), m_message(text.toUtf8()) {}

CMyException::CMyException(HRESULT hr, const wchar_t* text)
    : m_hr(hr), m_message(text ? QString::fromWCharArray(text).toUtf8() : QByteArray()) {}

CMyException::CMyException(HRESULT hr, const QByteArray& bytes) : m_hr(hr), m_message(bytes) {}

CMyException::CMyException(HRESULT hr, const char* bytes) : m_hr(hr), m_message(bytes) {}

const char* CMyException::what() const noexcept {
    return m_message.constData();
}

QString CMyException::GetText() const {
    return QString::fromUtf8(m_message);
}
