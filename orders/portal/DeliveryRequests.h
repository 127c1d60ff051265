#pragma once
// The three requests of the digital delivery to the ordering portal, each
// one call of the portal's HttpClient as the caller set it up (its cancel
// flag included). Each hands back the reply as it came, whatever its status:
// what a reply means is the delivery's to decide. A failed transfer throws
// HttpTransferError from the client unchanged, an unusable address
// CMyException.
#include "base/net/HttpMessages.h"

#include <QByteArray>
#include <QString>

class HttpClient;

// The storage's temporary credentials for one upload.
HttpResponse GetDeliveryStorageParameters(const HttpClient& portal);
// The portal's settings of the job of that key (status 404: a job the
// portal does not know).
HttpResponse GetPortalJobSettings(const HttpClient& portal, const QString& jobKey);
// Asks the portal to send an e-mail; xmlBody is the request's text/xml body.
HttpResponse PostDeliveryEmail(const HttpClient& portal, const QByteArray& xmlBody);
