#include "delivery/storage/S3Address.h"

#include "base/errors/Exception.h"
#include "delivery/storage/S3Signature.h"

#include <QRegularExpression>

namespace {

bool IsLoopback(const QString& host) {
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("127.0.0.1") ||
           host == QLatin1String("::1");
}

bool HasDotSegment(const QString& path) {
    const QStringList segments = path.split(QLatin1Char('/'));
    return segments.contains(QLatin1String(".")) || segments.contains(QLatin1String(".."));
}

QString EncodedPath(const QString& path) {
    return QString::fromLatin1(S3Signature::EncodePath(path));
}

} // namespace

bool S3Address::IsValidBucketName(const QString& bucket) {
    // Anchored at both ends: "$" alone would also take a name ending in a line feed.
    static const QRegularExpression labels(QRegularExpression::anchoredPattern(
            QStringLiteral("[a-z0-9]([a-z0-9-]*[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)*")));
    static const QRegularExpression ipv4(
            QRegularExpression::anchoredPattern(QStringLiteral("\\d+\\.\\d+\\.\\d+\\.\\d+")));
    // No label may be an internationalised one ("xn--", the service's rule
    // for the first): the network layer would send it decoded, so the host
    // signed and the host asked for would differ.
    const bool internationalised = (QLatin1Char('.') + bucket).contains(QLatin1String(".xn--"));
    return bucket.size() >= 3 && bucket.size() <= 63 && labels.match(bucket).hasMatch() &&
           !ipv4.match(bucket).hasMatch() && !internationalised && !bucket.startsWith(QLatin1String("sthree-")) &&
           !bucket.endsWith(QLatin1String("-s3alias")) && !bucket.endsWith(QLatin1String("--ol-s3"));
}

S3Address S3Address::Of(const QString& endpoint, const QString& bucket, const QString& objectKey) {
    if (!IsValidBucketName(bucket))
        throw CMyException(E_FAIL, QStringLiteral("S3 bucket name %1 is not valid.").arg(bucket));
    QUrl base(endpoint);
    const bool https = base.scheme() == QLatin1String("https");
    const bool loopback = IsLoopback(base.host());
    QString prefix = base.path(QUrl::FullyDecoded);
    if (!base.isValid() || base.host().isEmpty() || !(https || (loopback && base.scheme() == QLatin1String("http"))) ||
        HasDotSegment(prefix))
        throw CMyException(E_FAIL, QStringLiteral("S3 endpoint %1 is not valid.").arg(endpoint));
    if (HasDotSegment(objectKey))
        throw CMyException(
                E_FAIL,
                QStringLiteral("S3 object key %1 is not valid: it holds a \".\" or \"..\" segment.").arg(objectKey));

    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    base.setQuery(QString());
    base.setFragment(QString());
    S3Address address;
    address.object = base;
    address.bucketRoot = base;
    // Encoded here and set as they are, so that the network layer sends the
    // bytes the signature covers.
    if (loopback) {
        const QString bucketPath = EncodedPath(prefix) + QLatin1Char('/') + bucket;
        address.bucketRoot.setPath(bucketPath, QUrl::StrictMode);
        address.object.setPath(bucketPath + QLatin1Char('/') + EncodedPath(objectKey), QUrl::StrictMode);
    } else {
        address.bucketRoot.setHost(bucket + QLatin1Char('.') + base.host());
        address.bucketRoot.setPath(QStringLiteral("/"));
        address.object.setHost(address.bucketRoot.host());
        address.object.setPath(QLatin1Char('/') + EncodedPath(objectKey), QUrl::StrictMode);
    }
    return address;
}
