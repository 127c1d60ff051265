// The portal's answer with the storage parameters of an upload (XML in a
// 200 reply), and the address its bucket makes: a name the bucket check
// takes must give the host <bucket>.<endpoint host> and a path inside the
// bucket; one it refuses must not make an address at all.
// QuenvarDigitalDeliveryException is the documented refusal of the answer,
// CMyException that of the address.
#include "base/errors/Exception.h"
#include "delivery/QuenvarDigitalDeliveryException.h"
#include "delivery/storage/S3Address.h"
#include "delivery/storage/S3Parameters.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzTarget.h"

namespace {

const QString kEndpoint = QStringLiteral("https://s3.example.com");
const QString kEndpointHost = QStringLiteral("s3.example.com");
const QString kObjectKey = QStringLiteral("1234/77.jpg");

void checkAddress(const QString& bucket) {
    if (!S3Address::IsValidBucketName(bucket)) {
        try {
            S3Address::Of(kEndpoint, bucket, kObjectKey);
        } catch (const CMyException&) {
            return;
        }
        fuzzExpect(false, "a refused bucket name made an address");
    }
    S3Address address;
    try {
        address = S3Address::Of(kEndpoint, bucket, kObjectKey);
    } catch (const CMyException&) {
        fuzzExpect(false, "a bucket name the check takes made no address");
    }
    const QString host = bucket + QLatin1Char('.') + kEndpointHost;
    fuzzExpect(address.object.isValid() && address.bucketRoot.isValid(), "the bucket's address is not valid");
    fuzzExpect(address.object.host() == host && address.bucketRoot.host() == host,
               "the bucket's address has another host than <bucket>.<endpoint host>");
    fuzzExpect(address.object.scheme() == QLatin1String("https") && address.object.port() == -1 &&
                       address.object.userInfo().isEmpty(),
               "the bucket's address has another scheme, port or user");
    fuzzExpect(address.object.path() == QLatin1Char('/') + kObjectKey &&
                       address.bucketRoot.path() == QLatin1String("/"),
               "the bucket's address has another path");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HttpResponse reply;
    reply.statusCode = 200;
    reply.statusText = "OK";
    reply.contentType = "text/xml";
    reply.body = fuzzBytes(data, size);
    S3Credentials credentials;
    try {
        credentials = ParseS3Parameters(reply);
    } catch (const QuenvarDigitalDeliveryException&) {
        return 0;
    }
    checkAddress(credentials.bucket);
    return 0;
}
