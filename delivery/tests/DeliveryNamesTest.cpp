// The names and addresses of a delivered file: file names, object keys,
// signing dates, the download header, buckets and endpoints.
#include "base/errors/Exception.h"
#include "delivery/MakeDeliveryFileName.h"
#include "delivery/storage/S3Address.h"
#include "delivery/storage/S3Date.h"
#include "delivery/storage/S3Upload.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A plus becomes a tilde in the key and in the suffix alike, and the other characters shown stay.
// The id 4000000000 is above the signed 32-bit range, so it would come out negative if it passed
// through an int.
TEST(DeliveryNamesTest, FileNamesAndObjectKeys) {
    EXPECT_EQ(MakeDeliveryFileName("1234", 77), "1234-77.jpg");
    EXPECT_EQ(MakeDeliveryFileName("12+34", 5), "12~34-5.jpg");
    EXPECT_EQ(MakeDeliveryFileName("A+B", 4000000000u, "x+y"), "A~B-4000000000-x~y.jpg");
    // A portal key is outside text: a percent marker in it is kept as it is.
    EXPECT_EQ(MakeDeliveryFileName("50%2off", 7), "50%2off-7.jpg");

    // The same order and component are named twice. Only the 22-character suffix can tell the two
    // keys apart, so a repeated upload gets an object of its own.
    const QString first = MakeDeliveryFileName("12+34", 5, NewObjectKeySuffix());
    const QString second = MakeDeliveryFileName("12+34", 5, NewObjectKeySuffix());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^12~34-5-[a-z0-9_~-]{22}\\.jpg$")).match(first).hasMatch())
            << first.toStdString();
    EXPECT_NE(first, second);
}

// Both texts come from one time value, so the day in the stamp can't differ from the day in the
// full time. Single digits are padded with zeros.
TEST(DeliveryNamesTest, OneTimeGivesTheStampAndTheDay) {
    const S3Date date = S3Date::At(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC));
    EXPECT_EQ(date.dateStamp, "20260304");
    EXPECT_EQ(date.amzDate, "20260304T050607Z");
    // A local time is taken as the UTC time it is.
    const QDateTime plusTwo(QDate(2026, 3, 4), QTime(1, 0), Qt::OffsetFromUTC, 2 * 3600);
    // 01:00 at two hours ahead of UTC is 23:00 on the day before, so the conversion changes the
    // date as well as the hour.
    EXPECT_EQ(S3Date::At(plusTwo).amzDate, "20260303T230000Z");
}

// The name goes out as UTF-8 with percent escapes: ü is the bytes C3 BC, a space is %20.
// Characters that the extended notation allows, such as & and +, stay bare. A semicolon or a quote
// must be escaped, as it has a meaning of its own in the header.
TEST(DeliveryNamesTest, TheDownloadNameIsSentInExtendedNotation) {
    EXPECT_EQ(S3Upload::ContentDisposition(QString::fromUtf8("Müller & Sons+1 (a).jpg")),
              "attachment; filename*=UTF-8''M%C3%BCller%20&%20Sons+1%20%28a%29.jpg");
    EXPECT_EQ(S3Upload::ContentDisposition("a!#$^|`~_.-b;c\"d"), "attachment; filename*=UTF-8''a!#$^|`~_.-b%3Bc%22d");
}

// Three labels of digits are a name, but four in the form of an IPv4 address are not. The line
// feed case matters because a pattern ending in a dollar sign also matches before a final line
// feed.
TEST(DeliveryNamesTest, BucketsFollowTheStorageNamingRules) {
    const struct {
        const char* bucket;
        bool valid;
    } cases[] = {
            {"photos", true},
            {"my.photos-2026", true},
            {"abc", true},
            {"ab", false},
            {"a..b", false},
            {"Photos", false},
            {"-photos", false},
            {"photos-", false},
            {"192.168.1.1", false},
            {"xn--photos", false},
            {"photos-s3alias", false},
            {"evil.com/x", false},
            {"a b", false},
            {"", false},
            // Each dot-separated label begins and ends with a letter or digit;
            // nothing follows the last one, not even a line feed.
            {"a-b.c-d.1", true},
            {"1.2.3", true},
            {"photos\n", false},
            {"photos\r", false},
            {"my.-01", false},
            {"my.bucket-.1", false},
            {"ab.", false},
            {".ab", false},
            {"1.2.3.4", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S3Address::IsValidBucketName(QString::fromUtf8(c.bucket)), c.valid) << c.bucket;
    // The longest name allowed has 63 characters; the shortest, in the table above, has 3.
    EXPECT_TRUE(S3Address::IsValidBucketName(QString(63, QLatin1Char('a'))));
    EXPECT_FALSE(S3Address::IsValidBucketName(QString(64, QLatin1Char('a'))));
}

// For a public host the bucket becomes the first label of the host name, and the port is kept. For
// a loopback address it becomes the first part of the path, and plain http is accepted. A slash at
// the end of the endpoint isn't doubled.
TEST(DeliveryNamesTest, EndpointsGiveVirtualHostsOrLoopbackPaths) {
    const struct {
        const char* endpoint;
        const char* object;
        const char* root;
    } cases[] = {
            {"https://s3.amazonaws.com", "https://photos.s3.amazonaws.com/12~34-5.jpg",
             "https://photos.s3.amazonaws.com/"},
            {"https://s3.example.net:8443", "https://photos.s3.example.net:8443/12~34-5.jpg",
             "https://photos.s3.example.net:8443/"},
            {"http://127.0.0.1:4568", "http://127.0.0.1:4568/photos/12~34-5.jpg", "http://127.0.0.1:4568/photos"},
            {"http://localhost:9000/", "http://localhost:9000/photos/12~34-5.jpg", "http://localhost:9000/photos"},
    };
    for (const auto& c : cases) {
        const S3Address address = S3Address::Of(QString::fromUtf8(c.endpoint), "photos", "12~34-5.jpg");
        EXPECT_EQ(address.object.toString(), c.object) << c.endpoint;
        EXPECT_EQ(address.bucketRoot.toString(), c.root) << c.endpoint;
    }
    // The key is a path of its own, whatever it holds, encoded as it is signed
    // and below the endpoint's own path.
    EXPECT_EQ(S3Address::Of("https://s3.amazonaws.com", "photos", "a?b#c").object.path(), "/a?b#c");
    // The slash inside the key still separates path parts, while the plus is written %2B and é as
    // its two UTF-8 bytes.
    EXPECT_EQ(S3Address::Of("http://127.0.0.1:4568/s3 x/", "photos", QString::fromUtf8("a b+c/é"))
                      .object.toString(QUrl::FullyEncoded),
              "http://127.0.0.1:4568/s3%20x/photos/a%20b%2Bc/%C3%A9");

    // Refused in turn: plain http to a host that isn't loopback, another scheme, text that is no
    // address, an empty endpoint, and a path with a parent step in it.
    for (const char* endpoint :
         {"http://s3.amazonaws.com", "ftp://127.0.0.1", "not a url", "", "http://127.0.0.1:4568/a/../b"}) {
        try {
            S3Address::Of(QString::fromUtf8(endpoint), "photos", "k.jpg");
            // Reached only when no exception came, so an endpoint that is wrongly accepted fails
            // here under its own name.
            ADD_FAILURE() << endpoint;
        } catch (const CMyException& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("S3 endpoint %1 is not valid.").arg(endpoint));
        }
    }
}

} // namespace
