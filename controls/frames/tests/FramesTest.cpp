// The screens' frame base, the button-list factory entry and the alpha
// toolbar's images.
#include "controls/frames/AlphaToolBar.h"
#include "controls/frames/ButtonListClass.h"
#include "controls/frames/ChildFrame.h"

#include "base/ui/NamedWidgets.h"
#include "controls/grid/GridCtrl.h"

#include <QAction>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class OrdersFrame : public CChildFrame {
public:
    int shown = 0;
    int hidden = 0;
    bool visibleWhenShown = false;
    int GetScreenMenuId() const override { return 115; }

protected:
    void OnScreenShown() override {
        ++shown;
        visibleWhenShown = isVisible();
    }
    void OnScreenHidden() override { ++hidden; }
};

// Writes a toolbar picture and its ids into the folder; the path to load.
QString WriteToolbar(const QTemporaryDir& dir, const QImage& strip, const QByteArray& ids) {
    const QString path = dir.filePath(QStringLiteral("toolbar"));
    EXPECT_TRUE(strip.save(path + QStringLiteral(".png")));
    QFile list(path + QStringLiteral(".ids"));
    EXPECT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(ids);
    return path;
}

} // namespace

TEST(ChildFrame, StartsHiddenAndCallsEachHookOnlyWhenTheStateChanges) {
    QWidget main;
    main.resize(400, 300);
    OrdersFrame frame;
    ASSERT_TRUE(frame.Create(&main, QRect(0, 0, 400, 300), 59648));
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(frame.parentWidget(), &main);
    EXPECT_FALSE(frame.isWindow());
    EXPECT_EQ(frame.GetDlgCtrlID(), 59648);

    frame.Hide(); // never shown: nothing
    EXPECT_EQ(frame.hidden, 0);
    frame.Show();
    frame.Show();
    EXPECT_EQ(frame.shown, 1);
    EXPECT_TRUE(frame.visibleWhenShown);
    frame.Hide();
    frame.Hide();
    EXPECT_EQ(frame.hidden, 1);
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(frame.GetScreenMenuId(), 115);
    EXPECT_EQ(CChildFrame().GetScreenMenuId(), 0);
}

// A screen whose contents leave a gap (a dock without a background) must
// not show there what the screen shown before it left on the window.
TEST(ChildFrame, PaintsItsWholeAreaWhereItsContentsLeaveGaps) {
    OrdersFrame frame;
    frame.resize(200, 100);
    frame.setCentralWidget(new QWidget);
    QPixmap target(200, 100);
    target.fill(Qt::magenta); // what an earlier screen left
    frame.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_NE(target.toImage().pixelColor(100, 50), QColor(Qt::magenta));
}

TEST(ButtonListClass, IsRegisteredOnlyAfterTheGridAndThenAnswersTrueAgain) {
    ASSERT_FALSE(IsNamedWidgetRegistered(kGridCtlClassName)); // this test's process starts without it
    EXPECT_FALSE(RegisterButtonListClass());
    EXPECT_FALSE(IsNamedWidgetRegistered(kButtonListCtlClassName));
    ASSERT_TRUE(RegisterGridCtlClass());
    EXPECT_TRUE(RegisterButtonListClass());
    EXPECT_TRUE(RegisterButtonListClass());
    QWidget dialog;
    QWidget* placed = CreateNamedWidget(kButtonListCtlClassName, &dialog);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(qobject_cast<CGridCtrl*>(placed), nullptr); // a plain area, not a grid
    EXPECT_EQ(placed->cursor().shape(), Qt::ArrowCursor);
}

