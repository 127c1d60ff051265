// The designer's editing model: the undo ring, the clipboard, the Layout
// commands and the batch that makes several changes one undo step, on
// real composites of the imaging module.
#include "designer/Arranging.h"
#include "designer/Clipboard.h"
#include "designer/EditBatch.h"
#include "designer/UndoRing.h"
#include "imaging/design/BarcodesFills.h"
#include "imaging/design/Holders.h"
#include "imaging/design/Text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using pmvImage::ChildRef;
using pmvImage::Composite;
using pmvImage::TPmvFrame;

// A millimetre frame given by its centre, size and rotation. Rotation counts in full turns, so
// 0.25 is a quarter turn.
TPmvFrame Mm(double cx, double cy, double w, double h, double r = 0) {
    return TPmvFrame::Make(pmvImage::UnitsMillimetre, cx, cy, w, h, r);
}

// The units have to match exactly. The numbers get a small tolerance, since scaling by a page size
// and working out rotated corners leave rounding errors.
void ExpectFrame(const TPmvFrame& f, const TPmvFrame& want, const std::string& what) {
    EXPECT_EQ(f.units, want.units) << what;
    EXPECT_NEAR(f.cx, want.cx, 1e-9) << what;
    EXPECT_NEAR(f.cy, want.cy, 1e-9) << what;
    EXPECT_NEAR(f.width, want.width, 1e-9) << what;
    EXPECT_NEAR(f.height, want.height, 1e-9) << what;
    EXPECT_NEAR(f.rotation, want.rotation, 1e-12) << what;
}

// The size matters beyond the undo tests that change it: the clipboard divides frames by it on
// copying and multiplies by it on pasting.
std::shared_ptr<Composite> Page(double width, double height) {
    auto page = Composite::make();
    pmvImage::MeasuredSize size;
    size.units = pmvImage::UnitsMillimetre;
    size.width = width;
    size.height = height;
    page->setSize(size);
    return page;
}

// Uses one frame for both the child's place and its clip, and returns the object so that a test
// can later compare it by pointer.
std::shared_ptr<pmvImage::IImage> Add(Composite& page, std::shared_ptr<pmvImage::IImage> object, const TPmvFrame& f) {
    page.addChild(QString(), QString(), f, FramePlacement(f), object);
    return object;
}

// A page with a fill and a hole.
struct Design {
    // Members are initialised in this order, and both Add calls need the page to exist. The fill
    // becomes child 0 and the hole child 1, the indices used in the tests.
    std::shared_ptr<Composite> page = Page(100, 50);
    std::shared_ptr<pmvImage::IImage> fill = Add(*page, pmvImage::Fill::make(), Mm(20, 20, 10, 10));
    std::shared_ptr<pmvImage::IImage> hole = Add(*page, pmvImage::Holder::make(), Mm(60, 30, 20, 10));
};

// Moves the frame alone and leaves the clip placement where it was. The change is made on a copy,
// so it has to be handed back through setChildFrame, which is also what lets an observer of the
// page hear of it.
void MoveTo(Composite& page, int child, double cx) {
    TPmvFrame f = page.childFrame(child);
    f.cx = cx;
    page.setChildFrame(child, f);
}

TEST(UndoRing, KeepsThirtyOneStepsAndDropsUndoneStatesOnAChange) {
    Design d;
    CUndoRing ring;
    EXPECT_FALSE(ring.CanUndo());
    ring.Record(*d.page); // before the first reset: nothing
    EXPECT_FALSE(ring.HasEntries());

    ring.Reset(*d.page);
    // The reset and 40 changes make 41 states. The ring keeps 32 of them, the current one and 31
    // behind it, so undoing ends at 40 - 31 = 9.
    for (int i = 1; i <= 40; ++i) {
        MoveTo(*d.page, 0, i);
        ring.Record(*d.page);
    }
    int undos = 0;
    while (ring.CanUndo()) {
        ring.Undo(*d.page);
        ++undos;
    }
    EXPECT_EQ(undos, 31);
    EXPECT_DOUBLE_EQ(d.page->childFrame(0).cx, 9) << "the oldest state kept is the ninth change";

    // Two steps forward, one new change: nothing left to redo, and the
    // states that were ahead are gone.
    ring.Redo(*d.page);
    ring.Redo(*d.page);
    EXPECT_TRUE(ring.CanRedo());
    // Two redos from 9 lead to 11. Recording 99 there drops the states 12 to 40, so the later undo
    // goes from 99 back to 11.
    MoveTo(*d.page, 0, 99);
    ring.Record(*d.page);
    EXPECT_FALSE(ring.CanRedo());
    ring.Redo(*d.page);
    EXPECT_DOUBLE_EQ(d.page->childFrame(0).cx, 99);
    ring.Undo(*d.page);
    EXPECT_DOUBLE_EQ(d.page->childFrame(0).cx, 11);
}

