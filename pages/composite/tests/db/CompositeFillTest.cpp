// The fill of a composite page: the prepared and the filled image of each
// kind, the slots placed in the solved cells with their contents, the
// object names and the printed page.
#include "pages/composite/tests/db/CompositeFixture.h"

#include "base/errors/Exception.h"
#include "base/archive/Md5.h"
#include "imaging/design/Composite.h"
#include "imaging/design/Holders.h"
#include "pages/tests/PrintedPageCheck.h"
#include "templates/NamesListText.h"

namespace {

// Fills whole composite pages and checks the slots, the counts left in FillState and the printed
// result, which is compared with golden pictures. UseDesign saves a page design together with a
// block, scans for them and names both in the default version, so a page has to be made after it.
// GetImage fills one kind of image, and GetFillState for that kind then shows what the fill did,
// as each kind has a state and an image of its own. The naming of objects is tested on a state put
// together by hand.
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
                          // Child 1 is the name, since the picture is the first item of the block
                          // and therefore child 0. The format covers the text's full length, so
                          // the name is a single run.
                          name->setFormat(0, name->length(), fixtures::faceFormat(u"Liberation Sans", 0.3));
                          // The names lists' own texts, one em high.
                          for (const auto& names : {std::make_pair(&kFeaturedTextProperty, "[@name|, ]"),
                                                    std::make_pair(&kUnfeaturedTextProperty, "Also: [@name|, ].")}) {
                              auto text = pmvImage::Text::make();
                              text->insertFormat(fixtures::faceFormat(u"Liberation Sans", 1.0));
                              text->setText(QString::fromLatin1(names.second));
                              // The list texts travel with the block design as named values of its
                              // image, in the string form that NamedTextValue makes of a formatted
                              // text.
                              design.GetImage(true)->setNamedValue(*names.first,
                                                                   Variant::FromBstr(NamedTextValue(text)));
                          }
                      });
        // Both designs are saved before the scan and named in the version after it.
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
    // A reference to the state of this one kind. Progress 2 is the finished fill.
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
    // One block image and one place for each of the twelve pupils, so nobody is left out or placed
    // twice.
    EXPECT_EQ(state.blockImages.size(), 12u);
    EXPECT_EQ(state.places.size(), 12u);
    // Each kind fills once.
    EXPECT_EQ(page->GetImage(PageImageNormal), image);
    // The preview is filled on its own and does not share the image of the normal kind.
    EXPECT_NE(page->GetImage(PageImagePreview), image);
}

// Prints one class in two forms from one database: the page for everybody with board and names
// lists, then the copy made for one pupil. The second form builds on the version settings made for
// the first.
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
    // KeepApart sends pupil 520, who has no picture, to the unfeatured list instead of the block
    // area. MainBlockLayout is set for the rotated copy below, where SetVersion changes the page
    // layout only.
    SetVersion([](CompositeVersion& v) {
        v.BoardPlace = 1;
        v.UnmatchedWhat = static_cast<int>(CompositeUnmatched::KeepApart);
        v.MainBlockLayout = QStringLiteral("Named");
    });
    const auto page = Page();
    const pmvImage::MeasuredSize size = page->GetPageSize();
    // Checked first, so that a wrong page size fails here and not as a puzzling difference from
    // the golden picture.
    ASSERT_EQ(size.width, 10);
    fixtures::ExpectPrintedPageMatchesGolden(
            *page, size, 100, QStringLiteral(QUENVAR_SOURCE_DIR "/pages/composite/tests/golden/class_composite.png"));
    // Printing fills the final kind, so its state can be read without asking for an image first.
    const CCompositePage::FillState& state = page->GetFillState(PageImageFinal);
    EXPECT_EQ(state.boardSlots, 1);
    EXPECT_EQ(state.featuredSlots, 1);
    EXPECT_EQ(state.unfeaturedSlots, 1);

    // The rotated copy for Anna: her main block beside the others' blocks.
    SetVersion([](CompositeVersion& v) { v.PageLayout = QStringLiteral("Oriented"); });
    const auto rotated = Page();
    ASSERT_TRUE(rotated->HasSubjectVersions());
    // The copy is chosen by subject before printing. SelectVersionFor finds the index, and the
    // check below turns that index back into the subject.
    rotated->SelectVersionFor(ObjectRef{ObjectKindSubject, QStringLiteral("500")});
    ASSERT_EQ(rotated->GetVersionSubjects().at(static_cast<std::size_t>(rotated->GetSelectedVersion())),
              QStringLiteral("500"));
    fixtures::ExpectPrintedPageMatchesGolden(
            *rotated, rotated->GetPageSize(), 100,
            QStringLiteral(QUENVAR_SOURCE_DIR "/pages/composite/tests/golden/class_composite_rotated.png"));
    const CCompositePage::FillState& copy = rotated->GetFillState(PageImageFinal);
    EXPECT_EQ(copy.mainBlockSlots, 1);
    // Position -1 means that Anna has no cell among the others, because she stands in the main
    // block of her own copy.
    EXPECT_EQ(copy.places.at(QStringLiteral("500")).position, -1);
}

