// The view's effects commands offscreen on a real template: copy and paste
// between objects, paste as one undo step, and Set Effects shown live and
// undone by Cancel. (A page in inches takes no child in relative units 1,
// so the relative set is tried beside the model.)
#include "designer/DesignDialogs.h"
#include "designer/ui/DesignCommands.h"
#include "designer/ui/DesignImageView.h"
#include "imaging/design/BarcodesFills.h"
#include "imaging/tests/RenderFixtures.h"
#include "templates/DesignKinds.h"
#include "templates/DesignTemplate.h"

#include <gtest/gtest.h>

namespace {

using namespace pmvImage;

using EffectKinds = std::vector<QUuid>;

// Lists the class ids of an object's effects in the order the object holds them. An object that
// takes no effects gives an empty list, the same as one that has none.
EffectKinds Kinds(const IImage& object) {
    EffectKinds kinds;
    if (const auto* effects = dynamic_cast<const IImageEffects*>(&object))
        for (int i = 0; i < effects->count(); ++i)
            kinds.push_back(effects->item(i)->classId());
    return kinds;
}

// The effects are added as they are, not cloned, so a caller who needs separate effects has to
// make one for each fill.
std::shared_ptr<IImage> FillWith(const std::vector<std::shared_ptr<pmvImage::Effect>>& effects) {
    auto fill = Fill::make();
    fill->setColours(0x00C08040, 0x00C08040);
    for (const auto& e : effects)
        fill->add(e);
    return fill;
}

// The tests run the commands on a view without its frame. SetUp leaves that view without a
// template; Edit gives it one with the children wanted.
class EffectsViewTest : public testing::Test {
protected:
    void SetUp() override { NewView(); }
    // A view of its own: its effects clipboard starts empty.
    void NewView() {
        // Assigning the new view destroys the old one together with its template, so pointers and
        // references into the old view must not be used afterwards.
        view = std::make_unique<CDesignImageView>();
        view->resize(500, 400);
        view->show();
    }
    // A test's dialog runner may refer to its local variables, so it is removed before the next
    // test.
    void TearDown() override { DesignDialogs::Instance().SetEffectsDialog({}); }
    // The children at these frames (units, centre x), one inch or a fifth wide.
    void Edit(const std::vector<std::pair<TPmvFrame, std::shared_ptr<IImage>>>& children) {
        // The children are added before the view gets the template, so the canvas meets them at
        // its first parse and needs no separate Reparse.
        auto design = NewDesignTemplate(DesignKindOrderHeader);
        auto page = design->GetVersionImage(VersionDefault, true);
        for (const auto& [frame, object] : children) {
            ClipRecord placement;
            placement.kind = 1;
            placement.frame = frame;
            page->addChild(QString(), QString(), frame, placement, object);
        }
        // The template is moved into the proxy; from here on it is reached through the view.
        view->SetProxy(std::make_shared<CDesignProxy>(std::move(design)));
        ASSERT_TRUE(view->Canvas().Image());
    }
    std::shared_ptr<Composite> Page() { return std::dynamic_pointer_cast<Composite>(view->Canvas().Image()); }
    void SelectChildren(const std::vector<int>& indices) {
        // Looks children up by their own index and adds them in the order asked. An index that no
        // item has is passed over without a word, so a wrong one shows only as a smaller
        // selection.
        ParseItems items;
        for (int index : indices)
            for (const ParseItemPtr& item : view->Canvas().Items())
                if (!IsPageItem(*item, Page().get()) && item->childIndex() == index)
                    items.push_back(item);
        view->Canvas().SetSelection(&items);
    }
    // Checks first that the command is enabled, as an operator could not choose it otherwise. A
    // failed check leaves this helper but not the test.
    void Run(int id) {
        ASSERT_TRUE(view->Commands().Query(id).enabled) << id;
        view->Commands().Execute(id);
    }

