/*
 * Checks the portal's reply and reads the upload's credentials from the attributes of one XML
 * element.
 */
#include "delivery/storage/S3Parameters.h"

#include "delivery/QuenvarDigitalDeliveryException.h"

#include <QDomDocument>

S3Credentials ParseS3Parameters(const HttpResponse& reply) {
    QDomDocument document;
    // Tested from left to right, so the body is parsed only when status and type fit.
    if (reply.statusCode != 200 || reply.contentType != "text/xml" || !document.setContent(reply.body))
        throw QuenvarDigitalDeliveryException(QStringLiteral("Unable to get S3 parameters."), reply);
    // Without an "s3" element this is a null element whose attributes read as empty; the empty
    // bucket is then refused by S3Address.
    const QDomElement s3 = document.documentElement().firstChildElement(QStringLiteral("s3"));
    S3Credentials credentials;
    credentials.accessKey = s3.attribute(QStringLiteral("accesskey")).toUtf8();
    credentials.secretKey = s3.attribute(QStringLiteral("secretkey")).toUtf8();
    credentials.securityToken = s3.attribute(QStringLiteral("securitytoken")).toUtf8();
    credentials.bucket = s3.attribute(QStringLiteral("bucket"));
    return credentials;
}
