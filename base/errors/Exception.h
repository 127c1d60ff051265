#pragma once
// CMyException: the program's own exception, an HRESULT plus a one-line
// 8-bit (UTF-8) message naming the source file and line of the throw.
#include "platform/Hresult.h"

#include <QByteArray>
#include <QString>

#include <exception>

class CMyException : public std::exception {
public:
    // Main form, normally reached through THROW_HR / CHECK_HR. The message is
    // the system text of hr (when it has one and hr is not an interface code
    // of its own), else the name, else "Error"; then " file(line)".
    // name and sourceFile may be null.
    CMyException(HRESULT hr, const char* name, const char* sourceFile, int line);

    // The message is the given text, stored as UTF-8.
    CMyException(HRESULT hr, const QString& text);
    CMyException(HRESULT hr, const wchar_t* text);

    // The message is these bytes unchanged.
    CMyException(HRESULT hr, const QByteArray& bytes);
    CMyException(HRESULT hr, const char* bytes);

    const char* what() const noexcept override;

    HRESULT GetHResult() const noexcept { return m_hr; }
    // The message bytes (shared, not copied).
    const QByteArray& GetMessageBytes() const noexcept { return m_message; }
    // The message decoded from UTF-8.
    QString GetText() const;

private:
    HRESULT m_hr;
    QByteArray m_message; // implicitly shared: copying the exception shares it
};

// Throws CMyException with hr, the text of the expression as its name and the
// current file and line: THROW_HR(E_INVALIDARG) reads "... File.cpp(42)".
#define THROW_HR(hr) throw CMyException((hr), #hr, __FILE__, __LINE__)

// Evaluates an HRESULT expression and throws CMyException when it failed.
#define CHECK_HR(expr)                                                                                                 \
    do {                                                                                                               \
        const HRESULT checkedHr_ = (expr);                                                                             \
        if (FAILED(checkedHr_))                                                                                        \
            throw CMyException(checkedHr_, "hr", __FILE__, __LINE__);                                                  \
    } while (false)
