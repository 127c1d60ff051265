// The owner-drawn area and the hue swatch, offscreen with QTest; the
// dialog pictures' grey mapping.
#include "base/ui/NamedWidgets.h"
#include "controls/owner/DialogBitmap.h"
#include "controls/owner/OwnerCtl.h"
#include "controls/owner/SepiaHueSwatch.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// An owner that ignores clicks, records what reaches it and paints by throwing.
class IgnoringOwner : public COwnerCtlOwner {
public:
    explicit IgnoringOwner(std::vector<std::string>& log) : m_log(log) {}
    void Paint(COwnerCtl&, QPainter&, const QRect&, const QRect&) override { throw std::runtime_error("paint"); }
    void OnLButtonDown(COwnerCtl&, QMouseEvent&) override { m_log.push_back("owner down"); }
    void OnLButtonUp(COwnerCtl&, QMouseEvent&) override { m_log.push_back("owner up"); }
    void OnRButtonDown(COwnerCtl&, QMouseEvent&) override { m_log.push_back("owner right down"); }
    void OnRButtonUp(COwnerCtl&, QMouseEvent&) override { m_log.push_back("owner right up"); }

private:
    std::vector<std::string>& m_log;
};

// A control without owner that counts its paints.
class CountingCtl : public COwnerCtl {
public:
    int paints = 0;
    bool subclassed = false;
    void OnDraw(QPainter& painter, const QRect& client, const QRect&) override {
        ++paints;
        painter.fillRect(client, Qt::white);
    }

protected:
    void OnSubclassed() override { subclassed = true; }
};

// A mouse move with the buttons held (QTest moves only the cursor).
void MoveMouse(QWidget& widget, const QPoint& pos, Qt::MouseButtons buttons) {
    QMouseEvent move(QEvent::MouseMove, pos, widget.mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

void ShowAndWait(QWidget& widget) {
    widget.resize(160, 40);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

} // namespace

TEST(OwnerCtl, ButtonsNotifyBeforeTheOwnerEvenWhenItIgnoresThemAndAFailingPaintIsDropped) {
    std::vector<std::string> log;
    IgnoringOwner owner(log);
    COwnerCtl ctl(&owner);
    QObject::connect(&ctl, &COwnerCtl::notify, [&log](int code) { log.push_back(std::to_string(code)); });
    ShowAndWait(ctl);

    QTest::mouseClick(&ctl, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(&ctl, Qt::RightButton, {}, QPoint(10, 10));
    const std::vector<std::string> expected{"-2", "owner down",       "-3", "owner up",
                                            "-5", "owner right down", "-6", "owner right up"};
    EXPECT_EQ(log, expected);
    EXPECT_NO_THROW(ctl.grab());
}

TEST(OwnerCtl, TwoDelayedRedrawsLeaveOneTimerAndAPaintCancelsIt) {
    CountingCtl ctl;
    ShowAndWait(ctl);
    QApplication::processEvents();
    ctl.paints = 0;

    // The second delay is long enough that a loaded machine's slow wait
    // still ends before it.
    ctl.RedrawLater(40);
    ctl.RedrawLater(1000); // replaces the first
    QTest::qWait(150);
    EXPECT_EQ(ctl.paints, 0);
    EXPECT_TRUE(ctl.IsRedrawPending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ctl.paints == 1; }, 60000));
    EXPECT_FALSE(ctl.IsRedrawPending());

    ctl.RedrawLater(60);
    ctl.repaint();
    EXPECT_FALSE(ctl.IsRedrawPending());
    EXPECT_EQ(ctl.paints, 2);
    QTest::qWait(150);
    EXPECT_EQ(ctl.paints, 2);
}

TEST(OwnerCtl, TakesAPlaceholdersPlaceAndIsMadeByItsNames) {
    QWidget dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* placeholder = new QLabel(&dialog);
    layout->addWidget(placeholder);
    auto* ctl = new CountingCtl;
    ASSERT_TRUE(ctl->SubclassItem(placeholder, 1042));
    EXPECT_TRUE(ctl->subclassed);
    EXPECT_EQ(ctl->parentWidget(), &dialog);
    EXPECT_EQ(layout->indexOf(ctl), 0);
    EXPECT_EQ(ctl->GetDlgCtrlID(), 1042);
    EXPECT_FALSE(COwnerCtl().SubclassItem(nullptr, 1));

    for (const QString& name : {kOwnerCtlClassName, kOwnerCellCtlClassName}) {
        EXPECT_TRUE(name == kOwnerCtlClassName ? RegisterOwnerCtlClass() : RegisterOwnerCellClass());
        EXPECT_TRUE(name == kOwnerCtlClassName ? RegisterOwnerCtlClass() : RegisterOwnerCellClass());
        EXPECT_NE(qobject_cast<COwnerCtl*>(CreateNamedWidget(name, &dialog)), nullptr) << name.toStdString();
    }
}

TEST(SepiaHueSwatch, DraggingPicksHuesWithinTheBandAndTheCurrentHueSignalsNothing) {
    CSepiaHueSwatchCtl swatch;
    swatch.SetDlgCtrlID(1200);
    ShowAndWait(swatch);
    QSignalSpy spy(&swatch, &CSepiaHueSwatchCtl::hueChanged);
    swatch.SetHue(180);

    QTest::mousePress(&swatch, Qt::LeftButton, {}, QPoint(80, 20));
    MoveMouse(swatch, QPoint(-500, 20), Qt::LeftButton);
    EXPECT_EQ(swatch.GetHue(), 0);
    MoveMouse(swatch, QPoint(900, 20), Qt::LeftButton);
    EXPECT_EQ(swatch.GetHue(), 359);
    QTest::mouseRelease(&swatch, Qt::LeftButton, {}, QPoint(900, 20));
    ASSERT_EQ(spy.count(), 3); // 80 gave another hue, then 0 and 359
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1200);

    // A move without the button picks nothing; a click at the current hue
    // changes nothing.
    MoveMouse(swatch, QPoint(10, 20), Qt::NoButton);
    EXPECT_EQ(swatch.GetHue(), 359);
    spy.clear();
    QTest::mouseClick(&swatch, Qt::LeftButton, {}, QPoint(900, 20));
    EXPECT_EQ(spy.count(), 0);
}

