// Uploads to a storage peer of our own that misbehaves: an answer held or
// trickled ends at the request's deadline with the time-out's text, a head
// that drips at the transfer time-out, a flood (sized, unsized or chunked)
// is given up within bounded memory and shown by its start, a redirect of
// the upload within its origin is a failure, and a bucket or key that cannot
// be sent as signed is refused before any request.
#include "delivery/storage/S3AnswerText.h"
#include "delivery/storage/S3Upload.h"
#include "delivery/storage/tests/StoragePeer.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/PrintQString.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

namespace {

using portaltest::PortalDouble;
using storagepeer::Failure;
using storagepeer::Routes;

const QByteArray kPeerToken = "FQoGZXIvYXdz+token/=";
const QByteArray kPeerSecret = "s3cr3t/Key";
constexpr qint64 kFloodBytes = 300 * 1024 * 1024;
constexpr qint64 kMemoryBound = 64 * 1024 * 1024;

class S3HostilePeerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(peer.IsRunning()); }

    QString Put(const QString& bucket = QStringLiteral("photos"), const QString& key = QStringLiteral("k.jpg"),
                int deadlineMs = S3Upload::kDeadlineMs, int timeoutMs = S3Upload::kTransferTimeoutMs) {
        return Failure([&] {
            S3Upload upload(manager, {"AKIATEST", kPeerSecret, kPeerToken, bucket}, peer.BaseUrl(), key, "k.jpg",
                            {"image/jpeg", "picture"});
            upload.SetDeadline(deadlineMs);
            upload.SetTransferTimeout(timeoutMs);
            upload.Put([](float) {});
        });
    }

    PortalDouble peer{PortalDouble::Scheme::Http};
    std::shared_ptr<QNetworkAccessManager> manager = std::make_shared<QNetworkAccessManager>();
};

// A byte every tenth of a second restarts the transfer time-out each time;
// the deadline ends the request all the same. The peer holds on for 20 or
// 30 seconds.
TEST_F(S3HostilePeerTest, AHeldOrTrickledAnswerEndsAtTheDeadlineWithTheTimeOutsText) {
    const struct {
        const char* what;
        QJsonArray routes;
        const char* text;
    } cases[] = {
            {"HEAD held", Routes({}, {{"stall", 20}}),
             "Error connecting to S3 bucket. The server did not answer in time."},
            {"PUT answer trickled", Routes({{"stream", 60000}, {"pace", 0.1}}),
             "S3 upload failed. [200] The server did not answer in time."},
    };
    for (const auto& c : cases) {
        peer.SetRoutes(c.routes);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(Put("photos", "k.jpg", 1000), c.text) << c.what;
        EXPECT_LT(clock.elapsed(), 10000) << c.what;
    }
}

// The bytes of an answer's head are no progress: a head sent a byte at a
// time ends at the transfer time-out, long before the request's deadline.
// The peer would take some 25 seconds over it.
TEST_F(S3HostilePeerTest, AHeadThatDripsEndsAtTheTransferTimeOut) {
    const struct {
        const char* what;
        QJsonArray routes;
        const char* text;
    } cases[] = {
            {"HEAD's head", Routes({}, {{"head_pace", 0.25}}),
             "Error connecting to S3 bucket. The server did not answer in time."},
            {"PUT's head", Routes({{"head_pace", 0.25}}), "S3 upload failed. The server did not answer in time."},
    };
    for (const auto& c : cases) {
        peer.SetRoutes(c.routes);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(Put("photos", "k.jpg", S3Upload::kDeadlineMs, 1500), c.text) << c.what;
        EXPECT_LT(clock.elapsed(), 12000) << c.what;
    }
}

// An upload's answer is empty or an error document of a few KB: more is
// given up as soon as it arrives, and the text shows the status and what
// the answer begins with, never a credential the peer echoes.
TEST_F(S3HostilePeerTest, ALongAnswerIsGivenUpWithinBoundedMemoryAndShownByItsStart) {
    const QString denied = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>AccessDenied</Code>"
                                          "<Message>Access\n  Denied</Message><RequestId>");
    const QString echo = QStringLiteral("<Error><Code>SignatureDoesNotMatch</Code><Message>Signed with %1 and %2"
                                        "</Message></Error>")
                                 .arg(QString::fromUtf8(kPeerToken), QString::fromUtf8(kPeerSecret));
    const QString tooLong = QStringLiteral("The answer is longer than 65536 bytes.");
    const struct {
        const char* what;
        QJsonObject put;
        QString head; // how the text begins
        QString said; // the text after its empty line
    } cases[] = {
            {"200 with a length",
             {{"stream", kFloodBytes}},
             "S3 upload failed. [200] " + tooLong,
             QString(kAnswerTextChars, QLatin1Char('x'))},
            {"200 without a length",
             {{"stream", kFloodBytes}, {"unsized", true}},
             "S3 upload failed. [200] " + tooLong,
             QString(kAnswerTextChars, QLatin1Char('x'))},
            {"403 with a length",
             {{"status", 403}, {"type", "application/xml"}, {"body", denied}, {"stream", kFloodBytes}},
             "S3 upload failed. [403] " + tooLong,
             "AccessDenied: Access Denied"},
            {"403 echoing the credentials",
             {{"status", 403}, {"type", "application/xml"}, {"body", echo}},
             "S3 upload failed. [403] ",
             QString::fromUtf8("SignatureDoesNotMatch: Signed with … and …")},
    };
    for (const auto& c : cases) {
        peer.SetRoutes(Routes(c.put));
        const testsupport::PeakMemoryGrowth growth;
        const QString text = Put();
        EXPECT_TRUE(text.startsWith(c.head)) << c.what << ": " << text.toStdString();
        EXPECT_TRUE(text.endsWith("\n\n" + c.said)) << c.what << ": " << text.toStdString();
        if (testsupport::kPeakMemoryIsTheProgramsOwn && growth.IsValid()) {
            EXPECT_LT(growth.Bytes(), kMemoryBound) << c.what;
        }
    }
}

