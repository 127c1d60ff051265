// The hole dialog offscreen on holders made directly.
#include "controls/owner/SepiaHueSwatch.h"
#include "designer/ui/dialogs/DesignEditHolderDlg.h"
#include "imaging/design/Holders.h"
#include "imaging/persistence/Variant.h"
#include "designer/ui/dialogs/tests/DialogControls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {} // namespace

TEST(HolderDialog, OutsideAPackLayoutTheImageIsChosenAndTheDesignChoicesDisabled) {
    auto hole = pmvImage::Holder::make();
    // The hole carries a folder fill on purpose: HoleImageOnly must override it, so that 3266 is
    // checked and the two other choices are disabled.
    hole->setNamedValue(QStringLiteral("fill"), Variant::FromI2(designer::HoleFillFolder));
    auto sepia = pmvImage::SepiaFilter::make();
    sepia->setProperty(pmvImage::SepiaHue, 200);
    sepia->setProperty(pmvImage::SepiaDensity, 1);
    hole->setFilter(sepia);
    CDesignEditHolderDlg dialog;
    dialog.SetHole(hole, designer::HoleImageOnly);
    ASSERT_TRUE(dialog.Open());
    EXPECT_TRUE(Control<QRadioButton>(dialog, 3266)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(dialog, 3265)->isEnabled());
    EXPECT_FALSE(Control<QRadioButton>(dialog, 3510)->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(dialog, 3268)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(dialog, 3269)->text(), QStringLiteral("200"));
    EXPECT_EQ(Control<CSepiaHueSwatchCtl>(dialog, 3272)->GetHue(), 200);
    EXPECT_TRUE(Control<QLineEdit>(dialog, 3269)->isEnabled());

    // Black and white clears sepia and disables the hue.
    Control<QCheckBox>(dialog, 3267)->click();
    EXPECT_FALSE(Control<QCheckBox>(dialog, 3268)->isChecked());
    EXPECT_FALSE(Control<QLineEdit>(dialog, 3269)->isEnabled());
    // 3516 stays in use under black and white, while the hue edit 3269 belongs to sepia alone.
    EXPECT_TRUE(Control<QLineEdit>(dialog, 3516)->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>(dialog, 3373)->isEnabled());

    Control<QLineEdit>(dialog, 3513)->setText(QStringLiteral("A;B"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // OK replaces the hole's sepia filter with one of another class, which the cast tells apart:
    // it gives null for any filter that is not black and white.
    EXPECT_TRUE(dynamic_cast<pmvImage::BlackWhiteFilter*>(hole->filter().get()));
    // One edit fills two named values. The semicolon typed between the entries becomes a tab in
    // "poses", while "^label" keeps the text exactly as typed.
    EXPECT_EQ(hole->namedValue(QStringLiteral("poses")).bstrVal, QStringLiteral("A\tB"));
    EXPECT_EQ(hole->namedValue(QStringLiteral("^label")).bstrVal, QStringLiteral("A;B"));
}

TEST(HolderDialog, APackLayoutHoleKeepsItsFillAndCancelWritesNothing) {
    auto hole = pmvImage::Holder::make();
    hole->setNamedValue(QStringLiteral("fill"), Variant::FromI2(designer::HoleFillNamedDesign));
    hole->setNamedValue(QStringLiteral("item"), Variant::FromBstr(QStringLiteral("Blue")));
    CDesignEditHolderDlg dialog;
    // With HoleAnyFill the stored fill decides the choice: the named design checks 3510 and
    // enables its edit 3511, and the black and white box is disabled.
    dialog.SetHole(hole, designer::HoleAnyFill);
    ASSERT_TRUE(dialog.Open());
    EXPECT_TRUE(Control<QRadioButton>(dialog, 3510)->isChecked());
    EXPECT_TRUE(Control<QLineEdit>(dialog, 3511)->isEnabled());
    EXPECT_FALSE(Control<QCheckBox>(dialog, 3267)->isEnabled());
    // The click changes the dialog's controls at once, but the hole is not touched. After reject
    // it must still hold the named design fill.
    Control<QRadioButton>(dialog, 3265)->click();
    EXPECT_FALSE(Control<QLineEdit>(dialog, 3511)->isEnabled());
    dialog.reject();
    EXPECT_EQ(pmvImage::variantInt(hole->namedValue(QStringLiteral("fill"))), designer::HoleFillNamedDesign);

    // SetHole has to come before Open. Without a hole Open returns false, which is why the tests
    // assert its result before they look up controls.
    CDesignEditHolderDlg none;
    EXPECT_FALSE(none.Open());
}
