// The designer view offscreen on a real template: command enabling, Delete
// without a menu key, batches as one undo step, undo and redo.
#include "designer/ui/DesignCommands.h"
#include "designer/ui/DesignImageView.h"
#include "imaging/design/BarcodesFills.h"
#include "imaging/design/Holders.h"
#include "templates/DesignHeader.h"
#include "templates/DesignKinds.h"
#include "templates/DesignTemplate.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using pmvImage::TPmvFrame;

// The view starts without a template; a test calls Edit, or sets a proxy of its own, when it needs
// one. Select and Enabled then work on whatever the view shows, so both depend on that having been
// done first.
class DesignImageViewTest : public testing::Test {
protected:
    void SetUp() override {
        view.resize(500, 400);
        view.show();
    }
    // Puts two equal fills side by side, with centres at x 0.3 and 0.7 and a width of 0.2. They
    // are added before the view gets the template, so they are not undo steps and the tests count
    // from zero.
    void Edit() {
        auto design = NewDesignTemplate(DesignKindOrderHeader);
        auto page = design->GetVersionImage(VersionDefault, true);
        for (int i = 0; i < 2; ++i) {
            const auto frame = TPmvFrame::Make(pmvImage::UnitsRelative, 0.3 + 0.4 * i, 0.5, 0.2, 0.2);
            pmvImage::ClipRecord placement;
            placement.kind = 1;
            placement.frame = frame;
            page->addChild(QString(), QString(), frame, placement, pmvImage::Fill::make());
        }
        view.SetProxy(std::make_shared<CDesignProxy>(std::move(design)));
        ASSERT_TRUE(view.Canvas().Image());
    }
    // Asks the canvas at each call, so after an undo or redo the caller gets the page shown now.
    // Null if no composite is shown.
    std::shared_ptr<pmvImage::Composite> Page() {
        return std::dynamic_pointer_cast<pmvImage::Composite>(view.Canvas().Image());
    }
    // Replaces the selection with the objects on the page, and with the page's own item too if
    // withPage is set.
    void Select(bool withPage) {
        ParseItems items;
        for (const ParseItemPtr& item : view.Canvas().Items())
            if (withPage || !IsPageItem(*item, Page().get()))
                items.push_back(item);
        view.Canvas().SetSelection(&items);
    }
    bool Enabled(int id) { return view.Commands().Query(id).enabled; }

    CDesignImageView view;
};

TEST_F(DesignImageViewTest, WithoutATemplateInsertDisplayAndCutMarksAreDisabled) {
    // Display switches such as rulers and grid must also be unchecked here, whatever the settings
    // hold, as there is nothing for them to act on.
    for (int id : {ID_INSERT_GRAPHIC, ID_INSERT_TEXT, ID_INSERT_CURVED_TEXT, ID_INSERT_BARCODE, ID_INSERT_BARCODE_2D,
                   ID_INSERT_HOLE, ID_INSERT_LABELED_HOLE, ID_INSERT_FILL, ID_INSERT_PAGE_AREA, ID_SHOW_RULERS,
                   ID_SHOW_CUT_MARKS, ID_SHOW_GRID, ID_SNAP_TO_GRID, ID_CUT_MARKS, ID_DESIGN_UNDO, ID_DESIGN_PASTE}) {
        EXPECT_FALSE(Enabled(id)) << id;
        EXPECT_FALSE(view.Commands().Query(id).checked) << id;
    }
    // The same view then gets a template, which shows that the commands were disabled for want of
    // one.
    Edit();
    EXPECT_TRUE(Enabled(ID_INSERT_TEXT));
    EXPECT_TRUE(Enabled(ID_SHOW_RULERS));
    view.Commands().Execute(ID_INSERT_TEXT);
    EXPECT_TRUE(view.Commands().Query(ID_INSERT_TEXT).checked);
    view.Commands().Execute(ID_INSERT_TEXT);
    EXPECT_EQ(view.Tool(), ToolSelection) << "Text twice returns to selecting";
}

