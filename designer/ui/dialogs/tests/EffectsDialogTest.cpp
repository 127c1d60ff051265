// The effects sheet offscreen on effect sets made directly: what a page
// shows when it opens, the units and ranges, the changes it writes and the
// callback it runs.
#include "controls/colour/ColourPicker.h"
#include "controls/lists/MenuList.h"
#include "designer/ui/dialogs/DesignEffectsDlg.h"
#include "designer/ui/dialogs/tests/DialogControls.h"

#include <QCheckBox>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace pmvImage;

// The values are the indices that SetActivePage and Page take, and they follow the order of the
// captions in the tree, from Drop shadow at 0 to Outline at 3.
enum PageIndex : int { DropShadowPage, OuterGlowPage, InnerGlowPage, OutlinePage };

wcSliderButton* Edit(QWidget& page, int id) {
    return Control<wcSliderButton>(page, id);
}

// Types over the edit's text as the operator would; empty: erases it.
void Type(wcSliderButton* edit, const QString& text) {
    edit->selectAll();
    // keyClicks sends no key for an empty string and would leave the old text standing, so an
    // empty text is typed as Backspace on the selection.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

// Sets the list's value and then sends the NM_CHANGED record by hand, with the list's own id in
// it. The drop shadow test expects the two steps together to count as one change.
void ChooseUnit(QWidget& page, int unit) {
    CMenuList* list = Control<CMenuList>(page, 3774);
    list->setValue(unit);
    NMHDR record;
    record.hwndFrom = list;
    record.idFrom = 3774;
    record.code = NM_CHANGED;
    emit list->notify(record);
}

// Holds a dialog on the caller's set and counts the runs of its callback. The dialog writes into
// that set, so the set must outlive the sheet. The callback captures this, so a sheet must stay
// where it was made.
struct Sheet {
    explicit Sheet(CDesignEffects& set) : dialog(set, [this] { ++changes; }) {}
    // Returns the page rather than the dialog because the pages reuse control ids: 3771 and 3778
    // are on both the drop shadow and the outline page. A lookup must therefore start at the page
    // meant.
    QWidget& Show(int index) {
        dialog.show();
        dialog.SetActivePage(index);
        return *dialog.Page(index);
    }
    // Declared before the dialog so that it is already zero if the callback runs while the dialog
    // is being built, and still exists while the dialog is destroyed.
    int changes = 0;
    CDesignEffectsDlg dialog;
};

} // namespace

TEST(EffectsDialog, FourPagesInTheTree) {
    CDesignEffects set(TPmvFrame::Make(UnitsInch, 0, 0, 1, 1));
    Sheet sheet(set);
    EXPECT_EQ(sheet.dialog.windowTitle(), QStringLiteral("Effects"));
    QStringList captions;
    for (int i = 0; i < sheet.dialog.Tree()->topLevelItemCount(); ++i)
        captions << sheet.dialog.Tree()->topLevelItem(i)->text(0);
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Drop shadow"), QStringLiteral("Outer glow"),
                                     QStringLiteral("Inner glow"), QStringLiteral("Outline")}));
}

TEST(EffectsDialog, ARelativeObjectShowsRelativeUnitsAndSmallRanges) {
    CDesignEffects set(TPmvFrame::Make(UnitsAbstract, 0, 0, 0.3, 0.2));
    Sheet sheet(set);
    QWidget& page = sheet.Show(DropShadowPage);
    EXPECT_EQ(set.dropShadow.units, UnitsRelative) << "shown: the record takes code 2";
    EXPECT_EQ(set.outerGlow.units, UnitsAbstract) << "a page never shown leaves its record alone";
    EXPECT_EQ(sheet.changes, 0) << "opening is no change";
    EXPECT_EQ(Control<CMenuList>(page, 3774)->GetCount(), 1);
    EXPECT_EQ(Control<CMenuList>(page, 3774)->GetCurSelText(), QStringLiteral("relative"));
    // The frame's 0.3 in hundredths would be 30, so this range does not come from the object's
    // side, as it does for the inch object in the next test.
    EXPECT_EQ(Edit(page, 3777)->GetSliderMaximum(), 100);
    EXPECT_EQ(Edit(page, 3778)->GetSliderMaximum(), 10);
    EXPECT_EQ(Edit(page, 3779)->GetSliderMaximum(), 10);
    EXPECT_EQ(Edit(page, 3777)->text(), QStringLiteral("10"));
    EXPECT_FALSE(Edit(page, 3777)->isEnabled()) << "an effect that is off shows its controls disabled";
    EXPECT_TRUE(Control<QCheckBox>(page, 3771)->isEnabled());
}

