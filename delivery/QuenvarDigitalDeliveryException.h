#pragma once
// QuenvarDigitalDeliveryException: what the delivery tasks throw for a failed
// portal or storage request. It holds the message as UTF-8 bytes (the
// program's 8-bit encoding), which what() returns; copies share the bytes.
#include <QByteArray>
#include <QString>

#include <exception>
#include <memory>

struct HttpResponse;
class QNetworkReply;

class QuenvarDigitalDeliveryException : public std::exception {
public:
    explicit QuenvarDigitalDeliveryException(const QString& message);
    // A failed portal request: the message, then a blank and the reply's
    // error text when both are non-empty.
    QuenvarDigitalDeliveryException(const QString& message, const HttpResponse& response);
    // A failed storage request: the message; " [<HTTP status>]" when the
    // reply carries one; then a blank and the reply's error text, or, when
    // that is empty, a blank and the HTTP reason phrase when there is one.
    QuenvarDigitalDeliveryException(const QString& message, const QNetworkReply& reply);

    const char* what() const noexcept override;
    QString Message() const { return QString::fromUtf8(*m_bytes); }

private:
    std::shared_ptr<const QByteArray> m_bytes;
};
