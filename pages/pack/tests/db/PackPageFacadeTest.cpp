// The package page facade on the real server: the page each kind of queue
// page gets, download wrapping, the image page's caption, composite pages
// through the registered maker, forwarding and the empty facade.
#include "pages/EmbeddedPages.h"
#include "pages/GroupPage.h"
#include "pages/ImagePage.h"
#include "pages/MarkerPages.h"
#include "pages/pack/CollagePage.h"
#include "pages/pack/PackPageFacade.h"
#include "pages/pack/PackPageFamily.h"
#include "pages/pack/PackPageFolder.h"
#include "pages/pack/PackPageImage.h"
#include "pages/pack/PackPageItem.h"
#include "pages/pack/tests/db/PackFixture.h"
#include "pages/tests/PrintedPageCheck.h"

#include <typeinfo>

namespace {

// A composite stand-in that remembers how it was made and used.
class StandInComposite : public TestPage {
public:
    // Has no document and a fixed size of 5 by 7 inches; the calls it receives are only written
    // down for the test to read.
    StandInComposite(QString key, QString version)
        : TestPage(nullptr, fixtures::inchPage(5, 7)), key(std::move(key)), version(std::move(version)) {}
    void SelectVersionFor(const ObjectRef& object) override { selected = object; }
    void SetOwner(const ObjectRef& object) override { owner = object; }
    void EndIteration() override { ++ended; }

    QString key, version;
    ObjectRef selected, owner;
    int ended = 0;
};

// Keeps a share of the last composite page it made, so a test can look at the very object the
// facade holds.
class CompositeMaker : public CEmbeddedPageFactory {
public:
    PagePtr MakeCompositePage(CTheDocument*, const QString& key, const QString& version) override {
        made = std::make_shared<StandInComposite>(key, version);
        return made;
    }
    PagePtr MakeGroupPage(CTheDocument*, const QString&, int, const QString&) override { return nullptr; }
    std::shared_ptr<StandInComposite> made;
};

// Reaches the page of a record the store cannot hold, and the empty facade.
class FacadeProbe : public CPackPage {
public:
    explicit FacadeProbe(CTheDocument* document) : CPackPage(document) {}
    using CPackPage::MakeQueuePage;
};

class FacadeDb : public PackFixture {
protected:
    // The registered factory is shared state outside the fixture. Null is registered so that a
    // test starts without a maker, and the one before is kept for TearDown.
    void SetUp() override {
        PackFixture::SetUp();
        previous = SetEmbeddedPageFactory(nullptr);
        SavePack(QStringLiteral("Plain"), 4, 6, {{QStringLiteral("hole"), {}, {}, {}}});
        Scan();
    }
    void TearDown() override {
        // Puts the earlier factory back, so a maker registered by one test does not serve the
        // next.
        SetEmbeddedPageFactory(previous);
        PackFixture::TearDown();
    }

    // Stores a queue page with the fields its type reads and returns its ID, from which the facade
    // loads it again. All of them use the layout "Plain" and one copy.
    QString Add(int type, const ObjectRef& object, const DigitalOutput& digital = {}) {
        QueuePageRecord record;
        record.PageType = type;
        record.Layout = QStringLiteral("Plain");
        record.Copies = 1;
        record.Digital = digital;
        // Group and composite pages take the object as the featured one. Both page IDs are filled
        // in for either type; the page type settles which of them counts, as with key 70 in the
        // composite test.
        if (type == QueuePageGroup || type == QueuePageComposite) {
            record.Featured = object;
            record.GroupPageId = QStringLiteral("40");
            record.CompositePageId = QStringLiteral("70");
        } else if (type == QueuePageCollage) {
            // A collage ignores the object passed in and always shows subjects 500 and 501, which
            // is why callers give it an empty one.
            record.Content = {ObjectKindSubject, {QStringLiteral("500"), QStringLiteral("501")}};
        } else {
            record.Object = object;
        }
        return backend->Queues().AddQueuePage(record);
    }

