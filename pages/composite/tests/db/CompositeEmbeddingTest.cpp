// Composite pages where other pages ask for them: the registered maker
// (with the group page maker, in either order), a subject's package page
// with a composite holder and a production-queue page of a composite.
#include "pages/EmbeddedPages.h"
#include "pages/GroupPage.h"
#include "pages/composite/tests/db/CompositeFixture.h"
#include "pages/pack/PackPageFacade.h"
#include "pages/pack/PackPageItem.h"

namespace {

// The embedded page factory is shared by the whole process, so the fixture takes out the installed
// one before each test and puts it back afterwards. Each test registers the makers it needs
// itself.
class CompositeEmbeddingDb : public CompositeFixture {
protected:
    void SetUp() override {
        CompositeFixture::SetUp();
        // The tests rely on both texts: the first is the caption expected of the queue page, and
        // "Class" is the name under which the package's holder asks for the composite.
        backend->Composites().SetCompositeDescription(
                composite, CompositeDescription{QStringLiteral("Class 3B composite"), QStringLiteral("Class")});
        previous = SetEmbeddedPageFactory(nullptr);
    }
    void TearDown() override {
        SetEmbeddedPageFactory(previous);
        CompositeFixture::TearDown();
    }

    // The primary pictures of the class.
    ImageKeySet ClassPictures() {
        ImageKeySet pictures;
        for (const QString& subject : document.GetCompositeSubjects(composite).Included)
            pictures.insert(document.GetSubjectPrimaryImage(subject));
        return pictures;
    }

    std::shared_ptr<CEmbeddedPageFactory> previous;
};

TEST_F(CompositeEmbeddingDb, OneMakerAnswersCompositeAndGroupPagesInEitherOrder) {
    for (const bool compositeFirst : {true, false}) {
        // Without this reset the second pass would still have the makers of the first, and an
        // order in which one registration drops the other would go unnoticed.
        SetEmbeddedPageFactory(nullptr);
        if (compositeFirst) {
            RegisterCompositePageMaker();
            RegisterGroupPageMaker();
        } else {
            RegisterGroupPageMaker();
            RegisterCompositePageMaker();
        }
        const auto maker = GetEmbeddedPageFactory();
        ASSERT_TRUE(maker);
        const PagePtr page = maker->MakeCompositePage(&document, composite, QString());
        const auto composite_ = std::dynamic_pointer_cast<CCompositePage>(page);
        ASSERT_TRUE(composite_) << compositeFirst;
        EXPECT_EQ(page->GetContents(), ClassPictures()) << compositeFirst;
        // The pictures are held in a set, so a size of 12 also shows that no two subjects share a
        // primary picture.
        EXPECT_EQ(page->GetContents().size(), 12u);
        EXPECT_TRUE(std::dynamic_pointer_cast<CGroupPage>(
                maker->MakeGroupPage(&document, QStringLiteral("40"), 0, QString())))
                << compositeFirst;
    }
}

TEST_F(CompositeEmbeddingDb, TheSubjectsPackagePageHoldsItsClassComposite) {
    RegisterCompositePageMaker();
    SavePack(QStringLiteral("Embed"), 8, 10, {}, [](CDesignTemplate& design) {
        // The area says what it holds by page kind and name only. The composite itself is found
        // through the subject the page is made for, 500, and the name "Class".
        auto area = pmvImage::PageArea::make();
        area->setPageKind(HolderPageComposite);
        area->setName(QStringLiteral("Class"));
        design.GetImage(true)->addChild(QStringLiteral("composite"), QString(),
                                        pmvImage::TPmvFrame::Make(pmvImage::UnitsInch, 4, 5, 6, 4),
                                        pmvImage::ClipRecord(), area);
    });
    Scan();
    CPackPageItem page(&document, QStringLiteral("500"), ObjectRef{}, PackPose{}, QString(),
                       Pack(QStringLiteral("Embed")), CPacks::PlateLayoutRecord{}, OrderItemTexts{}, PurposeDefault);
    auto* held = dynamic_cast<CCompositePage*>(page.QueryHolder(HolderPageComposite, QStringLiteral("Class"), {}));
    ASSERT_TRUE(held);
    EXPECT_EQ(held->GetDesignName(), QStringLiteral("Page"));
    EXPECT_EQ(held->GetContents(), ClassPictures());
    // The package counts as a page of its own besides the composite it holds, so both types are
    // reported. The queue page in the next test only wraps its composite and reports that one
    // type.
    EXPECT_EQ(page.GetPageTypes(), (std::set<int>{PageTypePackage, PageTypeComposite}));
}

TEST_F(CompositeEmbeddingDb, AQueuePageOfACompositeHoldsTheCompositePage) {
    RegisterCompositePageMaker();
    SavePack(QStringLiteral("Plain"), 4, 6, {});
    Scan();
    // The record names the composite by its id and also carries subject 500 as its object. The
    // contents are still the pictures of the whole class, so they come from the composite and not
    // from that subject.
    QueuePageRecord record;
    record.PageType = QueuePageComposite;
    record.Layout = QStringLiteral("Plain");
    record.Copies = 1;
    record.CompositePageId = composite;
    record.Object = {ObjectKindSubject, QStringLiteral("500")};
    const QString queuePage = backend->Queues().AddQueuePage(record);
    CPackPage page(&document, queuePage, PurposeDefault);
    const auto held = std::dynamic_pointer_cast<CCompositePage>(page.WrappedPage());
    ASSERT_TRUE(held);
    EXPECT_EQ(page.GetContents(), ClassPictures());
    EXPECT_EQ(page.GetPageTypes(), std::set<int>{PageTypeComposite});
    EXPECT_EQ(page.GetCaption(), QStringLiteral("Class 3B composite"));
}

} // namespace
