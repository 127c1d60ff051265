// A family package page on paper: the layout's size, each image kind built
// once, and the printed page against its golden picture.
#include "imaging/Composite.h"
#include "pages/PageRendering.h"
#include "pages/pack/PackPageFamily.h"
#include "pages/pack/tests/db/PackFixture.h"
#include "render/RenderDevices.h"

#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

namespace {

class PackPrintDb : public PackFixture {
protected:
    void SetUp() override {
        PackFixture::SetUp();
        SavePack(QStringLiteral("Duo"), 6, 4,
                 {{QStringLiteral("framed"), {}, {}, {}},
                  {QStringLiteral("three"),
                   Props({{"fill", Variant::FromI2(1)}, {"poses", Variant::FromBstr(QStringLiteral("3"))}}),
                   {},
                   {}},
                  {QStringLiteral("five"),
                   Props({{"fill", Variant::FromI2(1)}, {"poses", Variant::FromBstr(QStringLiteral("5"))}}),
                   {},
                   {}},
                  {QStringLiteral("name"), {}, {}, QStringLiteral("@layout")}});
        SavePlate(QStringLiteral("Gold"), 3, 4, {{QStringLiteral("hole"), {}, {}, {}}});
        Scan();
    }
};

TEST_F(PackPrintDb, AFamilyPageWithAPlatePrintsAtTheLayoutsSize) {
    CPackPageFamily page(&document, QStringLiteral("600"), ObjectRef{}, PackPose{QStringLiteral("7"), {}}, QString(),
                         Pack(QStringLiteral("Duo")), Plate(QStringLiteral("Gold")), OrderItemTexts{}, PurposeDefault);
    const pmvImage::MeasuredSize size = page.GetPageSize();
    EXPECT_EQ(size.units, pmvImage::UnitsInch);
    EXPECT_EQ(size.width, 6);
    EXPECT_EQ(size.height, 4);
    const auto preview = page.GetImage(PageImagePreview);
    ASSERT_TRUE(preview);
    EXPECT_EQ(page.GetImage(PageImagePreview), preview); // built once
    EXPECT_EQ(preview->key(), page.GetHash());
    EXPECT_EQ(page.GetObjects(), (ImageKeySet{QStringLiteral("751"), QStringLiteral("752"), QStringLiteral("753")}));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("family.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(150);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QSizeF(size.width, size.height), QPageSize::Inch));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        printer.setFullPage(true);
        QPainter painter(&printer);
        pmvImage::RenderTarget target(painter);
        ThePrinterDevice device(target, 0);
        RenderPageToDC(device, pmvImage::Rect{0, 0, printer.width(), printer.height()}, page, size,
                       fixtures::inches(3, 2, 6, 4), false);
    }
    const fixtures::ToolResult info = fixtures::runTool(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_EQ(info.exitCode, 0) << info.output.toStdString();
    EXPECT_TRUE(info.output.contains(QRegularExpression(QStringLiteral("Page size:\\s+432 x 288 pts"))))
            << info.output.toStdString();
    const fixtures::ToolResult converted = fixtures::runTool(
            QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("out"))});
    ASSERT_EQ(converted.exitCode, 0) << converted.output.toStdString();
    const QImage printed(dir.filePath(QStringLiteral("out.png")));
    const QString golden = QStringLiteral(QUENVAR_SOURCE_DIR "/pages/pack/tests/golden/family_page.png");
    if (fixtures::regenerateGolden())
        ASSERT_TRUE(printed.save(golden));
    EXPECT_LE(fixtures::shareOff(printed, QImage(golden), fixtures::kGoldenLevels), fixtures::kGoldenPixelShare);
}

} // namespace
