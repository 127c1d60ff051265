// New GUID texts: 22 characters of Base64 with "-" for "/", each a random
// version 4 GUID of its own.
#include "document/images/edits/GuidText.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

TEST(GuidTextTest, TwentyTwoCharactersOfARandomGuidEachNew) {
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9+-]{22}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString text = NewGuidText();
        ASSERT_TRUE(form.match(text).hasMatch()) << text.toStdString();
        QString base64 = text;
        // Standard Base64 has "/" where these texts have "-", so it is put back before decoding.
        // 16 bytes fill 22 characters, and the two "=" complete the last group of four.
        base64.replace(QLatin1Char('-'), QLatin1Char('/'));
        const QByteArray guid = QByteArray::fromBase64(base64.toLatin1() + "==");
        ASSERT_EQ(guid.size(), 16);
        // The version sits in the high half of byte 7, not byte 6, because the GUID's third field
        // is stored low byte first.
        EXPECT_EQ(static_cast<unsigned char>(guid[7]) >> 4, 4) << "version";
        EXPECT_EQ(static_cast<unsigned char>(guid[8]) >> 6, 2) << "variant";
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 200);
}
