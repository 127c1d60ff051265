// The order header and item strip pages over the seeded orders, with
// templates saved into a folder of the test's own: the header's text lists
// the order's items and prints as its golden picture; the strip prints a
// repeated region as it stands; hashes, sizes and the order of the sources.
#include "base/errors/Exception.h"
#include "imaging/design/Holders.h"
#include "imaging/design/Text.h"
#include "pages/FinalImages.h"
#include "imaging/tests/RenderFixtures.h"
#include "pages/OrderPages.h"
#include "pages/PageRendering.h"
#include "pages/tests/db/PagesFixture.h"
#include "render/RenderDevices.h"
#include "render/tests/FakeSource.h"
#include "templates/DesignKinds.h"
#include "templates/Designs.h"

#include <QPainter>
#include <QPrinter>

namespace {

// The brackets mark a region repeated for each item, and what follows the "|" goes between the
// items. Order 3 therefore gives "Alpha x1\rBeta x2\rGamma x3", with no break after the last one.
const QString kListText = QStringLiteral("Order @key\r[@item:packagename x@item:copies|\r]");

class OrderPagesDb : public PagesFixture {
protected:
    // The templates are saved before their folder is added. The two checks at the end prove that
    // each is found under its file name and in the list of its own kind, so a later failure is not
    // just a template that was never found.
    void SetUp() override {
        PagesFixture::SetUp();
        ASSERT_TRUE(m_templates.isValid());
        SaveTemplate(DesignKindOrderHeader, "Header", pmvImage::UnitsInch, 4, 3, kListText);
        SaveTemplate(DesignKindOrderHeader, "Other", pmvImage::UnitsInch, 4, 3, kListText);
        SaveTemplate(DesignKindOrderHeader, "A4", pmvImage::UnitsMillimetre, 210, 297, QStringLiteral("@key"));
        SaveTemplate(DesignKindOrderItemStrip, "Strip", pmvImage::UnitsInch, 4, 1, kListText);
        SaveTemplate(DesignKindOrderHeader, "Pictures", pmvImage::UnitsInch, 4, 3, QStringLiteral("@key"), 2);
        designs.AddFolders({m_templates.path()});
        ASSERT_TRUE(designs.OrderHeaders().Contains(QStringLiteral("Header")));
        ASSERT_TRUE(designs.OrderItemStrips().Contains(QStringLiteral("Strip")));
    }

    // A template of the kind with one text over the page.
    // holes: image holes for the items 1 to holes ("index").
    void SaveTemplate(std::int32_t kind, const char* name, std::int32_t units, double width, double height,
                      const QString& text, int holes = 0) {
        auto design = NewDesignTemplate(kind);
        design->Description = QString::fromLatin1(name) + QStringLiteral(" design");
        const auto image = design->GetImage(true);
        pmvImage::MeasuredSize size;
        size.units = units;
        size.width = width;
        size.height = height;
        image->setSize(size);
        auto textObject = pmvImage::Text::make();
        textObject->insertFormat(fixtures::faceFormat(u"Liberation Sans"));
        textObject->setText(text);
        // The text goes in before any hole, and TextOf relies on that when it reads child 0. Its
        // frame is centred and takes nine tenths of the page each way.
        image->addChild(QString(), QStringLiteral("list"),
                        pmvImage::TPmvFrame::Make(units, width / 2, height / 2, width * 0.9, height * 0.9),
                        pmvImage::ClipRecord(), textObject);
        // A hole's index says which item's picture it takes, counting from 1 and stored as text.
        // The holes are centred at 1, 2 and so on along the width and are 0.8 wide, so they do not
        // overlap.
        for (int i = 1; i <= holes; ++i) {
            auto hole = pmvImage::Holder::make();
            hole->setNamedValue(QStringLiteral("index"), Variant::FromBstr(QString::number(i)));
            image->addChild(QString(), QString(), pmvImage::TPmvFrame::Make(units, i, 1, 0.8, 0.8),
                            pmvImage::ClipRecord(), hole);
        }
        design->SaveFileTo(m_templates.filePath(QString::fromLatin1(name) + QStringLiteral(".oht")));
    }

