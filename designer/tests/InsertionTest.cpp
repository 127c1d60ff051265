// New objects, their placements and dialogs, graphics from files, and
// editing on a clone.
#include "designer/Insertion.h"
#include "base/errors/Exception.h"
#include "imaging/design/BarcodesFills.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Graphics.h"
#include "imaging/design/Holders.h"
#include "imaging/design/Text.h"
#include "templates/DesignHeader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using pmvImage::TPmvFrame;

// Centre (2, 1), 3 wide and 1 high, in inches. The width differs from the default placement's 1,
// so a test can tell which of the two frames an object received.
const TPmvFrame kDrawn = TPmvFrame::Make(pmvImage::UnitsInch, 2, 1, 3, 1);

// The tool in use and the tool just picked decide the next one: picking the same tool again falls
// back to selection, while picking another switches straight to it.
TEST(Insertion, ToolsToggleAndEmptyRectanglesCreateNothing) {
    int tool = NextTool(ToolSelection, ToolText);
    EXPECT_EQ(tool, ToolText);
    EXPECT_EQ(NextTool(tool, ToolText), ToolSelection) << "Text twice returns to selecting";
    EXPECT_EQ(NextTool(ToolText, ToolFill), ToolFill);

    auto page = pmvImage::Composite::make();
    // Same centre and width as kDrawn with only the height at 0, so the empty rectangle alone
    // explains the refusal.
    EXPECT_FALSE(InsertNewObject(*page, ToolText, TPmvFrame::Make(pmvImage::UnitsInch, 2, 1, 3, 0), {}));
    EXPECT_FALSE(InsertNewObject(*page, 7, kDrawn, {})) << "7 is no tool";
    // A null result alone would not show that the page stayed untouched, so the child count is
    // checked too.
    EXPECT_EQ(page->childCount(), 0);
}

TEST(Insertion, NewObjectsAndTheirPlacements) {
    DesignDialogs noDialogs; // every kind goes in at once
    InsertionContext context;
    context.dialogs = &noDialogs;
    auto page = pmvImage::Composite::make();

    // The cast gives null both for a refused insertion and for an object of another type, so the
    // one assertion below covers both before text is dereferenced.
    const auto text = std::dynamic_pointer_cast<pmvImage::Text>(InsertNewObject(*page, ToolText, kDrawn, context));
    ASSERT_TRUE(text);
    // Text keeps the drawn rectangle only as its child frame; its placement stays at kind 0 with
    // the default frame. The tools in the loop below get kind 1 and a placement taken from the
    // drawn frame.
    EXPECT_EQ(page->childPlacement(0).kind, 0);
    EXPECT_DOUBLE_EQ(page->childPlacement(0).frame.width, 1) << "the default placement frame";
    EXPECT_DOUBLE_EQ(page->childFrame(0).width, 3) << "the drawn frame";
    const pmvImage::TextFormat format = text->format(0, -1);
    EXPECT_EQ(QString::fromUtf16(format.face), "Times New Roman");
    EXPECT_TRUE(format.mask & pmvImage::TextFormat::MaskFace);
    EXPECT_DOUBLE_EQ(text->layout().lineSpacing, 0.85);

    // The order of this list matters: the text is child 0, so these tools become children 1 to 7,
    // and the checks after the loop pick the labeled hole as child 5 and the page area as child 7.
    for (int tool : {ToolCurvedText, ToolBarcode, ToolBarcode2D, ToolHole, ToolLabeledHole, ToolFill, ToolPageArea}) {
        const auto object = InsertNewObject(*page, tool, kDrawn, context);
        ASSERT_TRUE(object) << tool;
        // A new object is appended, so its placement is the one at the last index.
        const pmvImage::ClipRecord placement = page->childPlacement(page->childCount() - 1);
        EXPECT_EQ(placement.kind, 1) << tool;
        EXPECT_DOUBLE_EQ(placement.frame.cx, 2) << tool;
        // Only objects that are holders carry a fit mode; for the others the cast gives null and
        // the check is skipped.
        if (auto* holder = dynamic_cast<pmvImage::Holder*>(object.get())) {
            EXPECT_EQ(holder->placement().fitMode, 1) << tool;
        }
    }
    EXPECT_EQ(DialogKindOf(*page->child(5)), ObjectDialogKind::LabeledHole);
    EXPECT_EQ(DialogKindOf(*page->child(7)), std::nullopt) << "a page area has no dialog";
}

