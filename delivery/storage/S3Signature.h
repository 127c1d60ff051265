#pragma once
// AWS Signature Version 4 ("AWS4-HMAC-SHA256") of one request to the storage
// service "s3": the canonical request, the string to sign and the
// Authorization value, as botocore's S3SigV4Auth makes them. All hashes are
// SHA-256, all MACs HMAC-SHA256, hex in lower case.
//
// The canonical request signs every header of the list (names lower-cased;
// values trimmed, runs of two spaces made one; a later header replaces an
// earlier one of the same name), plus "host" (the URL's host, with its port
// when that is not the scheme's own: the Host header as sent) and
// "x-amz-content-sha256" when the list lacks them. The path is the URL's,
// decoded and encoded again keeping the unreserved characters and "/".
// Without a payload digest the payload is "UNSIGNED-PAYLOAD".
#include "delivery/storage/S3Date.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <utility>
#include <vector>

// Ordered (name, value) pairs; names keep their case.
using S3HeaderList = std::vector<std::pair<QByteArray, QByteArray>>;

class S3Signature {
public:
    S3Signature(const QByteArray& accessKey, const QByteArray& secretKey, const QByteArray& region, const S3Date& date,
                const QByteArray& method, const QUrl& url, const S3HeaderList& headers, const S3HeaderList& query,
                const QByteArray& payloadDigest = QByteArray());

    const QByteArray& Authorization() const { return m_authorization; }
    const QByteArray& PayloadHash() const { return m_payloadHash; }
    const QByteArray& SignedHeaders() const { return m_signedHeaders; }
    const QString& CanonicalRequest() const { return m_canonicalRequest; }
    const QByteArray& StringToSign() const { return m_stringToSign; }

    // The host as signed: percent-encoded, with a port that is not the
    // scheme's own.
    static QByteArray HostText(const QUrl& url);
    // A decoded path as signed: its UTF-8 bytes percent-encoded in upper-case
    // hexadecimal, keeping the unreserved characters and "/".
    static QByteArray EncodePath(const QString& path);

private:
    QByteArray m_payloadHash;
    QByteArray m_signedHeaders;
    QString m_canonicalRequest;
    QByteArray m_stringToSign;
    QByteArray m_authorization;
};
