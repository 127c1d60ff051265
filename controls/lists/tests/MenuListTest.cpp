// The menu list: type-exact values, the menu a click opens and what choosing
// from it selects and notifies, painting by state, its factory entry and data
// exchange.
#include "controls/lists/ListExchange.h"
#include "controls/lists/MenuList.h"

#include "base/ui/NamedWidgets.h"

#include <QApplication>
#include <QGridLayout>
#include <QMenu>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct MenuSeen {
    bool opened = false;
    std::vector<bool> checked;
};

// Clicks the list and, once its menu is up, notes its entries' checks and
// chooses entry `choose` (-1: dismisses the menu).
MenuSeen ClickAndChoose(CMenuList& list, int choose) {
    MenuSeen seen;
    QTimer::singleShot(0, [&seen, choose] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        seen.opened = true;
        for (const QAction* action : menu->actions())
            seen.checked.push_back(action->isChecked());
        if (choose < 0) {
            menu->close();
            return;
        }
        menu->setActiveAction(menu->actions().at(choose));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents(); // when no menu opened, the check runs here
    return seen;
}

class MenuListTest : public ::testing::Test {
protected:
    MenuListTest() {
        QObject::connect(&list, &CMenuList::notify, [this](const NMHDR& record) { codes.push_back(record.code); });
        list.resize(80, 20);
        list.show();
    }
    CMenuList list;
    std::vector<int> codes;
};

TEST_F(MenuListTest, ValuesMatchOnlyWithTheSameType) {
    EXPECT_EQ(list.value(), 0); // nothing selected
    list.AddItem(Variant::FromInt(3), QStringLiteral("int"));
    list.AddItem(Variant::FromI4(4), QStringLiteral("long"));
    list.SelectValue(Variant::FromI4(3));
    EXPECT_EQ(list.GetCurSelValue().vt, VT_EMPTY);
    EXPECT_EQ(list.setValue(3), 3);
    EXPECT_EQ(list.GetCurSelText(), QStringLiteral("int"));
    EXPECT_EQ(list.setValue(4), 4); // a VT_INT 4 is not the VT_I4 4: unchanged
    EXPECT_EQ(list.GetCurSelText(), QStringLiteral("int"));
    list.SelectValue(Variant::FromI4(4));
    EXPECT_EQ(list.value(), 4); // another integer type is converted
    list.SelectValue(Variant());
    EXPECT_EQ(list.GetCurSelValue().vt, VT_EMPTY);
    EXPECT_TRUE(codes.empty());
}

TEST_F(MenuListTest, ChoosingTheSecondOfTwoEqualValuesSelectsTheFirstAndChecksBoth) {
    list.AddItem(Variant::FromInt(1), QStringLiteral("inch"));
    list.AddItem(Variant::FromInt(2), QStringLiteral("mm"));
    list.AddItem(Variant::FromInt(2), QStringLiteral("millimetre"));
    const MenuSeen first = ClickAndChoose(list, 2);
    EXPECT_TRUE(first.opened);
    EXPECT_EQ(first.checked, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(list.GetCurSelText(), QStringLiteral("mm"));
    EXPECT_EQ(codes, (std::vector<int>{NM_CHANGED}));

    // The checked entry chosen again still notifies; a dismissed menu does not.
    const MenuSeen second = ClickAndChoose(list, 1);
    EXPECT_EQ(second.checked, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(codes, (std::vector<int>{NM_CHANGED, NM_CHANGED}));
    ClickAndChoose(list, -1);
    EXPECT_EQ(codes.size(), 2u);
    EXPECT_EQ(list.GetCurSelText(), QStringLiteral("mm"));
}

TEST_F(MenuListTest, OneSelectedItemOpensNoMenuAndAnEmptyListAnEmptyOne) {
    const MenuSeen empty = ClickAndChoose(list, -1);
    EXPECT_TRUE(empty.opened);
    EXPECT_TRUE(empty.checked.empty());
    list.AddItem(Variant::FromInt(7), QStringLiteral("only"));
    EXPECT_TRUE(ClickAndChoose(list, -1).opened); // not yet selected
    list.setValue(7);
    EXPECT_FALSE(ClickAndChoose(list, 0).opened);
    EXPECT_TRUE(codes.empty());
    EXPECT_FALSE(list.hasFocus()); // a click takes no focus
}

TEST_F(MenuListTest, DisabledPaintsItsInsideGrey) {
    list.AddItem(Variant::FromInt(1), QStringLiteral("x"), true);
    const auto inside = [this] { return list.grab().toImage().pixelColor(3, 3); };
    const auto border = [this] {
        const QImage image = list.grab().toImage();
        return std::vector<QColor>{image.pixelColor(0, 0), image.pixelColor(78, 10), image.pixelColor(79, 19)};
    };
    EXPECT_EQ(inside(), QColor(255, 255, 255));
    list.setEnabled(false);
    EXPECT_EQ(inside(), QColor(194, 194, 194));
    EXPECT_EQ(border(), std::vector<QColor>(3, QColor(64, 64, 64)));
    list.setEnabled(true);
    EXPECT_EQ(inside(), QColor(255, 255, 255));
}

TEST_F(MenuListTest, DialogsPlaceItByNameAndExchangeItsValue) {
    ASSERT_TRUE(RegisterMenuListClass());
    QWidget dialog;
    auto* units = qobject_cast<CMenuList*>(CreateNamedWidget(kMenuListCtlClassName, &dialog));
    ASSERT_NE(units, nullptr);
    units->AddItem(Variant::FromInt(0), QStringLiteral("inch"));
    units->AddItem(Variant::FromInt(1), QStringLiteral("mm"));
    int value = 1;
    DDX_MenuList(false, units, value);
    EXPECT_EQ(units->GetCurSelText(), QStringLiteral("mm"));
    value = 5;
    DDX_MenuList(true, units, value);
    EXPECT_EQ(value, 1);
}

// In a layout the box keeps the width of its longest text, also beside a
// column that takes all the room there is.
TEST(MenuListLayoutTest, ALayoutGivesTheBoxItsLongestText) {
    QWidget dialog;
    auto* grid = new QGridLayout(&dialog);
    auto* picker = new CMenuList(&dialog);
    auto* wide = new CMenuList(&dialog);
    picker->AddItem(Variant::FromInt(1), QStringLiteral("Job"));
    picker->AddItem(Variant::FromInt(2), QStringLiteral("Customer and package"), true);
    grid->addWidget(picker, 0, 0);
    grid->addWidget(wide, 0, 1);
    grid->setColumnStretch(1, 1);
    dialog.show();
    dialog.adjustSize();
    QApplication::processEvents();
    EXPECT_GE(picker->width(), picker->fontMetrics().horizontalAdvance(QStringLiteral("Customer and package")));
    EXPECT_GE(picker->height(), picker->fontMetrics().height());
    EXPECT_GT(wide->width(), 0); // an empty box still shows
    picker->ResetContent();
    EXPECT_LT(picker->sizeHint().width(),
              picker->fontMetrics().horizontalAdvance(QStringLiteral("Customer and package")));
}

} // namespace
