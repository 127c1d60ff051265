// The program's own HTTP connection against the portal double: what goes
// over the wire to a proxy, and what never goes at all.
#include "base/net/ReplyWait.h"
#include "base/net/SocketReply.h"
#include "tests/support/PrintQString.h"
#include "tests/support/portal/PortalDouble.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <memory>

namespace {

using portaltest::PortalDouble;
using portaltest::Route;

// A plain request goes to an HTTP proxy whole, with the proxy's own
// credentials; the answer is the proxy's.
TEST(SocketReplyTest, APlainRequestNamesTheWholeAddressToItsProxy) {
    PortalDouble proxy(PortalDouble::Scheme::Http);
    ASSERT_TRUE(proxy.IsRunning());
    proxy.SetRoutes({Route("http://portal.invalid/", {{"body", "via the proxy"}})});
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(proxy.Port()),
                                   QStringLiteral("lab"), QStringLiteral("pw")));

    const std::unique_ptr<QNetworkReply> reply(SendOverSocket(
            &manager, "GET", QNetworkRequest(QUrl(QStringLiteral("http://portal.invalid/yxo/orders?x=1")))));
    ASSERT_TRUE(WaitForReply(*reply, nullptr, 20000));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
    EXPECT_EQ(reply->readAll(), "via the proxy");
    ASSERT_EQ(proxy.Requests().size(), 1);
    const portaltest::RecordedRequest sent = proxy.Requests().first();
    EXPECT_EQ(sent.target, "http://portal.invalid/yxo/orders?x=1");
    EXPECT_EQ(sent.headers.value("host"), "portal.invalid");
    EXPECT_EQ(sent.headers.value("proxy-authorization"), "Basic " + QByteArray("lab:pw").toBase64());
}

// A line break in a header would end it and start another the caller never
// wrote: the request fails before it is sent.
TEST(SocketReplyTest, AHeaderWithALineBreakIsNeverSent) {
    PortalDouble portal(PortalDouble::Scheme::Http);
    ASSERT_TRUE(portal.IsRunning());
    portal.SetRoutes({Route("/", {{"body", "sent"}})});
    QNetworkRequest request(QUrl(portal.BaseUrl() + QStringLiteral("/x")));
    request.setRawHeader("x-amz-security-token", "token\r\nx-injected: yes");

    const std::unique_ptr<QNetworkReply> reply(SendOverSocket(nullptr, "PUT", request, "picture"));
    ASSERT_TRUE(WaitForReply(*reply, nullptr, 20000));
    EXPECT_EQ(reply->error(), QNetworkReply::ProtocolInvalidOperationError);
    EXPECT_TRUE(portal.Requests().isEmpty());
}

} // namespace
