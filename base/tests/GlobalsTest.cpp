/*
 * Pins down the program's shared constants and objects. The tables are compared by position, since
 * their order counts as much as their content. Message and event types are checked for being
 * stable and distinct, clipboard formats by their literal names, and layout sizes against values
 * worked out by hand from the dialog base units. The last test checks that the shared lock is one
 * object and hands it back unlocked.
 */
#include "base/Globals.h"

#include <QApplication>
#include <QMimeData>
#include <QPalette>
#include <QReadWriteLock>
#include <QSet>

#include <gtest/gtest.h>

TEST(GlobalsTest, OptionAndSettingsTablesKeepTheirOrder) {
    // The ids are not in ascending order: 21 and 22 follow 3, and 20 and 19 come before 9.
    const std::pair<int, bool> expected[] = {{1, true},  {2, true},  {3, true},  {21, true}, {22, true},  {4, false},
                                             {5, false}, {6, false}, {7, false}, {8, false}, {20, false}, {19, false},
                                             {9, false}, {10, true}, {11, true}, {12, true}, {13, true}};
    // Stops here on a mismatch, as the loop would otherwise read past the end of expected.
    ASSERT_EQ(kOptionDefaults.size(), std::size(expected));
    for (std::size_t i = 0; i < kOptionDefaults.size(); ++i) {
        EXPECT_EQ(kOptionDefaults[i].id, expected[i].first) << i;
        EXPECT_EQ(kOptionDefaults[i].on, expected[i].second) << i;
    }
    EXPECT_EQ(kShellSettingsList, (std::array<int, 12>{{8, 2, 4, 6, 1, 3, 5, 0, 10, 12, 9, 11}}));
    EXPECT_STREQ(kPackageSortFields[2].token, "{package}");
    EXPECT_STREQ(kOrderSortFields[0].caption, "Order date");
    EXPECT_TRUE(EmptyText().isEmpty());
}

TEST(GlobalsTest, RegisteredMessagesAreStableAndDistinct) {
    const QEvent::Type bitmap = RegisteredMessage(TovanelBitmapMessage());
    const QEvent::Type bitmapNo = RegisteredMessage(TovanelBitmapNoMessage());
    EXPECT_NE(bitmap, bitmapNo);
    // The same text gives the same type again, however the string was made.
    EXPECT_EQ(RegisteredMessage(QStringLiteral("TovanelBitmap")), bitmap);
    EXPECT_EQ(RegisteredMessageName(bitmapNo), QStringLiteral("TovanelBitmapNo"));
    EXPECT_EQ(RegisteredMessageName(QEvent::None), QString());

    QSet<int> types{bitmap, bitmapNo};
    for (int i = 0; i < 3; ++i) {
        const QEvent::Type type = IdentifyEventType(i);
        EXPECT_GE(type, QEvent::User);
        EXPECT_LE(type, QEvent::MaxUser);
        EXPECT_EQ(IdentifyEventType(i), type);
        types.insert(type);
    }
    // Two registered messages and three identify types make five, so the two groups do not
    // overlap.
    EXPECT_EQ(types.size(), 5);
    // Registered together, counting down from the top of the user range.
    EXPECT_EQ(IdentifyEventType(1), IdentifyEventType(0) - 1);
    EXPECT_EQ(IdentifyEventType(2), IdentifyEventType(1) - 1);
}

TEST(GlobalsTest, ClipboardFormatsCarryIdLists) {
    QMimeData data;
    data.setData(ClipboardFormatImageIds(), QByteArray("12,13"));
    data.setData(ClipboardFormatFolderIds(), QByteArray("7"));
    EXPECT_TRUE(data.hasFormat(QStringLiteral("qj_kvb_ImageIDs")));
    // Read back by its literal name, so changing the name breaks this test.
    EXPECT_EQ(data.data(QStringLiteral("qj_kvb_FolderIDs")), QByteArray("7"));
    EXPECT_FALSE(data.hasFormat(ClipboardFormatItemIds()));
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height: 16 * 9 / 8 = 18. Fractions are cut off, not rounded: 7 * 2 / 4 = 3.5 gives 3. The grid
// cell sizes must also be odd, so an even result goes up by one.
TEST(GlobalsTest, LayoutMetricsFromDialogBaseUnits) {
    const LayoutMetrics m = ComputeLayoutMetrics({7, 16});
    EXPECT_EQ(m.catalogueSpacing, 20); // 7 * 11.5 / 4 = 20.1
    EXPECT_EQ(m.ordersHorizontal, 13); // 13.1
    EXPECT_EQ(m.ordersVertical9, 18);
    EXPECT_EQ(m.ordersVertical10, 20);
    EXPECT_EQ(m.ordersVertical10_5, 21);
    EXPECT_EQ(m.gridCellWidth, 9);  // 8.4 -> 8, even -> 9
    EXPECT_EQ(m.gridCellHeight, 9); // 9.6 -> 9, odd
    EXPECT_EQ(m.renderSpacing7, 12);
    EXPECT_EQ(m.renderSpacing2, 3);
    // 4.8 units of a 5-pixel base: exactly 6, raised to 7.
    EXPECT_EQ(ComputeLayoutMetrics({5, 10}).gridCellWidth, 7);

    const DialogBaseUnits system = SystemDialogBaseUnits();
    EXPECT_GT(system.width, 0);
    EXPECT_GT(system.height, 0);
    // The real font differs between machines, so the values are compared with a fresh computation
    // and not with fixed numbers.
    EXPECT_EQ(GetLayoutMetrics().catalogueSpacing, ComputeLayoutMetrics(system).catalogueSpacing);
}

TEST(GlobalsTest, SharedObjects) {
    EXPECT_EQ(ButtonFaceColor(), QGuiApplication::palette().color(QPalette::Button));
    QReadWriteLock& lock = PageLock();
    // Two calls must give the same lock, or readers and writers would not keep each other out.
    EXPECT_EQ(&lock, &PageLock());
    lock.lockForRead();
    // Refused even to the thread that holds the read lock. The try form returns at once, where
    // lockForWrite would wait for ever.
    EXPECT_FALSE(lock.tryLockForWrite());
    lock.unlock();
    EXPECT_TRUE(lock.tryLockForWrite());
    // The lock outlives this test, so leaving it held would block whoever asks for it next.
    lock.unlock();
}
