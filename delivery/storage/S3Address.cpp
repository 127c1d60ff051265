#include "delivery/storage/S3Address.h"

#include "base/errors/Exception.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace {

bool IsLoopback(const QString& host) {
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("127.0.0.1") ||
           host == QLatin1String("::1");
}

} // namespace

bool S3Address::IsValidBucketName(const QString& bucket) {
    static const QRegularExpression shape(QStringLiteral("^[a-z0-9][a-z0-9.-]{1,61}[a-z0-9]$"));
    static const QRegularExpression ipv4(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
    return shape.match(bucket).hasMatch() && !bucket.contains(QLatin1String("..")) && !ipv4.match(bucket).hasMatch() &&
           !bucket.startsWith(QLatin1String("xn--")) && !bucket.startsWith(QLatin1String("sthree-")) &&
           !bucket.endsWith(QLatin1String("-s3alias")) && !bucket.endsWith(QLatin1String("--ol-s3"));
}

S3Address S3Address::Of(const QString& endpoint, const QString& bucket, const QString& objectKey) {
    if (!IsValidBucketName(bucket))
        throw CMyException(E_FAIL, QStringLiteral("S3 bucket name %1 is not valid.").arg(bucket));
    QUrl base(endpoint);
    const bool https = base.scheme() == QLatin1String("https");
    const bool loopback = IsLoopback(base.host());
    if (!base.isValid() || base.host().isEmpty() || !(https || (loopback && base.scheme() == QLatin1String("http"))))
        throw CMyException(E_FAIL, QStringLiteral("S3 endpoint %1 is not valid.").arg(endpoint));

    QString prefix = base.path(QUrl::FullyDecoded);
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    base.setQuery(QString());
    base.setFragment(QString());
    S3Address address;
    address.object = base;
    address.bucketRoot = base;
    if (loopback) {
        address.bucketRoot.setPath(prefix + QLatin1Char('/') + bucket, QUrl::DecodedMode);
        address.object.setPath(prefix + QLatin1Char('/') + bucket + QLatin1Char('/') + objectKey, QUrl::DecodedMode);
    } else {
        address.bucketRoot.setHost(bucket + QLatin1Char('.') + base.host());
        address.bucketRoot.setPath(QStringLiteral("/"));
        address.object.setHost(address.bucketRoot.host());
        address.object.setPath(QLatin1Char('/') + objectKey, QUrl::DecodedMode);
    }
    return address;
}
