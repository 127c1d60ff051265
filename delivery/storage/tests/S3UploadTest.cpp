// Uploads to the storage double, which checks every signature: the object
// and its download name arrive, every key is sent as signed and stored at
// exactly that key, wrong credentials and missing buckets fail with their
// texts, a redirect to another origin is not followed, a cancel ends a
// stalled upload at once.
#include "base/errors/Exception.h"
#include "delivery/QuenvarDigitalDeliveryException.h"
#include "delivery/storage/S3Upload.h"
#include "delivery/storage/tests/StoragePeer.h"
#include "tests/support/PrintQString.h"
#include "tests/support/portal/PortalDouble.h"
#include "tests/support/storage/StorageDouble.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using storagepeer::Failure;
using storagetest::StorageDouble;
using storagetest::StorageSetup;

const QByteArray kAccess = "AKIATEST";
const QByteArray kSecret = "s3cr3t/Key+ü";
const QByteArray kToken = "FQoGZXIvYXdz+token/=";

StorageSetup StorageFor() {
    StorageSetup setup;
    setup.region = QStringLiteral("eu-west-1");
    setup.buckets = QStringList{"photos", "stalled", "moved"};
    setup.keys.insert(QString::fromUtf8(kAccess), QString::fromUtf8(kSecret));
    setup.stalled << QStringLiteral("stalled");
    return setup;
}

QByteArray Picture() {
    QByteArray bytes(300 * 1024, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 % 251);
    return bytes;
}

S3Credentials Credentials(const QString& bucket, const QByteArray& secret = kSecret) {
    return {kAccess, secret, kToken, bucket};
}

class S3UploadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { storage = new StorageDouble(StorageFor()); }
    static void TearDownTestSuite() {
        delete storage;
        storage = nullptr;
    }
    static StorageDouble* storage;
    std::shared_ptr<QNetworkAccessManager> manager = std::make_shared<QNetworkAccessManager>();
};

StorageDouble* S3UploadTest::storage = nullptr;

TEST_F(S3UploadTest, TheObjectArrivesWithItsDownloadNameAndProgressEndsAt100) {
    ASSERT_TRUE(storage->IsRunning());
    const QString key = QString::fromUtf8("A=(B)!'*~C-5-é.jpg");
    const QString fileName = QString::fromUtf8("Zoë Müller & Co+1.jpg");
    S3Upload upload(manager, Credentials("photos"), storage->Endpoint(), key, fileName, {"image/jpeg", Picture()});
    std::vector<float> progress;
    EXPECT_EQ(upload.Put([&](float percent) { progress.push_back(percent); }), S3Upload::Outcome::Uploaded);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100.0f);
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 100.0f), 1);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    const storagetest::StoredObject stored =
            storage->Read(QString::fromUtf8(kAccess), QString::fromUtf8(kSecret), "photos", key);
    ASSERT_TRUE(stored.found);
    EXPECT_EQ(stored.body, Picture());
    EXPECT_EQ(stored.contentType, "image/jpeg");
    EXPECT_EQ(stored.contentDisposition, "attachment; filename*=UTF-8''Zo%C3%AB%20M%C3%BCller%20&%20Co+1.jpg");
    // Encoded as signed, every reserved character as well.
    EXPECT_EQ(upload.Url().toString(QUrl::FullyEncoded),
              storage->Endpoint() + "/photos/A%3D%28B%29%21%27%2A~C-5-%C3%A9.jpg");
}

// The key goes out byte for byte as it is signed (the recording peer shows
// the path as sent), the service that checks signatures takes it, and the
// object lies at exactly that key of the bucket.
TEST_F(S3UploadTest, EveryKeyIsSentAsSignedAndStoredExactlyAtItsKey) {
    ASSERT_TRUE(storage->IsRunning());
    portaltest::PortalDouble recorder(portaltest::PortalDouble::Scheme::Http);
    ASSERT_TRUE(recorder.IsRunning());
    recorder.SetRoutes(storagepeer::Routes(QJsonObject()));
    const char* const keys[] = {
            "a.b/c..d/.../e-5.jpg", "a//b-5.jpg", "/lead-5.jpg",   "%2e%2e/x-5.jpg",        "%2E/y-5.jpg",
            "two  blanks -5.jpg",   "a+b-5.jpg",  "x/%2F/z-5.jpg", "Zoë Łódź ключ/ü-5.jpg",
    };
    for (const char* text : keys) {
        const QString key = QString::fromUtf8(text);
        S3Upload upload(manager, Credentials("photos"), storage->Endpoint(), key, "k.jpg", {"image/jpeg", text});
        EXPECT_EQ(Failure([&] { upload.Put([](float) {}); }), "") << text;
        const storagetest::StoredObject stored =
                storage->Read(QString::fromUtf8(kAccess), QString::fromUtf8(kSecret), "photos", key);
        EXPECT_TRUE(stored.found) << text;
        EXPECT_EQ(stored.body, QByteArray(text)) << text;

        recorder.ClearRequests();
        S3Upload recorded(manager, Credentials("photos"), recorder.BaseUrl(), key, "k.jpg", {"image/jpeg", text});
        EXPECT_EQ(Failure([&] { recorded.Put([](float) {}); }), "") << text;
        const QList<portaltest::RecordedRequest> requests = recorder.Requests();
        ASSERT_EQ(requests.size(), 2) << text;
        const S3Signature signature(kAccess, kSecret, "eu-west-1", S3Date::Now(), "PUT", recorded.Url(), {}, {});
        const QString signedPath = signature.CanonicalRequest().section(QLatin1Char('\n'), 1, 1);
        EXPECT_EQ(QString::fromLatin1(requests.at(1).target), signedPath) << text;
        EXPECT_EQ(recorded.Url().path(QUrl::FullyEncoded), signedPath) << text;
    }
}

