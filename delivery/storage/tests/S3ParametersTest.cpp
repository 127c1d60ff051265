// The portal's storage credentials: the first s3 element's attributes, and
// every answer that is not exactly an XML one refused.
#include "delivery/QuenvarDigitalDeliveryException.h"
#include "delivery/storage/S3Parameters.h"

#include <gtest/gtest.h>

namespace {

// Hands ready-made portal replies straight to ParseS3Parameters, with no network, and checks
// either the credentials it returns or the text of the exception it throws. Reply pairs 200 with
// "OK" and every other status with "Server Error", which the expected texts then quote.
HttpResponse Reply(int status, const QByteArray& type, const QByteArray& body) {
    HttpResponse reply;
    reply.statusCode = status;
    reply.statusText = status == 200 ? "OK" : "Server Error";
    reply.contentType = type;
    reply.body = body;
    return reply;
}

TEST(S3ParametersTest, TakesTheFirstS3ElementsAttributes) {
    const S3Credentials credentials = ParseS3Parameters(
            Reply(200, "text/xml",
                  "<p><other accesskey='x'/><s3 accesskey='AK' secretkey='s/é+' securitytoken='T=' bucket='photos'/>"
                  "<s3 accesskey='second'/></p>"));
    EXPECT_EQ(credentials.accessKey, "AK");
    // The secret is compared as UTF-8 bytes, so the é has to arrive as two of them.
    EXPECT_EQ(credentials.secretKey, QString::fromUtf8("s/é+").toUtf8());
    EXPECT_EQ(credentials.securityToken, "T=");
    EXPECT_EQ(credentials.bucket, "photos");

    // A missing attribute is no refusal: its field stays empty and the bucket is still read.
    const S3Credentials partial = ParseS3Parameters(Reply(200, "text/xml", "<p><s3 bucket='b'/></p>"));
    EXPECT_TRUE(partial.accessKey.isEmpty());
    EXPECT_TRUE(partial.securityToken.isEmpty());
    EXPECT_EQ(partial.bucket, "b");
}

TEST(S3ParametersTest, RefusesEveryOtherAnswer) {
    // Status 200 is not enough: a charset after text/xml or a cut-off document is refused too.
    // Only the text/plain reply has its body quoted, after an empty line.
    const struct {
        HttpResponse reply;
        const char* text;
    } cases[] = {
            {Reply(200, "text/xml; charset=utf-8", "<p><s3/></p>"), "Unable to get S3 parameters. HTTP 200 - OK"},
            {Reply(500, "text/plain", "down"), "Unable to get S3 parameters. HTTP 500 - Server Error\n\ndown"},
            {Reply(200, "text/xml", "<p><s3"), "Unable to get S3 parameters. HTTP 200 - OK"},
    };
    for (const auto& c : cases) {
        try {
            ParseS3Parameters(c.reply);
            ADD_FAILURE() << c.reply.contentType.constData();
        } catch (const QuenvarDigitalDeliveryException& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.text));
        }
    }
}

} // namespace