TEST(Insertion, InstalledDialogsDecideAndEditAClone) {
    DesignDialogs dialogs;
    bool answer = false;
    int holeContext = 0;
    // The callback changes the object before it answers, even when the answer is Cancel. That is
    // what lets the test see whether the dialog worked on a clone or on the page's own object. The
    // captures are by reference, so later changes to answer take effect without installing the
    // dialog again.
    dialogs.SetObjectDialog(ObjectDialogKind::Hole, [&](const ObjectDialogRequest& request) {
        holeContext = request.holeContext;
        request.object->setFillMode(3);
        return answer;
    });
    InsertionContext context;
    context.dialogs = &dialogs;
    context.packLayout = true;
    auto page = pmvImage::Composite::make();

    EXPECT_FALSE(InsertNewObject(*page, ToolHole, kDrawn, context)) << "cancelled";
    // The variable started at 0, so -1 proves that the dialog ran before the insertion was
    // cancelled and shows the hole context it was given.
    EXPECT_EQ(holeContext, -1);
    answer = true;
    const auto hole = InsertNewObject(*page, ToolHole, kDrawn, context);
    ASSERT_TRUE(hole);
    // One child after two attempts: the cancelled one left nothing behind.
    EXPECT_EQ(page->childCount(), 1);

    answer = false;
    // Set to something other than the 3 the callback writes, otherwise a cancelled edit that
    // leaked into the original would go unnoticed.
    hole->setFillMode(1);
    EXPECT_FALSE(EditObject(*page, hole, context));
    EXPECT_EQ(page->child(0), hole);
    EXPECT_EQ(hole->fillMode(), 1) << "a cancelled edit changes nothing";
    answer = true;
    // An accepted edit returns the object that now sits at the old index. The original, still held
    // by hole, keeps fill mode 1, so the edit replaces the object and does not alter it.
    const auto edited = EditObject(*page, hole, context);
    ASSERT_TRUE(edited);
    EXPECT_EQ(page->child(0), edited);
    EXPECT_EQ(edited->fillMode(), 3);
    EXPECT_EQ(hole->fillMode(), 1);
}

TEST(Insertion, GraphicsFromFilesOrAReportNamingTheFile) {
    struct Good {
        const char* path;
        bool vector;
    };
    // Files of packages every build machine has (debconf, qtbase5-dev, adwaita-icon-theme).
    for (const Good& c : {Good{"/usr/share/pixmaps/debian-logo.png", false},
                          Good{"/usr/share/qt5/doc/global/template/images/Qt-footer-bg.jpg", false},
                          Good{"/usr/share/icons/Adwaita/scalable/places/folder-symbolic.svg", true}}) {
        // A missing sample file counts as a failure, not a silent skip, and the remaining files
        // are still tried.
        if (!QFile::exists(c.path)) {
            ADD_FAILURE() << "missing " << c.path;
            continue;
        }
        const auto graphic = GraphicFromFile(QString::fromLatin1(c.path));
        EXPECT_EQ(dynamic_cast<pmvImage::VectorGraphic*>(graphic.get()) != nullptr, c.vector) << c.path;
        auto page = pmvImage::Composite::make();
        DesignDialogs noDialogs;
        InsertionContext context;
        context.dialogs = &noDialogs;
        EXPECT_TRUE(InsertNewObject(*page, ToolGraphic, kDrawn, context, graphic)) << c.path;
    }

    QTemporaryDir dir;
    // The QFile is closed when the lambda returns, so the bytes are on disk before GraphicFromFile
    // opens the returned path.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString wmf =
            write("logo.wmf", QByteArray::fromHex("d7cdc69a0000000000000010001000000000") + QByteArray(64, 0));
    const QString text = write("notes.txt", "just some words\n");
    // Three ways to fail: a .wmf file with 82 bytes of content, plain text, and a path that was
    // never written.
    for (const QString& path : {wmf, text, dir.filePath("missing.png")}) {
        try {
            GraphicFromFile(path);
            // Reached only if nothing was thrown; without it a silently accepted file would pass
            // the test.
            ADD_FAILURE() << "no report for " << path.toStdString();
        } catch (const CMyException& error) {
            EXPECT_TRUE(error.GetText().contains(QFileInfo(path).fileName())) << error.GetText().toStdString();
        }
    }
}

} // namespace

