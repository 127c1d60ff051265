#pragma once
// The failures of portal requests. HttpTransferError: the request did not
// bring a whole reply (no connection, a certificate the client does not
// trust, a time-out, a body cut short or over the size limit, an unsafe
// redirect or one of a request that sends data, a path its caller refused
// to send); its text says which, and its status what the reply's head said
// when one came. CQuenvarRefreshHttpException: a portal request failed; its
// message names the request and the portal, its details tell what the
// server or the network said. Both are thrown by value. Their texts never
// hold a password, a request path or a request body (a redirect's place is
// named as the server gave it, without its user info).
#include "base/net/HttpMessages.h"

#include <QString>

#include <optional>
#include <stdexcept>

class HttpTransferError : public std::runtime_error {
public:
    // untrustedSha256: for a peer certificate that is not trusted, its
    // SHA-256 digest (32 bytes), so that the operator may choose to trust it.
    // status: the HTTP status of the reply whose head came before the
    // failure; 0 when none came.
    explicit HttpTransferError(const QString& text, QByteArray untrustedSha256 = QByteArray(), int status = 0);
    QString Text() const { return m_text; }
    const QByteArray& UntrustedSha256() const { return m_untrustedSha256; }
    int Status() const { return m_status; }

private:
    QString m_text;
    QByteArray m_untrustedSha256;
    int m_status = 0;
};

class CQuenvarRefreshHttpException : public std::exception {
public:
    // A reply with the wrong status: the details are its error text
    // (HttpClient::ErrorText).
    CQuenvarRefreshHttpException(const QString& message, const HttpResponse& reply);
    // A failed transfer: the details are its text; it is kept.
    CQuenvarRefreshHttpException(const QString& message, const HttpTransferError& inner);

    const QString& Message() const { return m_message; }
    const QString& Details() const { return m_details; }
    // The transfer failure behind it; none for a reply with the wrong status.
    const std::optional<HttpTransferError>& Inner() const { return m_inner; }

    // The message, and after an empty line the details (UTF-8).
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QString m_details;
    std::optional<HttpTransferError> m_inner;
    QByteArray m_what;
};

// A transfer failure's text, translated in the HTTP client's context.
QString HttpClientTr(const char* text);
