// The three portal requests against the portal double over verified TLS:
// what they ask for, what they send, and how each failure reads.
#include "orders/portal/PortalRequests.h"

#include "base/errors/Exception.h"
#include "base/net/HttpClient.h"
#include "base/net/HttpErrors.h"
#include "tests/support/portal/ChildProcess.h"
#include "tests/support/portal/PortalDouble.h"
#include "tests/support/portal/TestCertificates.h"

#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

using portaltest::PortalDouble;
using portaltest::Route;

// Each test gets its own running portal double, sets the routes it needs, calls the request
// functions through Client() and then looks at what the double recorded. Nothing has to be cleared
// between tests, only between several calls within one.
class PortalRequestsTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a double that did not start is
    // reported once and not as a row of failed requests.
    void SetUp() override { ASSERT_TRUE(m_portal.IsRunning()); }

    // The double's certificate is checked against the CA file of the test certificates. An empty
    // base means the double's own address; another one is passed to reach a port where nobody
    // listens or a scheme that cannot be used.
    HttpClient Client(const QString& base = QString()) const {
        HttpClient client(HttpClient::kBasicAuthentication, base.isEmpty() ? m_portal.BaseUrl() : base,
                          QStringLiteral("lab"), QStringLiteral("secret"));
        HttpTlsTrust trust;
        trust.caFile = portaltest::Certificates().caFile;
        client.SetTlsTrust(trust);
        return client;
    }

    // The portal's exception the call throws; fails the test when it throws none.
    static CQuenvarRefreshHttpException Failure(const std::function<void()>& call) {
        // Only the portal's exception is caught. One of another type leaves the function and fails
        // the test by itself, so a wrong type does not pass as the expected failure.
        try {
            call();
        } catch (const CQuenvarRefreshHttpException& e) {
            return e;
        }
        ADD_FAILURE() << "no failure";
        // Lets the caller go on after the failure noted above; its comparisons then run against an
        // exception without a message.
        return CQuenvarRefreshHttpException(QString(), HttpResponse());
    }

    PortalDouble m_portal;
};