TEST(EffectsDialog, UnitsRangesAndChangesOfTheDropShadow) {
    CDesignEffects set(TPmvFrame::Make(UnitsInch, 0, 0, 4, 6));
    set.dropShadow.on = true;
    Sheet sheet(set);
    QWidget& page = sheet.Show(DropShadowPage);
    // The frame's 6 inch side in hundredths of an inch gives 600 for the distance. Size and spread
    // reach a tenth of that, 60.
    EXPECT_EQ(Edit(page, 3777)->GetSliderMaximum(), 600);
    EXPECT_EQ(Edit(page, 3778)->GetSliderMaximum(), 60);
    EXPECT_EQ(Edit(page, 3779)->GetSliderMaximum(), 60);
    EXPECT_EQ(Edit(page, 3776)->text(), QStringLiteral("-45\u00B0"));
    EXPECT_EQ(Edit(page, 3775)->text(), QStringLiteral("50%"));

    ChooseUnit(page, UnitsMillimetre);
    EXPECT_EQ(Edit(page, 3777)->text(), QStringLiteral("40"));
    // The same 6 inches are 152.4 mm, and the edits now count tenths of a millimetre, which gives
    // 1524. The text 40 is likewise the 4.0 mm the record holds.
    EXPECT_EQ(Edit(page, 3777)->GetSliderMaximum(), 1524);
    EXPECT_EQ(set.dropShadow.units, UnitsMillimetre);
    EXPECT_FLOAT_EQ(set.dropShadow.distance, 4.0f);
    EXPECT_EQ(sheet.changes, 1);

    // Each row: the edit, the text typed, what the record then holds.
    const struct {
        int id;
        const char* text;
        // The scale depends on the edit: opacity is a fraction of 1, the angle is in turns, so -45
        // degrees is 315 / 360 = 0.875, and size and spread are in millimetres.
        float stored;
    } typed[] = {
            {3775, "", 0.5f},            // emptied: the opacity the page opened with
            {3775, "80", 0.8f},          //
            {3776, "190", 190 / 360.0f}, // past the end of the range: taken as typed, in turns
            {3776, "-45", 0.875f},       //
            {3778, "25", 2.5f},          // mm/10
            {3779, "999", 99.9f},        // beyond the slider: stored as it is
    };
    // The rows run in order on one open page, so each is typed over what the row before left. The
    // emptied opacity must come before 80, while the record still has its opening value.
    for (const auto& t : typed) {
        Type(Edit(page, t.id), QString::fromUtf8(t.text));
        // An id not named here is compared with the spread, so a row for another edit needs a
        // branch of its own.
        const float stored = t.id == 3775   ? set.dropShadow.opacity
                             : t.id == 3776 ? set.dropShadow.angle
                             : t.id == 3778 ? set.dropShadow.size
                                            : set.dropShadow.spread;
        EXPECT_FLOAT_EQ(stored, t.stored) << t.id << " " << t.text;
    }
    // The three channels differ, so swapped red and blue would show in the record.
    Control<CColourPicker>(page, 3772)->Choose(0x00112233);
    EXPECT_EQ(set.dropShadow.colour, 0x00112233u);
    // One change for the unit, six for the rows and one for the colour make at least eight. Only
    // this lower bound is checked, because the rows are typed key by key.
    EXPECT_GT(sheet.changes, 7);
}

TEST(EffectsDialog, OffDisablesAndOnRestoresTheValues) {
    CDesignEffects set(TPmvFrame::Make(UnitsInch, 0, 0, 1, 1));
    set.outline.on = true;
    set.outline.size = 0.05f;
    Sheet sheet(set);
    QWidget& page = sheet.Show(OutlinePage);
    QCheckBox* on = Control<QCheckBox>(page, 3771);
    on->click();
    EXPECT_FALSE(set.outline.on);
    EXPECT_FALSE(Edit(page, 3778)->isEnabled());
    EXPECT_FALSE(Control<CColourPicker>(page, 3772)->isEnabled());
    // The box itself must stay enabled, or an effect switched off could not be switched on again.
    EXPECT_TRUE(on->isEnabled());
    on->click();
    EXPECT_TRUE(set.outline.on);
    EXPECT_TRUE(Edit(page, 3778)->isEnabled());
    // The size outlives the time the effect was off: 0.05 inch is shown as 5 hundredths and is
    // written back unchanged.
    EXPECT_EQ(Edit(page, 3778)->text(), QStringLiteral("5"));
    EXPECT_FLOAT_EQ(set.outline.size, 0.05f);
}

TEST(EffectsDialog, AnAngleReopensWithinTheHalfTurn) {
    CDesignEffects set(TPmvFrame::Make(UnitsInch, 0, 0, 1, 1));
    set.dropShadow.angle = 190 / 360.0f;
    {
        Sheet sheet(set);
        // 190 degrees lies past the half turn, so the page shows 190 - 360 = -170. An angle above
        // zero gets a plus sign, as 0.125 turns does below with +45.
        EXPECT_EQ(Edit(sheet.Show(DropShadowPage), 3776)->text(), QStringLiteral("-170\u00B0"));
    }
    set.dropShadow.angle = 0.125f;
    // The first sheet is gone by now, so this one opens on the new angle instead of showing the
    // texts of the earlier page.
    Sheet sheet(set);
    EXPECT_EQ(Edit(sheet.Show(DropShadowPage), 3776)->text(), QStringLiteral("+45\u00B0"));
}
