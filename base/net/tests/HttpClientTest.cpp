// The portal's HTTP client against real servers on 127.0.0.x: the python3
// portal double (which records every request it gets) and nginx.
#include "base/errors/Exception.h"
#include "base/options/Options.h"
#include "base/net/HttpClient.h"
#include "base/net/HttpErrors.h"
#include "base/net/PortalClient.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/PrintQString.h"
#include "tests/support/portal/NginxServer.h"
#include "tests/support/portal/PortalDouble.h"
#include "tests/support/portal/TestCertificates.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace {

using portaltest::Certificates;
using portaltest::PortalDouble;
using portaltest::Route;

const QString kUser = QStringLiteral("Zoë");
const QString kPassword = QStringLiteral("pässwörd:1");

QString BasicOf(const QString& user, const QString& password) {
    return QStringLiteral("Basic ") + QString::fromLatin1((user + ':' + password).toUtf8().toBase64());
}

HttpClient ClientFor(const QString& baseUrl) {
    HttpClient client(HttpClient::kBasicAuthentication, baseUrl, kUser, kPassword);
    HttpTlsTrust trust;
    trust.caFile = Certificates().caFile;
    client.SetTlsTrust(trust);
    return client;
}

// The transfer failure the call throws; none when it throws none.
std::optional<HttpTransferError> TransferError(const std::function<void()>& call) {
    try {
        call();
    } catch (const HttpTransferError& failure) {
        return failure;
    }
    return std::nullopt;
}

// The text of the transfer failure the call throws; empty when it throws none.
QString TransferFailure(const std::function<void()>& call) {
    const std::optional<HttpTransferError> failure = TransferError(call);
    return failure ? failure->Text() : QString();
}