// Without a name the list asks for processed=0,2, and a plain name is added to that. Two asterisks
// switch to downloaded=0 instead, while a single one is treated like any other name. The asterisk
// is escaped as %2a and the blank as %20.
TEST_F(PortalRequestsTest, TheOrderListAsksForTheQuenvarersOrders) {
    m_portal.SetRoutes({Route("/yxo/orders", {{"type", "text/xml"}, {"body", "<YXOOrders/>"}})});
    const QString list = QStringLiteral("yxo/orders?processing=2&paid=0,1,3");
    const struct {
        QString quenvarer;
        QString path;
    } cases[] = {
            {"", list + "&processed=0,2"},
            {"**", list + "&downloaded=0&quenvarer=%2a%2a"},
            {"North Lab", list + "&processed=0,2&quenvarer=North%20Lab"},
            {"*", list + "&processed=0,2&quenvarer=%2a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quenvarer.toStdString());
        EXPECT_EQ(OnlineOrderListPath(c.quenvarer), c.path);
        // The double records across the loop, so without this the count of one below would hold
        // for the first case only.
        m_portal.ClearRequests();
        EXPECT_EQ(GetOnlineOrderList(Client(), c.quenvarer), "<YXOOrders/>");
        ASSERT_EQ(m_portal.Requests().size(), 1);
        EXPECT_EQ(m_portal.Requests().first().method, "GET");
        // Qt writes the escapes' hex digits in capitals; the bytes meant are the same.
        EXPECT_EQ(QUrl::fromPercentEncoding(m_portal.Requests().first().target),
                  QUrl::fromPercentEncoding(('/' + c.path).toUtf8()));
    }
}

TEST_F(PortalRequestsTest, TheStatusReportIsOneLineOfXmlWithTheKeysEscaped) {
    m_portal.SetRoutes({Route("/yxo/orders?set", {{"type", "text/xml"}, {"body", "<ok/>"}})});
    // False reports the orders as processed and true as downloaded, which shows in the target
    // alone: the body has the same form for both. All keys of a call go out in a single request.
    SetOnlineOrderStatus(Client(), {"K-100", "K-101"}, false);
    SetOnlineOrderStatus(Client(), {"a\"<&b"}, true);
    SetOnlineOrderStatus(Client(), {}, true); // nothing to report: nothing sent

    const QList<portaltest::RecordedRequest> requests = m_portal.Requests();
    // Three calls but two requests: the empty list of keys went no further.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/yxo/orders?setProcessed");
    EXPECT_EQ(requests[0].headers.value("content-type"), "text/xml");
    EXPECT_EQ(requests[0].body, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><YXOOrders><Order key=\"K-100\"/>"
                                "<Order key=\"K-101\"/></YXOOrders>");
    EXPECT_EQ(requests[1].target, "/yxo/orders?setDownloaded");
    EXPECT_EQ(requests[1].body, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><YXOOrders>"
                                "<Order key=\"a&quot;&lt;&amp;b\"/></YXOOrders>");

    // The body is also given to an XML tool, which shows that the escaped key makes a well-formed
    // document and not just the expected text. The file is closed first so that its content is on
    // disk when the tool opens it.
    QTemporaryDir dir;
    QFile file(dir.filePath("status.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(requests[1].body);
    file.close();
    QByteArray output;
    EXPECT_TRUE(portaltest::RunTool("xmllint", {"--noout", file.fileName()}, &output)) << output.constData();
}

TEST_F(PortalRequestsTest, TheBackgroundKeysEachStayOnePathSegment) {
    m_portal.SetRoutes({Route("/yxo/offers/", {{"type", "image/jpeg"}, {"body", "JPEG"}})});
    // A slash within a key becomes %2f, or it would split the key into two segments. Other
    // characters are escaped byte by byte in UTF-8, so ä becomes %c3%a4.
    EXPECT_EQ(OnlineBackgroundPath("OF/1 x", "bg ä"), "yxo/offers/OF%2f1%20x/backgrounds/bg%20%c3%a4");
    EXPECT_EQ(GetOnlineBackground(Client(), "OF/1 x", "bg ä"), "JPEG");
    ASSERT_EQ(m_portal.Requests().size(), 1);
    const QList<QByteArray> segments = m_portal.Requests().first().target.split('/');
    // Six parts, counting the empty one before the leading slash. A slash sent unescaped would
    // make a seventh and shift the background key away from index 5.
    ASSERT_EQ(segments.size(), 6) << m_portal.Requests().first().target.constData(); // "", yxo, offers, ...
    EXPECT_EQ(QUrl::fromPercentEncoding(segments[3]), "OF/1 x");
    EXPECT_EQ(QUrl::fromPercentEncoding(segments[5]), "bg ä");

    // A key that is a step of a path is refused: no request goes out.
    m_portal.ClearRequests();
    // A single or double dot as a whole key would be resolved as a step of the path, and escaping
    // does not help, as dots need none. Either key can be the cause: the message always names the
    // background, the details the key that was refused, so for "." and "B1" they differ.
    const struct {
        QString offer;
        QString background;
        QString refused;
    } steps[] = {{"..", "..", ".."}, {"OF1", ".", "."}, {".", "B1", "."}, {"OF1", "..", ".."}};
    for (const auto& c : steps) {
        SCOPED_TRACE((c.offer + " / " + c.background).toStdString());
        const CQuenvarRefreshHttpException e = Failure([&] { GetOnlineBackground(Client(), c.offer, c.background); });
        EXPECT_EQ(e.Message(), "Unable to get background [" + c.background + "] from " + m_portal.BaseUrl() + ".");
        EXPECT_EQ(e.Details(), "The key \"" + c.refused + "\" cannot be sent: it would change the request's path.");
    }
    // Covers all four cases, since the requests are not cleared inside the loop.
    EXPECT_TRUE(m_portal.Requests().isEmpty());
    EXPECT_EQ(GetOnlineBackground(Client(), "...", ".a."), "JPEG"); // dots among other characters are plain
}

TEST_F(PortalRequestsTest, EachFailureNamesTheRequestAndThePortal) {
    // The route for the status report stands before the shorter one for the list, which is a
    // prefix of its target too. The cut of 3 ends the 8 bytes of the last reply early.
    m_portal.SetRoutes(
            {Route("/yxo/orders?set", {{"status", 500}, {"type", "text/html"}, {"body", "<p>x</p>"}}),
             Route("/yxo/orders?", {{"status", 401}, {"type", "text/plain"}, {"body", "Sign in"}}),
             Route("/yxo/offers/O1/backgrounds/gone",
                   {{"status", 404}, {"type", "text/plain; charset=utf-8"}, {"body", "gone"}}),
             Route("/yxo/offers/O1/backgrounds/cut", {{"type", "image/jpeg"}, {"body", "JPEGJPEG"}, {"cut", 3}})});
    const QString base = m_portal.BaseUrl();
    const HttpClient client = Client();
    // The last field tells whether the transfer itself broke off. Then an inner exception is kept
    // and gives the details; a reply with an error status has none. The body is added to the
    // details for the plain text of the 401, but not for the HTML of the 500 nor for the 404,
    // whose type carries a charset.
    const struct {
        const char* name;
        std::function<void()> call;
        QString message;
        QString details;
        bool transfer;
    } cases[] = {
            {"order list", [&] { GetOnlineOrderList(client, ""); }, "Unable to get orders from " + base + ".",
             "HTTP 401 - Unauthorized\n\nSign in", false},
            {"background", [&] { GetOnlineBackground(client, "O1", "gone"); },
             "Unable to get background [gone] from " + base + ".", "HTTP 404 - Not Found", false},
            {"background cut short", [&] { GetOnlineBackground(client, "O1", "cut"); },
             "Unable to get background [cut] from " + base + ".", "The reply ended after 3 of its 8 bytes.", true},
            {"status", [&] { SetOnlineOrderStatus(client, {"K1"}, false); },
             "Unable to update order status on " + base + ".", "HTTP 500 - Internal Server Error", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CQuenvarRefreshHttpException e = Failure(c.call);
        EXPECT_EQ(e.Message(), c.message);
        EXPECT_EQ(e.Details(), c.details);
        EXPECT_EQ(e.Inner().has_value(), c.transfer);
        // The password goes out with the requests, but the text of an exception may end up on a
        // screen or in a log.
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QLatin1String("secret")));
    }

    // No portal listening: the network's word.
    const CQuenvarRefreshHttpException down =
            Failure([&] { GetOnlineOrderList(Client(QStringLiteral("https://127.0.0.1:1")), ""); });
    EXPECT_EQ(down.Message(), "Unable to get orders from https://127.0.0.1:1.");
    EXPECT_TRUE(down.Inner().has_value());
    EXPECT_EQ(down.Details(), "Connection refused");

    // An unusable address is the client's own error, passed on unchanged.
    EXPECT_THROW(GetOnlineOrderList(Client(QStringLiteral("ftp://127.0.0.1")), ""), CMyException);
}

// A successful reply without a body gives an empty result and no exception, so a caller cannot
// take emptiness as a sign of failure.
TEST_F(PortalRequestsTest, AnEmptyOrderListIsASuccess) {
    m_portal.SetRoutes({Route("/yxo/orders", {{"type", "text/xml"}})});
    EXPECT_TRUE(GetOnlineOrderList(Client(), "").isEmpty());
}

} // namespace