    // Orders 4 and 5: two items each, showing pictures 752 and 753.
    void AddPictureOrders() {
        // Ids are built from the order's digit: order 4 gets items and components 41 and 42, order
        // 5 gets 51 and 52. Both orders show the same two pictures, which is what lets the second
        // page reuse those of the first.
        for (const char* order : {"4", "5"}) {
            const QByteArray o(order);
            Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID) VALUES (" + o + ",'O" + o + "',1,{J})");
            Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,Copies) VALUES (" + o + "1," + o +
                 ",'P" + o + "1',500,1),(" + o + "2," + o + ",'P" + o + "2',501,1)");
            Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies) VALUES (" + o + "1," + o +
                 "1,20,1),(" + o + "2," + o + "2,20,1)");
            Exec("INSERT INTO OrderComponentImages (OrderComponentID,Sequence,ImageID) VALUES (" + o + "1,1,752),(" +
                 o + "2,1,753)");
        }
    }

    // The pictures in the holes of a page's final image.
    static std::vector<const pmvImage::IImage*> HeldPictures(CPage& page) {
        // An empty hole adds a null, so the result has one entry per hole, and a page without an
        // image gives an empty list. The pointers own nothing and are good only while something
        // else, such as the page, keeps the pictures.
        std::vector<const pmvImage::IImage*> held;
        const auto image = std::dynamic_pointer_cast<pmvImage::Composite>(page.GetImage(PageImageFinal));
        for (int i = 0; image && i < image->childCount(); ++i)
            if (const auto hole = std::dynamic_pointer_cast<pmvImage::Holder>(image->child(i)))
                held.push_back(hole->image().get());
        return held;
    }

    static QString TextOf(CPage& page, int kind) {
        const auto image = std::dynamic_pointer_cast<pmvImage::Composite>(page.GetImage(kind));
        EXPECT_TRUE(image);
        if (!image)
            return {};
        const auto text = std::dynamic_pointer_cast<pmvImage::Text>(image->child(0));
        QString filled = text ? text->text() : QString();
        // The text object's string ends with one character beyond the text that was set, so it is
        // cut off before comparing. Cutting an empty string does nothing.
        filled.chop(1);
        return filled;
    }

    // Declared before the designs so that it is destroyed after them, and the folder exists as
    // long as they do.
    QTemporaryDir m_templates;
    CTemplateDesigns designs;
};

TEST_F(OrderPagesDb, TheHeaderListsEveryItemAndPrintsAsItsGoldenPicture) {
    COrderHeaderPage header(&document, QStringLiteral("3"), QStringLiteral("Header"), &designs);
    EXPECT_EQ(TextOf(header, PageImageFinal), QStringLiteral("Order O3\rAlpha x1\rBeta x2\rGamma x3"));
    EXPECT_EQ(header.GetCaption(), QStringLiteral("Header design"));
    EXPECT_EQ(header.GetTypeText(), QStringLiteral("Header"));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("header.pdf"));
    {
        // The block ends before the conversion because the PDF is complete only once the painter
        // and the printer are destroyed. The painter is declared later and so goes first, while
        // its printer still exists.
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(150);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QSizeF(4, 3), QPageSize::Inch));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        printer.setFullPage(true);
        QPainter painter(&printer);
        pmvImage::RenderTarget target(painter);
        ThePrinterDevice device(target, 0);
        const pmvImage::MeasuredSize paper = header.GetPageSize();
        // The frame is the whole 4 x 3 in page, given by its centre at 2, 1.5 in, and is drawn
        // over the printer's full area, 600 x 450 dots at 150 per inch.
        RenderPageToDC(device, pmvImage::Rect{0, 0, printer.width(), printer.height()}, header, paper,
                       fixtures::inches(2, 1.5, 4, 3), false);
    }
    const fixtures::ToolResult converted = fixtures::runTool(
            QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("out"))});
    ASSERT_EQ(converted.exitCode, 0) << converted.output.toStdString();
    const QImage printed(dir.filePath(QStringLiteral("out.png")));
    const QString golden = QStringLiteral(QUENVAR_SOURCE_DIR "/pages/tests/golden/order_header.png");
    // When the golden picture is being made anew, the fresh print is saved over it first, so the
    // comparison below then reads back what was just written.
    if (fixtures::regenerateGolden()) {
        ASSERT_TRUE(printed.save(golden));
    }
    EXPECT_LE(fixtures::shareOff(printed, QImage(golden), fixtures::kGoldenLevels), fixtures::kGoldenPixelShare);
}