TEST(UndoRing, UndoAndRedoRestoreFramesSelectionAndSize) {
    Design d;
    CUndoRing ring;
    ring.Reset(*d.page);
    // A selection is stored in the current state: {1} goes with the state from the reset, {0, 1}
    // with the one recorded below. Undo and Redo answer the selection of the state they arrive at.
    ring.StoreSelection({1});
    MoveTo(*d.page, 1, 70);
    // The page size changes along with the frame before a single Record, so one undo has to take
    // back both.
    pmvImage::MeasuredSize bigger = d.page->size();
    bigger.width = 150;
    d.page->setSize(bigger);
    ring.Record(*d.page);
    ring.StoreSelection({0, 1});

    EXPECT_EQ(ring.Undo(*d.page), ChildSelection{1});
    ExpectFrame(d.page->childFrame(1), Mm(60, 30, 20, 10), "moved back");
    EXPECT_DOUBLE_EQ(d.page->size().width, 100);
    EXPECT_EQ(ring.Redo(*d.page), (ChildSelection{0, 1}));
    ExpectFrame(d.page->childFrame(1), Mm(70, 30, 20, 10), "redone as recorded");
    ExpectFrame(d.page->childFrame(0), Mm(20, 20, 10, 10), "untouched child");
    EXPECT_DOUBLE_EQ(d.page->size().width, 150);
    EXPECT_EQ(ring.Redo(*d.page), (ChildSelection{0, 1})) << "nothing to redo still answers the selection";
}

TEST(UndoRing, StatesNeverShareObjectsWithTheEditedImage) {
    Design d;
    CUndoRing ring;
    ring.Reset(*d.page);
    MoveTo(*d.page, 0, 30);
    ring.Record(*d.page);
    ring.Undo(*d.page);

    // Editing a restored object in place must not reach the history.
    const auto restored = d.page->child(1);
    // Undo puts a copy on the page, so the restored child is neither the first object nor the one
    // held in the ring's state.
    EXPECT_NE(restored, d.hole);
    EXPECT_NE(restored, ring.Current().image->child(1));
    // Changed in place and not recorded. The redo and undo below fill the page from the states
    // again, so stretch could only reappear if a state shared this object.
    restored->setFillMode(FillModeStretch);
    ring.Redo(*d.page);
    ring.Undo(*d.page);
    EXPECT_NE(d.page->child(1)->fillMode(), FillModeStretch);
    EXPECT_EQ(ring.Current().image->child(1)->fillMode(), d.hole->fillMode());
}

// A text's copy shares its characters with the original until one side
// changes: typing into the edited text must still leave the state as it was.
TEST(UndoRing, AStateKeepsATextThatIsEditedInPlaceAfterwards) {
    Design d;
    auto text = pmvImage::Text::make();
    text->setText(QStringLiteral("Class of 2024"));
    Add(*d.page, text, Mm(50, 10, 80, 8));
    CUndoRing ring;
    ring.Reset(*d.page);
    // Edits the object that was on the page at the reset. The first state must not follow; the
    // text and the label belong to the state that Record takes below.
    text->insertAt(0, QStringLiteral("The "));
    text->setLabels({QStringLiteral("@class")});
    MoveTo(*d.page, 0, 30);
    ring.Record(*d.page);

    // Reads from the ring's current state and not from the page, and so follows Undo and Redo. The
    // text is child 2, after the fill and the hole.
    const auto stateText = [&] {
        return std::dynamic_pointer_cast<pmvImage::Text>(ring.Current().image->child(2))->text();
    };
    // The closing \r is not in what was typed: the text object ends its last paragraph with one,
    // so expected texts have to include it.
    EXPECT_EQ(stateText(), QStringLiteral("The Class of 2024\r"));
    ring.Undo(*d.page);
    auto restored = std::dynamic_pointer_cast<pmvImage::Text>(d.page->child(2));
    EXPECT_EQ(restored->text(), QStringLiteral("Class of 2024\r"));
    EXPECT_TRUE(restored->labels().isEmpty());
    // No Record follows, so this text exists on the page alone and the redo below replaces it with
    // the second state's.
    restored->setText(QStringLiteral("Typed after the undo"));
    EXPECT_EQ(stateText(), QStringLiteral("Class of 2024\r"));
    ring.Redo(*d.page);
    EXPECT_EQ(std::dynamic_pointer_cast<pmvImage::Text>(d.page->child(2))->text(),
              QStringLiteral("The Class of 2024\r"));
}