    std::unique_ptr<CDesignImageView> view;
};

TPmvFrame At(std::int32_t units, double cx) {
    const double side = units == UnitsInch ? 1 : 0.2;
    return TPmvFrame::Make(units, cx, units == UnitsInch ? 1 : 0.5, side, side);
}

// Paste replaces the target's effects with the copied ones and does not add to them. That is also
// why a paste with nothing copied clears the target.
TEST_F(EffectsViewTest, CopyAndPasteFollowTheObjectsUnits) {
    const auto shadow = [] { return DropShadowEffect::make(); };
    const auto outline = [] { return OutlineEffect::make(); };
    const auto glow = [] { return OuterGlowEffect::make(); };
    // The first case adds the outline before the shadow but expects the shadow first: the pasted
    // order does not depend on the order of adding. The last case has two shadows come out as one,
    // so a kind is pasted once at most.
    const struct {
        const char* name;
        std::int32_t sourceUnits, targetUnits;
        std::vector<std::shared_ptr<pmvImage::Effect>> source;
        bool copy;
        EffectKinds pasted;
    } cases[] = {
            {"the other object gets exactly the copied effects, in order",
             UnitsRelative,
             UnitsRelative,
             {outline(), shadow()},
             true,
             {DropShadowEffect::ClassId, OutlineEffect::ClassId}},
            {"a copy in inches reaches an object in millimetres",
             UnitsInch,
             UnitsMillimetre,
             {glow()},
             true,
             {OuterGlowEffect::ClassId}},
            {"paste before any copy removes every effect", UnitsRelative, UnitsRelative, {shadow()}, false, {}},
            {"two drop shadows paste as one",
             UnitsRelative,
             UnitsRelative,
             {shadow(), shadow()},
             true,
             {DropShadowEffect::ClassId}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The target starts with a glow, which must be gone afterwards unless a glow was copied.
        Edit({{At(c.sourceUnits, 0.3), FillWith(c.source)}, {At(c.targetUnits, 2.5), FillWith({glow()})}});
        SelectChildren({0});
        if (c.copy)
            Run(ID_COPY_EFFECTS);
        SelectChildren({1});
        Run(ID_PASTE_EFFECTS);
        EXPECT_EQ(Kinds(*Page()->child(1)), c.pasted);
        // Gives the next case an empty effects clipboard. The case that pastes before any copy
        // would otherwise paste what an earlier case copied.
        NewView();
    }
}

// The command swaps each of the three objects for a clone, yet one Undo has to bring all of them
// back.
TEST_F(EffectsViewTest, PasteOnThreeObjectsIsOneUndoStep) {
    Edit({{At(UnitsRelative, 0.2), FillWith({DropShadowEffect::make()})},
          {At(UnitsRelative, 0.4), FillWith({OuterGlowEffect::make()})},
          {At(UnitsRelative, 0.6), FillWith({OuterGlowEffect::make()})},
          {At(UnitsRelative, 0.8), FillWith({OuterGlowEffect::make()})}});
    SelectChildren({0});
    Run(ID_COPY_EFFECTS);
    // Kept to show later that the paste changed a clone and left this object with its glow.
    const auto before = Page()->child(1);
    SelectChildren({1, 2, 3});
    // Counted after the copy, so only the paste can add to it.
    const int steps = view->UndoRing().UndoSteps();
    Run(ID_PASTE_EFFECTS);
    EXPECT_EQ(view->UndoRing().UndoSteps(), steps + 1);
    EXPECT_TRUE(view->GetDesign()->IsModified());
    EXPECT_NE(Page()->child(1), before) << "replaced by a clone";
    EXPECT_EQ(Kinds(*before), EffectKinds{OuterGlowEffect::ClassId}) << "the object itself is untouched";
    EXPECT_EQ(view->Canvas().GetSelection().size(), 3u) << "the clones are selected";
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(Kinds(*Page()->child(i)), EffectKinds{DropShadowEffect::ClassId}) << i;

    // A single undo, checked on all three children.
    Run(ID_DESIGN_UNDO);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(Kinds(*Page()->child(i)), EffectKinds{OuterGlowEffect::ClassId}) << i;
}

// While the dialog is open the object itself takes on the changes. Cancel must give it back its
// effects with no trace in the undo steps or the modified state; OK restores it too, but puts a
// changed clone in its place.
TEST_F(EffectsViewTest, SetEffectsShowsLiveAndCancelLeavesTheTemplateAlone) {
    Edit({{At(UnitsInch, 1.5), FillWith({OuterGlowEffect::make()})}});
    const auto object = Page()->child(0);
    const QImage drawnBefore = fixtures::renderPage(*Page(), 300);
    // Cleared, so that the flag tells what the command did and not how the template was built.
    view->GetDesign()->SetModified(false);
    const int steps = view->UndoRing().UndoSteps();
    // The runner holds this by reference and returns it, so the same runner answers Cancel the
    // first time and OK once it is set to true.
    bool ok = false;
    EffectKinds shownLive;
    DesignDialogs::Instance().SetEffectsDialog([&](QWidget*, CDesignEffects& set, const std::function<void()>& change) {
        set.dropShadow.on = true;
        set.outerGlow.on = false;
        // Until this call the new set is known only to the dialog. The effects are read right
        // after it, while the command is still running.
        change();
        shownLive = Kinds(*object);
        return ok;
    });
    SelectChildren({0});
    Run(ID_SET_EFFECTS);
    EXPECT_EQ(shownLive, EffectKinds{DropShadowEffect::ClassId}) << "the change reached the object at once";
    EXPECT_EQ(Page()->child(0), object) << "nothing replaced";
    EXPECT_EQ(Kinds(*object), EffectKinds{OuterGlowEffect::ClassId});
    EXPECT_FALSE(view->GetDesign()->IsModified());
    EXPECT_EQ(view->UndoRing().UndoSteps(), steps);
    // The drawing is compared as well as the list of kinds, to catch a setting that was not put
    // back.
    EXPECT_TRUE(fixtures::closeTo(fixtures::renderPage(*Page(), 300), drawnBefore));

    ok = true;
    // Cancel left the object selected, so the command can run again without a new selection.
    Run(ID_SET_EFFECTS);
    EXPECT_NE(Page()->child(0), object);
    EXPECT_EQ(Kinds(*Page()->child(0)), EffectKinds{DropShadowEffect::ClassId});
    // The original goes back to its glow even after OK; only the clone on the page carries the
    // shadow.
    EXPECT_EQ(Kinds(*object), EffectKinds{OuterGlowEffect::ClassId}) << "the object keeps what it had";
    EXPECT_TRUE(view->GetDesign()->IsModified());
    EXPECT_EQ(view->UndoRing().UndoSteps(), steps + 1);
    ASSERT_EQ(view->Canvas().GetSelection().size(), 1u);
    EXPECT_EQ(view->Canvas().GetSelection().front()->object(), Page()->child(0));
}

TEST_F(EffectsViewTest, EnablingNeedsATemplateAndTheSelection) {
    // SetUp's view has no template yet, so all three commands are off.
    for (int id : {ID_SET_EFFECTS, ID_COPY_EFFECTS, ID_PASTE_EFFECTS})
        EXPECT_FALSE(view->Commands().Query(id).enabled) << id;
    DesignDialogs::Instance().SetEffectsDialog(
            [](QWidget*, CDesignEffects&, const std::function<void()>&) { return false; });
    Edit({{At(UnitsRelative, 0.3), FillWith({})}, {At(UnitsRelative, 0.6), FillWith({})}});
    // With two objects selected Set Effects and Copy are off, as each works from a single object,
    // while Paste can serve several.
    SelectChildren({0, 1});
    EXPECT_FALSE(view->Commands().Query(ID_SET_EFFECTS).enabled);
    EXPECT_FALSE(view->Commands().Query(ID_COPY_EFFECTS).enabled);
    // Nothing has been copied here. Paste is on all the same, since pasting an empty clipboard
    // removes the effects.
    EXPECT_TRUE(view->Commands().Query(ID_PASTE_EFFECTS).enabled);
    SelectChildren({1});
    EXPECT_TRUE(view->Commands().Query(ID_SET_EFFECTS).enabled);
    EXPECT_TRUE(view->Commands().Query(ID_COPY_EFFECTS).enabled);
}

} // namespace
