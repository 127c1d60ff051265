#pragma once
// Where an object of a bucket lives, from the "S3Endpoint" option and the
// bucket the portal names.
//
// An endpoint that names a host gives https://<bucket>.<host>/<key> (the
// bucket as a host label) and the bucket's root https://<bucket>.<host>/.
// A loopback endpoint (127.0.0.1, ::1, localhost), the only place plain http
// is allowed, gives <endpoint>/<bucket>/<key> and the root <endpoint>/<bucket>:
// an address has no place for a label.
//
// The bucket comes from outside and enters the host, so it must follow the
// storage service's naming rules (3 to 63 lower-case letters, digits, dots
// and hyphens in labels separated by single dots, each label beginning and
// ending with a letter or digit, not an IPv4 address, no reserved prefix or
// suffix, no label beginning "xn--"); any other throws CMyException E_FAIL
// before anything is sent. So
// does an endpoint that is not https, or not plain http to a loopback
// address.
//
// The key is sent exactly as it is signed: its UTF-8 bytes percent-encoded
// (upper-case hexadecimal) but for the unreserved characters and "/", the
// path S3Signature signs. A key or an endpoint path with a "." or ".."
// segment throws CMyException E_FAIL: the network layer drops such segments
// when it sends a request (encoded or not), so the request would go to
// another path than the signed one, on a lax peer outside the bucket.
#include <QString>
#include <QUrl>

struct S3Address {
    QUrl object;     // the bucket and key, as sent
    QUrl bucketRoot; // what the bucket's region is asked of

    static S3Address Of(const QString& endpoint, const QString& bucket, const QString& objectKey);
    static bool IsValidBucketName(const QString& bucket);
};