    std::shared_ptr<CEmbeddedPageFactory> previous;
};

// For a package page the object's kind picks the class; for collage and group pages the page type
// does. Subject 500 appears twice as a package, and only the digital output makes the second one
// wrapped.
TEST_F(FacadeDb, EachQueuePageGetsItsPage) {
    const DigitalOutput byDpi{DigitalOutputByDpi, 300, 0, 0, {}};
    const struct {
        int type;
        ObjectRef object;
        DigitalOutput digital;
        // The exact class is compared, not just a base class, so a page of a derived class would
        // fail here.
        const std::type_info& page;
        bool wrapped;
    } cases[] = {
            {QueuePagePack, {ObjectKindFolder, QStringLiteral("301")}, {}, typeid(CPackPageFolder), false},
            {QueuePagePack, {ObjectKindSubject, QStringLiteral("500")}, {}, typeid(CPackPageItem), false},
            {QueuePagePack, {ObjectKindFamily, QStringLiteral("600")}, {}, typeid(CPackPageFamily), false},
            {QueuePagePack, {ObjectKindImage, QStringLiteral("751")}, {}, typeid(CPackPageImage), false},
            {QueuePagePack, {ObjectKindSubject, QStringLiteral("500")}, byDpi, typeid(CPackPageItem), true},
            {QueuePageCollage, {}, {}, typeid(CPacksPageCollage), false},
            {QueuePageGroup, {ObjectKindSubject, QStringLiteral("500")}, {}, typeid(CGroupPage), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " kind " << c.object.kind);
        CPackPage facade(&document, Add(c.type, c.object, c.digital), PurposeDefault);
        PagePtr page = facade.WrappedPage();
        if (c.wrapped) {
            // The wrapper is taken off first, so the class compared below is that of the page
            // inside. An unexpected wrapper in the other cases fails that same comparison.
            const auto marker = std::dynamic_pointer_cast<CDownloadPage>(page);
            ASSERT_TRUE(marker);
            page = marker->WrappedPage();
        }
        // Has to come before typeid, which throws on a null pointer that is dereferenced.
        ASSERT_TRUE(page);
        EXPECT_EQ(typeid(*page), c.page);
    }
}

TEST_F(FacadeDb, ImagePagesAreCaptionedByTheirSizeAndWrappedWhenDigital) {
    const struct {
        int size1, size2;
        QString caption;
    } cases[] = {{-1, -1, QStringLiteral("Image")}, {800, 600, QStringLiteral("Image 800:600")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        const QString id = Add(QueuePageImage, {ObjectKindImage, QStringLiteral("751")},
                               DigitalOutput{DigitalOutputBySize, 0, c.size1, c.size2, {}});
        // Reads the page back from the store, so a type lost on saving is told apart from a facade
        // that chose the wrong page.
        ASSERT_EQ(document.Backend().Queues().GetQueuePage(id).PageType, QueuePageImage);
        CPackPage facade(&document, id, PurposeDefault);
        const auto marker = std::dynamic_pointer_cast<CDownloadPage>(facade.WrappedPage());
        ASSERT_TRUE(marker);
        ASSERT_TRUE(std::dynamic_pointer_cast<CImagePage>(marker->WrappedPage()));
        EXPECT_EQ(facade.GetCaption(), c.caption);
        EXPECT_EQ(facade.GetSubject(), ObjectRef(ObjectKindImage, QStringLiteral("751")));
        // Half the smaller view size (11 by default) fitted to the 4:3
        // picture, whose preview's pixel size is rounded.
        EXPECT_NEAR(facade.GetPageSize().width, 5.5, 0.01);
        // The height follows from the width: 5.5 * 3 / 4 is 4.125 inches.
        EXPECT_NEAR(facade.GetPageSize().height, 5.5 * 3 / 4, 0.01);
    }
    // Neither an output without a kind nor one by dpi with 0 dpi counts as a download, so such
    // pages are not wrapped.
    EXPECT_FALSE(IsDigitalDownload(DigitalOutput{}));
    EXPECT_FALSE(IsDigitalDownload(DigitalOutput{DigitalOutputByDpi, 0, 0, 0, {}}));
}

// The records go straight to MakeQueuePage, without being stored. The message is compared as well
// as the exception type, because a wrong object kind and a wrong page type throw the same type.
TEST_F(FacadeDb, RecordsOfNoPageKindAreRefused) {
    FacadeProbe probe(&document);
    const struct {
        int type;
        int kind;
        const char* error;
    } cases[] = {{QueuePagePack, ObjectKindTicket, "Invalid object type in CPackPage::CPackPage()"},
                 {QueuePagePack, ObjectKindCustomer, "Invalid object type in CPackPage::CPackPage()"},
                 {3, ObjectKindSubject, "Invalid pack type in CPackPage::CPackPage()"},
                 // Refused when made, though its pictures are found later.
                 {QueuePageCollage, ObjectKindTicket, "Invalid object type in CPacksPageCollage::idImage()"}};
    for (const auto& c : cases) {
        QueuePageRecord record;
        record.PageType = c.type;
        record.Object = ObjectRef(c.kind, QStringLiteral("700"));
        try {
            probe.MakeQueuePage(&document, record, PurposeDefault);
            ADD_FAILURE() << c.type << "/" << c.kind << " made a page";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
    // The constructor for a target object does not go through a queue record, yet it must refuse a
    // ticket too.
    EXPECT_THROW(CPackPage(&document, ObjectRef(ObjectKindTicket, QStringLiteral("700")), ObjectRef(), PackPose(),
                           QString(), Pack(QStringLiteral("Plain")), CPacks::PlateLayoutRecord(), PurposeDefault),
                 std::invalid_argument);
}

TEST_F(FacadeDb, CompositePagesComeFromTheRegisteredMaker) {
    const QString id = Add(QueuePageComposite, {ObjectKindSubject, QStringLiteral("500")});
    // SetUp registered no maker, so the facade cannot build the page and its constructor throws.
    try {
        CPackPage facade(&document, id, PurposeDefault);
        ADD_FAILURE() << "a composite page without its maker";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("composite pages are not available"), std::string::npos);
    }
    const auto maker = std::make_shared<CompositeMaker>();
    SetEmbeddedPageFactory(maker);
    // The same stored page now succeeds, since the factory is looked up when a facade is built and
    // not when the page is queued.
    CPackPage facade(&document, id, PurposeDefault);
    ASSERT_TRUE(maker->made);
    EXPECT_EQ(facade.WrappedPage(), maker->made);
    EXPECT_EQ(maker->made->key, QStringLiteral("70"));
    EXPECT_EQ(maker->made->version, QString()); // no version code: the empty key
    // The record's featured object reaches the page while the facade is being built, before the
    // test calls anything on it.
    EXPECT_EQ(maker->made->selected, ObjectRef(ObjectKindSubject, QStringLiteral("500")));
    // From here on the facade only forwards: one call on it must show as exactly one on the page
    // behind it.
    facade.EndIteration();
    EXPECT_EQ(maker->made->ended, 1);
    facade.SetOwner(ObjectRef(ObjectKindSubject, QStringLiteral("501")));
    EXPECT_EQ(maker->made->owner, ObjectRef(ObjectKindSubject, QStringLiteral("501")));
}

// A facade made from the document alone has no page behind it. Each operation tried here must
// throw instead of returning a default, which a caller could mistake for a real answer.
TEST_F(FacadeDb, AnEmptyFacadeRefusesEveryOperation) {
    FacadeProbe empty(&document);
    try {
        empty.GetPageSize();
        ADD_FAILURE() << "an empty facade answered";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "CPackPage is invalid");
    }
    EXPECT_THROW(empty.GetImage(PageImagePreview), std::runtime_error);
    EXPECT_THROW(empty.EndIteration(), std::runtime_error);
    EXPECT_THROW(empty.IsVersionUnselected(), std::runtime_error);
    EXPECT_THROW(empty.QueryHolder(HolderPageGroup, QStringLiteral("Class"), {}), std::runtime_error);
}

// Built from an object and not from a queue record, so there is no digital output and the family
// page is held directly.
TEST_F(FacadeDb, ATargetObjectGetsItsPackagePageUnwrapped) {
    CPackPage facade(&document, ObjectRef(ObjectKindFamily, QStringLiteral("600")), ObjectRef(),
                     PackPose{QStringLiteral("5"), QString()}, QString(), Pack(QStringLiteral("Plain")),
                     CPacks::PlateLayoutRecord(), PurposeDefault);
    ASSERT_TRUE(std::dynamic_pointer_cast<CPackPageFamily>(facade.WrappedPage()));
    EXPECT_EQ(facade.GetDesignName(), QStringLiteral("Plain"));
    EXPECT_EQ(facade.GetHash(), facade.WrappedPage()->GetHash());
}

// Prints each kind of page into one PDF, then has outside tools measure and draw every sheet. The
// sizes are kept in the order of the IDs, so index i belongs to PDF page i + 1.
TEST_F(FacadeDb, EveryQueuePagePrintsAtItsSizeAndIsNotBlank) {
    const QStringList ids{Add(QueuePagePack, {ObjectKindFolder, QStringLiteral("301")}),
                          Add(QueuePagePack, {ObjectKindSubject, QStringLiteral("500")}),
                          Add(QueuePagePack, {ObjectKindFamily, QStringLiteral("600")}),
                          Add(QueuePagePack, {ObjectKindImage, QStringLiteral("751")}),
                          Add(QueuePageCollage, {}),
                          Add(QueuePageImage, {ObjectKindImage, QStringLiteral("752")},
                              DigitalOutput{DigitalOutputBySize, 0, -1, -1, {}})};
    // Gives subjects 500 and 501 a primary picture. It has to happen before the facades are built
    // in the loop, or these pictures would not be there to be found.
    Exec("INSERT INTO ImageMatches (ImageID,SubjectID,IsPrimary) VALUES (757,500,1),(758,501,1)");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("queue.pdf"));
    std::vector<pmvImage::MeasuredSize> sizes;
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(100);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // No margins and a full page make the printer's width and height cover the whole sheet,
        // which is the rectangle the page is drawn into.
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        printer.setFullPage(true);
        // Declared after the printer and so destroyed before it: painting ends while the printer
        // still exists, and the PDF is finished when this block closes, before pdfinfo reads it.
        QPainter painter;
        for (const QString& id : ids) {
            CPackPage page(&document, id, PurposeDefault);
            const pmvImage::MeasuredSize size = page.GetPageSize();
            sizes.push_back(size);
            // The sheet size must be set before the sheet is opened, because Qt applies it to the
            // page that begins next.
            printer.setPageSize(QPageSize(QSizeF(size.width, size.height), QPageSize::Inch));
            // The first sheet is opened by begin() and the later ones by newPage(), which needs a
            // painter that is already active.
            if (painter.isActive()) {
                ASSERT_TRUE(printer.newPage());
            } else {
                ASSERT_TRUE(painter.begin(&printer));
            }
            pmvImage::RenderTarget target(painter);
            ThePrinterDevice device(target, 0);
            RenderPageToDC(device, pmvImage::Rect{0, 0, printer.width(), printer.height()}, page, size,
                           fixtures::inches(size.width / 2, size.height / 2, size.width, size.height), false);
        }
    }
    // With a page range pdfinfo prints a numbered size line for each page; without one it gives
    // only the first page's size, and the pattern below would not match.
    const auto info =
            fixtures::runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                          QStringLiteral("-l"), QString::number(ids.size()), pdf});
    ASSERT_EQ(info.exitCode, 0) << info.output.toStdString();
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "page " << i + 1);
        const pmvImage::MeasuredSize& size = sizes[static_cast<std::size_t>(i)];
        // The sizes are turned into points below at 72 to the inch, which is right for inches
        // only.
        EXPECT_EQ(size.units, pmvImage::UnitsInch);
        // A 4 by 6 inch sheet has to be listed as 288 x 432 pts.
        const QString line = QStringLiteral("Page\\s+%1 size:\\s+%2 x %3 pts")
                                     .arg(i + 1)
                                     .arg(qRound(size.width * 72))
                                     .arg(qRound(size.height * 72));
        EXPECT_TRUE(info.output.contains(QRegularExpression(line))) << info.output.toStdString();
        const QString out = dir.filePath(QStringLiteral("page%1").arg(i + 1));
        // Draws one page at a low resolution, enough to tell ink from blank paper. With
        // -singlefile no page number is added to the output name, so the picture is found at the
        // given name plus ".png".
        const auto drawn = fixtures::runTool(
                QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                 QStringLiteral("-f"), QString::number(i + 1), QStringLiteral("-l"), QString::number(i + 1), pdf, out});
        ASSERT_EQ(drawn.exitCode, 0) << drawn.output.toStdString();
        EXPECT_FALSE(fixtures::inkBox(QImage(out + QStringLiteral(".png"))).isEmpty()) << "a blank page";
    }
}

} // namespace
