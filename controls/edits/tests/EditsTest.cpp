// The up-down field and the slider button with its popup, offscreen with QTest.
#include "controls/edits/SliderButton.h"
#include "controls/edits/SliderPopup.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A window with the field under test and another field to leave to.
template <class Field>
class FieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&m_window);
        m_field = new Field;
        m_other = new QLineEdit;
        layout->addWidget(m_field);
        layout->addWidget(m_other);
        m_window.show();
        QApplication::setActiveWindow(&m_window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        m_field->setFocus();
    }

    // Replaces the text as typing does, then presses Enter.
    void TypeAndEnter(const QString& text) {
        m_field->selectAll();
        QTest::keyClicks(m_field, text);
        QTest::keyClick(m_field, Qt::Key_Return);
    }

    void Wheel(int delta) {
        QWheelEvent wheel(QPointF(5, 5), m_field->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_field, &wheel);
    }

    QWidget m_window;
    Field* m_field = nullptr;
    QLineEdit* m_other = nullptr;
};

using UpDownEditTest = FieldTest<CUpDownEdit>;
using SliderButtonTest = FieldTest<wcSliderButton>;

std::vector<std::pair<int, int>> Pairs(const QSignalSpy& spy) {
    std::vector<std::pair<int, int>> out;
    for (const QList<QVariant>& args : spy)
        out.emplace_back(args.at(0).toInt(), args.at(1).toInt());
    return out;
}

} // namespace

TEST_F(UpDownEditTest, WithoutWrapAroundTheEndsHoldAndEnterOrLeavingClamps) {
    m_field->SetRange(0, 100, 1);
    m_field->ShowValue(100);
    QTest::keyClick(m_field, Qt::Key_Up);
    EXPECT_EQ(m_field->text(), QStringLiteral("100"));
    EXPECT_FALSE(m_field->Step(1));

    TypeAndEnter(QStringLiteral("150"));
    EXPECT_EQ(m_field->text(), QStringLiteral("100"));

    m_field->selectAll();
    QTest::keyClicks(m_field, QStringLiteral("150"));
    EXPECT_EQ(m_field->text(), QStringLiteral("150")); // typing is left alone
    m_other->setFocus();
    EXPECT_EQ(m_field->text(), QStringLiteral("100"));

    // Shown from outside, a value out of range stays; an in-range one is reformatted.
    m_field->ShowValue(500);
    EXPECT_EQ(m_field->text(), QStringLiteral("500"));
    m_field->setText(QStringLiteral("150"));
    EXPECT_EQ(m_field->text(), QStringLiteral("150"));
    m_field->setText(QStringLiteral(" 007"));
    EXPECT_EQ(m_field->text(), QStringLiteral("7"));
}

TEST_F(UpDownEditTest, WithWrapAroundValuesComeRoundAndPositiveOnesShowTheirSign) {
    m_field->SetRange(-180, 179, 1);
    m_field->SetWrapAround(true);
    m_field->ShowValue(179);
    QTest::keyClick(m_field, Qt::Key_Up);
    EXPECT_EQ(m_field->text(), QStringLiteral("-180"));
    QTest::keyClick(m_field, Qt::Key_Down);
    EXPECT_EQ(m_field->text(), QStringLiteral("+179"));
    TypeAndEnter(QStringLiteral("200"));
    EXPECT_EQ(m_field->text(), QStringLiteral("-160"));

    struct Case {
        int value;
        const char* shown;
    } cases[] = {{5, "+5"}, {0, "0"}, {-5, "-5"}};
    for (const Case& c : cases)
        EXPECT_EQ(m_field->FormatValue(c.value), QLatin1String(c.shown));
}

TEST_F(UpDownEditTest, TypedSignsPointsAndOtherCharactersFollowTheRange) {
    struct Case {
        int minimum, maximum;
        QString before;
        QString typed;
        QString after;
    } cases[] = {
            {0, 100, QStringLiteral("12"), QStringLiteral("-"), QStringLiteral("12")}, // no negative values
            {-10, 0, QStringLiteral("-3"), QStringLiteral("+"), QStringLiteral("-3")}, // no positive values
            {-10, 10, QStringLiteral("3"), QStringLiteral("-"), QStringLiteral("-")},  // a sign starts anew
            {0, 100, QStringLiteral("12"), QStringLiteral("."), QString()},            // the point clears
            {0, 100, QStringLiteral("12"), QStringLiteral("a"), QStringLiteral("12")}, // refused
            {0, 100, QStringLiteral("12"), QStringLiteral("*"), QStringLiteral("13")}, // a step up
            {0, 100, QStringLiteral("12"), QStringLiteral("/"), QStringLiteral("11")}, // a step down
    };
    for (const Case& c : cases) {
        m_field->SetRange(c.minimum, c.maximum, 1);
        m_field->setText(c.before);
        m_field->end(false);
        QTest::keyClicks(m_field, c.typed);
        EXPECT_EQ(m_field->text(), c.after) << c.typed.toStdString() << " in " << c.minimum << ".." << c.maximum;
    }
}

