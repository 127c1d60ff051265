#pragma once
// Failures of the imaging module: pmvImage::Error carries the HRESULT, the
// operation that failed and a readable text. It is a ComError (the stand-in
// for _com_error), with the text as its description and the operation as
// its source, so callers that catch COM errors catch it too. Loads that may
// answer "not this kind" return a Status instead of throwing.
#include "platform/ComError.h"
#include "platform/Hresult.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>

namespace pmvImage {

class Error : public ComError {
public:
    Error(HRESULT hr, QString operation, QString text);

    HRESULT hr() const { return ComError::Error(); }
    const QString& operation() const { return m_operation; }
    const QString& text() const { return m_text; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_operation;
    QString m_text;
    QByteArray m_what;
};

[[noreturn]] void fail(HRESULT hr, const QString& operation, const QString& text);

// The answer of a load: S_OK, S_FALSE ("not this kind") or a failure code,
// with a readable text for failures.
class Status {
public:
    Status() = default;
    Status(HRESULT hr, QString text = QString()) : m_hr(hr), m_text(std::move(text)) {}

    static Status ok() { return Status(S_OK); }
    static Status notThisKind(QString text = QString()) { return Status(S_FALSE, std::move(text)); }

    HRESULT hr() const { return m_hr; }
    const QString& text() const { return m_text; }
    bool isOk() const { return m_hr == S_OK; }
    bool isNotThisKind() const { return m_hr == S_FALSE; }
    bool failed() const { return m_hr < 0; }

private:
    HRESULT m_hr = S_OK;
    QString m_text;
};

// Runs a load and answers its Status. Whatever it throws, running out of
// memory included, becomes a failed Status with a text instead of escaping
// to the caller of a load.
Status statusOfLoad(const std::function<Status()>& load);

} // namespace pmvImage
