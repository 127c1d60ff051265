/*
 * Composes the text of a failed request before the exception is built. Both reply constructors
 * have a free helper join the message with what the reply says, then delegate to the plain message
 * constructor, the one place that encodes and stores the bytes.
 */
#include "delivery/QuenvarDigitalDeliveryException.h"

#include "base/net/HttpClient.h"

#include <QNetworkReply>

namespace {

QString PortalText(const QString& message, const HttpResponse& response) {
    const QString error = HttpClient::ErrorText(response);
    // An empty message stays empty, even when the reply has an error text.
    return message.isEmpty() || error.isEmpty() ? message : message + QLatin1Char(' ') + error;
}

QString StorageText(const QString& message, const QNetworkReply& reply) {
    QString text = message;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The attribute is invalid when no HTTP answer came, as when the connection failed; the test
    // keeps a " [0]" out of the text.
    if (status.isValid())
        text += QStringLiteral(" [%1]").arg(status.toInt());
    const QString error = reply.errorString();
    if (!error.isEmpty()) {
        text += QLatin1Char(' ') + error;
    } else {
        const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        if (!reason.isEmpty())
            text += QLatin1Char(' ') + reason;
    }
    return text;
}

} // namespace

QuenvarDigitalDeliveryException::QuenvarDigitalDeliveryException(const QString& message)
    : m_bytes(std::make_shared<const QByteArray>(message.toUtf8())) {}

QuenvarDigitalDeliveryException::QuenvarDigitalDeliveryException(const QString& message, const HttpResponse& response)
    : QuenvarDigitalDeliveryException(PortalText(message, response)) {}

QuenvarDigitalDeliveryException::QuenvarDigitalDeliveryException(const QString& message, const QNetworkReply& reply)
    : QuenvarDigitalDeliveryException(StorageText(message, reply)) {}

// The pointer stays good while any copy of the exception lives, since the copies share the bytes.
const char* QuenvarDigitalDeliveryException::what() const noexcept {
    return m_bytes->constData();
}