// Every change moves a child, swaps the hole's clip between one frame and a
// frame list, or retypes the text; each undo must give back exactly the
// image as it was recorded.
TEST(UndoRing, EveryStepBackRestoresTheImageAsRecorded) {
    // What an undo has to bring back, copied out by value so that it does not depend on the ring
    // under test.
    struct Snapshot {
        std::vector<TPmvFrame> frames;
        std::vector<pmvImage::ClipRecord> placements;
        QString text;
    };
    Design d;
    auto text = pmvImage::Text::make();
    text->setText(QStringLiteral("Team"));
    Add(*d.page, text, Mm(50, 10, 80, 8));
    const auto snapshot = [&] {
        Snapshot s;
        for (int i = 0; i < d.page->childCount(); ++i) {
            s.frames.push_back(d.page->childFrame(i));
            s.placements.push_back(d.page->childPlacement(i));
        }
        s.text = std::dynamic_pointer_cast<pmvImage::Text>(d.page->child(2))->text();
        return s;
    };
    const auto expectSame = [&](const Snapshot& want, int step) {
        const Snapshot now = snapshot();
        // The loop indexes now with want's range, so a differing count has to stop here. The
        // ASSERT leaves this lambda, not the whole test.
        ASSERT_EQ(now.frames.size(), want.frames.size()) << step;
        for (std::size_t i = 0; i < want.frames.size(); ++i) {
            // Compares bytes and not values, so a difference in the last bit of a double, or in a
            // part of the record that its kind does not use, is a failure too.
            EXPECT_EQ(std::memcmp(&now.frames[i], &want.frames[i], sizeof(TPmvFrame)), 0) << step << " " << i;
            EXPECT_EQ(std::memcmp(&now.placements[i], &want.placements[i], sizeof(pmvImage::ClipRecord)), 0)
                    << step << " " << i;
        }
        EXPECT_EQ(now.text, want.text) << step;
    };

    CUndoRing ring;
    ring.Reset(*d.page);
    // Entry 0 is the image at the reset and entry n the image after change n, so a step number is
    // also its index.
    std::vector<Snapshot> recorded{snapshot()};
    for (int step = 1; step <= 40; ++step) {
        // The remainder picks the fill, the hole and the text in turn.
        MoveTo(*d.page, step % 3, step);
        if (step % 2) {
            pmvImage::ClipRecord list;
            list.kind = pmvImage::ClipRecord::kFrameList;
            list.count = 2;
            list.frames[0] = Mm(step, 1, 2, 3);
            list.frames[1] = Mm(4, step, 5, 6);
            d.page->setChildPlacement(1, list);
        } else {
            d.page->setChildPlacement(1, FramePlacement(Mm(step, 2, 3, 4)));
        }
        text->insertAt(0, QString::number(step % 10)); // in place: the state must not follow
        ring.Record(*d.page);
        recorded.push_back(snapshot());
    }
    // The current state is 40, so the first undo arrives at 39 and the thirty-first at 9, the
    // oldest one kept. That is why nothing is left to undo after the loop.
    for (int step = 39; step >= 9; --step) {
        ring.Undo(*d.page);
        expectSame(recorded[std::size_t(step)], step);
        // Undo has replaced the objects on the page, so the text is fetched again; the pointer
        // from before would edit an object that is no longer there.
        text = std::dynamic_pointer_cast<pmvImage::Text>(d.page->child(2));
        text->insertAt(0, QStringLiteral("x")); // an edit of the restored image reaches no state
        d.page->setChildPlacement(1, pmvImage::ClipRecord());
    }
    EXPECT_FALSE(ring.CanUndo());
}

