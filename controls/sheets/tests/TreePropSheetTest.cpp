#include "controls/sheets/TreePropSheet.h"

#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

QWidget* PageTitled(const QString& title) {
    auto* page = new QLabel(title);
    page->setWindowTitle(title);
    return page;
}

} // namespace

TEST(TreePropSheet, PagesOpenOnceWhenPickedFromTheTree) {
    CTreePropSheet sheet(QStringLiteral("Effects"));
    for (const char* title : {"First", "Second", "Third"})
        sheet.AddPage(PageTitled(QString::fromLatin1(title)));
    std::vector<int> opened;
    QObject::connect(&sheet, &CTreePropSheet::pageOpened, [&](int index) { opened.push_back(index); });

    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Effects"));
    ASSERT_EQ(sheet.Tree()->topLevelItemCount(), 3);
    EXPECT_EQ(sheet.Tree()->topLevelItem(2)->text(0), QStringLiteral("Third"));
    EXPECT_TRUE(sheet.Tree()->topLevelItem(0)->icon(0).isNull());
    EXPECT_TRUE(opened.empty()) << "nothing opens before the sheet is shown";

    sheet.show();
    EXPECT_EQ(sheet.ActiveIndex(), 0);
    EXPECT_EQ(sheet.PageCaption(), QStringLiteral("First"));
    sheet.Tree()->setCurrentItem(sheet.Tree()->topLevelItem(2));
    EXPECT_EQ(sheet.ActiveIndex(), 2);
    EXPECT_EQ(sheet.PageCaption(), QStringLiteral("Third"));
    EXPECT_TRUE(sheet.Page(2)->isVisible());
    sheet.SetActivePage(0);
    sheet.SetActivePage(7); // out of range: ignored
    EXPECT_EQ(sheet.ActiveIndex(), 0);
    EXPECT_EQ(opened, (std::vector<int>{0, 2})) << "each page opens once; the second was never picked";
}
