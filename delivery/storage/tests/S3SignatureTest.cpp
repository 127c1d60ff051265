// The upload's signature against botocore's S3SigV4Auth at fixed dates: the
// canonical request, the string to sign and the signature byte for byte.
#include "delivery/MakeDeliveryFileName.h"
#include "delivery/storage/S3Signature.h"
#include "delivery/storage/S3Upload.h"
#include "tests/support/portal/ChildProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Signs one upload twice, with S3Upload and S3Signature here and with botocore in a python3 child
// process, and compares the results stage by stage. Each case's URL, headers, date and credentials
// go to both sides, so a difference can only come from the signing. Nothing is sent to a storage
// service. The last test needs no python3: it checks header and query normalisation against a
// canonical request written out by hand.
struct BotocoreSigning {
    QString canonicalRequest;
    QByteArray stringToSign;
    QByteArray authorization;
};

// The request goes to the script as JSON and its output is read back as JSON. A failed run does
// not stop the test: output that is no JSON object parses to an empty one, all three fields stay
// empty, and the caller's comparisons fail as well.
BotocoreSigning SignWithBotocore(const QJsonObject& request) {
    QByteArray output;
    const bool ran = portaltest::RunTool(QStringLiteral("python3"),
                                         {QStringLiteral(QUENVAR_SOURCE_DIR "/tests/support/storage/botocore_sign.py")},
                                         &output, QJsonDocument(request).toJson());
    EXPECT_TRUE(ran) << output.toStdString();
    const QJsonObject answer = QJsonDocument::fromJson(output).object();
    return {answer.value("canonical_request").toString(), answer.value("string_to_sign").toString().toUtf8(),
            answer.value("authorization").toString().toUtf8()};
}

// A list of pairs keeps the headers' order and repeated names; a JSON object would sort them and
// hold one value per name.
QJsonArray ToJson(const S3HeaderList& headers) {
    QJsonArray list;
    for (const auto& [name, value] : headers)
        list.append(QJsonArray{QString::fromLatin1(name), QString::fromLatin1(value)});
    return list;
}