TEST(DesignClipboard, FramesScaleWithThePageAndPastesShareOrCloneObjects) {
    Design d;
    CDesignClipboard clipboard;
    const TPmvFrame relative = TPmvFrame::Make(pmvImage::UnitsRelative, 0.5, 0.5, 0.2, 0.2);
    const auto text = Add(*d.page, pmvImage::Text::make(), relative);
    clipboard.Copy(d.page, {{d.hole, Mm(60, 30, 20, 10)}, {text, relative}});
    // 60 / 100 and 30 / 50 both give 0.6, and 20 / 100 and 10 / 50 both give 0.2. The units still
    // say millimetres although the numbers are now fractions of the page.
    ExpectFrame(clipboard.Entries()[0].frame, Mm(0.6, 0.6, 0.2, 0.2), "divided by the page size");

    Design other;
    // The new page starts without children, so the two pasted objects become 0 and 1. Pasting
    // multiplies by this size: 0.6 * 200 = 120 and 0.6 * 100 = 60.
    other.page = Page(200, 100);
    clipboard.Paste(*other.page);
    ASSERT_EQ(other.page->childCount(), 2);
    ExpectFrame(other.page->childFrame(0), Mm(120, 60, 40, 20), "doubled on a page twice the size");
    ExpectFrame(other.page->childFrame(1), relative, "relative frames unchanged");
    EXPECT_EQ(other.page->child(0), d.hole) << "another page gets the objects themselves";
    EXPECT_EQ(other.page->childPlacement(0).kind, 1);

    clipboard.Paste(*d.page);
    // The page already held the fill, the hole and the text, so the pasted objects are children 3
    // and 4.
    ASSERT_EQ(d.page->childCount(), 5);
    EXPECT_NE(d.page->child(3), d.hole) << "the source page gets a clone";
    ExpectFrame(d.page->childFrame(3), Mm(60, 30, 20, 10), "the same place");

    // The source gone and another page made: never taken for the source.
    d.page.reset();
    // A new page may be given the address the old one had. A clipboard that remembered the bare
    // address would take it for the source and paste a clone; getting d.hole itself shows that it
    // does not.
    auto later = Page(100, 50);
    clipboard.Paste(*later);
    EXPECT_EQ(later->child(0), d.hole);
}

TEST(Arranging, AlignUsesTheRotatedCornersOfTheReference) {
    struct Case {
        const char* name;
        AlignMode horizontal, vertical;
        std::vector<TPmvFrame> frames; // the last is the reference
        // Leaves out the reference, which is checked separately against the frame it started with.
        std::vector<TPmvFrame> want;
    };
    // In "left, one turned" the reference's visible left edge is 30 - 5 = 25, so an unturned frame
    // 20 wide goes to cx 35. In "top of three" the reference's top is 20 - 5 = 15, which puts
    // heights 10 and 30 at cy 20 and 30. In "right and bottom" the edges are at 60, so a 10 x 10
    // frame ends at 55, 55.
    const Case cases[] = {
            // Quarter-turned 20 x 10 frames: their visible left edge is cx - 5.
            {"left, quarter turns",
             AlignLeading,
             AlignNone,
             {Mm(50, 50, 20, 10, 0.25), Mm(30, 20, 20, 10, 0.25)},
             {Mm(30, 50, 20, 10, 0.25)}},
            {"left, one turned",
             AlignLeading,
             AlignNone,
             {Mm(50, 50, 20, 10), Mm(30, 20, 20, 10, 0.25)},
             {Mm(35, 50, 20, 10)}},
            {"top of three moves two",
             AlignNone,
             AlignLeading,
             {Mm(10, 40, 10, 10), Mm(30, 25, 10, 30), Mm(50, 20, 10, 10)},
             {Mm(10, 20, 10, 10), Mm(30, 30, 10, 30)}},
            {"right and bottom",
             AlignTrailing,
             AlignTrailing,
             {Mm(10, 10, 10, 10), Mm(50, 50, 20, 20)},
             {Mm(55, 55, 10, 10)}},
            {"centres", AlignCentre, AlignCentre, {Mm(10, 10, 10, 10), Mm(50, 40, 20, 20)}, {Mm(50, 40, 10, 10)}},
    };
    for (const Case& c : cases) {
        auto page = Page(100, 100);
        SelectedObjects selected;
        for (const TPmvFrame& f : c.frames)
            selected.push_back(Add(*page, pmvImage::Fill::make(), f));
        AlignObjects(*page, selected, c.horizontal, c.vertical);
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            ExpectFrame(page->childFrame(ChildRef(selected[i])), c.want[i], c.name);
            // The clip has to move together with the frame, or it would stay at the object's old
            // place.
            ExpectFrame(page->childPlacement(ChildRef(selected[i])).frame, c.want[i], c.name);
        }
        ExpectFrame(page->childFrame(ChildRef(selected.back())), c.frames.back(), std::string(c.name) + " reference");
    }
}

