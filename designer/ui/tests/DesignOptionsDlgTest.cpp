// The designer's Options sheet offscreen: what "Automatic spacing" enables,
// a field that is no number, OK and Cancel.
#include "base/errors/ErrorReport.h"
#include "designer/DesignerSettings.h"
#include "designer/ui/DesignOptionsDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

// The settings are global and the dialog writes to them, so they are set to the defaults before
// and after each test.
class DesignOptions : public testing::Test {
protected:
    void SetUp() override { TheDesignerSettings() = DesignerSettings(); }
    void TearDown() override { TheDesignerSettings() = DesignerSettings(); }

    // A click on the box's indicator (a wide box ignores clicks past its text).
    static void Tick(QCheckBox* box) {
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
    }

    // Finds a control by its number, which is its object name. T may be a base class: QWidget is
    // enough to ask whether it is enabled, while setting text or an index needs the real type.
    template <class T>
    static T* Control(QWidget& dialog, int id) {
        T* control = dialog.findChild<T*>(QString::number(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
};

TEST_F(DesignOptions, AutomaticSpacingDisablesOnlyItsGroup) {
    // Set before the dialog is made, since it takes its starting state from the settings. With
    // both groups on manual, their fields start enabled.
    TheDesignerSettings().GridAbsoluteAuto = false;
    TheDesignerSettings().GridAbstractAuto = false;
    CDesignOptionsDlg dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Options");
    const int layouts[] = {3284, 3285, 3282};
    const int designs[] = {3280, 3281, 3278};
    for (int id : layouts)
        EXPECT_TRUE(Control<QWidget>(dialog, id)->isEnabled()) << id;

    // 3283 is the check box of the layouts group and 3279 that of the designs group. Ticking the
    // first must leave the other group's fields and its box alone.
    Tick(Control<QCheckBox>(dialog, 3283));
    for (int id : layouts)
        EXPECT_FALSE(Control<QWidget>(dialog, id)->isEnabled()) << id;
    for (int id : designs)
        EXPECT_TRUE(Control<QWidget>(dialog, id)->isEnabled()) << id;
    EXPECT_TRUE(Control<QWidget>(dialog, 3279)->isEnabled());
    Tick(Control<QCheckBox>(dialog, 3283));
    for (int id : layouts)
        EXPECT_TRUE(Control<QWidget>(dialog, id)->isEnabled()) << id;
}

TEST_F(DesignOptions, OkWritesTheSettingsAndANonNumberKeepsThePageOpen) {
    CDesignOptionsDlg dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::setActiveWindow(&dialog);
    // The defaults: both groups automatic, their fields disabled.
    EXPECT_FALSE(Control<QWidget>(dialog, 3284)->isEnabled());
    // Switches the group to manual, so its spacing field counts and the text in it is checked on
    // OK.
    Tick(Control<QCheckBox>(dialog, 3283));
    Control<QLineEdit>(dialog, 3284)->setText("abc");
    {
        ScopedReportCapture reports;
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(reports.Count(), 1);
        EXPECT_EQ(reports.Reports().front().text, "Please enter a number.");
    }
    // The box is already cleared on the sheet, yet the setting still holds its default: a refused
    // OK does not write it.
    EXPECT_TRUE(TheDesignerSettings().GridAbsoluteAuto);
    for (const char* text : {"nan", "inf"}) {
        ScopedReportCapture reports;
        Control<QLineEdit>(dialog, 3284)->setText(text);
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible()) << text;
    }

    Control<QLineEdit>(dialog, 3284)->setText("2.5");
    Control<QComboBox>(dialog, 3285)->setCurrentIndex(GridAbsoluteInCentimetres);
    Control<QLineEdit>(dialog, 3282)->setText("5");
    // The same dialog accepts once the field holds a number, so the earlier refusals leave it
    // usable.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const DesignerSettings& s = TheDesignerSettings();
    EXPECT_FALSE(s.GridAbsoluteAuto);
    EXPECT_FLOAT_EQ(s.GridAbsoluteSpacing, 2.5f);
    EXPECT_EQ(s.GridAbsoluteUnits, GridAbsoluteInCentimetres);
    EXPECT_EQ(s.GridAbsoluteSubdivisions, 5);
    // The other group was not touched and must come through OK with its defaults.
    EXPECT_TRUE(s.GridAbstractAuto);
    EXPECT_EQ(s.GridAbstractSubdivisions, 2);
}

TEST_F(DesignOptions, CancelChangesNothing) {
    CDesignOptionsDlg dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Changes the box, the spacing and the units of the designs group, so that a value written
    // before OK would differ from the defaults.
    Tick(Control<QCheckBox>(dialog, 3279));
    Control<QLineEdit>(dialog, 3280)->setText("7");
    Control<QComboBox>(dialog, 3281)->setCurrentIndex(GridAbstractInPercent);
    dialog.reject();
    // A fresh object supplies the expected values, so the test holds even if the defaults change.
    const DesignerSettings defaults;
    const DesignerSettings& s = TheDesignerSettings();
    EXPECT_EQ(s.GridAbstractAuto, defaults.GridAbstractAuto);
    EXPECT_FLOAT_EQ(s.GridAbstractSpacing, defaults.GridAbstractSpacing);
    EXPECT_EQ(s.GridAbstractUnits, defaults.GridAbstractUnits);
}

} // namespace
