// The pick list: selection and its notifications by call, click, double
// click, keys and hot tracking; paging and the scroll bar; the painted rows;
// its factory entry and data exchange.
#include "controls/lists/ListExchange.h"
#include "controls/lists/PickList.h"

#include "base/ui/NamedWidgets.h"

#include <QApplication>
#include <QScrollBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A mouse move with no button held (hot tracking) or the left one (a drag).
void MoveMouse(QWidget& widget, const QPoint& point, Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent move(QEvent::MouseMove, point, Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

// Counts OnItemClick and records every notification code.
class RecordingPickList : public CPickList {
public:
    explicit RecordingPickList(int options = 0) : CPickList(nullptr, options) {
        connect(this, &CPickList::notify, [this](const NMHDR& record) { codes.push_back(record.code); });
        setFocusPolicy(Qt::NoFocus); // focus notifications are checked on their own
        const int edges = height() - contentsRect().height();
        resize(200, edges + 10 * GetItemHeight() + GetItemHeight() / 2);
    }
    QPoint RowPoint(int row) const { return GetItemRect(row).center(); }

    std::vector<int> codes;
    std::vector<int> clicked;

protected:
    void OnItemClick(int index) override { clicked.push_back(index); }
};

TEST(PickList, EmptyListAnswersNothingSelectedAndPaintsTheWindowColour) {
    RecordingPickList list;
    EXPECT_EQ(list.value(), -1);
    EXPECT_EQ(list.GetSelectedText(), QString());
    QString text = QStringLiteral("old");
    DDX_PickListText(true, &list, text);
    EXPECT_EQ(text, QString());
    EXPECT_TRUE(list.GetItemValue(0).vt == VT_EMPTY);

    const QImage image = list.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb window = list.palette().color(QPalette::Base).rgb();
    const QRect client = list.contentsRect();
    for (int y = client.top(); y <= client.bottom(); ++y)
        for (int x = client.left(); x <= client.right(); ++x)
            ASSERT_EQ(image.pixel(x, y), window) << x << "," << y;
}

TEST(PickList, SeparatorsAreNeverSelectedByKeysOrClicks) {
    RecordingPickList list;
    list.AddItem(nullptr);
    list.AddItem(nullptr);
    list.SelectNext();
    list.SelectPrevious();
    QTest::mouseClick(&list, Qt::LeftButton, {}, list.RowPoint(1));
    EXPECT_EQ(list.GetCurSel(), -1);
    EXPECT_TRUE(list.codes.empty());
    EXPECT_TRUE(list.clicked.empty());

    // Between rows the keys step over separators, without a notification.
    list.AddItem(QStringLiteral("a"));
    list.AddItem(nullptr);
    list.AddItem(QStringLiteral("b"));
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.GetCurSel(), 2);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.GetCurSel(), 4);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.GetCurSel(), 4);
    QTest::keyClick(&list, Qt::Key_Up);
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_TRUE(list.codes.empty());
}

TEST(PickList, ClicksAndCallsNotifyOnlyWhenTheSelectionChanges) {
    RecordingPickList list;
    for (const char* text : {"one", "two", "three"})
        list.AddItem(QString::fromLatin1(text));
    list.AddItem(QStringLiteral("four"), false, true); // selected quietly
    EXPECT_EQ(list.GetCurSel(), 3);
    EXPECT_TRUE(list.codes.empty());

    QTest::mouseClick(&list, Qt::LeftButton, {}, list.RowPoint(1));
    EXPECT_EQ(list.GetCurSel(), 1);
    EXPECT_EQ(list.codes, (std::vector<int>{NM_CHANGED, NM_CLICK}));
    list.codes.clear();
    // The selected row again: the click, not the change.
    QTest::mouseClick(&list, Qt::LeftButton, {}, list.RowPoint(1));
    EXPECT_EQ(list.codes, (std::vector<int>{NM_CLICK}));
    EXPECT_EQ(list.clicked, (std::vector<int>{1, 1}));
    list.codes.clear();

    EXPECT_EQ(list.setValue(2), 2);
    EXPECT_EQ(list.setValue(9), 9); // out of range: ignored
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_EQ(list.codes, (std::vector<int>{NM_CHANGED}));
    EXPECT_EQ(list.GetSelectedText(), QStringLiteral("three"));
}

TEST(PickList, DoubleClickNotifiesOnTheSelectedRowAndBelowTheRowsWithNoSelection) {
    RecordingPickList list;
    list.AddItem(QStringLiteral("one"));
    list.AddItem(QStringLiteral("two"));
    QTest::mouseDClick(&list, Qt::LeftButton, {}, list.RowPoint(6)); // nothing selected, no row there
    EXPECT_EQ(list.codes, (std::vector<int>{NM_DBLCLK}));
    list.codes.clear();
    QTest::mouseClick(&list, Qt::LeftButton, {}, list.RowPoint(0));
    list.codes.clear();
    QTest::mouseDClick(&list, Qt::LeftButton, {}, list.RowPoint(1)); // not the selection
    QTest::mouseDClick(&list, Qt::LeftButton, {}, list.RowPoint(6)); // below the rows, row 0 selected
    EXPECT_TRUE(list.codes.empty());
    QTest::mouseDClick(&list, Qt::LeftButton, {}, list.RowPoint(0));
    EXPECT_EQ(list.codes, (std::vector<int>{NM_DBLCLK}));
}