// A preview is complete in its layout but its block pictures start empty. Each MakeSubjectDraftFor
// call loads those of one subject and returns true only if it loaded something.
TEST_F(CompositeFillDb, DraftsLoadOneSubjectsPicturesPerStep) {
    const auto page = Page();
    ASSERT_TRUE(page->GetImage(PageImagePreview));
    // Held by reference so that the lambda below sees the pictures that later steps load.
    CCompositePage::FillState& draft = page->GetFillState(PageImagePreview);
    const auto picture = [&draft](const char* subject) {
        return draft.blockImages.at(QString::fromLatin1(subject)).areaPictures.begin()->second->image();
    };
    // The draft's block pictures wait for the steps.
    EXPECT_FALSE(picture("500"));
    EXPECT_TRUE(page->MakeSubjectDraftFor(QStringLiteral("500")));
    EXPECT_TRUE(picture("500"));
    // Loaded once; a pupil whose picture has no file loads nothing.
    EXPECT_FALSE(page->MakeSubjectDraftFor(QStringLiteral("500")));
    EXPECT_FALSE(page->MakeSubjectDraftFor(QStringLiteral("510")));
    // The other kinds load their pictures while they fill.
    ASSERT_TRUE(page->GetImage(PageImageNormal));
    EXPECT_TRUE(page->GetFillState(PageImageNormal)
                        .blockImages.at(QStringLiteral("501"))
                        .areaPictures.begin()
                        ->second->image());
}

// An unnamed object is named after its source ID plus a running number for that ID, one without a
// source goes under "misc", and an object that already has a name keeps it.
TEST_F(CompositeFillDb, ObjectsAreNamedBySourceAndSpacersGo) {
    const auto page = Page();
    CCompositePage::FillState state;
    const auto image = pmvImage::Composite::make();
    state.image = image;
    const auto frame = Rel(0.5, 0.5, 0.1, 0.1);
    const auto text = pmvImage::Text::make();
    std::shared_ptr<pmvImage::Holder> sourceless;
    {
        // Takes effect for as long as it lives: a holder made in this block gets no source ID. The
        // inner scope ends it before the next objects are made.
        pmvImage::SourceIdFromDocument noIdentity;
        sourceless = pmvImage::Holder::make();
    }
    image->addChild(QString(), QString(), frame, {}, text);
    // A clone keeps the source ID of its original, so the three texts share one identity and are
    // told apart by the number only.
    image->addChild(QString(), QString(), frame, {}, text->clone());
    // The spacer stands between two clones to show that its removal disturbs neither their order
    // nor their numbers.
    image->addChild(QString(), QString(), frame, {}, pmvImage::SpacerHolder::make());
    image->addChild(QString(), QString(), frame, {}, text->clone());
    image->addChild(QString(), QString(), frame, {}, sourceless);
    image->addChild(QStringLiteral("block/0"), QString(), frame, {}, pmvImage::Holder::make());
    page->NameObjects(state);

    unsigned char id[16];
    // FormatDigestHex works on a plain array of 16 bytes, so the source ID is copied out of its
    // QByteArray first.
    std::memcpy(id, text->sourceId().constData(), 16);
    const QString identity = FormatDigestHex(id);
    // Six children go in and five names come out: the texts take /0, /1 and /2, the holder without
    // a source takes misc/0, and the spacer is gone.
    EXPECT_EQ(Names(*image),
              (QStringList{identity + QStringLiteral("/0"), identity + QStringLiteral("/1"),
                           identity + QStringLiteral("/2"), QStringLiteral("misc/0"), QStringLiteral("block/0")}));
}

