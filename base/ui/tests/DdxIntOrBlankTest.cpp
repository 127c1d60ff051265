#include "base/ui/DdxIntOrBlank.h"

#include <QLineEdit>

#include <climits>

#include <gtest/gtest.h>

TEST(DdxIntOrBlankTest, BlankAndValues) {
    struct {
        const char* text;
        int value;
    } reads[] = {
            {"   ", -1}, {"", -1}, {" 42 ", 42}, {"12abc", 12}, {"abc", 0}, {"99999999999", INT_MAX},
    };
    for (const auto& c : reads)
        EXPECT_EQ(ReadIntOrBlank(QString::fromUtf8(c.text), -1), c.value) << c.text;

    QLineEdit edit;
    int value = -1;
    DDX_IntOrBlank(false, &edit, value, -1, true);
    EXPECT_EQ(edit.text(), QString());
    DDX_IntOrBlank(false, &edit, value, -1, false);
    EXPECT_EQ(edit.text(), QStringLiteral("-1"));
    edit.setText(QStringLiteral("  "));
    value = 7;
    DDX_IntOrBlank(true, &edit, value, -1, true);
    EXPECT_EQ(value, -1);
}
