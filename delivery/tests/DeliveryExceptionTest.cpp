// The delivery tasks' exception: a portal failure's text, and the message as
// UTF-8 bytes shared by copies.
#include "base/net/HttpMessages.h"
#include "delivery/QuenvarDigitalDeliveryException.h"

#include <gtest/gtest.h>

namespace {

// The status code and status text are appended to the caller's message after a blank. With an
// empty message nothing is appended, so what() is empty even though the response holds a 503.
TEST(DeliveryExceptionTest, APortalFailureAddsTheReplysErrorText) {
    HttpResponse response;
    response.statusCode = 503;
    response.statusText = "Service Unavailable";
    EXPECT_STREQ(QuenvarDigitalDeliveryException(QStringLiteral("E-mail request failed"), response).what(),
                 "E-mail request failed HTTP 503 - Service Unavailable");
    EXPECT_STREQ(QuenvarDigitalDeliveryException(QString(), response).what(), "");
}

TEST(DeliveryExceptionTest, CopiesShareTheUtf8Bytes) {
    const QuenvarDigitalDeliveryException original(QStringLiteral("Übertragung fehlgeschlagen"));
    const QuenvarDigitalDeliveryException copy = original;
    // Both sides are char pointers, so this compares addresses: the copy must point at the
    // original's buffer. The next check compares the bytes themselves, where the first letter
    // takes two.
    EXPECT_EQ(copy.what(), original.what());
    EXPECT_EQ(QByteArray(copy.what()), QStringLiteral("Übertragung fehlgeschlagen").toUtf8());
}

} // namespace