// The table separates the two rules. Set Mask goes by the object alone: both holders allow it, a
// fill does not. Object Attributes goes by object and template kind: a plain hole has them in a
// pack layout but not in an order header, while a labeled hole has them there too.
TEST_F(DesignImageViewTest, ObjectAttributesAndSetMaskFollowTheObjectAndTheTemplate) {
    struct Case {
        const char* name;
        int kind;
        std::shared_ptr<pmvImage::IImage> object;
        bool attributes, mask;
    };
    const Case cases[] = {
            {"hole in a pack layout", DesignKindPackLayout, pmvImage::Holder::make(), true, true},
            {"hole in an order header", DesignKindOrderHeader, pmvImage::Holder::make(), false, true},
            {"labeled hole in an order header", DesignKindOrderHeader, pmvImage::LabeledHolder::make(), true, true},
            {"fill in a pack layout", DesignKindPackLayout, pmvImage::Fill::make(), false, false},
    };
    for (const Case& c : cases) {
        auto design = NewDesignTemplate(c.kind);
        auto page = design->GetVersionImage(VersionDefault, true);
        const auto frame = TPmvFrame::Make(pmvImage::UnitsRelative, 0.5, 0.5, 0.2, 0.2);
        pmvImage::ClipRecord placement;
        placement.kind = 1;
        placement.frame = frame;
        page->addChild(QString(), QString(), frame, placement, c.object);
        view.SetProxy(std::make_shared<CDesignProxy>(std::move(design)));
        // Checked before Select, so a command left enabled by the previous case would show up
        // here.
        EXPECT_FALSE(Enabled(ID_OBJECT_ATTRIBUTES)) << c.name << ": nothing selected";
        Select(false);
        EXPECT_EQ(Enabled(ID_OBJECT_ATTRIBUTES), c.attributes) << c.name;
        EXPECT_EQ(Enabled(ID_SET_MASK), c.mask) << c.name;
        // Takes the template off the view, so the next case starts without it.
        view.SetProxy(nullptr);
    }
}

TEST_F(DesignImageViewTest, ThePageSelectedWithObjectsDisablesSelectionCommands) {
    Edit();
    // First the objects alone, to show that these commands are enabled for them and that adding
    // the page is what disables them.
    Select(false);
    for (int id : {ID_DESIGN_CUT, ID_DESIGN_COPY, ID_ORDER_UP, ID_ALIGN_LEFT, ID_SAME_WIDTH})
        EXPECT_TRUE(Enabled(id)) << id;
    Select(true);
    ASSERT_TRUE(view.PageSelected());
    for (int id : {ID_DESIGN_CUT, ID_DESIGN_COPY, ID_ORDER_UP, ID_ORDER_TO_BOTTOM, ID_ALIGN_LEFT, ID_ALIGN_BOTTOM,
                   ID_SAME_WIDTH, ID_SAME_ANGLE})
        EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(DesignImageViewTest, DeleteKeyNeedsNoMenuKey) {
    Edit();
    Select(false);
    view.activateWindow();
    // A widget gets the keyboard focus only in the active window, so this has to come before
    // setFocus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.Canvas().setFocus();
    QTest::keyClick(&view.Canvas(), Qt::Key_Delete);
    // Edit made two fills and both were selected, so one key press removes both.
    EXPECT_EQ(Page()->childCount(), 0);
}

TEST_F(DesignImageViewTest, ABatchIsOneUndoStepAndUndoRestoresFramesAndSelection) {
    Edit();
    CDesignInstance* design = view.GetDesign();
    DesignMultipleBegin begin;
    design->FireEvent(begin);
    // Ten changes of 0.01 move the first fill from 0.3 to 0.4. Between Begin and End they count as
    // one undo step, not ten.
    for (int i = 0; i < 10; ++i) {
        TPmvFrame frame = Page()->childFrame(0);
        frame.cx += 0.01;
        // childFrame gave a copy, so the change has to be set back on the page.
        Page()->setChildFrame(0, frame);
    }
    DesignMultipleEnd end;
    design->FireEvent(end);
    EXPECT_EQ(view.UndoRing().UndoSteps(), 1);
    EXPECT_TRUE(design->IsModified());
    design->FireEvent(begin);
    design->FireEvent(end);
    EXPECT_EQ(view.UndoRing().UndoSteps(), 1) << "a batch without a change";

    Select(false);
    ASSERT_TRUE(Enabled(ID_ALIGN_TOP));
    view.Commands().Execute(ID_ALIGN_LEFT);
    EXPECT_EQ(view.UndoRing().UndoSteps(), 2) << "align is one step";
    // Both fills are 0.2 wide, so equal left edges mean equal centres.
    EXPECT_DOUBLE_EQ(Page()->childFrame(0).cx, Page()->childFrame(1).cx);

    view.Commands().Execute(ID_DESIGN_UNDO);
    // Undo takes back the align alone: the fill returns to 0.4, where the batch left it, not to
    // 0.3. The tolerance allows for the rounding of ten additions.
    EXPECT_NEAR(Page()->childFrame(0).cx, 0.4, 1e-9);
    EXPECT_EQ(view.Canvas().GetSelection().size(), 2u) << "the selection of that state";
    EXPECT_TRUE(Enabled(ID_DESIGN_REDO));
    view.Commands().Execute(ID_DESIGN_REDO);
    EXPECT_DOUBLE_EQ(Page()->childFrame(0).cx, Page()->childFrame(1).cx);
    EXPECT_FALSE(Enabled(ID_DESIGN_REDO));

    view.Commands().Execute(ID_DESIGN_COPY);
    view.Commands().Execute(ID_DESIGN_PASTE);
    EXPECT_EQ(Page()->childCount(), 4);
    // Redo brought the count back to two; pasting both objects adds one, and copying adds none.
    EXPECT_EQ(view.UndoRing().UndoSteps(), 3) << "paste is one step";
}

} // namespace