TEST(HttpClientTextTest, PercentEncodingKeepsOnlyTheUnreservedCharacters) {
    const struct {
        QByteArray in;
        QString out;
    } cases[] = {
            {"a b/c", "a%20b%2fc"},
            {"AZaz09-._~", "AZaz09-._~"},
            {"**", "%2a%2a"},
            {QString::fromUtf8("é").toUtf8(), "%c3%a9"},
            {QByteArray("ab\0cd", 5), "ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HttpClient::PercentEncode(c.in), c.out) << c.in.constData();
}

TEST(HttpClientTextTest, ErrorTextAddsOnlyAPlainTextBody) {
    const struct {
        HttpResponse reply;
        QString text;
    } cases[] = {
            {{404, "Not Found", "text/plain", "No such order list"}, "HTTP 404 - Not Found\n\nNo such order list"},
            {{404, "Not Found", "text/plain; charset=utf-8", "No such order list"}, "HTTP 404 - Not Found"},
            {{500, "Server Error", "text/html", "<p>oops</p>"}, "HTTP 500 - Server Error"},
            {{401, QByteArray("Unauthorized\0junk", 17), "text/plain", ""}, "HTTP 401 - Unauthorized"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HttpClient::ErrorText(c.reply), c.text);
}

TEST(HttpClientTest, AUrlItCannotUseFailsBeforeAnythingIsSent) {
    for (const auto& url : {QStringLiteral("ftp://127.0.0.1/x"), QStringLiteral("http:///nohost"),
                            QStringLiteral("http://127.0.0.1:99999")}) {
        try {
            HttpClient(HttpClient::kBasicAuthentication, url, kUser, kPassword).Get(QStringLiteral("yxo/orders"));
            ADD_FAILURE() << url.toStdString();
        } catch (const CMyException& e) {
            EXPECT_EQ(e.GetText(),
                      url.startsWith(QLatin1String("ftp")) ? "Only HTTP or HTTPS URLs supported" : "Invalid URL");
        }
    }
}

TEST(HttpClientTest, TheBasicHeaderCarriesUtf8CredentialsOverVerifiedTls) {
    PortalDouble portal;
    ASSERT_TRUE(portal.IsRunning());
    portal.SetRoutes({Route("/yxo/orders",
                            {{"user", kUser}, {"password", kPassword}, {"type", "text/xml"}, {"body", "<YXOOrders/>"}}),
                      Route("/empty", {{"status", 204}})});
    const HttpClient client = ClientFor(portal.BaseUrl());

    const HttpResponse reply = client.Get(QStringLiteral("yxo/orders?probe"));
    EXPECT_EQ(reply.statusCode, 200);
    EXPECT_EQ(reply.statusText, "OK");
    EXPECT_EQ(reply.contentType, "text/xml");
    EXPECT_EQ(reply.body, "<YXOOrders/>");
    ASSERT_EQ(portal.Requests().size(), 1);
    EXPECT_EQ(portal.Requests().first().headers.value("authorization"), BasicOf(kUser, kPassword));
    EXPECT_EQ(portal.Requests().first().target, "/yxo/orders?probe");

    const HttpResponse empty = client.Get(QStringLiteral("empty"));
    EXPECT_EQ(empty.statusCode, 204);
    EXPECT_TRUE(empty.contentType.isEmpty());
    EXPECT_TRUE(empty.body.isEmpty());

    const HttpResponse posted = client.Post(QStringLiteral("empty"), {"text/xml", "<a/>"});
    EXPECT_EQ(posted.statusCode, 204);
    EXPECT_EQ(portal.Requests().last().method, "POST");
    EXPECT_EQ(portal.Requests().last().headers.value("content-type"), "text/xml");
    EXPECT_EQ(portal.Requests().last().body, "<a/>");
}

TEST(HttpClientTest, PlainHttpCarriesCredentialsOnlyToTheLocalHost) {
    PortalDouble local(PortalDouble::Scheme::Http, QStringLiteral("127.0.0.1"));
    PortalDouble other(PortalDouble::Scheme::Http, QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(local.IsRunning() && other.IsRunning());
    const QJsonObject ok{{"type", "text/xml"}, {"body", "<YXOOrders/>"}};
    const QJsonObject challenge{{"user", kUser}, {"password", kPassword}};
    for (PortalDouble* portal : {&local, &other}) {
        portal->SetRoutes({Route("/open", ok), Route("/locked", challenge),
                           Route("/away", {{"location", other.BaseUrl() + "/open"}}),
                           Route("/home", {{"location", local.BaseUrl() + "/open"}})});
    }
    const QString localhost = QStringLiteral("http://LOCALHOST:%1").arg(local.Port());

    const struct {
        QString base;
        QString path;
        int status;
        // The Authorization header each server got, in order.
        QStringList local;
        QStringList other;
    } cases[] = {
            {local.BaseUrl(), "open", 200, {BasicOf(kUser, kPassword)}, {}},
            {localhost, "open", 200, {BasicOf(kUser, kPassword)}, {}},
            {other.BaseUrl(), "open", 200, {}, {""}},
            // A challenge is not answered: the reply is the 401.
            {other.BaseUrl(), "locked", 401, {}, {""}},
            // Nor does a redirect to another host carry them, secure or not.
            {local.BaseUrl(), "away", 200, {BasicOf(kUser, kPassword)}, {""}},
            {other.BaseUrl(), "home", 200, {""}, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.base + '/' + c.path).toStdString());
        local.ClearRequests();
        other.ClearRequests();
        const HttpResponse reply = ClientFor(c.base).Get(c.path);
        EXPECT_EQ(reply.statusCode, c.status);
        for (const auto& check : {std::make_pair(&local, c.local), std::make_pair(&other, c.other)}) {
            QStringList sent;
            for (const portaltest::RecordedRequest& request : check.first->Requests())
                sent << request.headers.value("authorization");
            EXPECT_EQ(sent, check.second) << check.first->BaseUrl().toStdString();
        }
    }
}

TEST(HttpClientTest, AnUnknownCertificateFailsWithItsTextUnlessTrustedForThatHost) {
    PortalDouble portal;
    ASSERT_TRUE(portal.IsRunning());
    portal.SetRoutes({Route("/yxo/orders", {{"type", "text/xml"}, {"body", "<YXOOrders/>"}})});
    const QByteArray digest = Certificates().sha256;

    const struct {
        const char* name;
        HttpTlsTrust trust;
        bool passes;
    } cases[] = {
            {"system authorities only", {}, false},
            {"the test authority", {Certificates().caFile, {}, {}}, true},
            {"its digest for its host", {{}, "127.0.0.1", digest}, true},
            {"its digest for another host", {{}, "127.0.0.2", digest}, false},
            {"another digest", {{}, "127.0.0.1", QByteArray(32, '\x5a')}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpClient client(HttpClient::kBasicAuthentication, portal.BaseUrl(), kUser, kPassword);
        client.SetTlsTrust(c.trust);
        portal.ClearRequests();
        const QString failure = TransferFailure([&] { client.Get(QStringLiteral("yxo/orders")); });
        if (c.passes) {
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
            EXPECT_EQ(portal.Requests().size(), 1);
        } else {
            EXPECT_TRUE(failure.startsWith("The server's certificate is not trusted: ")) << failure.toStdString();
            EXPECT_TRUE(portal.Requests().isEmpty()); // nothing went over the connection
        }
    }
}

// The authority file is read once, but a changed file counts at the next
// request: here it comes to hold the server's own (not self-signed)
// certificate, then nothing.
TEST(HttpClientTest, AChangedAuthorityFileCountsAtTheNextRequest) {
    PortalDouble portal;
    ASSERT_TRUE(portal.IsRunning());
    portal.SetRoutes({Route("/yxo/orders", {{"type", "text/xml"}, {"body", "<YXOOrders/>"}})});
    QTemporaryDir folder;
    const QString caFile = folder.filePath(QStringLiteral("authority.pem"));
    const auto holding = [&](const QString& source) {
        QFile::remove(caFile);
        return source.isEmpty() ? QFile(caFile).open(QIODevice::WriteOnly) : QFile::copy(source, caFile);
    };
    HttpClient client(HttpClient::kBasicAuthentication, portal.BaseUrl(), kUser, kPassword);
    client.SetTlsTrust({caFile, {}, {}});
    const auto failure = [&] { return TransferFailure([&] { client.Get(QStringLiteral("yxo/orders")); }); };

    ASSERT_TRUE(holding(Certificates().caFile));
    EXPECT_TRUE(failure().isEmpty());
    EXPECT_TRUE(failure().isEmpty());
    ASSERT_TRUE(holding(Certificates().certificateFile));
    EXPECT_TRUE(failure().startsWith("The server's certificate is not trusted: ")) << failure().toStdString();
    ASSERT_TRUE(holding(QString()));
    EXPECT_EQ(failure(), QStringLiteral("The certificate authority file %1 holds no certificate.").arg(caFile));
    ASSERT_TRUE(holding(Certificates().caFile));
    EXPECT_TRUE(failure().isEmpty());
}

TEST(HttpClientTest, ABodyCutShortOverTheLimitOrLateIsAFailure) {
    PortalDouble portal;
    ASSERT_TRUE(portal.IsRunning());
    const QString body = QStringLiteral("0123456789abcdef");
    portal.SetRoutes({Route("/cut", {{"type", "image/jpeg"}, {"body", body}, {"cut", 5}}),
                      Route("/whole", {{"type", "image/jpeg"}, {"body", body}}),
                      Route("/chunked", {{"type", "image/jpeg"}, {"body", body}, {"chunked", 3}}),
                      Route("/late", {{"stall", 3}, {"body", body}}),
                      Route("/silent", {{"silence", 3}, {"body", body}}),
                      Route("/plain", {{"location", "http://127.0.0.1:1/x"}})});
    HttpClient client = ClientFor(portal.BaseUrl());
    client.SetMaxBodyBytes(16);

    EXPECT_EQ(client.Get(QStringLiteral("whole")).body, body.toUtf8());
    EXPECT_EQ(client.Get(QStringLiteral("chunked")).body, body.toUtf8());
    // Only the stalled answers get a short wait: on a slow or busy machine
    // (a sanitizer's build) the others may take longer than it.
    constexpr int kShortWaitMs = 500;
    // The status stays with the failure when the answer's head came: what
    // it said holds whatever became of the body.
    const struct {
        const char* path;
        qint64 limit;
        QString failure;
        int status;
        int timeoutMs = HttpClient::kTransferTimeoutMs;
    } cases[] = {
            {"cut", 16, "The reply ended after 5 of its 16 bytes.", 200},
            {"whole", 15, "The reply is larger than the limit of 15 bytes.", 200},
            {"chunked", 15, "The reply is larger than the limit of 15 bytes.", 200},
            {"late", 16, "The server did not answer in time.", 0, kShortWaitMs},
            // The headers came, then nothing: the client stopped waiting.
            {"silent", 16, "The server did not answer in time.", 200, kShortWaitMs},
            {"plain", 16, "The server redirected the request from HTTPS to plain HTTP.", 302},
    };
    for (const auto& c : cases) {
        client.SetMaxBodyBytes(c.limit);
        client.SetTransferTimeout(c.timeoutMs);
        const std::optional<HttpTransferError> failure =
                TransferError([&] { client.Get(QString::fromLatin1(c.path)); });
        ASSERT_TRUE(failure) << c.path;
        EXPECT_EQ(failure->Text(), c.failure) << c.path;
        EXPECT_EQ(failure->Status(), c.status) << c.path;
    }
}

// A peer that sends its answer a byte at a time: the bytes of a head are no
// progress, so a dripping head ends at the transfer time-out; those of a
// body are, and the request's deadline ends it. The peer would drip for 30 s.
TEST(HttpClientTest, AHeadOrABodyThatDripsEndsWithinItsBound) {
    PortalDouble portal;
    ASSERT_TRUE(portal.IsRunning());
    portal.SetRoutes({Route("/head", {{"type", "text/xml"}, {"head_pace", 0.25}, {"body", "<YXOOrders/>"}}),
                      Route("/body", {{"type", "text/xml"}, {"stream", 100000}, {"pace", 0.25}})});
    HttpClient client = ClientFor(portal.BaseUrl());
    client.SetTransferTimeout(1500);
    const struct {
        const char* path;
        int deadlineMs;
    } cases[] = {{"head", HttpClient::kDeadlineMs}, {"body", 3000}};
    for (const auto& c : cases) {
        client.SetDeadline(c.deadlineMs);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(TransferFailure([&] { client.Get(QString::fromLatin1(c.path)); }),
                  "The server did not answer in time.")
                << c.path;
        EXPECT_LT(clock.elapsed(), 12000) << c.path;
    }
}

// A request that sends data (the e-mail's POST) goes where it was made for
// or nowhere: a redirect (a login that expired, a moved endpoint) is a
// failure naming the status and the place, without its credentials, and
// nothing is sent there, neither the data nor a GET in its place. A GET
// without data follows.
TEST(HttpClientTest, ARequestThatSendsDataIsNeverRedirected) {
    PortalDouble portal;
    ASSERT_TRUE(portal.IsRunning());
    const QString login = portal.BaseUrl() + QStringLiteral("/login?next=email");
    const struct {
        int status;
        QString location;
        QString named;
    } cases[] = {
            {301, "/login?next=email", login},
            {302, "/login?next=email", login},
            {303, "/login?next=email", login},
            {307, "/login?next=email", login},
            {308, "/login?next=email", login},
            {302, "https://lab:s3cret@127.0.0.2:9/login", "https://127.0.0.2:9/login"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        portal.SetRoutes({Route("/yxo/email", {{"method", "POST"}, {"status", c.status}, {"location", c.location}}),
                          Route("/login", {{"body", "<login/>"}})});
        portal.ClearRequests();
        const std::optional<HttpTransferError> failure = TransferError([&] {
            ClientFor(portal.BaseUrl()).Post(QStringLiteral("yxo/email"), {"text/xml", "<email/>"});
        });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->Text(), QStringLiteral("The server redirected the request (HTTP %1) to %2; a request that "
                                                  "sends data is not sent on.")
                                           .arg(c.status)
                                           .arg(c.named));
        EXPECT_EQ(failure->Status(), c.status);
        ASSERT_EQ(portal.Requests().size(), 1);
        EXPECT_EQ(portal.Requests().first().target, "/yxo/email");
    }
    portal.SetRoutes({Route("/moved", {{"location", "/login"}}), Route("/login", {{"body", "<login/>"}})});
    EXPECT_EQ(ClientFor(portal.BaseUrl()).Get(QStringLiteral("moved")).body, "<login/>");
}

// A 300 MB answer without a length, chunked or ending with the connection,
// sent as fast as the peer can, fails at the default limit of 32 MB, and
// the client never holds much more than that, over TLS or not.
TEST(HttpClientTest, AnEndlessBodyFailsAtTheLimitWithinItsMemory) {
    for (const PortalDouble::Scheme scheme : {PortalDouble::Scheme::Https, PortalDouble::Scheme::Http})
        for (const char* path : {"chunked", "unsized"}) {
            PortalDouble portal(scheme);
            ASSERT_TRUE(portal.IsRunning());
            constexpr qint64 kAnswer = 300 * 1024 * 1024;
            portal.SetRoutes({Route("/chunked", {{"type", "text/xml"}, {"stream", kAnswer}, {"chunked", 65536}}),
                              Route("/unsized", {{"type", "text/xml"}, {"stream", kAnswer}, {"unsized", true}})});
            const HttpClient client = ClientFor(portal.BaseUrl());
            SCOPED_TRACE(portal.BaseUrl().toStdString() + "/" + path);
            const testsupport::PeakMemoryGrowth growth;
            ASSERT_TRUE(growth.IsValid());
            EXPECT_EQ(TransferFailure([&] { client.Get(QString::fromLatin1(path)); }),
                      QStringLiteral("The reply is larger than the limit of %1 bytes.")
                              .arg(HttpClient::kDefaultMaxBodyBytes));
            if (testsupport::kPeakMemoryIsTheProgramsOwn) {
                EXPECT_LT(growth.Bytes(), 40 * 1024 * 1024);
            }
        }
}

// The portal's credentials stay with its origin: a redirect to another port
// of its host gets none, and the way back to the portal gets them again.
TEST(HttpClientTest, ARedirectToAnotherPortOfThePortalsHostCarriesNoCredentials) {
    PortalDouble portal(PortalDouble::Scheme::Http);
    PortalDouble otherPort(PortalDouble::Scheme::Http);
    ASSERT_TRUE(portal.IsRunning() && otherPort.IsRunning());
    portal.SetRoutes({Route("/away", {{"location", otherPort.BaseUrl() + "/back"}}),
                      Route("/open", {{"body", "<YXOOrders/>"}})});
    otherPort.SetRoutes({Route("/back", {{"location", portal.BaseUrl() + "/open"}})});

    EXPECT_EQ(ClientFor(portal.BaseUrl()).Get(QStringLiteral("away")).body, "<YXOOrders/>");
    ASSERT_EQ(portal.Requests().size(), 2);
    for (const portaltest::RecordedRequest& request : portal.Requests())
        EXPECT_EQ(request.headers.value("authorization"), BasicOf(kUser, kPassword)) << request.target.constData();
    ASSERT_EQ(otherPort.Requests().size(), 1);
    EXPECT_FALSE(otherPort.Requests().first().HasHeader("authorization"));
}

TEST(HttpClientTest, ThePortalClientTakesAccountTrustAndLimitFromTheOptions) {
    PortalDouble portal;
    ASSERT_TRUE(portal.IsRunning());
    portal.SetRoutes({Route("/yxo/orders", {{"type", "text/xml"}, {"body", "<YXOOrders/>"}})});
    COptions options;
    options.YxoPortalUrl = portal.BaseUrl();
    options.YxoPortalUsername = kUser;
    options.YxoPortalPassword = kPassword;
    options.YxoPortalTrustedHost = QStringLiteral("127.0.0.1");
    // As openssl prints it: hexadecimal pairs in capitals between colons.
    QStringList pairs;
    for (const char byte : Certificates().sha256)
        pairs << QString::fromLatin1(QByteArray(1, byte).toHex().toUpper());
    options.YxoPortalTrustedSha256 = pairs.join(QLatin1Char(':'));

    EXPECT_EQ(MakePortalClient(options).Get(QStringLiteral("yxo/orders")).body, "<YXOOrders/>");
    EXPECT_EQ(portal.Requests().last().headers.value("authorization"), BasicOf(kUser, kPassword));

    // A minute without progress, unless the options say otherwise.
    EXPECT_EQ(options.YxoPortalTimeoutMs, 60000);
    options.YxoPortalTimeoutMs = 300;
    portal.SetRoutes({Route("/yxo/orders", {{"type", "text/xml"}, {"body", "<YXOOrders/>"}, {"silence", 3}})});
    EXPECT_EQ(TransferFailure([&] { MakePortalClient(options).Get(QStringLiteral("yxo/orders")); }),
              "The server did not answer in time.");
    options.YxoPortalTimeoutMs = 60000;
    // Five minutes for a whole request, unless the options say otherwise.
    EXPECT_EQ(options.YxoPortalDeadlineMs, 300000);
    options.YxoPortalDeadlineMs = 500;
    portal.SetRoutes({Route("/yxo/orders", {{"type", "text/xml"}, {"stream", 1000}, {"pace", 0.1}})});
    EXPECT_EQ(TransferFailure([&] { MakePortalClient(options).Get(QStringLiteral("yxo/orders")); }),
              "The server did not answer in time.");
    options.YxoPortalDeadlineMs = 300000;
    portal.SetRoutes({Route("/yxo/orders", {{"type", "text/xml"}, {"body", "<YXOOrders/>"}})});

    options.YxoPortalMaxReplyBytes = 4;
    EXPECT_EQ(TransferFailure([&] { MakePortalClient(options).Get(QStringLiteral("yxo/orders")); }),
              "The reply is larger than the limit of 4 bytes.");
    options.YxoPortalTrustedSha256.clear();
    EXPECT_TRUE(TransferFailure([&] {
                    MakePortalClient(options).Get(QStringLiteral("yxo/orders"));
                }).startsWith("The server's certificate is not trusted"));
}

// The response head of a raw request, to see how nginx sends the body.
QByteArray RawResponseHead(const portaltest::NginxServer& server, const QString& user, const QString& password) {
    QSslSocket socket;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(Certificates().caFile);
    socket.setSslConfiguration(tls);
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), static_cast<quint16>(QUrl(server.BaseUrl()).port()));
    if (!socket.waitForEncrypted(10000))
        return QByteArray();
    socket.write("GET /yxo/orders HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAuthorization: " +
                 BasicOf(user, password).toUtf8() + "\r\n\r\n");
    QByteArray head;
    while (!head.contains("\r\n\r\n") && socket.waitForReadyRead(10000))
        head += socket.readAll();
    return head.left(head.indexOf("\r\n\r\n")).toLower();
}

TEST(HttpClientTest, NginxSendsAChunkedOrderListWholeAndRefusesAWrongPassword) {
    portaltest::NginxServer nginx(kUser, kPassword);
    ASSERT_TRUE(nginx.IsRunning());
    QByteArray orders = "<?xml version=\"1.0\"?><YXOOrders><Orders>";
    for (int i = 0; i < 20000; ++i)
        orders += "<Order key=\"K" + QByteArray::number(i) + "\" job=\"J\"/>";
    orders += "</Orders></YXOOrders>";
    nginx.SetOrderList(orders);
    ASSERT_TRUE(RawResponseHead(nginx, kUser, kPassword).contains("transfer-encoding: chunked"));

    const HttpResponse reply = ClientFor(nginx.BaseUrl()).Get(QStringLiteral("yxo/orders?processing=2"));
    EXPECT_EQ(reply.statusCode, 200);
    EXPECT_EQ(reply.contentType, "text/xml");
    EXPECT_EQ(reply.body, orders);

    HttpClient wrong(HttpClient::kBasicAuthentication, nginx.BaseUrl(), kUser, QStringLiteral("guess"));
    HttpTlsTrust trust;
    trust.caFile = Certificates().caFile;
    wrong.SetTlsTrust(trust);
    const HttpResponse refused = wrong.Get(QStringLiteral("yxo/orders"));
    EXPECT_EQ(refused.statusCode, 401);
    EXPECT_TRUE(HttpClient::ErrorText(refused).startsWith("HTTP 401 - Unauthorized"));
}

} // namespace

// A flag set from another thread ends a stalled request at once, long before
// its time-out; a flag set before the request sends nothing that waits. The
// answer would take 30 s: the bound leaves a loaded machine its slowness and
// still tells the two apart.
TEST(HttpClientTest, ACancelFlagEndsAStalledRequestAtOnce) {
    PortalDouble portal;
    ASSERT_TRUE(portal.IsRunning());
    portal.SetRoutes({Route("/late", {{"stall", 30}, {"body", "late"}})});
    HttpClient client = ClientFor(portal.BaseUrl());
    NetworkCancelFlag cancel{false};
    client.SetCancelFlag(&cancel);

    QElapsedTimer clock;
    clock.start();
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    const QString failure = TransferFailure([&] { client.Get(QStringLiteral("late")); });
    canceller.join();
    EXPECT_EQ(failure, QStringLiteral("The request was cancelled."));
    EXPECT_LT(clock.elapsed(), 10000);

    clock.restart();
    EXPECT_EQ(TransferFailure([&] { client.Get(QStringLiteral("late")); }),
              QStringLiteral("The request was cancelled."));
    EXPECT_LT(clock.elapsed(), 10000);
}