TEST(Arranging, SameSizeKeepsTheUnrotatedLeadingEdges) {
    auto page = Page(100, 100);
    const SelectedObjects selected = {Add(*page, pmvImage::Fill::make(), Mm(20, 20, 10, 10, 0.25)),
                                      Add(*page, pmvImage::Fill::make(), Mm(60, 60, 30, 40, 0.125))};
    // The last object gives the size. Edges are taken as if unrotated: the first frame's left edge
    // is 20 - 5 = 15, so at width 30 its centre moves to 15 + 15 = 30, while cy and the height
    // stay.
    MakeSameSize(*page, selected, SameWidth);
    ExpectFrame(page->childFrame(0), Mm(30, 20, 30, 10, 0.25), "width");
    // The unrotated top is 20 - 5 = 15, so at height 40 the centre moves to 15 + 20 = 35. The
    // angle is taken over about the centre and moves nothing.
    MakeSameSize(*page, selected, SameHeight | SameAngle);
    ExpectFrame(page->childFrame(0), Mm(30, 35, 30, 40, 0.125), "height and angle");
}

TEST(Arranging, RestackAndFillModes) {
    Design d;
    const auto text = Add(*d.page, pmvImage::Text::make(), Mm(50, 10, 40, 10));
    // The objects go to the bottom in the order given: first the text, then the fill below it. The
    // unselected hole ends up as child 2, where its replacement is looked for below.
    Restack(*d.page, {text, d.fill}, RestackToBottom);
    EXPECT_EQ(d.page->child(0), d.fill) << "the last selected ends at the bottom";
    EXPECT_EQ(d.page->child(1), text);

    EXPECT_FALSE(HasFillMode(*text));
    ASSERT_TRUE(HasFillMode(*d.hole));
    // The clone takes the hole's place in the stack. From here on d.hole is no longer on the page,
    // so the next call has to be given the clone.
    const auto clone = ReplaceWithFillMode(*d.page, d.hole, FillModeFit);
    EXPECT_NE(clone, d.hole);
    EXPECT_EQ(d.page->child(2), clone);
    EXPECT_EQ(CurrentFillMode(*clone), FillModeFit);
    ReplaceWithFillMode(*d.page, clone, FillModeStretch);
    EXPECT_EQ(CurrentFillMode(*clone), FillModeFit) << "the replaced object itself is never changed";
}

// Records an undo step for every change the page reports outside a batch,
// as the designer view does.
class RecordingObserver : public pmvImage::ImageObserver {
public:
    // The batch is held by reference and has to exist for as long as the page can report changes
    // to this observer.
    RecordingObserver(CEditBatch& batch, std::function<void()> record) : m_batch(batch), m_record(std::move(record)) {}
    void changed(pmvImage::IImage&) override {
        // NoteChange answers true outside a batch, and the change is recorded at once. Inside one
        // it just remembers that something changed and leaves the recording to the end of the
        // batch.
        if (m_batch.NoteChange())
            m_record();
    }

private:
    CEditBatch& m_batch;
    std::function<void()> m_record;
};

TEST(EditBatch, ChangesInABatchMakeOneUndoStepAlsoWhenTheCommandFails) {
    Design d;
    CUndoRing ring;
    ring.Reset(*d.page);
    // This callback runs when a batch that saw a change ends, and the observer's runs for changes
    // outside a batch. Both record into the same ring, so a change must not trigger both.
    CEditBatch batch([&] { ring.Record(*d.page); });
    // Kept in a local variable because the page's weak hold would not keep it alive; a temporary
    // would be gone before the first move.
    const auto observer = std::make_shared<RecordingObserver>(batch, [&] { ring.Record(*d.page); });
    d.page->addObserver(observer); // held weakly

    batch.Begin();
    for (int i = 0; i < 10; ++i)
        MoveTo(*d.page, 0, 10 + i);
    batch.End();
    EXPECT_EQ(ring.UndoSteps(), 1);
    batch.Begin();
    batch.End();
    EXPECT_EQ(ring.UndoSteps(), 1) << "a batch without a change records nothing";

    // The second object is not on the page: the first is aligned, then the
    // command fails; the batch still ends and records that change.
    const auto stray = pmvImage::Fill::make();
    // The hole is the reference with its left edge at 60 - 10 = 50, so the fill moves from 19 to
    // 55 before the stray object makes the command throw. The scope's destructor then ends the
    // batch while the exception passes through.
    EXPECT_ANY_THROW({
        EditBatchScope scope(batch);
        AlignObjects(*d.page, {d.fill, stray, d.hole}, AlignLeading, AlignNone);
    });
    EXPECT_FALSE(batch.IsOpen());
    EXPECT_EQ(ring.UndoSteps(), 2);
    MoveTo(*d.page, 1, 75);
    EXPECT_EQ(ring.UndoSteps(), 3) << "later changes are recorded at once";
}

} // namespace