TEST(S3SignatureTest, EqualsBotocoreWithAndWithoutATokenForAwkwardKeysAndSecrets) {
    const S3Date date = S3Date::At(QDateTime(QDate(2026, 12, 15), QTime(14, 3, 9), Qt::UTC));
    const struct {
        const char* endpoint;
        const char* orderKey;
        const char* secret;
        const char* token;
        const char* fileName;
        // A null pointer, not an empty string, selects the key built from orderKey. The last case
        // gives its object key whole and leaves orderKey empty, so its failure messages name no
        // key.
        const char* objectKey = nullptr; // none: the order key's
    } cases[] = {
            {"https://s3.amazonaws.com", "1234", "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY", "", "1234-77.jpg"},
            {"https://s3.amazonaws.com", "A=(B)!'*+C", "secret",
             "FQoGZXIvYXdzEJr//////////wEaDOKEN+/=", "A=(B)!'*~C-5.jpg"},
            {"https://s3.amazonaws.com", "Zoë-Łódź 5", "sécrét-ключ", "token", "Zoë Łódź & Co+1.jpg"},
            {"http://127.0.0.1:4568", "12+34", "secret", "tok", "12~34-5.jpg"},
            {"https://s3.example.net:8443", "k", "s", "", "k-1.jpg"},
            // Keys whose path the network layer could change, or S3 read otherwise.
            {"http://127.0.0.1:4568", "a.b/c..d/.../e", "s", "t", "k.jpg"},
            {"http://127.0.0.1:4568", "a//b", "s", "t", "k.jpg"},
            {"https://s3.amazonaws.com", "/lead", "s", "t", "k.jpg"},
            {"https://s3.amazonaws.com", "%2e%2e/x", "s", "t", "k.jpg"},
            {"https://s3.amazonaws.com", "%2E/y", "s", "t", "k.jpg"},
            {"https://s3.amazonaws.com", "two  blanks ", "s", "t", "k.jpg"},
            {"https://s3.amazonaws.com", "Zoë Łódź ключ/ü", "s", "t", "k.jpg"},
            {"http://127.0.0.1:4568", "", "s", "t", "k.jpg", "a+b c/+/ü+.jpg"},
    };
    for (const auto& c : cases) {
        const QString key = c.objectKey ? QString::fromUtf8(c.objectKey)
                                        : MakeDeliveryFileName(QString::fromUtf8(c.orderKey), 5, "suffix");
        const S3Credentials credentials{"AKIDEXAMPLE", QByteArray(c.secret), QByteArray(c.token), "photos"};
        // The null network manager will do because only Url() and Sign() are called, never Put().
        const S3Upload upload(nullptr, credentials, QString::fromUtf8(c.endpoint), key, QString::fromUtf8(c.fileName),
                              {"image/jpeg", "bytes"});
        S3HeaderList headers{{"Content-Type", "image/jpeg"},
                             {"x-amz-date", date.amzDate},
                             {"Content-Disposition", S3Upload::ContentDisposition(QString::fromUtf8(c.fileName))}};
        // Copied before Sign() extends the list in place: botocore must get the bare headers, as
        // it is handed the token separately and adds its own.
        const S3HeaderList unsigned_ = headers;
        upload.Sign("eu-central-1", "PUT", date, headers, S3HeaderList());
        // Sign() writes only to the header list, so the intermediate texts come from a second
        // S3Signature over the same input. With a token the list grows from 3 to 6 and is cut to
        // 4, keeping x-amz-security-token; without one it grows to 5 and is cut back to 3.
        S3HeaderList beforeSigning = headers;
        beforeSigning.resize(headers.size() - 2); // without x-amz-content-sha256 and Authorization
        const S3Signature ours("AKIDEXAMPLE", c.secret, "eu-central-1", date, "PUT", upload.Url(), beforeSigning,
                               S3HeaderList());

        // Botocore gets the origin and the decoded path apart and does its own encoding; an
        // already encoded path would have its percent signs encoded again.
        QUrl origin = upload.Url();
        origin.setPath(QString());
        const BotocoreSigning theirs = SignWithBotocore({{"method", "PUT"},
                                                         {"origin", origin.toString()},
                                                         {"path", upload.Url().path(QUrl::FullyDecoded)},
                                                         {"headers", ToJson(unsigned_)},
                                                         {"access", "AKIDEXAMPLE"},
                                                         {"secret", QString::fromUtf8(c.secret)},
                                                         {"token", QString::fromUtf8(c.token)},
                                                         {"region", "eu-central-1"},
                                                         {"amz_date", QString::fromLatin1(date.amzDate)}});
        EXPECT_EQ(ours.CanonicalRequest(), theirs.canonicalRequest) << c.orderKey;
        // The path signed is the path sent.
        EXPECT_EQ(ours.CanonicalRequest().section(QLatin1Char('\n'), 1, 1), upload.Url().path(QUrl::FullyEncoded))
                << c.orderKey;
        // This text holds only a hash of the canonical request, and the secret enters after it. If
        // just the Authorization check below fails, the fault lies in the key or the final HMAC.
        EXPECT_EQ(ours.StringToSign(), theirs.stringToSign) << c.orderKey;
        // botocore writes ", " between the parts, we write ","; both are
        // the same value to the service.
        EXPECT_EQ(headers.back().second, QByteArray(theirs.authorization).replace(", ", ",")) << c.orderKey;
        EXPECT_EQ(headers.back().first, "Authorization");
        // An empty token must leave its header out altogether. The host and x-amz-content-sha256
        // were not in the list passed in; S3Signature adds them and sorts the names.
        EXPECT_EQ(ours.SignedHeaders(), *c.token ? "content-disposition;content-type;host;x-amz-content-sha256;"
                                                   "x-amz-date;x-amz-security-token"
                                                 : "content-disposition;content-type;host;x-amz-content-sha256;"
                                                   "x-amz-date")
                << c.orderKey;
    }
}

TEST(S3SignatureTest, HeadersAreFoldedAndTheQueryOrdered) {
    const S3Date date = S3Date::At(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
    // Names are compared without case and the later entry wins: "later" replaces "first", and b=3
    // replaces B=2. Values are trimmed and each pair of blanks becomes one in a single pass, so
    // two blanks shrink to one but three to two. The value of Zed ends at its zero byte.
    const S3Signature signature("AK", "SK", "us-east-1", date, "GET", QUrl("https://b.s3.amazonaws.com"),
                                {{"X-Amz-Meta-A", "  a  b   c "},
                                 {"X-Amz-Meta", "first"},
                                 {"x-amz-meta", "later"},
                                 {"Zed", QByteArray("v\0x", 3)}},
                                {{"B", "2"}, {"a", "1"}, {"b", "3"}}, QByteArray(32, '\x01'));
    // The last argument is the payload's raw digest; 32 bytes of 1 give "01" 32 times, which also
    // closes the canonical request.
    const QString digest = QStringLiteral("01").repeated(32);
    EXPECT_EQ(signature.PayloadHash(), digest.toLatin1());
    EXPECT_EQ(signature.CanonicalRequest(),
              QStringLiteral("GET\n/\na=1&b=3\nhost:b.s3.amazonaws.com\nx-amz-content-sha256:%1\nx-amz-meta:later\n"
                             "x-amz-meta-a:a b  c\nzed:v\n\nhost;x-amz-content-sha256;x-amz-meta;x-amz-meta-a;zed\n%1")
                      .arg(digest));
    EXPECT_TRUE(signature.Authorization().startsWith(
            "AWS4-HMAC-SHA256 Credential=AK/20260102/us-east-1/s3/aws4_request,SignedHeaders=host;"));
}

} // namespace