TEST_F(S3UploadTest, FailuresNameTheirCauseAndNeverACredential) {
    ASSERT_TRUE(storage->IsRunning());
    const auto put = [&](const S3Credentials& credentials) {
        std::vector<float> progress;
        const QString failure = Failure([&] {
            S3Upload(manager, credentials, storage->Endpoint(), "k.jpg", "k.jpg", {"image/jpeg", "x"})
                    .Put([&](float percent) { progress.push_back(percent); });
        });
        return std::make_pair(failure, progress);
    };

    const auto [wrongSecret, progress] = put(Credentials("photos", "wrong"));
    EXPECT_TRUE(wrongSecret.startsWith("S3 upload failed. [403] ")) << wrongSecret.toStdString();
    EXPECT_EQ(progress.back(), 100.0f); // reported once also for a failure
    const QString missing = put(Credentials("nope")).first;
    EXPECT_TRUE(missing.startsWith("S3 bucket nope does not exist. [404]")) << missing.toStdString();
    for (const QString& text : {wrongSecret, missing}) {
        for (const QByteArray& secret : {kSecret, kToken, QByteArray("wrong"), QByteArray("AWS4-HMAC")})
            EXPECT_FALSE(text.contains(QString::fromUtf8(secret))) << text.toStdString();
    }

    // The bucket enters the host: one the naming rules refuse sends nothing.
    EXPECT_EQ(put(Credentials("a..b")).first, "S3 bucket name a..b is not valid.");
    EXPECT_EQ(put(Credentials("evil.com/x")).first, "S3 bucket name evil.com/x is not valid.");
}

// The signed request with its token goes to its own origin only.
TEST_F(S3UploadTest, ARedirectToAnotherOriginIsNotFollowed) {
    portaltest::PortalDouble elsewhere(portaltest::PortalDouble::Scheme::Http);
    ASSERT_TRUE(elsewhere.IsRunning());
    StorageSetup setup = StorageFor();
    setup.redirect.insert("moved", elsewhere.BaseUrl());
    StorageDouble redirecting(setup);
    ASSERT_TRUE(redirecting.IsRunning());

    const QString failure = Failure([&] {
        S3Upload(manager, Credentials("moved"), redirecting.Endpoint(), "k.jpg", "k.jpg", {"image/jpeg", "x"})
                .Put([](float) {});
    });
    EXPECT_TRUE(failure.startsWith("S3 upload failed.")) << failure.toStdString();
    EXPECT_TRUE(elsewhere.Requests().isEmpty());
}

// The stalled bucket never answers: without the cancel the upload would wait
// for its time-out. The bound leaves a loaded machine its slowness and still
// tells the two apart.
TEST_F(S3UploadTest, ACancelEndsAStalledUploadAtOnceAndATimeOutFails) {
    ASSERT_TRUE(storage->IsRunning());
    NetworkCancelFlag cancel{false};
    S3Upload upload(manager, Credentials("stalled"), storage->Endpoint(), "k.jpg", "k.jpg", {"image/jpeg", Picture()});
    upload.SetCancelFlag(&cancel);
    QElapsedTimer clock;
    clock.start();
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        cancel = true;
    });
    EXPECT_EQ(upload.Put([](float) {}), S3Upload::Outcome::Cancelled);
    canceller.join();
    EXPECT_LT(clock.elapsed(), 10000);

    S3Upload slow(manager, Credentials("stalled"), storage->Endpoint(), "k.jpg", "k.jpg", {"image/jpeg", "x"});
    slow.SetTransferTimeout(500);
    EXPECT_EQ(Failure([&] { slow.Put([](float) {}); }), "S3 upload failed. The server did not answer in time.");
}

} // namespace
