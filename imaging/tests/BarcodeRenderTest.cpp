// Barcodes drawn at 300 dpi read back with zbarimg; a text a symbology
// cannot encode draws nothing and keeps the encoder's message.
#include "imaging/design/BarcodesFills.h"
#include "imaging/tests/RenderFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fixtures;
using namespace pmvImage;

namespace {

// Also sets the size of the scanned picture: a 4 x 1.5 inch page becomes 1200 x 450 pixels.
constexpr double kPrintDpi = 300;

// What zbarimg reads from the picture ("SYMBOLOGY:data" lines).
QString scan(const QImage& image) {
    // Removes the picture together with its directory on return, once the tool's output has been
    // taken.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("symbol.png"));
    // An empty result matches none of the expected readings, so a failed save shows up as a failed
    // comparison.
    if (!image.save(path))
        return QString();
    // The tool runs without D-Bus and without its statistics; trimming drops the final line break
    // so that the text can be compared exactly.
    return runTool(QStringLiteral("zbarimg"), {QStringLiteral("--nodbus"), QStringLiteral("-q"), path})
            .output.trimmed();
}

// Demands pure white everywhere, so even a faint smoothed edge counts as drawn.
bool blank(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

// One linear barcode and its expected reading. Density and alignment vary along with the
// symbology, so a failing case may be due to any of the three.
struct LinearCase {
    int symbology;
    const char* text;
    std::int16_t density;
    int alignment;
    const char* read; // as zbarimg reports it
};

} // namespace

TEST(BarcodeRender, ZbarimgReadsEverySymbologyDrawnAt300Dpi) {
    const LinearCase cases[] = {
            {Code39, "QUENVAR-42", 0, BarcodeLeft, "CODE-39:QUENVAR-42"},
            // zbarimg reports extended Code 39 in its pairs of Code 39
            // characters ("+A" is a lower-case a).
            {ExtendedCode39, "Abc-12x", 3, BarcodeCentre, "CODE-39:A+B+C-12+X"},
            {Code128, "Order 12345/b", 6, BarcodeRight, "CODE-128:Order 12345/b"},
            {Interleaved2of5, "12345678", 0, BarcodeLeft, "I2/5:12345678"},
            {Codabar, "A40156B", 2, BarcodeCentre, "Codabar:A40156B"},
    };
    for (const LinearCase& c : cases) {
        // A fresh page for each case leaves a single symbol for the scanner to report.
        auto page = inchPage(4, 1.5);
        auto barcode = Barcode::make();
        barcode->setSymbology(c.symbology);
        barcode->setText(QString::fromUtf8(c.text));
        barcode->setDensity(c.density);
        barcode->setAlignment(c.alignment);
        // Centred on the page, the box leaves 0.3 inches, or 90 pixels, of white on its left and
        // right, which scanners need as a quiet zone.
        addChild(*page, barcode, inches(2, 0.75, 3.4, 0.9));
        EXPECT_EQ(scan(renderPage(*page, kPrintDpi)).toStdString(), c.read) << c.text;
        EXPECT_TRUE(barcode->symbolMessage().isEmpty());
    }

    auto page = inchPage(2, 2);
    auto qr = Barcode2D::make();
    // The ö checks that text outside ASCII survives encoding and scanning.
    qr->setText(QStringLiteral("https://example.com/job?key=XCGX6NA2&name=Jöns"));
    // A dark colour other than black must still give enough contrast to scan.
    qr->setColour(0x00402000);
    // The box is wider than it is high, while a QR symbol is square, so the symbol must stay
    // readable in a box of another shape.
    addChild(*page, qr, inches(1, 1, 1.4, 1.2));
    EXPECT_EQ(scan(renderPage(*page, kPrintDpi)).toStdString(),
              "QR-Code:https://example.com/job?key=XCGX6NA2&name=Jöns");
}

TEST(BarcodeRender, TextTheSymbologyCannotEncodeDrawsNothingAndKeepsTheMessage) {
    // Each text breaks its symbology in its own way: a letter where only digits are allowed, a
    // character outside Codabar's set, and no text at all. The mended text has an even number of
    // digits for Interleaved 2 of 5, which encodes them in pairs.
    struct Case {
        int symbology;
        QString text;
        QString mended;
    } cases[] = {{Interleaved2of5, QStringLiteral("12A4"), QStringLiteral("1234")},
                 {Codabar, QStringLiteral("A12%B"), QStringLiteral("A12B")},
                 {Code39, QString(), QStringLiteral("12")}};
    for (const Case& c : cases) {
        auto page = inchPage(2, 1);
        auto barcode = Barcode::make();
        barcode->setSymbology(c.symbology);
        barcode->setText(c.text);
        addChild(*page, barcode, inches(1, 0.5, 1.8, 0.8));
        QImage image;
        // Assigned inside the macro so that the picture remains available for the blank check.
        EXPECT_NO_THROW(image = renderPage(*page, 100)) << qPrintable(c.text);
        EXPECT_TRUE(blank(image)) << qPrintable(c.text);
        EXPECT_FALSE(barcode->symbolMessage().isEmpty()) << qPrintable(c.text);
        // Mended text draws again and forgets the message.
        barcode->setText(c.mended);
        // The picture is not needed here; the message is examined after a new drawing, as in the
        // failing case above.
        renderPage(*page, 100);
        EXPECT_TRUE(barcode->symbolMessage().isEmpty());
    }
    auto page = inchPage(2, 2);
    auto qr = Barcode2D::make();
    qr->setText(QString(8000, QLatin1Char('x'))); // more than a QR code holds
    addChild(*page, qr, inches(1, 1, 1.5, 1.5));
    EXPECT_TRUE(blank(renderPage(*page, 100)));
    // Matches part of the encoder's own wording, so a change in that wording would fail here.
    EXPECT_TRUE(qr->symbolMessage().contains(QStringLiteral("too long"), Qt::CaseInsensitive))
            << qPrintable(qr->symbolMessage());
}
