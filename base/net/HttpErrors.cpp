/*
 * Builds the exceptions for failed requests, storing each text when it is constructed so that the
 * accessors and what() merely hand it out.
 */
#include "base/net/HttpErrors.h"

#include "base/net/HttpClient.h"

#include <QCoreApplication>

namespace {

// With either part empty, the sum is just the other part, and no stray empty line appears.
QByteArray Joined(const QString& message, const QString& details) {
    return (details.isEmpty() || message.isEmpty() ? message + details : message + QStringLiteral("\n\n") + details)
            .toUtf8();
}

} // namespace

HttpTransferError::HttpTransferError(const QString& text, QByteArray untrustedSha256, int status)
    : std::runtime_error(text.toStdString()), m_text(text), m_untrustedSha256(std::move(untrustedSha256)),
      m_status(status) {}

// m_what is declared after m_message and m_details, so both are already set when Joined reads
// them.
CQuenvarRefreshHttpException::CQuenvarRefreshHttpException(const QString& message, const HttpResponse& reply)
    : m_message(message), m_details(HttpClient::ErrorText(reply)), m_what(Joined(m_message, m_details)) {}

CQuenvarRefreshHttpException::CQuenvarRefreshHttpException(const QString& message, const HttpTransferError& inner)
    : m_message(message), m_details(inner.Text()), m_inner(inner), m_what(Joined(m_message, m_details)) {}

QString HttpClientTr(const char* text) {
    return QCoreApplication::translate("HttpClient", text);
}
