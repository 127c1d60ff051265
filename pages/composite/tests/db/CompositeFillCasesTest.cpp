// Cases of the composite fill by table: the content keys against digests of
// their byte lists, the numbering of grouped block areas over stored
// arrangements, the names lists' size factor and rows, texts at one size,
// and what a caller gets before the arrangements end or when one fails.
#include "pages/composite/tests/db/CompositeFixture.h"

#include "imaging/bitmap/Dib.h"
#include "imaging/Error.h"
#include "imaging/design/Graphics.h"
#include "imaging/codecs/JpegCodec.h"
#include "pages/composite/arrangement/ArrangementText.h"
#include "pages/composite/arrangement/ManualResetEvent.h"

namespace {

using Composite = pmvImage::Composite;

// Tests the composite fill step by step against worked-out results: content keys, slot numbers,
// text sizes, and the images given out before or without a finished arrangement. Tests with a
// design of their own save it, call Scan(), name it in the default version and only then make a
// page. StoreCells builds one page to learn the arrangement's key and stores chosen cells under
// it, which the next page takes over. The tests of the names lists and of equal text sizes instead
// hand a FillState made by hand to a single step of the fill.
class CompositeFillCases : public CompositeFixture {
protected:
    static std::shared_ptr<Composite> AsComposite(const std::shared_ptr<pmvImage::IImage>& image) {
        return std::dynamic_pointer_cast<Composite>(image);
    }
    static QStringList Names(const Composite& image) {
        QStringList names;
        for (int i = 0; i < image.childCount(); ++i)
            names << image.childAt(i).name;
        return names;
    }
    // Turns raw bytes into a Python expression, so that the page's hash can be joined to the other
    // terms PythonMd5 evaluates.
    static QByteArray PythonBytes(const QByteArray& bytes) { return "bytes.fromhex('" + bytes.toHex() + "')"; }
    // Adds to the labels already stored: the whole set is read, extended and written back. Labels
    // of an earlier call in the same test therefore stay in force.
    void Label(const QStringList& subjects, const QString& label) {
        CompositeObjects objects = backend->Composites().GetCompositeObjects(composite);
        for (const QString& subject : subjects)
            SetObjectText(objects.Labels, subject, label);
        backend->Composites().SetCompositeObjects(composite, objects);
    }
    // The default version's page design: the block areas side by side.
    void UseAreas(const std::vector<DesignItem>& areas) {
        SaveComposite(DesignKindCompositePage, QStringLiteral("Areas"), Inches(10, 8), areas);
        Scan();
        SetVersion([](CompositeVersion& v) { v.PageLayout = QStringLiteral("Areas"); });
    }
    // Stores the cells per block area as the main arrangement's solved
    // result, so the next page takes them.
    void StoreCells(const std::vector<int>& cellsPerArea) {
        const auto page = Page();
        ASSERT_TRUE(page->EnsureBuilt());
        // No solve of this page may still be running when the chosen cells are stored under its
        // key.
        page->WaitArrangements();
        ArrangementResults results;
        // The position runs on across the areas, so no two cells share a centre. For {2, 10} the
        // first area gets 0.05 and 0.11 and the second 0.17 to 0.71. A width of 0.05 at steps of
        // 0.06 leaves a gap of 0.01.
        double x = 0.05;
        for (const int count : cellsPerArea) {
            ArrangementResult result;
            result.cellSize.width = 0.05;
            result.cellSize.height = 0.1;
            for (int i = 0; i < count; ++i, x += 0.06)
                result.cells.push_back(Rel(x, 0.3, 0.05, 0.1));
            results.push_back(result);
        }
        // The key comes from a page built with the current design and labels. Both must be in
        // place before StoreCells is called, or the next page looks under another key.
        DocumentArrangementCache(&document).Store(page->MainArrangement().GetKey(), FormatArrangement(results));
    }
};

TEST_F(CompositeFillCases, ContentKeysDigestTheirByteLists) {
    // Subject 520 exists but has no picture, while 599 below is not inserted at all. Both still
    // put their own ID into the key.
    Exec("INSERT INTO Subjects (SubjectID,JobID,FolderID,SubjectKey) VALUES (520,{J},301,'K520')");
    const auto page = Page();
    // The key starts with the page's hash, so equal subject, pose and view on pages with different
    // hashes give different keys.
    const QByteArray hash = PythonBytes(page->GetHash());
    // No final-image modes: their count 0; no picture: four zero bytes.
    const QByteArray tail = "+b'/'+i(0)+i(0)";
    const struct {
        const char* prefix;
        const char* subject;
        const char* pose;
        const char* view;
        // A Python expression for the digested bytes. An empty subject, pose or view adds no
        // t(...) term, but its separator stays. That keeps subject "1" without a pose, t('1')+'/',
        // apart from pose "1" without a subject, '/'+t('1').
        QByteArray bytes;
    } cases[] = {
            {"empty-holder", "", "", "", hash + "+b'empty-holder/'+b'/'+b','" + tail},
            {"bitmap-holder", "", "1", "Front", hash + "+b'bitmap-holder/'+b'/'+t('1')+b','+t('Front')" + tail},
            {"bitmap-holder", "520", "", "", hash + "+b'bitmap-holder/'+t('520')+b'/'+b','" + tail},
            {"bitmap-holder", "599", "", "", hash + "+b'bitmap-holder/'+t('599')+b'/'+b','" + tail},
    };
    for (const auto& c : cases) {
        const auto target = pmvImage::Holder::make();
        page->KeyImage(*target, c.prefix, QString::fromLatin1(c.subject), QString::fromLatin1(c.pose),
                       QString::fromLatin1(c.view));
        EXPECT_EQ(target->key().toHex(), PythonMd5(QString::fromLatin1(c.bytes))) << c.prefix << " " << c.subject;
    }

    // The rotated copy's shared picture of a pose and view carries the same
    // key as the one made here.
    SetVersion([](CompositeVersion& v) {
        v.PageLayout = QStringLiteral("Oriented");
        v.MainBlockLayout = QStringLiteral("Block");
    });
    const auto rotated = Page();
    ASSERT_TRUE(rotated->HasSubjectVersions());
    // The version is chosen before the image is asked for, because the fill belongs to the
    // selected subject's copy.
    rotated->SelectVersion(0);
    const auto image = AsComposite(rotated->GetImage(PageImageNormal));
    ASSERT_TRUE(image);
    const CCompositePage::FillState& state = rotated->GetFillState(PageImageNormal);
    // Without this check an empty list would let the loop below pass without comparing anything.
    ASSERT_FALSE(state.poseViewPairs.empty());
    for (const CCompositePage::PoseView& pair : state.poseViewPairs) {
        const auto shared = image->namedContent(FormatBitmapName(pair.first, pair.second));
        ASSERT_TRUE(shared);
        const auto expected = pmvImage::Holder::make();
        // The subject is left empty because the shared picture is keyed by its pose and view
        // alone.
        rotated->KeyImage(*expected, "bitmap-holder", QString(), pair.first, pair.second);
        EXPECT_EQ(shared->key(), expected->key());
    }
}

// Slots are named by group and running number: "block1/3" is the fourth slot of the first group,
// and "block/3" the fourth slot of the areas without a group. The count belongs to the group, not
// to the area, so a second area of the same group goes on where the first stopped.
TEST_F(CompositeFillCases, GroupedAreasNumberTheirSlotsOnAcrossAreas) {
    const auto grouped = [](double cx, const char* grouping) {
        std::vector<std::pair<const char*, Variant>> properties;
        // A null grouping leaves the property out altogether instead of setting it to an empty
        // text.
        if (grouping)
            properties.emplace_back("Grouping", Variant::FromBstr(QString::fromLatin1(grouping)));
        return DesignItem{DesignItem::BlockArea, Rel(cx, 0.4, 0.4, 0.6), properties};
    };
    const QStringList kids{QStringLiteral("510"), QStringLiteral("511")};
    const struct {
        const char* what;
        std::vector<DesignItem> areas;
        QStringList labelled; // labelled "A" (none: all)
        // The counts add up to the twelve pupils in both cases, 2 + 10 and 4 + 8, so each pupil
        // has a cell.
        std::vector<int> cells;
        std::vector<std::vector<QString>> slotNames; // per area, in cell order
    } cases[] = {
            {"a group's area and an ungrouped one count apart",
             {grouped(0.25, "A"), grouped(0.75, nullptr)},
             kids,
             {2, 10},
             {{"block1/0", "block1/1"},
              {"block/0", "block/1", "block/2", "block/3", "block/4", "block/5", "block/6", "block/7", "block/8",
               "block/9"}}},
            {"two areas of one group count on",
             {grouped(0.25, "A"), grouped(0.75, "A")},
             {},
             {4, 8},
             {{"block1/0", "block1/1", "block1/2", "block1/3"},
              {"block1/4", "block1/5", "block1/6", "block1/7", "block1/8", "block1/9", "block1/10", "block1/11"}}},
    };
    // The cases share one database and labels are only added. The case that labels two pupils has
    // to come before the one that labels all twelve, or its ungrouped area would have no pupils
    // left.
    for (const auto& c : cases) {
        Label(c.labelled.isEmpty() ? QStringList{QStringLiteral("500"), QStringLiteral("501"), QStringLiteral("510"),
                                                 QStringLiteral("511"), QStringLiteral("512"), QStringLiteral("513"),
                                                 QStringLiteral("514"), QStringLiteral("515"), QStringLiteral("516"),
                                                 QStringLiteral("517"), QStringLiteral("518"), QStringLiteral("519")}
                                   : c.labelled,
              QStringLiteral("A"));
        UseAreas(c.areas);
        // Stored after UseAreas, since the design has to be in place when the arrangement's key is
        // taken.
        StoreCells(c.cells);
        const auto page = Page();
        const auto image = AsComposite(page->GetImage(PageImageNormal));
        ASSERT_TRUE(image) << c.what;
        const ArrangementResults& results = page->MainArrangement().GetResults();
        ASSERT_EQ(results.size(), c.slotNames.size()) << c.what;
        for (std::size_t area = 0; area < c.slotNames.size(); ++area)
            for (std::size_t cell = 0; cell < c.slotNames[area].size(); ++cell) {
                const pmvImage::ChildRef slot(c.slotNames[area][cell]);
                ASSERT_GE(image->indexOf(slot), 0) << c.what << " " << c.slotNames[area][cell].toStdString();
                // As each stored cell has its own centre, this ties the slot's number to one cell:
                // in the second case "block1/4" must sit in the first cell of the second area.
                EXPECT_DOUBLE_EQ(image->childFrame(slot).cx, results[area].cells[cell].cx) << c.what;
                // A Composite here means that the slot holds a pupil's block and not a bare
                // holder.
                EXPECT_EQ(image->child(slot)->classId(), Composite::ClassId) << c.what;
            }
        // The labelled pupils fill the group's slots.
        const CCompositePage::FillState& state = page->GetFillState(PageImageNormal);
        // Block 1 is the group's number, as in the slot names, and -1 stands for no group. In the
        // first case only 510 and 511 get 1.
        for (const auto& place : state.places)
            EXPECT_EQ(place.second.block, c.labelled.isEmpty() || c.labelled.contains(place.first) ? 1 : -1)
                    << c.what << " " << place.first.toStdString();
    }
}

TEST_F(CompositeFillCases, NamesListsTakeTheirHeightFromTheBlocksTexts) {
    const auto text = [](const std::vector<std::pair<const char*, double>>& runs, bool selfSizing) {
        auto words = pmvImage::Text::make();
        QString all;
        for (const auto& run : runs)
            all += QString::fromLatin1(run.first);
        // The whole text starts with one size, and the loop below then gives each run its own. The
        // runs are laid end to end, so the offset has to grow by each run's length.
        words->insertFormat(fixtures::faceFormat(u"Liberation Sans", 1));
        words->setText(all);
        int at = 0;
        for (const auto& run : runs) {
            const int length = static_cast<int>(std::strlen(run.first));
            words->setFormat(at, length, fixtures::faceFormat(u"Liberation Sans", run.second));
            at += length;
        }
        pmvImage::TextLayoutSettings layout = words->layout();
        layout.fitToFrame = selfSizing;
        layout.sizeReference.units = pmvImage::UnitsRelative;
        // The 0.5 of a sized text does not enter the expected factor, which is made up of the
        // frame's height and the run's size only.
        layout.sizeReference.length = selfSizing ? 0 : 0.5;
        words->setLayout(layout);
        return words;
    };
    const struct {
        const char* what;
        std::shared_ptr<pmvImage::Text> words;
        double height; // of the text's frame, a share of the block's
        // The height of the names text as a share of a cell's height. A frame of 0.1 with a run of
        // 0.3 gives 0.1 x 0.3 = 0.03. In the self-sizing text the break splits the run of 20 in
        // two, so the sizes add up to 10 + 20 + 20 = 50, and 20 / 50 x 1.0 = 0.4.
        double factor;
    } cases[] = {
            {"a sized text: its frame's share times its largest run", text({{"Name", 0.3}}, false), 0.1, 0.03},
            // 20 / (10 + 2 x 20)
            {"a self-sizing text: its largest run over its lines' sizes", text({{"Ab", 10}, {"Cd\rEf", 20}}, true), 1.0,
             0.4},
            {"runs of one character do not count", text({{"A", 0.3}}, false), 0.1, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case saves its block under a name of its own. The first one, "Sized1", is used
        // again below for the page with a names list.
        const QString name = QStringLiteral("Sized%1").arg(++n);
        SaveComposite(DesignKindCompositeBlock, name, Inches(1, 1.25),
                      {{DesignItem::Picture, Rel(0.5, 0.4, 0.9, 0.7), {}}}, [&c](CDesignTemplate& design) {
                          design.GetImage(true)->addChild(QStringLiteral("name"), QString(),
                                                          Rel(0.5, 0.9, 0.9, c.height), pmvImage::ClipRecord(),
                                                          c.words);
                      });
        Scan();
        SetVersion([&name](CompositeVersion& v) { v.BlockLayout = name; });
        const auto page = Page();
        EXPECT_NEAR(page->GetNameTextFactor(), c.factor, 1e-9) << c.what;
    }

    // With the factor 0.03 (the first block) the names text is 0.03 cells
    // high.
    SaveComposite(DesignKindCompositePage, QStringLiteral("Listed"), Inches(10, 8),
                  {{DesignItem::BlockArea, Rel(0.5, 0.4, 0.9, 0.7), {}},
                   {DesignItem::Featured, Rel(0.5, 0.9, 0.8, 0.1), {}}});
    Scan();
    // A later SetVersion wins over the ones in the loop, whose last block had the factor 0 and
    // would give the list no height to check.
    SetVersion([](CompositeVersion& v) {
        v.PageLayout = QStringLiteral("Listed");
        v.BlockLayout = QStringLiteral("Sized1");
    });
    const auto page = Page();
    const auto image = AsComposite(page->GetImage(PageImageNormal));
    ASSERT_TRUE(image);
    const auto names =
            std::dynamic_pointer_cast<pmvImage::Text>(image->child(pmvImage::ChildRef(FormatFeaturedName(0))));
    ASSERT_TRUE(names);
    const pmvImage::MeasuredSize cell = page->MainArrangement().GetResults().at(0).cellSize;
    const pmvImage::TPmvFrame slot = image->childFrame(pmvImage::ChildRef(FormatFeaturedName(0)));
    // The comparison below is in inches, since it multiplies the slot's share by the page height
    // of 8 in. A cell in another unit would make it meaningless.
    ASSERT_EQ(cell.units, pmvImage::UnitsInch);
    // The height as a share of the slot's, turned into inches.
    EXPECT_NEAR(names->layout().sizeReference.length * slot.height * 8, cell.height * 0.03, 1e-9);
    // The list keeps the size derived from the blocks and is not fitted to its slot.
    EXPECT_FALSE(names->layout().fitToFrame);
}

// Runs FillFeaturedNames alone on a state made by hand, with two list slots over the same three
// pupils. Both slots list the same rows and differ only in how the rows are labelled.
TEST_F(CompositeFillCases, FeaturedNamesGoRowByRowWithEachSlotsLabels) {
    const auto page = Page();
    // The page goes through its own fill first, so that it is built and arranged before the
    // separate state is handed to it.
    ASSERT_TRUE(page->GetImage(PageImageNormal));
    CCompositePage::FillState state;
    const auto image = Composite::make();
    image->setSize(Inches(10, 8));
    // The slots start as holders, which the step is to replace with texts.
    image->addChild(FormatFeaturedName(0), QString(), Rel(0.5, 0.8, 0.8, 0.1), {}, pmvImage::Holder::make());
    image->addChild(FormatFeaturedName(1), QString(), Rel(0.5, 0.9, 0.8, 0.1), {}, pmvImage::Holder::make());
    state.image = image;
    state.featuredSlots = 2;
    // Anna and Tom in the upper row, Kid0 below.
    state.places[QStringLiteral("500")] = {0, -1};
    state.places[QStringLiteral("501")] = {1, -1};
    state.places[QStringLiteral("510")] = {2, -1};
    // The first number of the key sorts the cells into rows: 10 occurs twice and 30 once, which
    // makes two rows. The slot name leads back to the pupil, as position 0 with block -1 is what
    // places holds for 500.
    state.cellsByPosition[{10, 1, 0}] = FormatBlockName(0, -1);
    state.cellsByPosition[{10, 2, 1}] = FormatBlockName(1, -1);
    state.cellsByPosition[{30, 1, 2}] = FormatBlockName(2, -1);
    RowNamesSettings numbers;
    numbers.On = true;
    numbers.Naming = RowNamingNumber;
    // A copy that differs in the naming only, so any difference between the two lists comes from
    // the row labels.
    RowNamesSettings words = numbers;
    words.Naming = RowNamingWord;
    // The settings are looked up by slot name, so each list can label its rows in its own way.
    state.rowNameSettings[FormatFeaturedName(0)] = numbers;
    state.rowNameSettings[FormatFeaturedName(1)] = words;
    page->FillFeaturedNames(state, 0);

    const auto text = [&image](int slot) {
        // The cast gives null while the slot still holds its holder, so the two checks below also
        // show that both were replaced.
        return std::dynamic_pointer_cast<pmvImage::Text>(image->child(pmvImage::ChildRef(FormatFeaturedName(slot))));
    };
    ASSERT_TRUE(text(0));
    ASSERT_TRUE(text(1));
    // Rows are separated by a carriage return, and empty parts are dropped so that a break at
    // either end does not count as a row.
    const QStringList rows = text(0)->text().split(QLatin1Char('\r'), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 2) << text(0)->text().toStdString();
    EXPECT_TRUE(rows[0].contains(QStringLiteral("Anna")) && rows[0].contains(QStringLiteral("Tom")))
            << rows[0].toStdString();
    EXPECT_TRUE(rows[1].contains(QStringLiteral("Kid0"))) << rows[1].toStdString();
    EXPECT_FALSE(rows[1].contains(QStringLiteral("Anna")));
    // Labelled by each slot's own settings; keyed apart.
    EXPECT_NE(text(0)->text(), text(1)->text());
    EXPECT_NE(text(0)->key(), text(1)->key());
    // The key is an MD5 digest of 16 raw bytes, not its hex form.
    EXPECT_EQ(text(0)->key().size(), 16);
}

// A text whose measurement a test decides; a negative size fails to
// measure, as an empty text does.
class MeasuredText : public pmvImage::Text {
public:
    explicit MeasuredText(double size) : m_size(size) {}
    // The frame and the mapping are ignored, so the sizes that the equalizing step compares are
    // exactly those in the case table.
    double measure(const pmvImage::FrameMapping&, const pmvImage::TPmvFrame&, int) const override {
        if (m_size < 0)
            throw pmvImage::Error(E_FAIL, QStringLiteral("FittedText::measure"), QStringLiteral("empty"));
        return m_size;
    }

private:
    double m_size;
};

// The smallest measurement of a text over all blocks becomes its size in every block, as a share
// of the reference height: 2500 of 100000 is 0.025. A block that cannot measure the text has no
// say in the minimum but still takes the result.
TEST_F(CompositeFillCases, BlockTextsTakeTheSmallestSizeThatFitsEveryBlock) {
    const struct {
        const char* what;
        bool sameSize;
        std::vector<double> sizes; // the first text's measurement per block
        double expected;           // its size afterwards, relative to its frame (0: untouched)
    } cases[] = {
            {"the smallest of three", true, {4000, 2500, 3300}, 0.025},
            {"one block: its own size", true, {3300}, 0.033},
            {"a block that fails to measure is passed over", true, {4000, -1, 3300}, 0.033},
            {"off: nothing is touched", false, {4000, 2500, 3300}, 0},
    };
    for (const auto& c : cases) {
        SetVersion([&c](CompositeVersion& v) { v.SetSameSizeText(c.sameSize); });
        const auto page = Page();
        ASSERT_TRUE(page->GetImage(PageImageNormal)) << c.what;
        CCompositePage::FillState state;
        // These vectors hold the same objects that go into the blocks, so the sizes the step sets
        // on them can be read back afterwards.
        std::vector<std::shared_ptr<pmvImage::Text>> first, second;
        for (std::size_t b = 0; b < c.sizes.size(); ++b) {
            const auto block = Composite::make();
            block->setSize(Inches(1, 1.25));
            pmvImage::TextLayoutSettings fitting;
            // Only a text that fits itself to its frame is a candidate here, and losing this
            // setting is the sign that a common size was given.
            fitting.fitToFrame = true;
            first.push_back(std::make_shared<MeasuredText>(c.sizes[b]));
            // A text that no block can measure.
            second.push_back(std::make_shared<MeasuredText>(-1));
            for (const auto& text : {first.back(), second.back()})
                text->setLayout(fitting);
            // Taller than wide: the reference rectangle is 100000 high.
            block->addChild(QStringLiteral("a"), QString(), Rel(0.5, 0.3, 0.4, 0.5), {}, first.back());
            block->addChild(QStringLiteral("b"), QString(), Rel(0.5, 0.8, 0.4, 0.3), {}, second.back());
            // The key only has to differ from block to block: "50", "51", "52".
            state.blockImages[QStringLiteral("5%1").arg(b)].block = block;
        }
        page->EqualizeBlockTexts(state, 0);
        for (std::size_t b = 0; b < c.sizes.size(); ++b) {
            // A zero in the table means that the text must be left alone, with its fitting still
            // on.
            if (c.expected == 0) {
                EXPECT_TRUE(first[b]->layout().fitToFrame) << c.what;
            } else {
                EXPECT_FALSE(first[b]->layout().fitToFrame) << c.what;
                EXPECT_EQ(first[b]->sizeSetting().units, pmvImage::UnitsRelative) << c.what;
                // Checked for each block, the failing one too: with {4000, -1, 3300} all three
                // texts end at 0.033.
                EXPECT_NEAR(first[b]->sizeSetting().length, c.expected, 1e-12) << c.what;
            }
            // The unmeasured text keeps its own fitting.
            EXPECT_TRUE(second[b]->layout().fitToFrame) << c.what;
        }
    }
}

// The fill of a kind goes through stages that its progress shows: 1 for the prepared copy, with
// fields filled and areas still in place, and 2 for the finished image. The solve is held back by
// a gate so that the first stage can be seen reliably.
TEST_F(CompositeFillCases, ACallerThatDoesNotWaitGetsThePreparedCopy) {
    // The arrangement's solve is held until the prepared copy has been seen.
    Exec("INSERT INTO Subjects (JobID,FolderID,SubjectKey) SELECT {J},301,CONCAT('B',seq) FROM seq_1_to_600");
    const auto page = Page();
    ManualResetEvent solve(false);
    // The gate is set before the page is built, since building starts the solve.
    Arrangement::SetSolveGate([&solve] { solve.Wait(); });
    // A guard that runs its deleter at the end of the scope, even when an assertion leaves the
    // test early. The order matters: open the event so the solve can go on, wait until it has
    // ended, then take the gate away. Declared after the event and the page, it is destroyed
    // before them, while the solve may still use both.
    const std::shared_ptr<void> release(nullptr, [&solve, &page](void*) {
        solve.Set();
        page->WaitArrangements();
        Arrangement::SetSolveGate({});
    });
    ASSERT_TRUE(page->EnsureBuilt());
    // Building succeeds although the arrangement is still under way, so the two have to be asked
    // about separately.
    ASSERT_FALSE(page->GetArrangementStatus().done);
    EXPECT_TRUE(page->IsPreparationPending());
    // A reference, not a copy: the later check for progress 2 reads the same state after the fill
    // has finished.
    CCompositePage::FillState& draft = page->GetFillState(PageImagePreview);
    EXPECT_EQ(draft.progress, 1);
    const auto prepared = AsComposite(draft.image);
    ASSERT_TRUE(prepared);
    // Fields filled, the block area not yet turned into slots.
    const QStringList preparedNames = Names(*prepared);
    EXPECT_FALSE(preparedNames.contains(QStringLiteral("block/0")));
    bool area = false;
    for (int i = 0; i < prepared->childCount(); ++i)
        area = area || prepared->childAt(i).object->classId() == pmvImage::BlockAreaHolder::ClassId;
    EXPECT_TRUE(area);
    // Asked again without waiting: the same copy.
    EXPECT_TRUE(page->IsPreparationPending());
    EXPECT_EQ(draft.image, prepared);
    // GetImage below waits for the arrangement, so with the event still closed it would not
    // return.
    solve.Set();

    const auto filled = AsComposite(page->GetImage(PageImagePreview));
    ASSERT_TRUE(filled);
    EXPECT_EQ(draft.progress, 2);
    // The class has 12 pupils and 600 more were inserted, so the last of the 612 slots is number
    // 611.
    EXPECT_TRUE(Names(*filled).contains(QStringLiteral("block/611")));
}

// A refused arrangement gives no exception and no half-filled image: each kind answers null, keeps
// progress -1, and repeats that answer when asked again.
TEST_F(CompositeFillCases, AFailedArrangementLeavesTheKindWithoutAnImage) {
    // Overlapping cells by more than a cell: the arrangement refuses.
    SetVersion([](CompositeVersion& v) {
        v.SetGroupType(1);
        v.OverlapX = 1.5;
    });
    const auto page = Page();
    // The page itself still builds. The failure is found in the message of the arrangement's
    // status.
    ASSERT_TRUE(page->EnsureBuilt());
    ASSERT_FALSE(page->GetArrangementStatus().message.isEmpty());
    for (const int kind : {PageImagePreview, PageImageNormal, PageImageFinal}) {
        EXPECT_FALSE(page->GetImage(kind)) << kind;
        EXPECT_EQ(page->GetFillState(kind).progress, -1) << kind;
        // Asked again, it stays without one.
        EXPECT_FALSE(page->GetImage(kind)) << kind;
    }
    // Nothing is pending either, so a caller that polls for the end of the preparation does not
    // wait forever.
    EXPECT_FALSE(page->IsPreparationPending());
    EXPECT_FALSE(page->IsPrepared());
}

TEST_F(CompositeFillCases, FinalBlockPicturesDecodeAsLargeAsTheirCellsNeed) {
    // Anna's picture and Tom's, which has a mask, become 4000 x 3000 JPEGs.
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(qRgb(200, 120, 40));
    const QByteArray jpeg = pmvImage::encodeJpeg(photo, 300, 300, 80);
    // The JPEG bytes go into files that keep their .png names, so the pictures can only load if
    // the format is told from the content.
    for (const char* name : {"p7.png", "p1.png"}) {
        QFile file(m_dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(jpeg), jpeg.size());
    }
    Exec("DELETE FROM ImagePoses WHERE SubjectID=501");
    Exec("DELETE FROM ImagePoses WHERE ImageID=751");
    Exec("DELETE FROM ImageMatches WHERE SubjectID=501 OR ImageID=751");
    // With the old poses and matches removed, image 751 is Tom's one picture, which makes sure
    // that the masked picture is the one in his block.
    Match(QStringLiteral("751"), QStringLiteral("501"), QStringLiteral("1"));

    const auto page = Page();
    ASSERT_TRUE(page->GetImage(PageImageFinal));
    // Takes the first area picture of the subject's block. It gives null when the picture did not
    // load as a bitmap, which the checks below then report.
    const auto bitmapOf = [&page](const char* subject) {
        const auto& pictures =
                page->GetFillState(PageImageFinal).blockImages.at(QString::fromLatin1(subject)).areaPictures;
        const auto graphic = std::dynamic_pointer_cast<pmvImage::BitmapGraphic>(pictures.begin()->second->image());
        return graphic ? graphic->bitmap() : nullptr;
    };
    const pmvImage::MeasuredSize cell = page->MainArrangement().GetResults().at(0).cellSize;
    ASSERT_EQ(cell.units, pmvImage::UnitsInch);
    const auto plain = bitmapOf("500");
    ASSERT_TRUE(plain);
    // Decoded smaller than the file's 4000 pixels, which saves memory when many large photos share
    // a page.
    EXPECT_LT(plain->width(), 4000);
    // It still covers the cell at 400 dpi, whichever way the picture turns.
    EXPECT_GE(std::min(plain->width(), plain->height()), std::max(cell.width, cell.height) * 400);
    // A masked picture loads whole.
    const auto masked = bitmapOf("501");
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->width(), 4000);
}

} // namespace