TEST(AlphaToolBar, APictureWithoutAlphaTakesLightGreyAsTransparentInAllThreeLists) {
    // Two buttons of 3 x 2 pixels and a separator between them.
    const QRgb pixels[2][6] = {
            {qRgb(192, 192, 192), qRgb(128, 128, 128), qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(145, 145, 145),
             qRgb(200, 40, 40)},
            {qRgb(10, 20, 30), qRgb(192, 192, 192), qRgb(128, 128, 128), qRgb(192, 192, 192), qRgb(0, 0, 0),
             qRgb(255, 255, 255)},
    };
    QImage strip(6, 2, QImage::Format_RGB888);
    for (int button = 0; button < 2; ++button)
        for (int i = 0; i < 6; ++i)
            strip.setPixel(button * 3 + i % 3, i / 3, pixels[button][i]);
    QTemporaryDir dir;
    CAlphaToolBar toolbar;
    ASSERT_TRUE(toolbar.LoadAlphaToolBar(WriteToolbar(dir, strip, "32850 0 32851"), ALPHA_TOOLBAR_THREE_LISTS));
    EXPECT_EQ(toolbar.ColourDepth(), 24);
    ASSERT_EQ(toolbar.actions().size(), 3);
    EXPECT_TRUE(toolbar.actions()[1]->isSeparator());
    ASSERT_NE(toolbar.ActionFor(32851), nullptr);
    EXPECT_EQ(toolbar.iconSize(), QSize(3, 2));
    ASSERT_EQ(toolbar.NormalImages().size(), 2);
    ASSERT_EQ(toolbar.HotImages().size(), 2);
    ASSERT_EQ(toolbar.DisabledImages().size(), 2);

    struct Expected {
        int x, y;
        int alpha, normal, hot, disabled; // grey levels of the three images
    } first[] = {
            {0, 0, 0, -1, -1, -1},      // the mask colour: transparent everywhere
            {1, 0, 255, 128, 97, 180},  // mid grey
            {2, 0, 255, 0, 0, 0},       // black stays black
            {0, 1, 255, 255, 255, 255}, // white stays white
            {1, 1, 255, 145, 115, 192}, // its disabled grey is the mask colour, and shows
    };
    for (const Expected& e : first) {
        const QRgb normal = toolbar.NormalImages()[0].pixel(e.x, e.y);
        const QRgb hot = toolbar.HotImages()[0].pixel(e.x, e.y);
        const QRgb disabled = toolbar.DisabledImages()[0].pixel(e.x, e.y);
        EXPECT_EQ(qAlpha(normal), e.alpha) << e.x << "," << e.y;
        EXPECT_EQ(qAlpha(hot), e.alpha) << e.x << "," << e.y;
        EXPECT_EQ(qAlpha(disabled), e.alpha) << e.x << "," << e.y;
        if (e.alpha == 0)
            continue;
        EXPECT_EQ(normal, qRgb(e.normal, e.normal, e.normal)) << e.x << "," << e.y;
        EXPECT_EQ(hot, qRgb(e.hot, e.hot, e.hot)) << e.x << "," << e.y;
        EXPECT_EQ(disabled, qRgb(e.disabled, e.disabled, e.disabled)) << e.x << "," << e.y;
    }
    EXPECT_EQ(qAlpha(toolbar.HotImages()[1].pixel(1, 0)), 0);
    EXPECT_EQ(toolbar.HotImages()[1].pixel(0, 0),
              qRgb(CAlphaToolBar::HotChannel(10), CAlphaToolBar::HotChannel(20), CAlphaToolBar::HotChannel(30)));
}

TEST(AlphaToolBar, APictureWithAlphaKeepsItAndHasNoTransparentColour) {
    QImage strip(2, 1, QImage::Format_ARGB32);
    strip.setPixel(0, 0, qRgba(128, 128, 128, 100));
    strip.setPixel(1, 0, qRgba(192, 192, 192, 255));
    QTemporaryDir dir;
    CAlphaToolBar toolbar;
    ASSERT_TRUE(toolbar.LoadAlphaToolBar(WriteToolbar(dir, strip, "7\n"), ALPHA_TOOLBAR_THREE_LISTS));
    EXPECT_EQ(toolbar.ColourDepth(), 32);
    EXPECT_EQ(toolbar.HotImages()[0].pixel(0, 0), qRgba(97, 97, 97, 100));
    EXPECT_EQ(toolbar.DisabledImages()[0].pixel(0, 0), qRgba(180, 180, 180, 100));
    EXPECT_EQ(toolbar.NormalImages()[0].pixel(1, 0), qRgba(192, 192, 192, 255));

    // With the normal images only, neither hot nor disabled ones are made.
    ASSERT_TRUE(toolbar.LoadAlphaToolBar(dir.filePath(QStringLiteral("toolbar")), ALPHA_TOOLBAR_NORMAL_ONLY));
    EXPECT_EQ(toolbar.ColourDepth(), 4);
    EXPECT_EQ(toolbar.NormalImages().size(), 1);
    EXPECT_TRUE(toolbar.HotImages().isEmpty());
}

TEST(AlphaToolBar, AResourceThatDoesNotReadLeavesTheToolbarAsItWas) {
    QTemporaryDir dir;
    CAlphaToolBar toolbar;
    const QString good = WriteToolbar(dir, QImage(4, 2, QImage::Format_RGB888), "1 2");
    ASSERT_TRUE(toolbar.LoadAlphaToolBar(good, ALPHA_TOOLBAR_THREE_LISTS));
    struct Case {
        const char* what;
        QByteArray ids;
        int width;
    } cases[] = {
            {"ids that are not numbers", "1 two", 4},
            {"separators only", "0 0", 4},
            {"a strip that is not whole images", "1 2 3", 4},
    };
    for (const Case& c : cases) {
        QTemporaryDir other;
        const QString path = WriteToolbar(other, QImage(c.width, 2, QImage::Format_RGB888), c.ids);
        EXPECT_FALSE(toolbar.LoadAlphaToolBar(path, ALPHA_TOOLBAR_THREE_LISTS)) << c.what;
    }
    EXPECT_FALSE(toolbar.LoadAlphaToolBar(dir.filePath(QStringLiteral("missing")), ALPHA_TOOLBAR_THREE_LISTS));
    EXPECT_FALSE(toolbar.LoadAlphaToolBar(116, ALPHA_TOOLBAR_THREE_LISTS)); // no such resource here
    EXPECT_EQ(toolbar.actions().size(), 2);
    EXPECT_EQ(toolbar.NormalImages().size(), 2);
}
