#include "base/PngResource.h"

#include <QPixmap>

#include <gtest/gtest.h>

TEST(PngResource, AKnownPictureBecomesAnIconOfItsSize) {
    for (const QIcon& icon : {LoadPngResource(QStringLiteral("TESTPICTURE")), LoadPngResource(101)}) {
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.availableSizes(QIcon::Normal, QIcon::Off), QList<QSize>{QSize(20, 12)});
        EXPECT_EQ(icon.pixmap(QSize(20, 12)).toImage().pixelColor(3, 3), QColor(200, 40, 40));
    }
}

TEST(PngResource, MissingEmptyOrUnreadableGivesANullIcon) {
    for (const char* name : {"NOSUCHPICTURE", "", "EMPTY", "NOTAPICTURE"})
        EXPECT_TRUE(LoadPngResource(QString::fromLatin1(name)).isNull()) << name;
    EXPECT_TRUE(LoadPngResource(999).isNull());
}