TEST(PickList, PagingKeepsTheTopWithinTheRowsAndTheScrollBarShowsWhenTheyDoNotFit) {
    RecordingPickList list; // 10 whole rows fit
    for (int i = 0; i < 4; ++i)
        list.AddItem(QString::number(i));
    list.show();
    for (const int top : {-3, 2, 50}) {
        list.SetTopIndex(top);
        EXPECT_EQ(list.GetTopIndex(), 0) << top;
    }
    list.ScrollPageDown();
    EXPECT_EQ(list.GetTopIndex(), 0);
    list.ScrollPageUp();
    EXPECT_EQ(list.GetTopIndex(), 0);
    EXPECT_FALSE(list.findChild<QScrollBar*>()->isVisible());

    for (int i = 4; i < 25; ++i)
        list.AddItem(QString::number(i));
    EXPECT_TRUE(list.findChild<QScrollBar*>()->isVisible());
    const struct {
        void (CPickList::*step)();
        int top;
    } steps[] = {
            {&CPickList::ScrollPageDown, 9},
            {&CPickList::ScrollPageDown, 15}, // the last page: 25 - 10
            {&CPickList::ScrollPageUp, 6},
            {&CPickList::ScrollPageUp, 0},
    };
    for (const auto& s : steps) {
        (list.*s.step)();
        EXPECT_EQ(list.GetTopIndex(), s.top);
    }
    // The keys bring the selection into view; the wheel scrolls nothing.
    list.SetCurSel(0);
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.GetCurSel(), 12);
    EXPECT_EQ(list.GetTopIndex(), 3);
    QWheelEvent wheel(QPointF(10, 10), QPointF(list.mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&list, &wheel);
    EXPECT_EQ(list.GetTopIndex(), 3);
}

TEST(PickList, SelectedDimmedRowIsPaintedInHighlightColours) {
    RecordingPickList list;
    list.AddItem(QStringLiteral("WWWWWW"), true);
    list.AddItem(QStringLiteral("WWWWWW"), true, true);
    const QPalette& colours = list.palette();
    const QImage image = list.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto rowHas = [&](int row, const QColor& colour) {
        const QRect rect = list.GetItemRect(row);
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (image.pixel(x, y) == colour.rgb())
                    return true;
        return false;
    };
    const QColor highlight = colours.color(QPalette::Active, QPalette::Highlight);
    const QColor grey = colours.color(QPalette::Disabled, QPalette::Text);
    EXPECT_EQ(image.pixel(list.GetItemRect(1).topLeft()), highlight.rgb());
    EXPECT_TRUE(rowHas(1, colours.color(QPalette::Active, QPalette::HighlightedText)));
    EXPECT_FALSE(rowHas(1, grey));
    EXPECT_TRUE(rowHas(0, grey));
    EXPECT_FALSE(rowHas(0, highlight));
}

TEST(PickList, HotTrackingSelectsTheRowUnderTheMouse) {
    RecordingPickList list(PLS_HOTTRACK);
    list.AddItem(QStringLiteral("one"));
    list.AddItem(nullptr);
    list.AddItem(QStringLiteral("three"));
    MoveMouse(list, list.RowPoint(2));
    EXPECT_EQ(list.GetCurSel(), 2);
    MoveMouse(list, list.RowPoint(1)); // a separator
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_EQ(list.codes, (std::vector<int>{NM_CHANGED}));
}

TEST(PickList, SizeGripResizesAndEscapeRestores) {
    RecordingPickList list(PLS_SIZEGRIP);
    list.resize(100, 100);
    const QPoint grip = list.contentsRect().bottomRight() - QPoint(2, 2);
    QTest::mousePress(&list, Qt::LeftButton, {}, grip);
    MoveMouse(list, grip + QPoint(30, -200), Qt::LeftButton);
    EXPECT_EQ(list.size(), QSize(130, list.findChild<QScrollBar*>()->width())); // not below the grip
    QTest::keyClick(&list, Qt::Key_Escape);
    EXPECT_EQ(list.size(), QSize(100, 100));
}

TEST(PickList, FocusIsNotified) {
    QWidget window;
    auto* list = new CPickList(&window);
    std::vector<int> codes;
    QObject::connect(list, &CPickList::notify, [&codes](const NMHDR& record) { codes.push_back(record.code); });
    window.show();
    QApplication::setActiveWindow(&window);
    list->setFocus();
    list->clearFocus();
    EXPECT_EQ(codes, (std::vector<int>{NM_SETFOCUS, NM_KILLFOCUS}));
}

TEST(PickList, DialogsPlaceItByNameAndExchangeTheSelection) {
    ASSERT_TRUE(RegisterPickListClass());
    QWidget dialog;
    auto* list = qobject_cast<CPickList*>(CreateNamedWidget(kPickListCtlClassName, &dialog));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->parentWidget(), &dialog);
    list->AddItem(QStringLiteral("Spring"));
    list->AddItem(QStringLiteral("Autumn"));
    int index = 1;
    DDX_MenuList(false, list, index);
    EXPECT_EQ(list->GetCurSel(), 1);
    index = -5;
    DDX_MenuList(true, list, index);
    EXPECT_EQ(index, 1);
    QString text;
    DDX_PickListText(true, list, text);
    EXPECT_EQ(text, QStringLiteral("Autumn"));
    DDX_PickListText(false, list, text); // loading changes nothing
    EXPECT_EQ(list->GetCurSel(), 1);
}

} // namespace
