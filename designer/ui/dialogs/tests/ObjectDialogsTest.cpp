// The barcode, fill, new-template and properties dialogs offscreen, on
// objects made directly.
#include "base/errors/ErrorReport.h"
#include "controls/colour/ColourPicker.h"
#include "controls/lists/MenuList.h"
#include "designer/ui/dialogs/DesignEditBarcodeDlg.h"
#include "designer/ui/dialogs/DesignEditFillDlg.h"
#include "designer/ui/dialogs/DesignNewDlg.h"
#include "designer/ui/dialogs/DesignPropertiesDlg.h"
#include "templates/DesignKinds.h"
#include "templates/DesignTemplate.h"
#include "designer/ui/dialogs/tests/DialogControls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {} // namespace

// One dialog goes through two refused tries and then a good one, so a refusal must leave it usable
// and the barcode as it was. Nothing reaches the barcode before the accept() that succeeds.
TEST(BarcodeDialog, ALinearBarcodeIsWrittenAtOkAndRefusedDensitiesWriteNothing) {
    auto barcode = pmvImage::Barcode::make();
    barcode->setText(QStringLiteral("OLD"));
    CDesignEditBarcodeDlg dialog;
    dialog.SetBarcode(barcode);
    ASSERT_TRUE(dialog.Open());
    EXPECT_EQ(Control<CMenuList>(dialog, 3041)->GetCount(), 5);
    EXPECT_TRUE(Control<QLineEdit>(dialog, 3043)->isEnabled());
    EXPECT_TRUE(Control<QRadioButton>(dialog, 3416)->isEnabled());

    Control<CMenuList>(dialog, 3041)->setValue(pmvImage::Code128);
    Control<QLineEdit>(dialog, 3042)->setText(QStringLiteral("12345"));
    Control<QRadioButton>(dialog, 3417)->setChecked(true);
    Control<CColourPicker>(dialog, 3277)->Choose(pmvImage::kAutomaticColour);
    // Both lie above 32767. Cut to 16 bits, 70000 would become 4464 and look acceptable, and 40000
    // would turn negative, so the range has to be tested on the full number.
    for (const char* density : {"70000", "40000"}) {
        Control<QLineEdit>(dialog, 3043)->setText(QString::fromUtf8(density));
        // Made anew in each pass, so the count of 1 below stands for this refusal alone.
        ScopedReportCapture reports;
        dialog.accept();
        // A QDialog that has not been finished has the result 0, which is Rejected, so this shows
        // that accept() returned without completing the dialog.
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << density;
        ASSERT_EQ(reports.Count(), 1);
        EXPECT_TRUE(reports.Reports().front().text.contains(QStringLiteral("0 and 32767")));
        EXPECT_EQ(barcode->text(), QStringLiteral("OLD")); // nothing written
        EXPECT_EQ(barcode->density(), 0);
    }
    Control<QLineEdit>(dialog, 3043)->setText(QStringLiteral("20"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(barcode->symbology(), pmvImage::Code128);
    EXPECT_EQ(barcode->text(), QStringLiteral("12345"));
    EXPECT_EQ(barcode->density(), 20);
    EXPECT_EQ(barcode->colour(), 0u); // "Automatic" draws black
    EXPECT_EQ(barcode->alignment(), pmvImage::BarcodeRight);
}

TEST(BarcodeDialog, A2DBarcodeOffersOnlyQrCodeWithoutDensityOrAlignment) {
    auto qr = pmvImage::Barcode2D::make();
    CDesignEditBarcodeDlg dialog;
    dialog.SetBarcode2D(qr);
    ASSERT_TRUE(dialog.Open());
    auto* types = Control<CMenuList>(dialog, 3041);
    EXPECT_EQ(types->GetCount(), 1);
    EXPECT_EQ(types->GetCurSelText(), QStringLiteral("QR code"));
    EXPECT_FALSE(Control<QLineEdit>(dialog, 3043)->isEnabled());
    for (int id : {3415, 3416, 3417})
        EXPECT_FALSE(Control<QRadioButton>(dialog, id)->isEnabled());
    Control<QLineEdit>(dialog, 3042)->setText(QStringLiteral("https://example.com/order"));
    dialog.accept();
    EXPECT_EQ(qr->text(), QStringLiteral("https://example.com/order"));

    // Given neither kind of barcode, the dialog has nothing to edit and Open() answers false, so a
    // caller must set one first and test the result.
    CDesignEditBarcodeDlg none;
    EXPECT_FALSE(none.Open());
}

TEST(FillDialog, TheTypeEnablesTheSecondColourAndEmptyEditsTakeTheirDefaults) {
    auto fill = pmvImage::Fill::make();
    fill->setAngle(0.75);
    CDesignEditFillDlg dialog;
    dialog.SetFill(fill);
    ASSERT_TRUE(dialog.Open());
    // The fill keeps its angle as a fraction of a full turn, while the edit shows signed degrees:
    // 0.75 of 360 is 270, shown as 270 - 360 = -90.
    EXPECT_EQ(Control<QLineEdit>(dialog, 3792)->text(), QStringLiteral("-90"));
    for (int id : {3792, 3790, 3795})
        EXPECT_FALSE(Control<QWidget>(dialog, id)->isEnabled()) << id;
    auto* type = Control<CMenuList>(dialog, 3788);
    type->setValue(pmvImage::FillFountain);
    // The value is set first and the notification sent by hand after it, because the dialog
    // enables its controls on hearing of the change and needs the new type by then.
    emit type->notify(NMHDR{type, 3788, NM_CHANGED});
    for (int id : {3792, 3790, 3795, 3796})
        EXPECT_TRUE(Control<QWidget>(dialog, id)->isEnabled()) << id;

    // QLineEdit emits textEdited for key presses but not for setText() or clear(), so real keys
    // are needed to take the operator's path.
    for (int id : {3791, 3792}) { // emptied as the operator does it
        Control<QLineEdit>(dialog, id)->selectAll();
        QTest::keyClick(Control<QLineEdit>(dialog, id), Qt::Key_Backspace);
        EXPECT_TRUE(Control<QLineEdit>(dialog, id)->text().isEmpty()) << id;
    }
    Control<QLineEdit>(dialog, 3794)->setText(QStringLiteral("School colour"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(fill->type(), pmvImage::FillFountain);
    EXPECT_DOUBLE_EQ(fill->opacity(), 1.0);
    // An emptied angle does not fall back to the 0.75 the fill had: it becomes 0.875 of a turn,
    // which is 315 degrees or -45.
    EXPECT_DOUBLE_EQ(fill->angle(), 0.875);
    EXPECT_EQ(fill->namedValue(QStringLiteral("color1field")).bstrVal, QStringLiteral("School colour"));

    CDesignEditFillDlg none;
    EXPECT_FALSE(none.Open());
}

TEST(FillDialog, StepsShowTheUnitSignsWhichReadingIgnores) {
    auto fill = pmvImage::Fill::make();
    fill->setType(pmvImage::FillFountain);
    CDesignEditFillDlg dialog;
    dialog.SetFill(fill);
    ASSERT_TRUE(dialog.Open());
    const struct {
        int id;
        const char* typed;
        Qt::Key key;
        QString shown;
    } cases[] = {{3791, "49", Qt::Key_Up, QStringLiteral("50%")},
                 {3792, "44", Qt::Key_Up, QStringLiteral("+45\u00B0")},
                 {3792, "-44", Qt::Key_Down, QStringLiteral("-45\u00B0")}};
    // Each case enters a bare number and steps it by one; the edit then shows it with its unit,
    // and with a plus if the angle is positive. The angle edit is used twice, so only its last
    // value, -45, is left for accept().
    for (const auto& c : cases) {
        auto* edit = Control<QLineEdit>(dialog, c.id);
        edit->setText(QLatin1String(c.typed));
        QTest::keyClick(edit, c.key);
        EXPECT_EQ(edit->text(), c.shown) << c.typed;
    }
    dialog.accept();
    // Reading drops the unit signs again: 50% gives 0.5, and -45 degrees gives 315 / 360 = 0.875.
    EXPECT_DOUBLE_EQ(fill->opacity(), 0.5);
    EXPECT_NEAR(fill->angle(), 0.875, 1e-6);
}

TEST(NewTemplateDialog, ItemAndOrderChooseTheirKindsAndCancelNone) {
    struct Case {
        int button;
        // Button 2 cancels and must leave the kind unset, not at some default number a caller
        // could take for a choice.
        std::optional<int> kind;
    } cases[] = {{4035, 11}, {4036, 12}, {2, std::nullopt}};
    for (const Case& c : cases) {
        CDesignNewDlg dialog;
        if (c.kind) {
            EXPECT_FALSE(Control<QPushButton>(dialog, c.button)->icon().isNull()) << "the picture of " << c.button;
        }
        Control<QPushButton>(dialog, c.button)->click();
        EXPECT_EQ(dialog.Kind(), c.kind) << c.button;
        EXPECT_EQ(dialog.result(), c.kind ? QDialog::Accepted : QDialog::Rejected);
    }
    // Ties the bare numbers in the table to the enumerators, so renumbering the kinds fails here.
    EXPECT_EQ(DesignKindOrderItemStrip, 11);
    EXPECT_EQ(DesignKindOrderHeader, 12);
}

TEST(PropertiesDialog, ClearedTextsAreStoredEmptyAndOnlyAChangeMarksTheTemplate) {
    auto design = CreateDesignTemplate(DesignKindOrderHeader);
    design->Description = QStringLiteral("Header");
    design->ItemTags = QStringLiteral("a;b");
    {
        // Accepting without an edit must not mark the template. The direct assignments above do
        // not mark it either, or the check below would fail.
        CDesignPropertiesDlg unchanged(*design);
        EXPECT_EQ(Control<QLineEdit>(unchanged, 3413)->text(), QStringLiteral("a;b"));
        unchanged.accept();
        EXPECT_FALSE(design->IsModified());
    }
    {
        CDesignPropertiesDlg cancelled(*design);
        // The edits are only a working copy until accept(), so a cleared description is dropped by
        // reject().
        Control<QLineEdit>(cancelled, 3091)->clear();
        cancelled.reject();
        EXPECT_EQ(design->Description, QStringLiteral("Header"));
    }
    CDesignPropertiesDlg dialog(*design);
    for (int id : {3091, 3092, 3093, 3376, 3413, 4123})
        Control<QLineEdit>(dialog, id)->clear();
    Control<QCheckBox>(dialog, 3402)->setChecked(true);
    dialog.accept();
    // Pointers to the template's own strings, so the loop reads what accept() stored there and not
    // what the edits show.
    for (const QString* text : {&design->Description, &design->Key, &design->PriceCode, &design->SizeCode,
                                &design->ItemTags, &design->DefaultItem})
        EXPECT_TRUE(text->isEmpty());
    EXPECT_TRUE(design->IsComponent());
    EXPECT_TRUE(design->IsModified());
}
