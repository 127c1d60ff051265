#pragma once
// The portal double (python3's http.server on 127.0.0.1) playing a storage
// service that misbehaves as the test says, and the failure text of a call.
#include "base/errors/Exception.h"
#include "delivery/QuenvarDigitalDeliveryException.h"
#include "tests/support/portal/PortalDouble.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace storagepeer {

// The routes of bucket "photos": its HEAD answers with a region (and the
// head's further keys), every PUT into it as put says (200 by default).
inline QJsonArray Routes(const QJsonObject& put, const QJsonObject& head = QJsonObject()) {
    QJsonObject region{{"method", "HEAD"}, {"headers", QJsonObject{{"x-amz-bucket-region", "eu-west-1"}}}};
    for (auto key = head.begin(); key != head.end(); ++key)
        region.insert(key.key(), key.value());
    QJsonObject upload = put;
    upload.insert(QStringLiteral("method"), QStringLiteral("PUT"));
    return QJsonArray{portaltest::Route(QStringLiteral("/photos/"), upload),
                      portaltest::Route(QStringLiteral("/photos"), region)};
}

// The failure text of the call; empty when it succeeds.
inline QString Failure(const std::function<void()>& call) {
    try {
        call();
    } catch (const QuenvarDigitalDeliveryException& e) {
        return e.Message();
    } catch (const CMyException& e) {
        return e.GetText();
    }
    return QString();
}

} // namespace storagepeer