namespace {

TEST(Insertion, ObjectAttributesByObjectKindAndTemplateKind) {
    struct Case {
        const char* name;
        std::shared_ptr<pmvImage::IImage> object;
        // The expected answers for a pack layout, a pack plate and, standing for elsewhere, a
        // composite page.
        bool inPackLayout, inPackPlate, elsewhere;
    };
    // The plain hole is the only row whose answer depends on the template kind: true in both pack
    // kinds, false on a composite page. The labeled hole is true in all three.
    const Case cases[] = {
            {"bitmap graphic", pmvImage::BitmapGraphic::make(), true, true, true},
            {"text", pmvImage::Text::make(), true, true, true},
            {"barcode", pmvImage::Barcode::make(), true, true, true},
            {"2D barcode", pmvImage::Barcode2D::make(), true, true, true},
            {"labeled hole", pmvImage::LabeledHolder::make(), true, true, true},
            {"hole", pmvImage::Holder::make(), true, true, false},
            {"fill", pmvImage::Fill::make(), false, false, false},
            {"vector graphic", pmvImage::VectorGraphic::make(), false, false, false},
            {"curved text", pmvImage::CurvedText::make(), false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CanEditObjectAttributes(*c.object, DesignKindPackLayout), c.inPackLayout) << c.name;
        EXPECT_EQ(CanEditObjectAttributes(*c.object, DesignKindPackPlate), c.inPackPlate) << c.name;
        EXPECT_EQ(CanEditObjectAttributes(*c.object, DesignKindCompositePage), c.elsewhere) << c.name;
    }
}

TEST(Insertion, SetMaskChoosesTheDialogAndPutsTheCloneInPlaceAfterOk) {
    DesignDialogs dialogs;
    std::vector<ObjectDialogKind> opened;
    bool answer = true;
    // One callback serves both mask dialogs and records which was opened. The kind is captured by
    // value because the loop variable is gone by the time the callback runs. The mask is set even
    // when the answer is Cancel, so the cancelled case has a change to discard.
    for (ObjectDialogKind kind : {ObjectDialogKind::BitmapMask, ObjectDialogKind::ImageMask})
        dialogs.SetObjectDialog(kind, [&, kind](const ObjectDialogRequest& request) {
            opened.push_back(kind);
            if (auto* masked = dynamic_cast<pmvImage::IImageMasked*>(request.object.get()))
                masked->setMask(pmvImage::Dib::make());
            return answer;
        });
    InsertionContext context;
    context.dialogs = &dialogs;
    auto page = pmvImage::Composite::make();
    auto empty = pmvImage::BitmapGraphic::make();
    auto graphic = pmvImage::BitmapGraphic::make();
    graphic->setBitmap(pmvImage::Dib::make());
    auto hole = pmvImage::Holder::make();
    auto fill = pmvImage::Fill::make();
    // The order fixes the indexes used below: graphic is child 1 and hole is child 2.
    for (const auto& object : std::initializer_list<std::shared_ptr<pmvImage::IImage>>{empty, graphic, hole, fill})
        page->addChild(QString(), QString(), kDrawn, pmvImage::ClipRecord(), object);

    EXPECT_FALSE(EditObjectMask(*page, empty, false, context)) << "a graphic without a bitmap";
    EXPECT_FALSE(EditObjectMask(*page, fill, false, context));
    EXPECT_FALSE(CanSetMask(*fill));
    // Both refusals come before any dialog is shown, not from a cancelled one.
    EXPECT_TRUE(opened.empty());

    const auto maskedGraphic = EditObjectMask(*page, graphic, false, context);
    ASSERT_TRUE(maskedGraphic);
    EXPECT_EQ(page->child(1), maskedGraphic);
    EXPECT_NE(maskedGraphic, graphic);

    answer = false;
    EXPECT_FALSE(EditObjectMask(*page, hole, false, context));
    EXPECT_EQ(page->child(2), hole);
    EXPECT_FALSE(hole->mask()) << "Cancel drops the clone";
    answer = true;
    const auto maskedHole = EditObjectMask(*page, hole, false, context);
    ASSERT_TRUE(maskedHole);
    EXPECT_EQ(page->child(2), maskedHole);
    EXPECT_TRUE(std::dynamic_pointer_cast<pmvImage::Holder>(maskedHole)->mask());
    // The cancelled hole edit is recorded as well, hence three entries: a bitmap graphic opens the
    // bitmap mask dialog, and the hole opens the image mask dialog twice.
    EXPECT_EQ(opened, (std::vector<ObjectDialogKind>{ObjectDialogKind::BitmapMask, ObjectDialogKind::ImageMask,
                                                     ObjectDialogKind::ImageMask}));
}

} // namespace