TEST(SepiaHueSwatch, TheBandIsRedAtBothEndsAndGreyWhileDisabled) {
    CSepiaHueSwatchCtl swatch;
    ShowAndWait(swatch);
    swatch.SetHue(200); // the marker stays clear of both ends
    auto bandPixel = [&](const QImage& image, int x) { return image.pixelColor(x, image.height() / 2); };

    const QImage enabled = swatch.grab().toImage();
    for (int x : {3, enabled.width() - 4}) {
        const QColor c = bandPixel(enabled, x);
        EXPECT_GT(c.red(), c.green()) << x;
        EXPECT_GT(c.red(), c.blue()) << x;
    }

    swatch.setEnabled(false);
    const QImage disabled = swatch.grab().toImage();
    for (int x = 3; x < disabled.width() - 3; x += 7) {
        const QColor c = bandPixel(disabled, x);
        EXPECT_TRUE(c.red() == c.green() && c.green() == c.blue()) << x;
    }
    swatch.setEnabled(true);
    EXPECT_EQ(swatch.grab().toImage(), enabled);
}

TEST(DialogBitmap, TheThreeGreysTakeThePalettesColoursAndTheRestStays) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    QImage picture(5, 1, QImage::Format_ARGB32);
    const QRgb source[] = {qRgb(128, 128, 128), qRgb(192, 192, 192), qRgb(223, 223, 223), qRgb(10, 20, 30),
                           qRgba(192, 192, 192, 0)};
    for (int x = 0; x < 5; ++x)
        picture.setPixel(x, 0, source[x]);
    ASSERT_TRUE(picture.save(path));

    QPalette palette;
    palette.setColor(QPalette::Dark, QColor(1, 2, 3));
    palette.setColor(QPalette::Button, QColor(40, 50, 60));
    palette.setColor(QPalette::Midlight, QColor(200, 210, 220));
    const QImage loaded = LoadDialogBitmap(path, palette).toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb expected[] = {qRgb(1, 2, 3), qRgb(40, 50, 60), qRgb(200, 210, 220), qRgb(10, 20, 30)};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(loaded.pixel(x, 0), expected[x]) << x;
    EXPECT_EQ(qAlpha(loaded.pixel(4, 0)), 0); // a transparent pixel stays transparent
    EXPECT_TRUE(LoadDialogBitmap(dir.filePath(QStringLiteral("missing.png")), palette).isNull());
}
