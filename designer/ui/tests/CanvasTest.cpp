// The canvas offscreen at 96 dpi: its layout, its painting against a golden
// picture, and the image and selection operations its owner calls.
#include "designer/ui/tests/CanvasFixture.h"
#include "imaging/design/Text.h"
#include "platform/ComError.h"

#include <QDir>
#include <QFile>

namespace canvas {
namespace {

using pmvImage::Rect;

TEST_F(CanvasTest, LayoutOfTheWindow) {
    ASSERT_EQ(ctrl->logicalDpiX(), 96);
    ASSERT_EQ(ctrl->logicalDpiY(), 96);
    const CanvasLayout& l = ctrl->Layout();
    EXPECT_EQ(Height(l.horizontalRuler), 12);
    EXPECT_EQ(Width(l.verticalRuler), 12);
    EXPECT_EQ(l.page.left - l.canvas.left, 8);
    EXPECT_EQ(l.image, (Rect{l.page.left, l.page.top, l.page.left + 400, l.page.top + 300}));
    // The auto grid of an inch page at 100 px per inch: quarters.
    EXPECT_FLOAT_EQ(ctrl->Grid().across.minorPixels, 25);
    EXPECT_TRUE(ctrl->SnapOn());
    EXPECT_FALSE(ctrl->GridShown());

    ctrl->resize(800, 600);
    EXPECT_EQ(ctrl->Layout().horizontalRuler, (Rect{0, 0, 800, 12}));
    EXPECT_EQ(Height(ctrl->Layout().image), 600 - 12 - 2 * (ctrl->Layout().canvas.top - 12) - 16);
    ctrl->resize(10, 600);
    EXPECT_FALSE(ctrl->Layout().rulersShown);
    EXPECT_TRUE(ctrl->Layout().horizontalRuler == Rect{});
}

TEST_F(CanvasTest, PaintsThePageWithItsMarks) {
    auto text = pmvImage::Text::make();
    text->setText(QStringLiteral("Quenvar"));
    fixtures::addChild(*page, text, fixtures::inches(1, 2.2, 1.6, 0.5));
    auto hole = pmvImage::LabeledHolder::make();
    hole->setLabel(QStringLiteral("folder"));
    fixtures::addChild(*page, hole, fixtures::inches(2.6, 2.2, 1, 0.9));
    fixtures::addChild(*page, fixtures::graphicOf(fixtures::orientationPicture()),
                       fixtures::inches(3.5, 2.4, 0.8, 0.6));
    TheDesignerSettings().ShowGrid = true;
    CCutMarks marks;
    marks.Reset(false);
    marks.marks = {CutMark{1.5, false}, CutMark{3.2, true}};
    ctrl->SetCutMarks(marks);
    ctrl->UpdateGrid();
    ctrl->SelectImageObject(fill);
    ASSERT_EQ(ctrl->GetSelection().size(), 1u);

    const QImage shown = ctrl->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString path = QStringLiteral(QUENVAR_DESIGNER_GOLDEN "/canvas.png");
    if (fixtures::regenerateGolden()) {
        ASSERT_TRUE(shown.save(path, "PNG"));
    }
    const QImage golden(path);
    ASSERT_FALSE(golden.isNull()) << "missing golden picture " << qPrintable(path);
    EXPECT_LE(fixtures::shareOff(shown, golden, fixtures::kGoldenLevels), fixtures::kGoldenPixelShare)
            << "see " << qPrintable(QDir::temp().filePath("canvas-shown.png"));
    if (fixtures::shareOff(shown, golden, fixtures::kGoldenLevels) > fixtures::kGoldenPixelShare)
        shown.save(QDir::temp().filePath("canvas-shown.png"));

    // The pieces the picture shows, by their pixels: the selection's
    // filled handle at the fill's top-left corner inverts the fill, the hard
    // cut mark is red, the grid's major dot at the page's corner is black.
    EXPECT_EQ(shown.pixel(At(52, 77)) & 0xFFFFFF, ~shown.pixel(At(60, 90)) & 0xFFFFFF);
    const QLine hard = ctrl->CutLines().hard.at(0);
    EXPECT_EQ(hard.x1(), L + 320);
    EXPECT_EQ(QColor(shown.pixel(hard.p1())), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shown.pixel(At(0, 0))), QColor(Qt::black));
}

TEST_F(CanvasTest, TheImageShownAlreadyChangesNothing) {
    ctrl->SelectImageObject(other);
    user.calls.clear();
    const ParseItems before = ctrl->Items();
    ctrl->SetImage(page);
    EXPECT_EQ(ctrl->Items(), before);
    EXPECT_EQ(Selected(), std::vector<const pmvImage::IImage*>{other.get()});
    EXPECT_TRUE(user.calls.isEmpty());

    // Another image: the selection is emptied silently.
    ctrl->SetImage(fixtures::inchPage(2, 2));
    EXPECT_TRUE(ctrl->GetSelection().empty());
    EXPECT_TRUE(user.calls.isEmpty());
    EXPECT_EQ(ctrl->Items().size(), 1u);
}

TEST_F(CanvasTest, AnImageWithoutExtentIsShownAsNone) {
    ctrl->SetImage(nullptr);
    EXPECT_THROW(ctrl->GetFrameMapping(), ComError);
    EXPECT_EQ(ctrl->GetInsertFrame().units, pmvImage::UnitsRelative);
    for (const auto& size : {std::make_pair(0.0, 3.0), std::make_pair(4.0, 0.0)}) {
        auto flat = fixtures::inchPage(size.first, size.second);
        fixtures::addChild(*flat, pmvImage::Fill::make(), fixtures::inches(1, 1, 1, 1));
        ctrl->SetImage(flat);
        CCutMarks marks;
        marks.Reset(false);
        marks.marks = {CutMark{1, false}};
        ctrl->SetCutMarks(marks);
        EXPECT_TRUE(ctrl->Items().empty());
        EXPECT_TRUE(ctrl->CutLines().soft.empty());
        EXPECT_THROW(ctrl->GetFrameMapping(), ComError);
        EXPECT_EQ(ctrl->Layout().image, ctrl->Layout().page);
        EXPECT_FALSE(ctrl->Grid().IsUsable());
        Click(ctrl->rect().center()); // nothing to select, nothing divided by zero
        EXPECT_TRUE(ctrl->GetSelection().empty());
        ctrl->grab(); // paints grey
    }
}

TEST_F(CanvasTest, SelectionOperationsOfTheOwner) {
    ctrl->SelectImageObject(pmvImage::Fill::make()); // shown by no item
    EXPECT_TRUE(ctrl->GetSelection().empty());
    EXPECT_TRUE(user.calls.isEmpty());

    ctrl->SelectImageObject(page);
    EXPECT_FALSE(ctrl->CanDeleteSelection());
    EXPECT_EQ(ctrl->DragFrame().HandleStyle(), HandlesHollow);

    const ParseItems two{ctrl->Items()[1], ctrl->Items()[3]};
    ctrl->SetSelection(&two);
    EXPECT_EQ(Selected(), (std::vector<const pmvImage::IImage*>{fill.get(), top.get()}));
    EXPECT_EQ(ctrl->DragFrame().HandleStyle(), HandlesFilled);
    EXPECT_EQ(ctrl->DragFrame().Bounds(), (Rect{L + 50, T + 75, L + 350, T + 125}));
    ASSERT_TRUE(ctrl->CanDeleteSelection());

    // A re-parse with a selection always tells the owner.
    user.calls.clear();
    ctrl->Reparse();
    EXPECT_EQ(user.Count("SelectionChanged"), 1);

    // Deleting: one image change, the objects gone, the selection empty.
    user.calls.clear();
    ctrl->DeleteSelection();
    EXPECT_EQ(page->childCount(), 1);
    EXPECT_EQ(page->child(0), other);
    EXPECT_EQ(user.Count("ImageChanged"), 1);
    EXPECT_TRUE(ctrl->GetSelection().empty());

    // An object deleted by another means leaves the selection.
    ctrl->SelectImageObject(other);
    page->removeChild(0);
    EXPECT_TRUE(ctrl->GetSelection().empty());
    EXPECT_EQ(ctrl->Items().size(), 1u);
}

} // namespace
} // namespace canvas
