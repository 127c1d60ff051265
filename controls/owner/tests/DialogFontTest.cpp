// The dialog font's face name and the font it draws in.
#include "controls/owner/DialogFont.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace {

TEST(DialogFontTest, TheFaceIsTheDialogFontOfTheDesktop) {
    EXPECT_EQ(GetDialogFontName(), QStringLiteral("MS Shell Dlg 2"));
    // The name is no installed font: a font of that face draws in the
    // application's font, as a ruler's font built on it does.
    QFont ruler(GetDialogFontName());
    ruler.setPixelSize(9);
    EXPECT_EQ(QFontInfo(ruler).family(), QFontInfo(QApplication::font()).family());
}

} // namespace
