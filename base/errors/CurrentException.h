#pragma once
// CurrentException: made inside a catch block, it classifies the exception
// being handled (CMyException, ComError, other std::exception, anything
// else) and gives its message text and HRESULT, or installs it as the
// thread's COM error information for code that returns HRESULTs.
#include "platform/ComError.h"
#include "platform/Hresult.h"

#include <QString>

#include <exception>
#include <optional>

class CurrentException {
public:
    enum class Kind { MyException, ComError, StdException, Other };

    // Must be made inside a catch block.
    CurrentException();

    Kind GetKind() const { return m_kind; }
    // The text of the exception; returns its HRESULT.
    HRESULT GetMessage(QString& text) const;
    QString ToQString() const;
    // Sets (or clears) the thread's error information from the exception and
    // returns the HRESULT a COM-style method should return.
    HRESULT SetErrorInfo() const;

private:
    Kind m_kind = Kind::Other;
    HRESULT m_hr = E_FAIL;
    QString m_text;
    bool m_outOfMemory = false;
    std::optional<ErrorInfo> m_comInfo; // a ComError's own error information
};

// The thread's COM error information (SetErrorInfo / GetErrorInfo).
void SetThreadErrorInfo(std::optional<ErrorInfo> info);
// Returns and clears it, as GetErrorInfo does.
std::optional<ErrorInfo> TakeThreadErrorInfo();

// Installs an error information with only the description set; returns hr.
HRESULT SetComErrorInfo(HRESULT hr, const QString& text);
