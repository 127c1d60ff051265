#pragma once
// ComError: the exception that the compiler's COM support throws for a failed
// COM call (Windows' _com_error). It carries the HRESULT and, when the failing
// object gave one, its error information (description, source, interface GUID).
#include "platform/Guid.h"
#include "platform/Hresult.h"
#include <QString>
#include <exception>
#include <optional>

// The error information that a COM object attaches to a failure (IErrorInfo).
struct ErrorInfo {
    QString description;
    QString source;
    GUID guid = GUID_NULL;
};

class ComError : public std::exception {
public:
    explicit ComError(HRESULT hr);
    ComError(HRESULT hr, ErrorInfo info);

    HRESULT Error() const { return m_hr; }
    bool HasErrorInfo() const { return m_info.has_value(); }
    // Empty when there is no error information.
    QString Description() const;
    QString Source() const;
    GUID Guid() const;
    const std::optional<ErrorInfo>& Info() const { return m_info; }

    // The system text of the HRESULT: "IDispatch error #n" for the
    // interface-specific codes 0x80040200 and up, the known system text, or
    // "Unknown error 0x%08X".
    QString ErrorMessage() const;

    const char* what() const noexcept override;

private:
    HRESULT m_hr;
    std::optional<ErrorInfo> m_info;
    QByteArray m_what;
};

// The system message text of an HRESULT as the program's message table
// holds it: inserts ("%1") as written, ending with a line break; empty when
// the table has none. The formatted forms are in base/errors/SystemMessages.h.
QString SystemMessageText(HRESULT hr);
// The text without the carriage returns and line feeds at its end.
QString WithoutTrailingLineBreaks(QString text);

// Throws ComError(hr) (Windows' _com_issue_error).
[[noreturn]] void ThrowComError(HRESULT hr);
[[noreturn]] void ThrowComError(HRESULT hr, ErrorInfo info);
