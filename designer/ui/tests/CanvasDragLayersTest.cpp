// While objects are dragged the canvas paints the page from layers kept
// since the drag's start and places only the moved items again: after each
// kind of drag the page and the items are what a canvas showing the page
// afresh shows and lists. The fixture's page gets a picture above the fills.
#include "designer/ui/tests/CanvasFixture.h"

#include <functional>
#include <utility>

namespace canvas {
namespace {

// A user that changes the image once, on hearing of a change.
class ChangingUser : public RecordingUser {
public:
    void OnImageChanged() override {
        RecordingUser::OnImageChanged();
        if (auto change = std::exchange(onChange, nullptr))
            change();
    }
    std::function<void()> onChange;
};

class CanvasDragTest : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        TheDesignerSettings().SnapToGrid = false;
        ctrl->UpdateGrid();
        picture = fixtures::graphicOf(fixtures::orientationPicture(37, 23));
        fixtures::addChild(*page, picture, fixtures::inches(3.213, 1.907, 0.9, 0.6));
        fresh = std::make_unique<CImageCompositeCtrl>(&watcher);
        fresh->resize(ctrl->size());
        fresh->show();
        fresh->SetImage(page);
    }

    // The page shown by `c`.
    static QImage PageOf(CImageCompositeCtrl& c) {
        const QImage shown = c.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const pmvImage::Rect i = c.Layout().image;
        return shown.copy(i.left, i.top, i.right - i.left, i.bottom - i.top);
    }

    // Moves the pressed pointer from `from` by `by` in steps of about 3
    // pixels, the canvas painting after each.
    void DragBy(const QPoint& from, const QPoint& by) {
        const int steps = std::max(1, std::max(std::abs(by.x()), std::abs(by.y())) / 3);
        for (int i = 1; i <= steps; ++i) {
            Move(from + QPoint(by.x() * i / steps, by.y() * i / steps));
            ctrl->repaint();
        }
    }

    // The dragged objects' own pixels too: the fresh canvas shows the same
    // selection frame.
    void ExpectAsShownAfresh(const char* what) {
        ParseItems selected;
        for (const ParseItemPtr& item : ctrl->GetSelection())
            for (const ParseItemPtr& same : fresh->Items())
                if (same->object() == item->object())
                    selected.push_back(same);
        fresh->SetSelection(&selected);
        EXPECT_EQ(PageOf(*ctrl), PageOf(*fresh)) << what;
        ASSERT_EQ(ctrl->Items().size(), fresh->Items().size()) << what;
        for (std::size_t i = 0; i < ctrl->Items().size(); ++i) {
            const pmvImage::ParseItem& a = *ctrl->Items()[i];
            const pmvImage::ParseItem& b = *fresh->Items()[i];
            EXPECT_EQ(a.object(), b.object()) << what;
            EXPECT_EQ(a.childIndex(), b.childIndex()) << what;
            EXPECT_EQ(a.deviceFrame().ToRect(), b.deviceFrame().ToRect()) << what << ", item " << i;
        }
    }

    QPoint HandleRight() const {
        const pmvImage::Rect b = ctrl->DragFrame().Bounds();
        return QPoint(b.right - 1, (b.top + b.bottom) / 2);
    }

    RecordingUser watcher;
    std::shared_ptr<pmvImage::BitmapGraphic> picture;
    std::unique_ptr<CImageCompositeCtrl> fresh;
};

TEST_F(CanvasDragTest, EachKindOfDragShowsThePageAsAFreshCanvasDoes) {
    struct Case {
        const char* what;
        std::function<void()> select;
        std::function<QPoint()> press;
        QPoint by;
        int state;
    };
    const std::vector<Case> cases = {
            {"two objects with another between them",
             [&] {
                 const ParseItems two{ctrl->Items()[1], ctrl->Items()[3]};
                 ctrl->SetSelection(&two);
             },
             [&] { return At(100, 100); }, QPoint(31, 62), CImageCompositeCtrl::DragMoving},
            {"a picture scaled into its frame", [&] { ctrl->SelectImageObject(picture); }, [&] { return At(320, 190); },
             QPoint(-47, -52), CImageCompositeCtrl::DragMoving},
            {"an object moved past the page's edge", [&] { ctrl->SelectImageObject(other); },
             [&] { return At(200, 100); }, QPoint(-215, 170), CImageCompositeCtrl::DragMoving},
            {"an object moved back in from past the page's edge", [&] { ctrl->SelectImageObject(other); },
             [&] { return At(5, 270); }, QPoint(60, -20), CImageCompositeCtrl::DragMoving},
            {"an object resized by its right handle", [&] { ctrl->SelectImageObject(fill); },
             [&] { return HandleRight(); }, QPoint(38, 0), CImageCompositeCtrl::DragResizing},
    };
    for (const Case& c : cases) {
        c.select();
        const QPoint at = c.press();
        Press(at);
        ASSERT_EQ(ctrl->DragStateValue(), c.state) << c.what;
        ctrl->repaint(); // the layers made before the first move
        DragBy(at, c.by);
        ExpectAsShownAfresh(c.what);
        Release(at + c.by);
        ExpectAsShownAfresh(c.what);
    }
}

// The layers and items kept during a drag follow what changes besides it:
// the layout of the window, another object, and a change the owner makes
// on hearing of the drag's own.
TEST_F(CanvasDragTest, ChangesDuringADragShowAtOnce) {
    ChangingUser owner;
    ctrl = std::make_unique<CImageCompositeCtrl>(&owner);
    ctrl->resize(fresh->size());
    ctrl->show();
    ctrl->SetImage(page);
    ctrl->UpdateGrid();
    L = ctrl->Layout().image.left;
    T = ctrl->Layout().image.top;
    ctrl->SelectImageObject(fill);
    Press(At(100, 100));
    DragBy(At(100, 100), QPoint(12, 9));

    ctrl->resize(ctrl->width() + 120, ctrl->height() + 60);
    fresh->resize(ctrl->size());
    DragBy(At(112, 109), QPoint(20, 10));
    ExpectAsShownAfresh("laid out again");

    other->setColours(0x00008080, 0x00008080);
    DragBy(At(132, 119), QPoint(6, 3));
    ExpectAsShownAfresh("another object changed");

    owner.onChange = [&] { page->setChildFrame(top, fixtures::inches(2.5, 2.2, 1, 0.5)); };
    DragBy(At(138, 122), QPoint(5, 5));
    ExpectAsShownAfresh("the owner moved another object");
    Release(At(143, 127));
}

} // namespace
} // namespace canvas
