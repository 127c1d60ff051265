#include "document/ui/ImagePreviewDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QStringList Entries(const CImagePreviewDlg& dlg) {
    QStringList texts;
    for (int i = 0; i < dlg.SizeList()->count(); ++i)
        texts << dlg.SizeList()->item(i)->text();
    return texts;
}

QString Selected(const CImagePreviewDlg& dlg) {
    const auto items = dlg.SizeList()->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

QPushButton* OkButton(const CImagePreviewDlg& dlg) {
    return dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

QPoint CentreOf(const CImagePreviewDlg& dlg, int row) {
    return dlg.SizeList()->visualItemRect(dlg.SizeList()->item(row)).center();
}

// What a mouse sends for a double click: a click, then the double-click press.
void DoubleClickRow(const CImagePreviewDlg& dlg, int row) {
    QTest::mouseClick(dlg.SizeList()->viewport(), Qt::LeftButton, {}, CentreOf(dlg, row));
    QTest::mouseDClick(dlg.SizeList()->viewport(), Qt::LeftButton, {}, CentreOf(dlg, row));
}

} // namespace

TEST(ImagePreviewDlg, ListsTheThumbnailAndTheStoredSizes) {
    struct Case {
        QList<int> sizes;
        int current;
        QStringList entries;
        QString selected;
    };
    const Case cases[] = {
            {{100, 250, 1000}, 250, {"[thumbnail]", "100Kb", "250Kb", "1000Kb"}, "250Kb"},
            {{100, 250}, 0, {"[thumbnail]", "100Kb", "250Kb"}, "[thumbnail]"},
            {{}, 0, {"[thumbnail]"}, "[thumbnail]"},
            {{100, 250}, 300, {"[thumbnail]", "100Kb", "250Kb"}, QString()}, // current size no longer stored
    };
    for (const Case& c : cases) {
        CImagePreviewDlg dlg(c.sizes, c.current);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), "Image Preview");
        EXPECT_EQ(dlg.findChild<QLabel*>()->text(), "Size to use for previews");
        EXPECT_EQ(Entries(dlg), c.entries);
        EXPECT_EQ(Selected(dlg), c.selected);
        EXPECT_EQ(OkButton(dlg)->isEnabled(), !c.selected.isEmpty());
    }
}

TEST(ImagePreviewDlg, SelectingEnablesOkAndOkGivesTheSize) {
    CImagePreviewDlg dlg({100, 250}, 300);
    dlg.show();
    ASSERT_FALSE(OkButton(dlg)->isEnabled());
    QTest::mouseClick(dlg.SizeList()->viewport(), Qt::LeftButton, {}, CentreOf(dlg, 2));
    ASSERT_TRUE(OkButton(dlg)->isEnabled());
    EXPECT_EQ(dlg.GetChosenSize(), 0); // nothing chosen before OK
    QTest::mouseClick(OkButton(dlg), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetChosenSize(), 250);
}

TEST(ImagePreviewDlg, DoubleClickActsAsOk) {
    CImagePreviewDlg dlg({100, 250}, 250);
    dlg.show();
    DoubleClickRow(dlg, 1);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.GetChosenSize(), 100);

    CImagePreviewDlg thumbnail({100}, 100);
    thumbnail.show();
    DoubleClickRow(thumbnail, 0);
    EXPECT_EQ(thumbnail.result(), QDialog::Accepted);
    EXPECT_EQ(thumbnail.GetChosenSize(), 0);
}

TEST(ImagePreviewDlg, CancelChoosesNothing) {
    CImagePreviewDlg dlg({100, 250}, 100);
    dlg.show();
    QTest::mouseClick(dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(dlg.GetChosenSize(), 0);
}