TEST_F(OrderPagesDb, ASecondHeaderOfTheRunTakesThePicturesOfTheFirst) {
    AddPictureOrders();
    // The pages keep their images, so the pictures compared stay alive.
    COrderHeaderPage a(&document, QStringLiteral("4"), QStringLiteral("Pictures"), &designs);
    COrderHeaderPage b(&document, QStringLiteral("5"), QStringLiteral("Pictures"), &designs);
    std::vector<const pmvImage::IImage*> first, second, outside;
    {
        // Pictures are shared only while this scope is alive. Page c is made and asked for its
        // image after the block, so it has to load its own.
        const auto run = CPage::MakeFinalImageModeScope(&document, FinalImageFromFileCached);
        first = HeldPictures(a);
        second = HeldPictures(b);
    }
    COrderHeaderPage c(&document, QStringLiteral("5"), QStringLiteral("Pictures"), &designs);
    outside = HeldPictures(c);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(first[0] && first[1] && first[0] != first[1]);
    // Compares addresses, not pixels: equal lists mean the second page holds the very same picture
    // objects.
    EXPECT_EQ(second, first) << "decoded again";
    ASSERT_EQ(outside.size(), 2u);
    EXPECT_NE(outside[0], first[0]) << "no run, no cache";
}

// A strip has no list of items to repeat over, so the brackets and the "|" must come through in
// the text, where the header would have replaced them.
TEST_F(OrderPagesDb, TheStripPrintsTheRegionAsItStands) {
    COrderItemStripPage strip(&document, QStringLiteral("21"), QStringLiteral("Strip"), &designs);
    const QString text = TextOf(strip, PageImagePreview);
    EXPECT_TRUE(text.contains(QStringLiteral("\r[")) && text.endsWith(QStringLiteral("|\r]"))) << text.toStdString();
}

TEST_F(OrderPagesDb, HashesNameTheKindTheObjectAndTheTemplate) {
    // Order 11 and order item 11: the same id text.
    COrderHeaderPage a(&document, QStringLiteral("11"), QStringLiteral("Header"), &designs);
    COrderHeaderPage same(&document, QStringLiteral("11"), QStringLiteral("Header"), &designs);
    COrderHeaderPage other(&document, QStringLiteral("11"), QStringLiteral("Other"), &designs);
    // Uses the header's id and template name on purpose, so that the kind of page is all that sets
    // the two hashes apart. No strip template has this name, and the hash is still given.
    COrderItemStripPage strip(&document, QStringLiteral("11"), QStringLiteral("Header"), &designs);
    EXPECT_EQ(a.GetHash(), same.GetHash());
    EXPECT_NE(a.GetHash(), other.GetHash());
    EXPECT_NE(a.GetHash(), strip.GetHash());
    EXPECT_EQ(a.GetHash().size(), 16);
}

TEST_F(OrderPagesDb, SizesComeFromTheTemplateInInches) {
    COrderHeaderPage a4(&document, QStringLiteral("3"), QStringLiteral("A4"), &designs);
    const pmvImage::MeasuredSize size = a4.GetPageSize();
    EXPECT_EQ(size.units, pmvImage::UnitsInch);
    EXPECT_NEAR(size.width, 8.2677, 1e-4);
    EXPECT_NEAR(size.height, 11.6929, 1e-4);
    EXPECT_EQ(size.width, static_cast<float>(size.width));

    // An unknown template is mild for size and image, which come back as zero and null, but the
    // caption throws.
    COrderHeaderPage missing(&document, QStringLiteral("3"), QStringLiteral("Nowhere"), &designs);
    EXPECT_EQ(missing.GetPageSize().width, 0);
    EXPECT_FALSE(missing.GetImage(PageImageFinal));
    EXPECT_THROW(missing.GetCaption(), CMyException);
    try {
        // A kind the page does not know is an error even when its template exists, rather than a
        // null image.
        a4.GetImage(3);
        FAIL() << "kind 3";
    } catch (const CMyException& error) {
        EXPECT_EQ(error.GetHResult(), E_UNEXPECTED);
    }
}

TEST_F(OrderPagesDb, TheStripAsksAttachedSourcesFirstTheHeaderItsOrder) {
    auto attached = std::make_shared<FakeSource>();
    attached->texts = {{"key", "Attached"}};
    COrderHeaderPage header(&document, QStringLiteral("3"), QStringLiteral("Header"), &designs);
    COrderItemStripPage strip(&document, QStringLiteral("21"), QStringLiteral("Strip"), &designs);
    // Both pages get the same source, which answers "key" with its own text. The header still
    // gives its order's key, O3, so its own order comes before attached sources; the strip takes
    // the attached answer first.
    header.AddInfoSource(attached);
    strip.AddInfoSource(attached);
    VARIANT value;
    ASSERT_TRUE(header.GetValue(nullptr, QStringLiteral("key"), 0, value, FieldKindText));
    EXPECT_EQ(value.bstrVal, QStringLiteral("O3"));
    ASSERT_TRUE(strip.GetValue(nullptr, QStringLiteral("key"), 0, value, FieldKindText));
    EXPECT_EQ(value.bstrVal, QStringLiteral("Attached"));
}

} // namespace
