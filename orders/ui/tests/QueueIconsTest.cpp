// Which product icons an item row draws in which column, and a printed
// composite drawn with its overlay.
#include "orders/ui/screen/QuenvarQueueView.h"

#include "orders/engine/Quenvar.h"
#include "orders/engine/tests/TreeBuilder.h"
#include "imaging/tests/RenderFixtures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// Each row pairs one icon entry with what columns 2 and 3 must say about it. The image product and
// the digital group differ in type and have similar flags, yet the image stays out of column 2, so
// the product type takes part in the choice. Type 9 carries the same other values as the print
// package and still shows in neither column.
TEST(QueueIconsTest, ProductsShowInTheirColumns) {
    struct Case {
        const char* what;
        QueueComponentIcon entry;
        bool column2;
        bool column3;
    };
    for (const Case& c : {
                 Case{"print package", {ProductTypeTemplatePackage, "1", 1, false, 1}, true, false},
                 Case{"printed composite", {ProductTypeComposite, "2", 1, false, ComponentPrinted}, true, false},
                 Case{"digital group with prints", {ProductTypeGroup, "3", 2, true, 1}, true, true},
                 Case{"digital-only package", {ProductTypeTemplatePackage, "4", 0, true, 0}, false, true},
                 Case{"image product", {ProductTypeImage, "5", 1, true, 1}, false, true},
                 Case{"unknown type", {9, "6", 1, false, 1}, false, false},
         }) {
        // The text of the row goes with both checks, since EXPECT lets the loop run on and a
        // failure must tell which product it belongs to.
        EXPECT_EQ(QueueIconShowsInColumn(c.entry, 2), c.column2) << c.what;
        EXPECT_EQ(QueueIconShowsInColumn(c.entry, 3), c.column3) << c.what;
    }
}

// The item row of a printed composite and a digital image: the composite's
// icon with the green overlay in column 2, the image's in column 3 alone.
TEST(QueueIconsTest, ItemCellsDrawTheIconsWithThePrintedOverlay) {
    TreeBuilder tree;
    tree.Order("1", 7, "2026-05-04T10:00:00");
    tree.Item("10", "1");
    tree.Component("100", "10", ProductTypeComposite, 1, 0, ComponentPrinted);
    tree.Component("101", "10", ProductTypeImage, 0, 300);
    // The engine gets no connection here; its orders come from the built tree alone, which has to
    // be in place before Refill makes the rows.
    CQuenvar engine(nullptr);
    engine.ReplaceTree(tree.tree);
    CQuenvarQueueView view(engine);
    view.resize(900, 400);
    view.Refill();
    const int row = view.FindRow(QueueRowKey::Make(kQueueItemRow, "10", ""));
    ASSERT_GT(row, 0);
    const QList<QueueComponentIcon>& components = view.ItemComponents("10");
    ASSERT_EQ(components.size(), 2);

    // The image has the size of the grid, so a cell rectangle from GetCellRect serves as pixel
    // coordinates without any shift. It is filled first because a new QImage holds undefined
    // pixels.
    QImage image(view.Grid().size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    view.Grid().render(&image);
    QRect column2;
    QRect column3;
    ASSERT_TRUE(view.Grid().GetCellRect(row, 2, column2));
    ASSERT_TRUE(view.Grid().GetCellRect(row, 3, column3));
    // Looks for one exact colour in a strip 18 pixels wide, starting 3 pixels inside the cell: a
    // cell whose left edge is 100 is searched from x 103 to 120. Blended edge pixels do not count.
    const auto hasColour = [&image](const QRect& cell, const QColor& colour) {
        const QRect icon(cell.left() + 3, cell.top(), 18, cell.height());
        for (int y = icon.top(); y <= icon.bottom(); ++y)
            for (int x = icon.left(); x <= icon.right(); ++x)
                if (image.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    const QColor portraitBlue(70, 110, 200);
    const QColor printedGreen(0, 160, 0);
    const QColor sky(130, 190, 240);
    EXPECT_TRUE(hasColour(column2, portraitBlue));
    EXPECT_TRUE(hasColour(column2, printedGreen));
    EXPECT_FALSE(hasColour(column2, sky));
    EXPECT_TRUE(hasColour(column3, sky));
    EXPECT_FALSE(hasColour(column3, portraitBlue));
    // The cell is clipped to the image first, as QImage::copy would pad the parts outside it and
    // change the size of the picture compared.
    fixtures::checkGoldenPngAt(QStringLiteral(QUENVAR_SOURCE_DIR "/orders/ui/tests/golden/cell-printed-composite.png"),
                               image.copy(column2.intersected(image.rect())));
    fixtures::checkGoldenPngAt(QStringLiteral(QUENVAR_SOURCE_DIR "/orders/ui/tests/golden/cell-digital-image.png"),
                               image.copy(column3.intersected(image.rect())));
}

} // namespace
