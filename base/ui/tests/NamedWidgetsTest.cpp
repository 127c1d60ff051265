#include "base/ui/NamedWidgets.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

TEST(NamedWidgets, APlacedNameMakesItsWidgetAndAnUnknownOneNothing) {
    const QString name = QStringLiteral("testLabelCtl");
    ASSERT_TRUE(RegisterNamedWidget(name, [](QWidget* parent) { return new QLabel(QStringLiteral("made"), parent); }));
    EXPECT_FALSE(RegisterNamedWidget(name, [](QWidget* parent) { return new QWidget(parent); }));
    EXPECT_FALSE(RegisterNamedWidget(QStringLiteral("emptyMaker"), NamedWidgetMaker()));
    EXPECT_TRUE(IsNamedWidgetRegistered(name));

    QWidget dialog;
    auto* label = qobject_cast<QLabel*>(CreateNamedWidget(name, &dialog));
    ASSERT_NE(label, nullptr); // the first maker stays
    EXPECT_EQ(label->parentWidget(), &dialog);
    EXPECT_EQ(label->text(), QStringLiteral("made"));
    EXPECT_EQ(CreateNamedWidget(QStringLiteral("noSuchCtl"), &dialog), nullptr);
}
