// The portal's e-mail request: equal to its golden file, valid under the
// tree's RELAX NG schema, optional attributes left out only when blank.
#include "delivery/EmailRequest.h"
#include "tests/support/portal/ChildProcess.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Starts at the source directory given by the build, so the tests find their data from any working
// directory.
const QString kData = QStringLiteral(QUENVAR_SOURCE_DIR "/delivery/tests/data/");

// The order behind the golden file: a changed value here needs the same change in
// email-request.xml. It holds two blank texts and one null text for the optional attributes, and
// markup characters, quotes and umlauts that the writer has to escape or encode. The plus in the
// order key stands beside the tilde in the addresses, so a mix-up of the two would show.
EmailRequest Order() {
    EmailRequest request;
    request.providerName = QString::fromUtf8("Studio Sonne & Söhne <Süd>");
    request.replyTo = QStringLiteral("  ");
    request.email = QStringLiteral("ann@example.com");
    request.adviceTo = QString();
    request.orderKey = QStringLiteral("12+34");
    request.language = QStringLiteral(" ");
    request.fullName = QString::fromUtf8("Ann \"Zoë\" O'Neill");
    request.components = {
            {5, QStringLiteral("Digital 8x10"), QStringLiteral("S-100"), QStringLiteral("Doe, John"),
             QStringLiteral("https://photos.s3.amazonaws.com/12~34-5-abc.jpg")},
            // An item identified to a ticket: no shoot key, the ticket's key as the name.
            {7, QStringLiteral("Digital file"), QString(), QStringLiteral("T700"),
             QStringLiteral("https://photos.s3.amazonaws.com/12~34-7-def.jpg?x=1&y=2")},
    };
    return request;
}

bool ValidUnderSchema(const QByteArray& bytes) {
    QTemporaryDir dir;
    QFile file(dir.filePath("request.xml"));
    // A short write counts as a failure too; otherwise xmllint would judge a truncated document.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    // Closing flushes the buffered bytes, which xmllint reads through the file's name in a process
    // of its own.
    file.close();
    QByteArray output;
    const bool valid = portaltest::RunTool(
            "xmllint", {"--noout", "--relaxng", kData + "email-request.rng", file.fileName()}, &output);
    // Reports xmllint's own explanation, which the plain true or false returned to the caller
    // would lose.
    EXPECT_TRUE(valid) << output.toStdString();
    return valid;
}

TEST(EmailRequestTest, EqualsTheGoldenFileAndTheSchema) {
    const QByteArray bytes = BuildEmailRequest(Order());
    QFile golden(kData + "email-request.xml");
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes.toStdString(), golden.readAll().toStdString());
    EXPECT_TRUE(ValidUnderSchema(bytes));
}

// The reply address becomes the from attribute and the advice address the bcc. Blankness only
// decides whether an attribute is written: the leading space of the reply address is kept, not
// trimmed. The recipient is not optional, so an empty one is still written as to="".
TEST(EmailRequestTest, OptionalAttributesFollowTheirTexts) {
    EmailRequest request = Order();
    request.replyTo = QStringLiteral(" office@example.com");
    request.adviceTo = QStringLiteral("copy@example.com");
    request.language = QString();
    request.email = QString(); // a customer without an address still gets a request
    request.components.clear();
    const QByteArray bytes = BuildEmailRequest(request);
    EXPECT_TRUE(bytes.startsWith("<email fromDisplayName=\"Studio Sonne &amp; Söhne &lt;Süd&gt;\" to=\"\" "
                                 "from=\" office@example.com\" bcc=\"copy@example.com\"><template "
                                 "name=\"DigitalDelivery\"><variables>"))
            << bytes.constData();
    // With no components the list element remains, closed in itself, and the schema accepts it.
    EXPECT_TRUE(bytes.contains("<list name=\"components\"/>")) << bytes.constData();
    EXPECT_TRUE(ValidUnderSchema(bytes));
}

} // namespace
