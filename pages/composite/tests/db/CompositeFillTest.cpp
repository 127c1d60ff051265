// The fill of a composite page: the prepared and the filled image of each
// kind, the slots placed in the solved cells with their contents, the
// object names and the printed page.
#include "pages/composite/tests/db/CompositeFixture.h"

#include "base/Exception.h"
#include "imaging/Composite.h"
#include "imaging/Holders.h"
#include "pages/tests/PrintedPageCheck.h"
#include "templates/NamesListText.h"

namespace {

class CompositeFillDb : public CompositeFixture {
protected:
    // A page design of 10 x 8 in with the items, named by the default
    // version together with the block "Named" (a picture over a name).
    void UseDesign(const QString& name, const std::vector<DesignItem>& items) {
        SaveComposite(DesignKindCompositePage, name, Inches(10, 8), items);
        SaveComposite(DesignKindCompositeBlock, QStringLiteral("Named"), Inches(1, 1.25),
                      {{DesignItem::Picture, Rel(0.5, 0.4, 0.9, 0.7), {}},
                       {DesignItem::Words, Rel(0.5, 0.88, 0.9, 0.15), {}}},
                      [](CDesignTemplate& design) {
                          // The name's run has a size, so the names lists
                          // take their height from it.
                          const auto name = std::dynamic_pointer_cast<pmvImage::Text>(
                                  design.GetImage(true)->child(pmvImage::ChildRef(1)));
                          name->setFormat(0, name->length(), fixtures::faceFormat(u"Liberation Sans", 0.3));
                          // The names lists' own texts, one em high.
                          for (const auto& names : {std::make_pair(&kFeaturedTextProperty, "[@name|, ]"),
                                                    std::make_pair(&kUnfeaturedTextProperty, "Also: [@name|, ].")}) {
                              auto text = pmvImage::Text::make();
                              text->insertFormat(fixtures::faceFormat(u"Liberation Sans", 1.0));
                              text->setText(QString::fromLatin1(names.second));
                              design.GetImage(true)->setNamedValue(*names.first,
                                                                   Variant::FromBstr(NamedTextValue(text)));
                          }
                      });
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

TEST_F(CompositeFillDb, TheClassPrintsWithItsBoardNamesAndRotatedCopy) {
    // A pupil without a picture is listed apart.
    Exec("INSERT INTO Subjects (SubjectID,JobID,FolderID,SubjectKey) VALUES (520,{J},301,'K520')");
    Exec("INSERT INTO SubjectExtras (SubjectID,FieldID,TextValue) VALUES (520,103,'Newcomer'),(520,104,'Pupil')");
    SaveComposite(DesignKindCompositeBoard, QStringLiteral("Board"), Inches(2, 1),
                  {{DesignItem::Words, Rel(0.5, 0.5, 0.9, 0.5), {}}});
    UseDesign(QStringLiteral("Printed"),
              {{DesignItem::BlockArea, Rel(0.5, 0.4, 0.9, 0.7), {{"Board", Variant::FromBool(true)}}},
               {DesignItem::Featured, Rel(0.3, 0.88, 0.55, 0.16), {}},
               {DesignItem::Unfeatured, Rel(0.8, 0.88, 0.35, 0.16), {}}});
    SetVersion([](CompositeVersion& v) {
        v.BoardPlace = 1;
        v.UnmatchedWhat = static_cast<int>(CompositeUnmatched::KeepApart);
        v.MainBlockLayout = QStringLiteral("Named");
    });
    const auto page = Page();
    const pmvImage::MeasuredSize size = page->GetPageSize();
    ASSERT_EQ(size.width, 10);
    fixtures::ExpectPrintedPageMatchesGolden(
            *page, size, 100, QStringLiteral(QUENVAR_SOURCE_DIR "/pages/composite/tests/golden/class_composite.png"));
    const CCompositePage::FillState& state = page->GetFillState(PageImageFinal);
    EXPECT_EQ(state.boardSlots, 1);
    EXPECT_EQ(state.featuredSlots, 1);
    EXPECT_EQ(state.unfeaturedSlots, 1);

    // The rotated copy for Anna: her main block beside the others' blocks.
    SetVersion([](CompositeVersion& v) { v.PageLayout = QStringLiteral("Oriented"); });
    const auto rotated = Page();
    ASSERT_TRUE(rotated->HasSubjectVersions());
    rotated->SelectVersionFor(ObjectRef{ObjectKindSubject, QStringLiteral("500")});
    ASSERT_EQ(rotated->GetVersionSubjects().at(static_cast<std::size_t>(rotated->GetSelectedVersion())),
              QStringLiteral("500"));
    fixtures::ExpectPrintedPageMatchesGolden(
            *rotated, rotated->GetPageSize(), 100,
            QStringLiteral(QUENVAR_SOURCE_DIR "/pages/composite/tests/golden/class_composite_rotated.png"));
    const CCompositePage::FillState& copy = rotated->GetFillState(PageImageFinal);
    EXPECT_EQ(copy.mainBlockSlots, 1);
    EXPECT_EQ(copy.places.at(QStringLiteral("500")).position, -1);
}

} // namespace
