// What the barcode and text dialogs write, drawn at 300 dpi: barcodes that
// zbarimg reads, and a curved text unchanged by an OK without edits.
#include "controls/colour/ColourPicker.h"
#include "controls/lists/MenuList.h"
#include "designer/ui/dialogs/DesignEditBarcodeDlg.h"
#include "designer/ui/dialogs/DesignEditTextDlg.h"
#include "imaging/tests/RenderFixtures.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstring>

using namespace fixtures;

namespace {

constexpr double kPrintDpi = 300;

// Saves the image as a temporary PNG and returns what zbarimg prints, the symbol type and the data
// joined by a colon. If the image cannot be saved the result is empty, which no expected text
// matches.
QString Scan(const QImage& image) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("symbol.png"));
    if (!image.save(path))
        return QString();
    return runTool(QStringLiteral("zbarimg"), {QStringLiteral("--nodbus"), QStringLiteral("-q"), path})
            .output.trimmed();
}

// Looks the control up by its object name and returns null, without a test failure of its own,
// when there is none.
template <class T>
T* FindControl(QWidget& dialog, int id) {
    return dialog.findChild<T*>(QString::number(id));
}

// Returns void because the ASSERT macros need it. A failed one leaves only this function, and the
// caller goes on.
void SetThroughDialog(CDesignEditBarcodeDlg& dialog, int symbology, const QString& text) {
    ASSERT_TRUE(dialog.Open());
    FindControl<CMenuList>(dialog, 3041)->setValue(symbology);
    FindControl<QLineEdit>(dialog, 3042)->setText(text);
    FindControl<CColourPicker>(dialog, 3277)->Choose(pmvImage::kAutomaticColour);
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
}

// The mask limits the format to the face, so applying it leaves size and colour alone. A char16_t
// takes two bytes, hence the factor; the terminator is not copied, so the rest of the array must
// already be zero.
TextFormat Face(const char16_t* face) {
    TextFormat f;
    f.mask = TextFormat::MaskFace;
    std::memcpy(f.face, face, std::char_traits<char16_t>::length(face) * 2);
    return f;
}

} // namespace

// Each text fits its symbology: Interleaved 2 of 5 codes digits in pairs and gets eight of them,
// and Codabar's A and B are its start and stop characters, which the scanner reports with the
// data.
TEST(DialogRender, EveryBarcodeTypeSetThroughTheDialogScans) {
    struct Case {
        int symbology;
        const char* text;
        const char* read;
    } cases[] = {
            {Code39, "QUENVAR-42", "CODE-39:QUENVAR-42"},
            {ExtendedCode39, "Abc-12x", "CODE-39:A+B+C-12+X"}, // lower case as "+A" pairs
            {Code128, "Order 12345/b", "CODE-128:Order 12345/b"},
            {Interleaved2of5, "12345678", "I2/5:12345678"},
            {Codabar, "A40156B", "Codabar:A40156B"},
    };
    for (const Case& c : cases) {
        // The dialog writes into this same object on OK, so it can be put on a page and drawn
        // directly afterwards.
        auto barcode = Barcode::make();
        CDesignEditBarcodeDlg dialog;
        dialog.SetBarcode(barcode);
        SetThroughDialog(dialog, c.symbology, QString::fromUtf8(c.text));
        EXPECT_EQ(barcode->colour(), 0u); // "Automatic" draws black
        auto page = inchPage(4, 1.5);
        addChild(*page, barcode, inches(2, 0.75, 3.4, 0.9));
        EXPECT_EQ(Scan(renderPage(*page, kPrintDpi)).toStdString(), c.read) << c.text;
    }
    // The same dialog edits two-dimensional codes, handed over by a setter of their own.
    auto qr = Barcode2D::make();
    CDesignEditBarcodeDlg dialog;
    dialog.SetBarcode2D(qr);
    SetThroughDialog(dialog, QrCode, QStringLiteral("https://example.com/order?id=42"));
    auto page = inchPage(2, 2);
    addChild(*page, qr, inches(1, 1, 1.4, 1.2));
    EXPECT_EQ(Scan(renderPage(*page, kPrintDpi)).toStdString(), "QR-Code:https://example.com/order?id=42");
}

// The 16 characters split into "Smith " (0 to 5), "Jane " (6 to 10) and "Class" (11 to 15). Each
// run sets a different single attribute, so an OK that filled in the others would show up.
TEST(DialogRender, ACurvedTextOfThreeRunsSurvivesAnUnchangedOk) {
    auto curved = CurvedText::make();
    curved->setText(QStringLiteral("Smith Jane Class"));
    curved->setFormat(0, 6, Face(u"Liberation Sans"));
    TextFormat size;
    size.mask = TextFormat::MaskSize;
    size.size = 1.4;
    curved->setFormat(6, 5, size);
    TextFormat colour;
    colour.mask = TextFormat::MaskColour;
    colour.colour = 0x0000C0; // no run sets an opacity
    curved->setFormat(11, 5, colour);
    curved->setAlignment(1);
    SizeReference reference;
    reference.units = 2;
    reference.length = 0.22;
    curved->setSizeReference(reference);
    // Taken before the dialog opens, since OK writes to this same object.
    const std::vector<TextRun> before = curved->enumRuns();

    auto page = inchPage(3, 2);
    addChild(*page, curved, inches(1.5, 1.25, 2.6, 1.5));
    const QImage drawnBefore = renderPage(*page, kPrintDpi);
    {
        CDesignEditTextDlg dialog;
        dialog.SetCurvedText(curved, 0);
        dialog.accept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    const std::vector<TextRun> after = curved->enumRuns();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].start, before[i].start);
        EXPECT_EQ(after[i].length, before[i].length);
        // Compares every byte of the format, its mask included, so an attribute that was merely
        // added is noticed even if it draws the same.
        EXPECT_EQ(std::memcmp(&after[i].format, &before[i].format, sizeof(TextFormat)), 0) << "run " << i;
    }
    const QImage drawnAfter = renderPage(*page, kPrintDpi);
    EXPECT_TRUE(closeTo(drawnBefore, drawnAfter));

    const QString golden = QStringLiteral(QUENVAR_DESIGNER_GOLDEN "/curved-text-three-runs.png");
    // When regenerating, the picture just drawn is written first and then read back below, so such
    // a run compares the drawing with itself.
    if (regenerateGolden()) {
        ASSERT_TRUE(drawnAfter.convertToFormat(QImage::Format_RGB32).save(golden, "PNG"));
    }
    const QImage expected(golden);
    ASSERT_FALSE(expected.isNull()) << qPrintable(golden);
    // Small differences are allowed: the share of pixels that are off may reach kGoldenPixelShare.
    EXPECT_LE(shareOff(expected, drawnAfter.convertToFormat(QImage::Format_RGB32), kGoldenLevels), kGoldenPixelShare);
}