// A chunked flood sent as fast as the peer can: the connection reads no
// further than the answer's limit, whatever the pace, so every attempt is
// given up as too long within bounded memory.
TEST_F(S3HostilePeerTest, AChunkedFloodIsGivenUpAsTooLongWithinBoundedMemoryEveryTime) {
    peer.SetRoutes(Routes({{"stream", kFloodBytes}, {"chunked", 65536}}));
    for (int attempt = 1; attempt <= 10; ++attempt) {
        SCOPED_TRACE(attempt);
        const testsupport::PeakMemoryGrowth growth;
        const QString text = Put();
        EXPECT_TRUE(text.startsWith("S3 upload failed. [200] The answer is longer than 65536 bytes.\n\n"))
                << text.toStdString();
        if (testsupport::kPeakMemoryIsTheProgramsOwn && growth.IsValid()) {
            EXPECT_LT(growth.Bytes(), kMemoryBound);
        }
    }
}

// The storage service never moves an upload within its origin; a peer that
// does would have the object elsewhere than the address the task records.
TEST_F(S3HostilePeerTest, AnUploadRedirectedWithinItsOriginFailsAndGoesNowhereElse) {
    QJsonArray routes = Routes({{"status", 307}, {"location", "/photos/elsewhere.jpg"}});
    routes.prepend(portaltest::Route(QStringLiteral("/photos/elsewhere.jpg"), {{"method", "PUT"}}));
    peer.SetRoutes(routes);
    const QString text = Put();
    EXPECT_TRUE(text.startsWith("S3 upload failed. [307] ")) << text.toStdString();
    QStringList puts;
    for (const portaltest::RecordedRequest& request : peer.Requests()) {
        if (request.method == QLatin1String("PUT"))
            puts << QString::fromLatin1(request.target);
    }
    EXPECT_EQ(puts, QStringList{"/photos/k.jpg"});
}

// A bucket name enters the host; a "." or ".." segment of a key would be
// dropped on the way out, sending the signed request to another path.
TEST_F(S3HostilePeerTest, ABucketOrKeyThatCannotBeSentAsSignedIsRefusedBeforeAnyRequest) {
    peer.SetRoutes(Routes({}));
    const QString dots = QStringLiteral("S3 object key %1 is not valid: it holds a \".\" or \"..\" segment.");
    const struct {
        const char* bucket;
        const char* key;
        QString text;
    } cases[] = {
            {"photos\n", "k.jpg", "S3 bucket name photos\n is not valid."},
            {"my.-01", "k.jpg", "S3 bucket name my.-01 is not valid."},
            {"my.bucket-.1", "k.jpg", "S3 bucket name my.bucket-.1 is not valid."},
            // An internationalised label goes out decoded, not as signed.
            {"photos.xn--bcher-kva", "k.jpg", "S3 bucket name photos.xn--bcher-kva is not valid."},
            {"photos", "../../other-bucket/x-5.jpg", dots.arg("../../other-bucket/x-5.jpg")},
            {"photos", "./x-5.jpg", dots.arg("./x-5.jpg")},
            {"photos", "a/./b-5.jpg", dots.arg("a/./b-5.jpg")},
            {"photos", "a/..", dots.arg("a/..")},
    };
    for (const auto& c : cases) {
        try {
            S3Upload(manager, {"AKIATEST", kPeerSecret, kPeerToken, QString::fromUtf8(c.bucket)}, peer.BaseUrl(),
                     QString::fromUtf8(c.key), "k.jpg", {"image/jpeg", "picture"})
                    .Put([](float) {});
            ADD_FAILURE() << c.bucket << " " << c.key;
        } catch (const CMyException& e) {
            EXPECT_EQ(e.GetHResult(), E_FAIL) << c.bucket << " " << c.key;
            EXPECT_EQ(e.GetText(), c.text);
        }
    }
    EXPECT_TRUE(peer.Requests().isEmpty());
}

} // namespace
