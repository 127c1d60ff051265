// The splitter's panes through a private profile: a pane without both keys
// ends the restore with false, keeping what the panes before it got.
#include "controls/frames/ProfileSplitter.h"

#include <QApplication>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ProfileSplitterTest, OnlyTheFirstColumnsKeysRestoreItAndAnswerFalse) {
    QTemporaryDir profile;
    ASSERT_TRUE(profile.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, profile.path());
    ProfileSplitter splitter(Qt::Horizontal);
    splitter.addWidget(new QLabel(QStringLiteral("left")));
    splitter.addWidget(new QLabel(QStringLiteral("right")));
    splitter.resize(400, 100);
    splitter.show();

    {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"),
                           QStringLiteral("Quenvar"));
        settings.setValue(QStringLiteral("Main Frame/Split/Col0 Size"), 120);
        settings.setValue(QStringLiteral("Main Frame/Split/Col0 Minumum"), 37);
    }
    EXPECT_FALSE(splitter.RestoreLayout(QStringLiteral("Main Frame\\Split\\")));
    EXPECT_EQ(splitter.widget(0)->minimumWidth(), 37);
    EXPECT_EQ(splitter.sizes().value(0), 120);

    splitter.SaveLayout(QStringLiteral("Main Frame\\Split\\"));
    ProfileSplitter again(Qt::Horizontal);
    again.addWidget(new QLabel);
    again.addWidget(new QLabel);
    EXPECT_TRUE(again.RestoreLayout(QStringLiteral("Main Frame\\Split\\")));
    EXPECT_EQ(again.widget(0)->minimumWidth(), 37);
}

} // namespace