TEST_F(CompositeFillDb, ASubjectWithoutPicturesKeysLikeAMissingOne) {
    Exec("INSERT INTO Subjects (SubjectID,JobID,FolderID,SubjectKey) VALUES (520,{J},301,'K520')");
    const auto page = Page();
    const auto key = [&page](const QString& subject, const QString& pose) {
        const auto target = pmvImage::Holder::make();
        // The key is computed anew for each call on a fresh holder, so a change in the database
        // could show up in it.
        page->KeyImage(*target, "bitmap-holder", subject, pose, QString());
        return target->key();
    };
    const QByteArray withoutPictures = key(QStringLiteral("520"), QString());
    // The pose is part of the key even when it finds no picture.
    EXPECT_NE(withoutPictures, key(QStringLiteral("520"), QStringLiteral("9")));
    // A subject that is gone keys alike.
    Exec("DELETE FROM Subjects WHERE SubjectID=520");
    // A pupil without pictures does not enter the page's hash. The hash is part of each content
    // key, so a change here would change the keys too.
    EXPECT_EQ(Page()->GetHash(), page->GetHash());
    EXPECT_EQ(key(QStringLiteral("520"), QString()), withoutPictures);
}

// One seed must give the same scatter each time the page is made, so that a reprint matches. The
// cells of the arrangement itself stay as solved, and only the slots move away from them.
TEST_F(CompositeFillDb, ScatterMovesCellsAlikeForOneSeed) {
    const auto slotFrames = [this](double maxX, double maxY) {
        SetVersion([&](CompositeVersion& v) {
            v.Randomize = true;
            v.RandomizeSeed = 7;
            v.RandomizeMaxX = maxX;
            v.RandomizeMaxY = maxY;
        });
        // Each call makes a new page, so equal frames come from the seed and not from an image
        // kept by an earlier page.
        const auto page = Page();
        const auto image = AsComposite(page->GetImage(PageImageNormal));
        std::vector<pmvImage::TPmvFrame> frames;
        for (int i = 0; i < 12; ++i)
            frames.push_back(image->childFrame(pmvImage::ChildRef(QStringLiteral("block/%1").arg(i))));
        std::vector<pmvImage::TPmvFrame> cells;
        for (const auto& cell : page->GetFillState(PageImageNormal).cellsByPosition)
            cells.push_back(image->childFrame(pmvImage::ChildRef(cell.second)));
        // Both lists are copied into the pair, because the page and its arrangement end with this
        // call.
        return std::make_pair(frames, page->MainArrangement().GetResults().at(0).cells);
    };
    // With both limits at zero the slots stay exactly on their cells, although Randomize is on.
    const auto still = slotFrames(0, 0);
    for (std::size_t i = 0; i < still.first.size(); ++i) {
        EXPECT_DOUBLE_EQ(still.first[i].cx, still.second[i].cx);
        EXPECT_DOUBLE_EQ(still.first[i].cy, still.second[i].cy);
    }
    const auto once = slotFrames(0.2, 0.2);
    const auto twice = slotFrames(0.2, 0.2);
    int moved = 0;
    for (std::size_t i = 0; i < once.first.size(); ++i) {
        // Compared exactly, without a tolerance, since the same seed has to repeat the same
        // arithmetic.
        EXPECT_EQ(once.first[i].cx, twice.first[i].cx);
        EXPECT_EQ(once.first[i].cy, twice.first[i].cy);
        // Towards smaller x and y, by at most the share of the cell.
        EXPECT_LE(once.first[i].cx, once.second[i].cx + 1e-12);
        // The limit is a share of the cell and not of the page: for a cell 0.1 wide, 0.2 allows a
        // shift of at most 0.02. The 1e-12 only absorbs rounding.
        EXPECT_GE(once.first[i].cx, once.second[i].cx - 0.2 * once.second[i].width - 1e-12);
        EXPECT_LE(once.first[i].cy, once.second[i].cy + 1e-12);
        moved += once.first[i].cx != once.second[i].cx;
    }
    // Without this the bounds above would also hold for a scatter that moves nothing.
    EXPECT_GT(moved, 0);
}

} // namespace