TEST_F(UpDownEditTest, TheWheelStepsByWholeNotchesAndAPartialTurnOnlyReformats) {
    m_field->SetRange(0, 100, 1);
    m_field->setText(QStringLiteral("10"));
    Wheel(240);
    EXPECT_EQ(m_field->text(), QStringLiteral("12"));
    m_field->ShowValue(7);
    m_field->setText(QStringLiteral("  7 "));
    Wheel(60);
    EXPECT_EQ(m_field->text(), QStringLiteral("7"));
}

TEST_F(SliderButtonTest, TypedValuesInsideTheSliderRangeNotifyAndOthersDoNot) {
    m_field->SetDlgCtrlID(1301);
    m_field->SetRange(0, 100, false);
    QSignalSpy changed(m_field, &wcSliderButton::sliderChanged);
    m_field->selectAll();
    QTest::keyClicks(m_field, QStringLiteral("500"));
    const std::vector<std::pair<int, int>> expected{{5, 1301}, {50, 1301}};
    EXPECT_EQ(Pairs(changed), expected);
    EXPECT_EQ(m_field->GetSliderValue(), 50);
    EXPECT_EQ(m_field->GetInputState(), 1);

    // The state of typed texts ("." clears the field).
    m_field->SetRange(-10, 100, true);
    struct Case {
        const char* typed;
        int state;
    } cases[] = {{"+", 3}, {"-", 3}, {"42", 0}, {"-20", 1}, {".", 2}};
    for (const Case& c : cases) {
        m_field->selectAll();
        QTest::keyClicks(m_field, QString::fromLatin1(c.typed));
        EXPECT_EQ(m_field->GetInputState(), c.state) << c.typed << " shown as " << m_field->text().toStdString();
    }
}

TEST_F(SliderButtonTest, ThePopupOpensOnTheValueInRangeAndEscapeKeepsTheMovedValue) {
    m_field->SetDlgCtrlID(1302);
    m_field->SetRange(0, 100, false);
    m_field->setText(QStringLiteral("250"));
    m_field->OpenPopup(m_field->mapToGlobal(m_field->ButtonRect().center()).x(), false);
    EXPECT_EQ(m_field->text(), QStringLiteral("100"));
    ASSERT_NE(m_field->Popup(), nullptr);
    EXPECT_EQ(m_field->Popup()->Value(), 100);
    EXPECT_EQ(m_field->GetButtonState(), wcSliderButton::ButtonPushed);
    QTest::keyClick(m_field->Popup(), Qt::Key_Escape);
    QApplication::processEvents();

    QSignalSpy changed(m_field, &wcSliderButton::sliderChanged);
    QSignalSpy closed(m_field, &wcSliderButton::sliderClosed);
    m_field->setText(QStringLiteral("40"));
    m_field->setFocus();
    QTest::keyClick(m_field, Qt::Key_Period, Qt::ControlModifier);
    wcSliderPopup* popup = m_field->Popup();
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, Qt::Key_Right);
    QTest::keyClick(popup, Qt::Key_Right);
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_EQ(m_field->text(), QStringLiteral("42"));
    EXPECT_EQ(Pairs(closed), (std::vector<std::pair<int, int>>{{42, 1302}}));
    EXPECT_EQ(Pairs(changed).back(), std::make_pair(42, 1302));
    EXPECT_EQ(m_field->GetButtonState(), wcSliderButton::ButtonNormal);
    QApplication::processEvents();
    EXPECT_EQ(m_field->Popup(), nullptr); // deleted once closed
}

TEST_F(SliderButtonTest, APopupFromTheButtonStaysAfterAStillReleaseAndClosesAfterADrag) {
    m_field->SetRange(0, 100, true);
    m_field->setText(QStringLiteral("50"));
    QSignalSpy closed(m_field, &wcSliderButton::sliderClosed);
    QWidget* button = m_field->childAt(m_field->ButtonRect().center());
    ASSERT_NE(button, nullptr);
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    wcSliderPopup* popup = m_field->Popup();
    ASSERT_NE(popup, nullptr);
    const int thumbX = popup->TrackMargin() + popup->ThumbOffset(50);
    const int y = popup->height() / 2;

    // Let go without moving: the popup stays.
    QTest::mouseRelease(popup, Qt::LeftButton, {}, QPoint(thumbX, y));
    EXPECT_TRUE(popup->isVisible());
    // A click on the track sets the value and leaves it open.
    const int end = popup->TrackMargin() + popup->TrackLength();
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(end, y));
    EXPECT_EQ(m_field->text(), QStringLiteral("100"));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(closed.count(), 0);
    // A drag on the track closes it on the release.
    QTest::mousePress(popup, Qt::LeftButton, {}, QPoint(end, y));
    QMouseEvent drag(QEvent::MouseMove, QPoint(popup->TrackMargin(), y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(popup, &drag);
    QTest::mouseRelease(popup, Qt::LeftButton, {}, QPoint(popup->TrackMargin(), y));
    EXPECT_EQ(Pairs(closed), (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(m_field->text(), QStringLiteral("0"));

    // A click outside closes a popup that stayed open.
    m_field->OpenPopup(m_field->mapToGlobal(m_field->ButtonRect().center()).x(), true);
    QTest::mouseClick(m_field->Popup(), Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_EQ(closed.count(), 2);
}
