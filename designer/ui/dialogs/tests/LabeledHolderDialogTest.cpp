// The labeled holder dialog offscreen on holders made directly.
#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "controls/owner/SepiaHueSwatch.h"
#include "designer/ui/dialogs/DesignEditAttributeDlg.h"
#include "imaging/design/Holders.h"
#include "designer/ui/dialogs/tests/DialogControls.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Takes the dialog's button box and its standard OK button. The callers use the result unchecked,
// so the dialog must have both.
QPushButton* OkButton(QWidget& dialog) {
    return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

// Erases the old text with a key of its own before typing, so an empty text leaves the edit empty.
// Real keys also raise textEdited, which setText does not.
void Type(QWidget& dialog, int id, const QString& text) {
    auto* edit = Control<QLineEdit>(dialog, id);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

TEST(LabeledHolderDialog, OpensWithWhatTheHolderCarries) {
    auto sepia = pmvImage::SepiaFilter::make();
    sepia->setProperty(pmvImage::SepiaHue, 200);
    sepia->setProperty(pmvImage::SepiaDensity, 2.0);
    sepia->setProperty(pmvImage::SepiaContrast, 0.2);
    struct Case {
        const char* name;
        std::shared_ptr<pmvImage::Filter> filter;
        int checked; // the box checked, 0 for none
        // The texts expected in 3269, 3516 and 3519. The hue is a plain number, while the other
        // two get a plus sign above zero: a density of 2.0 reads +20 and a contrast of 0.2 reads
        // +10. Without a filter the dialog falls back to 30, 0 and 0.
        const char *hue, *intensity, *contrast;
    };
    for (const Case& c :
         {Case{"no filter", nullptr, 0, "30", "0", "0"}, Case{"sepia 2.0 / 0.2", sepia, 3268, "200", "+20", "+10"}}) {
        auto holder = pmvImage::LabeledHolder::make();
        holder->setLabel(QStringLiteral("@folder"));
        holder->setFilter(c.filter);
        CDesignEditAttributeDlg dialog;
        dialog.SetObject(holder);
        ASSERT_TRUE(dialog.Open());
        EXPECT_EQ(Control<QLineEdit>(dialog, 3044)->text(), QStringLiteral("@folder"));
        // All three boxes are compared with the one id, so a second box left checked fails as
        // well, and 0 matches none of them.
        for (int id : {3267, 3268, 3276})
            EXPECT_EQ(Control<QCheckBox>(dialog, id)->isChecked(), id == c.checked) << c.name << id;
        EXPECT_EQ(Control<QLineEdit>(dialog, 3269)->text(), QLatin1String(c.hue)) << c.name;
        EXPECT_EQ(Control<QLineEdit>(dialog, 3516)->text(), QLatin1String(c.intensity)) << c.name;
        EXPECT_EQ(Control<QLineEdit>(dialog, 3519)->text(), QLatin1String(c.contrast)) << c.name;
        EXPECT_EQ(Control<QLineEdit>(dialog, 3269)->isEnabled(), c.checked == 3268) << c.name;
    }
    CDesignEditAttributeDlg none;
    EXPECT_FALSE(none.Open()) << "without a holder";
}

TEST(LabeledHolderDialog, TreatmentsExcludeEachOtherAndEnableTheirControls) {
    auto holder = pmvImage::LabeledHolder::make();
    holder->setLabel(QStringLiteral("x"));
    CDesignEditAttributeDlg dialog;
    dialog.SetObject(holder);
    ASSERT_TRUE(dialog.Open());
    struct Step {
        int click;
        // The state of the three boxes after the click, which also decides what is enabled: the
        // hue controls follow sepia, and 3373 and 3375 follow cross.
        bool blackWhite, sepia, cross;
    };
    // The steps share one dialog, so each click starts from the state the last one left. The first
    // three move the check from box to box. The fourth clicks 3276 again and clears it, so unlike
    // radio buttons the boxes may all be off.
    for (const Step& s : {Step{3267, true, false, false}, Step{3268, false, true, false},
                          Step{3276, false, false, true}, Step{3276, false, false, false}}) {
        Control<QCheckBox>(dialog, s.click)->click();
        EXPECT_EQ(Control<QCheckBox>(dialog, 3267)->isChecked(), s.blackWhite) << s.click;
        EXPECT_EQ(Control<QCheckBox>(dialog, 3268)->isChecked(), s.sepia) << s.click;
        EXPECT_EQ(Control<QCheckBox>(dialog, 3276)->isChecked(), s.cross) << s.click;
        for (int id : {3269, 3271, 3272})
            EXPECT_EQ(Control<QWidget>(dialog, id)->isEnabled(), s.sepia) << s.click << " " << id;
        for (int id : {3373, 3375})
            EXPECT_EQ(Control<QWidget>(dialog, id)->isEnabled(), s.cross) << s.click << " " << id;
        // Holds after every step, also the last one, where no treatment is chosen.
        EXPECT_TRUE(Control<QWidget>(dialog, 3516)->isEnabled());
    }
}

TEST(LabeledHolderDialog, TheLabelEnablesOk) {
    auto holder = pmvImage::LabeledHolder::make();
    holder->setLabel(QStringLiteral("@subject"));
    CDesignEditAttributeDlg dialog;
    dialog.SetObject(holder);
    ASSERT_TRUE(dialog.Open());
    EXPECT_TRUE(OkButton(dialog)->isEnabled());
    // The button follows the edit while it is typed in, not only at OK: an empty label disables it
    // and a single letter enables it again.
    Type(dialog, 3044, QString());
    EXPECT_FALSE(OkButton(dialog)->isEnabled());
    Type(dialog, 3044, QStringLiteral("a"));
    EXPECT_TRUE(OkButton(dialog)->isEnabled());
    dialog.reject();
    EXPECT_EQ(holder->label(), QStringLiteral("@subject")) << "Cancel writes nothing";
}

// Three dialogs work on one holder in turn, and each opens with what the one before wrote: black
// and white, then sepia, then no filter. The blocks cannot change places.
TEST(LabeledHolderDialog, OkWritesClampedFactorsTheReducedHueOrNoTreatment) {
    auto holder = pmvImage::LabeledHolder::make();
    holder->setLabel(QStringLiteral("@folder"));
    {
        CDesignEditAttributeDlg dialog;
        dialog.SetObject(holder);
        ASSERT_TRUE(dialog.Open());
        Control<QCheckBox>(dialog, 3267)->click();
        Type(dialog, 3516, QStringLiteral("55"));
        Type(dialog, 3519, QStringLiteral("30"));
        dialog.accept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        ASSERT_TRUE(dynamic_cast<pmvImage::BlackWhiteFilter*>(holder->filter().get()));
        // Both numbers typed lie past the limits. A contrast of 0.2 opens as +10, so 30 would be
        // 0.6 in proportion, but the filter gets 0.4. The 55 ends at 3.0.
        EXPECT_FLOAT_EQ(float(holder->filter()->property(pmvImage::BlackWhiteDensity)), 3.0f);
        EXPECT_FLOAT_EQ(float(holder->filter()->property(pmvImage::BlackWhiteContrast)), 0.4f);
    }
    {
        CDesignEditAttributeDlg dialog;
        dialog.SetObject(holder);
        ASSERT_TRUE(dialog.Open());
        Control<QCheckBox>(dialog, 3268)->click();
        Type(dialog, 3269, QStringLiteral("400"));
        // The hue is reduced by full circles, 400 - 360 = 40, and the swatch follows while the
        // number is typed, before OK. The filter then gets the same 40.
        EXPECT_EQ(Control<CSepiaHueSwatchCtl>(dialog, 3272)->GetHue(), 40);
        Type(dialog, 3044, QStringLiteral("@family"));
        dialog.accept();
        ASSERT_TRUE(dynamic_cast<pmvImage::SepiaFilter*>(holder->filter().get()));
        EXPECT_EQ(int(holder->filter()->property(pmvImage::SepiaHue)), 40);
        EXPECT_EQ(holder->label(), QStringLiteral("@family"));
        // OK writes the one label edit to both labels of the holder, so they cannot differ
        // afterwards.
        EXPECT_EQ(holder->secondLabel(), QStringLiteral("@family"));
    }
    {
        CDesignEditAttributeDlg dialog;
        dialog.SetObject(holder);
        ASSERT_TRUE(dialog.Open());
        Control<QCheckBox>(dialog, 3268)->click(); // clears sepia: no box left
        dialog.accept();
        // With no box checked the holder has no filter at all, rather than one with neutral
        // values.
        EXPECT_FALSE(holder->filter());
    }
}

// A listener of the holder that fails: writing the label raises.
class FailingObserver : public pmvImage::ImageObserver {
public:
    // Runs inside the call that changes the holder, so the exception passes out through setLabel
    // into the dialog's accept.
    void changed(pmvImage::IImage&) override { throw CMyException(E_FAIL, QStringLiteral("the holder is locked")); }
};

TEST(LabeledHolderDialog, AFailedWriteIsReportedAndTheDialogStaysOpen) {
    auto holder = pmvImage::LabeledHolder::make();
    holder->setLabel(QStringLiteral("@folder"));
    const auto observer = std::make_shared<FailingObserver>();
    // Added only after the first setLabel, which would otherwise raise here in the test itself.
    holder->addObserver(observer);
    CDesignEditAttributeDlg dialog;
    dialog.SetObject(holder);
    ASSERT_TRUE(dialog.Open());
    // The dialog must really be shown: one that never was is not visible either way, and the check
    // after accept would prove nothing.
    dialog.show();
    Type(dialog, 3044, QStringLiteral("@subject"));
    // Has to be in place before accept for the report to be counted.
    ScopedReportCapture reports;
    dialog.accept();
    EXPECT_EQ(reports.Count(), 1);
    EXPECT_TRUE(dialog.isVisible());
    // Nothing in the test catches the exception, so accept must do so itself, and it must write
    // the holder before it closes the dialog or sets the result.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.reject();
}

} // namespace
