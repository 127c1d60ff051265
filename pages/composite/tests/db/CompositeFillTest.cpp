// The fill of a composite page: the prepared and the filled image of each
// kind, the slots placed in the solved cells with their contents, the
// object names and the printed page.
#include "pages/composite/tests/db/CompositeFixture.h"

#include "base/Exception.h"
#include "imaging/Composite.h"
#include "imaging/Holders.h"
#include "pages/tests/PrintedPageCheck.h"

namespace {

class CompositeFillDb : public CompositeFixture {
protected:
    // A page design of 10 x 8 in with the items, named by the default
    // version together with the block "Named" (a picture over a name).
    void UseDesign(const QString& name, const std::vector<DesignItem>& items) {
        SaveComposite(DesignKindCompositePage, name, Inches(10, 8), items);
        SaveComposite(DesignKindCompositeBlock, QStringLiteral("Named"), Inches(1, 1.25),
                      {{DesignItem::Picture, Rel(0.5, 0.4, 0.9, 0.7), {}},
                       {DesignItem::Words, Rel(0.5, 0.88, 0.9, 0.15), {}}});
        Scan();
        SetVersion([&](CompositeVersion& v) {
            v.PageLayout = name;
            v.BlockLayout = QStringLiteral("Named");
        });
    }
    static std::shared_ptr<pmvImage::Composite> AsComposite(const std::shared_ptr<pmvImage::IImage>& image) {
        return std::dynamic_pointer_cast<pmvImage::Composite>(image);
    }
    static QStringList Names(const pmvImage::Composite& image) {
        QStringList names;
        for (int i = 0; i < image.childCount(); ++i)
            names << image.childAt(i).name;
        return names;
    }
};

TEST_F(CompositeFillDb, EverySubjectTakesABlockSlotInItsCell) {
    const auto page = Page();
    const auto image = AsComposite(page->GetImage(PageImageNormal));
    ASSERT_TRUE(image);
    CCompositePage::FillState& state = page->GetFillState(PageImageNormal);
    EXPECT_EQ(state.progress, 2);
    const QStringList names = Names(*image);
    for (int i = 0; i < 12; ++i) {
        const QString slot = QStringLiteral("block/%1").arg(i);
        ASSERT_TRUE(names.contains(slot)) << names.join(QLatin1Char(' ')).toStdString();
        // The slot shows a block of its own, not the empty placeholder.
        EXPECT_EQ(image->child(pmvImage::ChildRef(slot))->classId(), pmvImage::Composite::ClassId);
    }
    // The text below the area is named as an object without a name would be;
    // the block area holder is gone.
    for (int i = 0; i < image->childCount(); ++i)
        EXPECT_NE(image->childAt(i).object->classId(), pmvImage::BlockAreaHolder::ClassId);
    EXPECT_EQ(state.blockImages.size(), 12u);
    EXPECT_EQ(state.places.size(), 12u);
    // Each kind fills once.
    EXPECT_EQ(page->GetImage(PageImageNormal), image);
    EXPECT_NE(page->GetImage(PageImagePreview), image);
}

TEST_F(CompositeFillDb, TheClassPrintsWithItsBoard) {
    UseDesign(QStringLiteral("Printed"), {{DesignItem::BlockArea, Rel(0.5, 0.45, 0.9, 0.8), {{"Board", Variant::FromBool(true)}}},
                                          {DesignItem::Words, Rel(0.5, 0.93, 0.8, 0.08), {}}});
    SetVersion([](CompositeVersion& v) { v.BoardPlace = 1; });
    const auto page = Page();
    const pmvImage::MeasuredSize size = page->GetPageSize();
    ASSERT_EQ(size.width, 10);
    fixtures::ExpectPrintedPageMatchesGolden(*page, size, 30,
                                             QStringLiteral(QUENVAR_SOURCE_DIR "/pages/composite/tests/golden/class_composite.png"));
    EXPECT_EQ(page->GetFillState(PageImageFinal).boardSlots, 1);
}

} // namespace
