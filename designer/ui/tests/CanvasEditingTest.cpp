// Editing on the canvas with the mouse and the keyboard: selecting,
// dragging snapped to the grid, resizing, the rubber band, nudges, Tab and
// the cursor. The page is 4 x 3 inches at 100 px per inch, with fills at
// (1, 1), (2, 1) and (3, 1) inches; the grid snaps to quarter inches.
#include "designer/ui/tests/CanvasFixture.h"

#include <QPainter>
#include <QTest>

namespace canvas {
namespace {

using pmvImage::TPmvFrame;

void ExpectFrame(const TPmvFrame& f, const TPmvFrame& want, const char* what) {
    EXPECT_EQ(f.units, want.units) << what;
    EXPECT_NEAR(f.cx, want.cx, 1e-9) << what;
    EXPECT_NEAR(f.cy, want.cy, 1e-9) << what;
    EXPECT_NEAR(f.width, want.width, 1e-9) << what;
    EXPECT_NEAR(f.height, want.height, 1e-9) << what;
}

TEST_F(CanvasTest, APressSelectsAndDragsBySnappedSteps) {
    Press(At(100, 100));
    EXPECT_EQ(Selected(), std::vector<const pmvImage::IImage*>{fill.get()});
    EXPECT_EQ(ctrl->DragStateValue(), CImageCompositeCtrl::DragMoving);
    EXPECT_EQ(user.calls, QStringList({"ButtonDown", "SelectionChanged", "DragBegin"}));
    // 37 px right, 12 px down: a quarter inch right (past half a step), none down.
    Move(At(137, 112));
    Release(At(137, 112));
    const TPmvFrame moved = fixtures::inches(1.25, 1, 1, 0.5);
    ExpectFrame(page->childFrame(fill), moved, "frame");
    const pmvImage::ClipRecord placement = page->childPlacement(fill);
    EXPECT_EQ(placement.kind, 1);
    ExpectFrame(placement.frame, moved, "placement");
    EXPECT_EQ(user.calls.mid(3), QStringList({"Adjust9", "ImageChanged", "SelectionChanged", "DragEnd"}));
    // The selection follows the moved object.
    EXPECT_EQ(ctrl->DragFrame().Bounds(), (pmvImage::Rect{L + 75, T + 75, L + 175, T + 125}));
}

// While a drag paints the page again only where the move changed it, the
// page shows what a canvas painting all of it shows; a change made
// elsewhere shows at once.
TEST_F(CanvasTest, ADragShowsThePageAsAFreshPaintDoes) {
    TheDesignerSettings().SnapToGrid = false;
    RecordingUser watcher;
    CImageCompositeCtrl fresh(&watcher);
    fresh.resize(ctrl->size());
    fresh.show();
    fresh.SetImage(page);
    // The pixels of the page outside the drag frame.
    auto pageOf = [&](CImageCompositeCtrl& c) {
        QImage shown = c.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const pmvImage::Rect f = ctrl->DragFrame().Extent();
        QPainter p(&shown);
        p.fillRect(QRect(f.left, f.top, f.right - f.left, f.bottom - f.top), Qt::magenta);
        p.end();
        const pmvImage::Rect i = c.Layout().image;
        return shown.copy(i.left, i.top, i.right - i.left, i.bottom - i.top);
    };
    Press(At(100, 100));
    for (int x = 101; x <= 160; x += 7) {
        Move(At(x, 100 + (x - 100) / 2));
        ctrl->repaint();
    }
    EXPECT_EQ(pageOf(*ctrl), pageOf(fresh));
    other->setColours(0x00008080, 0x00008080);
    ctrl->repaint();
    EXPECT_EQ(pageOf(*ctrl), pageOf(fresh));
    Release(At(160, 130));
}

TEST_F(CanvasTest, MovingSeveralObjectsIsOneImageChange) {
    ctrl->SetSelection(&ctrl->Items()); // the page too: it has no parent and stays
    const ParseItems three(ctrl->Items().begin() + 1, ctrl->Items().end());
    ctrl->SetSelection(&three);
    user.calls.clear();
    Press(At(200, 100));
    Move(At(200, 150));
    EXPECT_EQ(user.Count("ImageChanged"), 1);
    EXPECT_EQ(user.Count("Adjust9"), 3);
    Release(At(200, 150));
    ExpectFrame(page->childFrame(top), fixtures::inches(3, 1.5, 1, 0.5), "top");
    ExpectFrame(page->childFrame(fill), fixtures::inches(1, 1.5, 1, 0.5), "fill");
}

TEST_F(CanvasTest, RefusedClicksAndResizes) {
    // A click on the bare page selects it (hollow handles) and starts a band.
    Click(At(20, 250));
    EXPECT_EQ(Selected(), std::vector<const pmvImage::IImage*>{page.get()});
    EXPECT_EQ(ctrl->DragFrame().HandleStyle(), HandlesHollow);
    user.calls.clear();
    Click(At(100, 100), Qt::ShiftModifier); // a Shift-click while the page is selected
    EXPECT_EQ(Selected(), std::vector<const pmvImage::IImage*>{page.get()});
    EXPECT_EQ(user.Count("SelectionChanged"), 0);

    // Dragging the right handle past the left edge: no zero or negative width.
    Click(At(100, 100));
    const TPmvFrame before = page->childFrame(fill);
    Press(At(149, 100));
    EXPECT_EQ(ctrl->DragStateValue(), CImageCompositeCtrl::DragResizing);
    user.calls.clear();
    Move(At(40, 100)); // the right edge snaps to 0.5 in, the left one's place
    Move(At(20, 100));
    Release(At(20, 100));
    ExpectFrame(page->childFrame(fill), before, "unchanged");
    EXPECT_EQ(user.Count("ImageChanged"), 0);

    // A real resize by the right handle scales the item; Shift keeps sizes.
    Press(At(149, 100));
    Move(At(199, 100));
    Release(At(199, 100));
    ExpectFrame(page->childFrame(fill), fixtures::inches(1.25, 1, 1.5, 0.5), "resized");
}

TEST_F(CanvasTest, ABandSelectsByCentres) {
    Press(At(10, 10));
    EXPECT_EQ(ctrl->DragStateValue(), CImageCompositeCtrl::DragBand);
    Move(At(150, 160));
    Move(At(240, 160)); // takes the centres at 100 and 200, not 300
    Release(At(240, 160));
    EXPECT_EQ(Selected(), (std::vector<const pmvImage::IImage*>{fill.get(), other.get()}));
    EXPECT_EQ(ctrl->DragFrame().HandleStyle(), HandlesFilled);
    EXPECT_EQ(ctrl->DragStateValue(), CImageCompositeCtrl::DragNone);

    // A band without extent changes no selection.
    user.calls.clear();
    Press(At(20, 250));
    Release(At(20, 250));
    EXPECT_EQ(Selected(), std::vector<const pmvImage::IImage*>{page.get()}); // the press chose the page
}

TEST_F(CanvasTest, ArrowKeysNudgeAndResize) {
    TheDesignerSettings().NudgeAbsoluteUnits = NudgeInMillimetres;
    ctrl->SelectImageObject(fill);
    const double step = 0.1 / 25.4;
    QTest::keyClick(ctrl.get(), Qt::Key_Right);
    ExpectFrame(page->childFrame(fill), fixtures::inches(1 + step, 1, 1, 0.5), "right");
    QTest::keyClick(ctrl.get(), Qt::Key_Up, Qt::ControlModifier);
    ExpectFrame(page->childFrame(fill), fixtures::inches(1 + step, 1 - 10 * step, 1, 0.5), "Ctrl up");
    QTest::keyClick(ctrl.get(), Qt::Key_Down, Qt::ShiftModifier);
    ExpectFrame(page->childFrame(fill), fixtures::inches(1 + step, 1 - 9.5 * step, 1, 0.5 + step), "Shift down");
    EXPECT_EQ(Selected(), std::vector<const pmvImage::IImage*>{fill.get()});

    // Pixel, relative and twip images ignore the arrows.
    for (int units : {0, 2, 5}) {
        auto image = pmvImage::Composite::make();
        pmvImage::MeasuredSize size;
        size.units = units;
        size.width = units == pmvImage::UnitsRelative ? 1 : 400;
        size.height = units == pmvImage::UnitsRelative ? 1 : 300;
        image->setSize(size);
        const TPmvFrame frame = units == pmvImage::UnitsRelative ? TPmvFrame::Make(units, 0.5, 0.5, 0.2, 0.2)
                                                                 : TPmvFrame::Make(units, 100, 100, 50, 50);
        fixtures::addChild(*image, pmvImage::Fill::make(), frame);
        ctrl->SetImage(image);
        ctrl->SelectImageObject(image->child(0));
        ASSERT_EQ(ctrl->GetSelection().size(), 1u) << units;
        for (Qt::KeyboardModifiers m : {Qt::NoModifier, Qt::ShiftModifier})
            QTest::keyClick(ctrl.get(), Qt::Key_Left, m);
        ExpectFrame(image->childFrame(0), frame, "ignored");
        EXPECT_TRUE(ctrl->Grid().units == 0 && ctrl->Layout().rulersShown) << units;
    }
}

TEST_F(CanvasTest, TabWalksTheItems) {
    QTest::keyClick(ctrl.get(), Qt::Key_Tab);
    EXPECT_EQ(Selected(), std::vector<const pmvImage::IImage*>{page.get()}); // nothing selected: the page
    QTest::keyClick(ctrl.get(), Qt::Key_Tab);
    EXPECT_EQ(Selected(), std::vector<const pmvImage::IImage*>{top.get()}); // below the page: the topmost
    QTest::keyClick(ctrl.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), std::vector<const pmvImage::IImage*>{page.get()}); // Shift past the topmost: the page
    ctrl->SelectImageObject(other);
    QTest::keyClick(ctrl.get(), Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(ctrl.get(), Qt::Key_Tab, Qt::ControlModifier);
    // Ctrl extends downwards, wrapping past the page to the topmost.
    EXPECT_EQ(Selected(), (std::vector<const pmvImage::IImage*>{other.get(), fill.get(), top.get()}));
    EXPECT_EQ(user.Count("SelectionChanged"), 6);
}

TEST_F(CanvasTest, TheCursorFollowsTheHandles) {
    ctrl->SelectImageObject(fill);
    const struct {
        QPoint at;
        Qt::CursorShape shape;
    } cases[] = {{At(50, 75), Qt::SizeFDiagCursor},  {At(100, 75), Qt::SizeVerCursor},
                 {At(149, 75), Qt::SizeBDiagCursor}, {At(149, 100), Qt::SizeHorCursor},
                 {At(100, 100), Qt::SizeAllCursor},  {At(300, 250), Qt::ArrowCursor}};
    for (const auto& c : cases) {
        Move(c.at);
        EXPECT_EQ(ctrl->cursor().shape(), c.shape) << c.at.x() << "," << c.at.y();
    }
    ctrl->SetToolMode(CImageCompositeCtrl::ToolInsert);
    Move(At(100, 100));
    EXPECT_EQ(ctrl->cursor().shape(), Qt::BitmapCursor);
    EXPECT_FALSE(ctrl->cursor().pixmap().isNull());
}

TEST_F(CanvasTest, InsertModeDrawsASnappedRectangle) {
    ctrl->SetToolMode(CImageCompositeCtrl::ToolInsert);
    Press(At(48, 52));
    Move(At(180, 160));
    Release(At(212, 160));
    EXPECT_EQ(user.calls, QStringList({"ButtonDown", "InsertBegin", "InsertTrack", "InsertEnd"}));
    ExpectFrame(ctrl->GetInsertFrame(), fixtures::inches(1.25, 1, 1.5, 1), "insert");
    EXPECT_TRUE(Selected().empty());
}

} // namespace
} // namespace canvas
