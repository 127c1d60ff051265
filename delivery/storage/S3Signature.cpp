/*
 * Computes the signature of one request entirely in the constructor; the accessors only hand out
 * the results. Query and headers are sorted into a canonical request, its hash goes into the
 * string to sign, and a key derived from the secret signs that string. The request must then be
 * sent with the same header values, host and path, or the service computes another signature.
 */
#include "delivery/storage/S3Signature.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <map>

namespace {

// The Qt function takes the message before the key, the reverse of the order here.
QByteArray Mac(const QByteArray& key, const QByteArray& message) {
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

QByteArray UpToZero(const QByteArray& bytes) {
    const int zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

// Trimmed, each pair of spaces made one in a single pass, as Latin-1.
QByteArray CanonicalValue(const QByteArray& value) {
    QString text = QString::fromUtf8(UpToZero(value)).trimmed();
    text.replace(QStringLiteral("  "), QStringLiteral(" "));
    return text.toLatin1();
}

} // namespace

// A port written out but equal to the scheme's own is left off: https with 443 gives the bare
// host, https with 8443 gives "host:8443".
QByteArray S3Signature::HostText(const QUrl& url) {
    QByteArray host = url.host(QUrl::FullyDecoded).toUtf8().toPercentEncoding();
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    if (url.port() != -1 && url.port() != defaultPort)
        host += ':' + QByteArray::number(url.port());
    return host;
}

QByteArray S3Signature::EncodePath(const QString& path) {
    return path.toUtf8().toPercentEncoding("/");
}

S3Signature::S3Signature(const QByteArray& accessKey, const QByteArray& secretKey, const QByteArray& region,
                         const S3Date& date, const QByteArray& method, const QUrl& url, const S3HeaderList& headers,
                         const S3HeaderList& query, const QByteArray& payloadDigest) {
    // The digest is expected as raw bytes, since it is turned into hexadecimal here.
    m_payloadHash = payloadDigest.isEmpty() ? QByteArrayLiteral("UNSIGNED-PAYLOAD") : payloadDigest.toHex();

    const QByteArray path = EncodePath(url.path(QUrl::FullyDecoded));
    // The map puts the names in byte order, which the canonical form requires, and keeps the last
    // value of a repeated name.
    std::map<QByteArray, QByteArray> queryMap;
    for (const auto& [name, value] : query)
        queryMap[name.toLower()] = value;
    QByteArray canonicalQuery;
    for (const auto& [name, value] : queryMap)
        canonicalQuery += (canonicalQuery.isEmpty() ? "" : "&") + name + '=' + value;

    std::map<QByteArray, QByteArray> headerMap;
    for (const auto& [name, value] : headers)
        headerMap[name.toLower()] = CanonicalValue(value);
    // emplace does not replace an existing entry, so a host or payload hash given in the list wins
    // over the one computed here.
    headerMap.emplace("host", HostText(url));
    headerMap.emplace("x-amz-content-sha256", m_payloadHash);
    QByteArray canonicalHeaders;
    for (const auto& [name, value] : headerMap) {
        canonicalHeaders += name + ':' + value + '\n';
        m_signedHeaders += (m_signedHeaders.isEmpty() ? "" : ";") + name;
    }

    // Each header line already ends in a line feed; the one added after canonicalHeaders makes the
    // empty line that the format wants before the signed names.
    m_canonicalRequest = QString::fromLatin1(method) + QLatin1Char('\n') +
                         QString::fromLatin1(path.isEmpty() ? QByteArray("/") : path) + QLatin1Char('\n') +
                         QString::fromLatin1(canonicalQuery) + QLatin1Char('\n') +
                         QString::fromLatin1(canonicalHeaders) + QLatin1Char('\n') +
                         QString::fromLatin1(m_signedHeaders) + QLatin1Char('\n') + QString::fromLatin1(m_payloadHash);

    const QByteArray scope = date.dateStamp + '/' + region + "/s3/aws4_request";
    m_stringToSign = "AWS4-HMAC-SHA256\n" + date.amzDate + '\n' + scope + '\n' +
                     QCryptographicHash::hash(m_canonicalRequest.toUtf8(), QCryptographicHash::Sha256).toHex();

    // Each result is the key of the next step, which ties the final key to one day, region and
    // service. The steps use the same values as the scope above and must change together with it.
    QByteArray key = Mac("AWS4" + secretKey, date.dateStamp);
    key = Mac(key, region);
    key = Mac(key, "s3");
    key = Mac(key, "aws4_request");
    const QByteArray signature = Mac(key, m_stringToSign).toHex();

    // The arg call with several strings fills the places in one go, so a "%" followed by a digit
    // in a value is not taken for a place.
    m_authorization =
            QStringLiteral("AWS4-HMAC-SHA256 Credential=%1/%2/%3/%4/aws4_request,SignedHeaders=%5,Signature=%6")
                    .arg(QString::fromUtf8(accessKey), QString::fromLatin1(date.dateStamp), QString::fromUtf8(region),
                         QStringLiteral("s3"), QString::fromLatin1(m_signedHeaders), QString::fromLatin1(signature))
                    .toLatin1();
}
