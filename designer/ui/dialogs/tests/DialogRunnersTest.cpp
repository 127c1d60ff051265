// The designer screen offscreen with the installed dialogs, each answered
// from a timer: inserting opens the kind's dialog, OK commits one undo step,
// Cancel changes nothing, New and Properties go through their dialogs.
#include "base/ui/ModalDialog.h"
#include "designer/DesignDialogs.h"
#include "designer/ui/DesignCommands.h"
#include "designer/ui/DesignFrame.h"
#include "designer/SelectionModel.h"
#include "designer/ui/DesignImageView.h"
#include "designer/ui/dialogs/DesignDialogRunners.h"
#include "designer/ui/dialogs/DesignEditBarcodeDlg.h"
#include "designer/ui/dialogs/DesignEditFillDlg.h"
#include "designer/ui/dialogs/DesignEditHolderDlg.h"
#include "designer/ui/dialogs/DesignEditTextDlg.h"
#include "designer/ui/dialogs/DesignNewDlg.h"
#include "designer/ui/dialogs/DesignPropertiesDlg.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/design/BarcodesFills.h"
#include "imaging/design/Graphics.h"
#include "imaging/design/Holders.h"
#include "templates/DesignHeader.h"
#include "templates/DesignKinds.h"
#include "templates/DesignSource.h"
#include "templates/DesignTemplate.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Drives a real frame through its commands. A test queues a reply with Answer, then runs a command
// that opens a dialog; the reply acts on that dialog from inside its event loop and its class name
// is added to answered. The test then looks at the page, the template and that list.
class DialogRunnersTest : public testing::Test {
protected:
    void SetUp() override {
        InstallDesignDialogs();
        frame.resize(900, 700);
        frame.show();
    }
    // The dialog registry is one shared instance that outlives the fixture, so the runners are
    // taken out again. The loop covers the object kinds from 0 to BitmapMask, so a kind added
    // after BitmapMask would be missed.
    void TearDown() override {
        DesignDialogs& dialogs = DesignDialogs::Instance();
        for (int kind = 0; kind <= static_cast<int>(ObjectDialogKind::BitmapMask); ++kind)
            dialogs.SetObjectDialog(static_cast<ObjectDialogKind>(kind), {});
        dialogs.SetTemplateDialog(TemplateDialogKind::Properties, {});
        dialogs.SetNewTemplateDialog({});
    }

    // Answers the next modal dialog with `act`, noting its class.
    void Answer(std::function<void(QDialog&)> act) {
        // A timer of 0 fires as soon as an event loop runs, which is to be the loop of the modal
        // dialog. Answer must therefore come before the command that opens it. If no dialog is
        // open by then nothing is noted, and the check of answered fails.
        QTimer::singleShot(0, [this, act] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Noted before acting, because the action usually closes the dialog.
            answered << dialog->metaObject()->className();
            act(*dialog);
        });
    }
    static void Click(QDialog& dialog, const char* name) {
        auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        button->click();
    }
    static void SetText(QDialog& dialog, int id, const QString& text) {
        auto* edit = dialog.findChild<QLineEdit*>(QString::number(id));
        ASSERT_TRUE(edit) << id;
        edit->setText(text);
    }

    // Opens a template through the New dialog by clicking the button with this object name. The
    // list is cleared afterwards, so a test sees only the dialogs it opens itself.
    void New(const char* button) {
        Answer([button](QDialog& dialog) { Click(dialog, button); });
        Execute(ID_DESIGN_NEW);
        EXPECT_EQ(answered, QStringList{"CDesignNewDlg"});
        answered.clear();
    }
    void Execute(int id) { frame.GetScreenCommands()->Execute(id); }
    // Chooses the tool and drags an insertion rectangle over the canvas.
    void Insert(int command) {
        // The command only selects the tool; the press and release span a rectangle of 120 by 60
        // pixels on the canvas, and the insertion follows from that.
        Execute(command);
        QWidget& canvas = frame.View()->Canvas();
        QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(200, 200));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(320, 260));
    }
    std::shared_ptr<pmvImage::Composite> Page() {
        return std::dynamic_pointer_cast<pmvImage::Composite>(frame.View()->Canvas().Image());
    }
    // The last child is the one inserted most recently. The result is null when the page is empty
    // or its last child is no barcode. It is looked up anew on each call because an edit puts
    // another object in its place.
    std::shared_ptr<pmvImage::Barcode> TopBarcode() {
        const auto page = Page();
        return page->childCount() ? std::dynamic_pointer_cast<pmvImage::Barcode>(page->child(page->childCount() - 1))
                                  : nullptr;
    }
    // Valid only while a template is open, since the pointer is dereferenced unchecked.
    CDesignTemplate& Design() { return *frame.EditedTemplate(); }

    // Declared ahead of the frame, so it is set up first and is still in force while the frame is
    // destroyed.
    ScopedAnsweredModalDialogs modal;
    CDesignFrame frame;
    QStringList answered;
};

TEST_F(DialogRunnersTest, EachKindInsertedReachesItsDialogAndCancelInsertsNothing) {
    // The kind is asserted first because the table below expects all six insert commands to be
    // enabled for it.
    New("4035");
    ASSERT_EQ(Design().GetKind(), DesignKindOrderItemStrip);
    const struct {
        int command;
        const char* dialog;
    } cases[] = {
            {ID_INSERT_TEXT, "CDesignEditTextDlg"},       {ID_INSERT_CURVED_TEXT, "CDesignEditTextDlg"},
            {ID_INSERT_BARCODE, "CDesignEditBarcodeDlg"}, {ID_INSERT_BARCODE_2D, "CDesignEditBarcodeDlg"},
            {ID_INSERT_HOLE, "CDesignEditHolderDlg"},     {ID_INSERT_FILL, "CDesignEditFillDlg"},
    };
    // Counted rather than taken as zero, so the test holds whatever a new page starts with.
    const int objects = Page()->childCount();
    for (const auto& c : cases) {
        answered.clear();
        ASSERT_TRUE(frame.GetScreenCommands()->Query(c.command).enabled) << c.dialog;
        // Queued before the insertion, because the dialog opens and closes while Insert is still
        // running.
        Answer([](QDialog& dialog) { dialog.reject(); });
        Insert(c.command);
        EXPECT_EQ(answered, QStringList{c.dialog}) << c.command;
        EXPECT_EQ(Page()->childCount(), objects) << c.command;
        EXPECT_FALSE(Design().IsModified()) << c.command;
    }
}

// Follows one barcode through an insertion, a cancelled edit, an accepted edit and two undo steps.
TEST_F(DialogRunnersTest, OkCommitsOneUndoStepAndCancelledEditsChangeNothing) {
    New("4036");
    const int objects = Page()->childCount();
    Answer([](QDialog& dialog) {
        SetText(dialog, 3042, QStringLiteral("12345"));
        dialog.accept();
    });
    Insert(ID_INSERT_BARCODE);
    ASSERT_EQ(Page()->childCount(), objects + 1);
    // Kept so that the object itself, and not just its text, can be compared after the later
    // edits.
    const auto inserted = TopBarcode();
    ASSERT_TRUE(inserted);
    EXPECT_EQ(inserted->text(), QStringLiteral("12345"));
    EXPECT_TRUE(Design().IsModified());

    // Object attributes edits a clone: Cancel keeps the very object.
    Design().SetModified(false);
    Answer([](QDialog& dialog) {
        SetText(dialog, 3042, QStringLiteral("DROPPED"));
        dialog.reject();
    });
    // Works without selecting anything, since the inserted barcode is still the selected object.
    Execute(ID_OBJECT_ATTRIBUTES);
    // One dialog for the insertion and one for the attributes; the list was not cleared in
    // between.
    EXPECT_EQ(answered.size(), 2);
    EXPECT_EQ(TopBarcode(), inserted);
    EXPECT_EQ(inserted->text(), QStringLiteral("12345"));
    EXPECT_FALSE(Design().IsModified());

    Answer([](QDialog& dialog) {
        SetText(dialog, 3042, QStringLiteral("67890"));
        dialog.accept();
    });
    Execute(ID_OBJECT_ATTRIBUTES);
    ASSERT_TRUE(TopBarcode());
    EXPECT_EQ(TopBarcode()->text(), QStringLiteral("67890"));
    EXPECT_EQ(inserted->text(), QStringLiteral("12345")) << "the edit went to a clone";
    EXPECT_TRUE(Design().IsModified());

    // The first undo brings back 12345 and the second removes the barcode. Had the cancelled edit
    // left a step of its own, the second undo would not reach the insertion.
    Execute(ID_DESIGN_UNDO);
    ASSERT_TRUE(TopBarcode());
    EXPECT_EQ(TopBarcode()->text(), QStringLiteral("12345")) << "one undo step reverts the edit";
    Execute(ID_DESIGN_UNDO);
    EXPECT_EQ(Page()->childCount(), objects) << "the next reverts the insertion";
}

TEST_F(DialogRunnersTest, OnlyAPackLayoutsHoleMayBeFilledByADesign) {
    // The runner is called directly, without a command, so the context number can be given by
    // hand: -1 stands for the pack layout here, 1 for another case.
    const ObjectDialogRunner& run = DesignDialogs::Instance().ObjectDialog(ObjectDialogKind::Hole);
    for (const int context : {-1, 1}) {
        // Starts false, so a missing radio button counts as disabled and fails the pack layout
        // case.
        bool designEnabled = false;
        Answer([&designEnabled](QDialog& dialog) {
            auto* design = dialog.findChild<QRadioButton*>(QStringLiteral("3265"));
            designEnabled = design && design->isEnabled();
            dialog.reject();
        });
        // The dialog is rejected both times, so the runner must return false whatever the context.
        EXPECT_FALSE(run({&frame, pmvImage::Holder::make(), context}));
        EXPECT_EQ(designEnabled, context == -1) << context;
    }
}

// The resize is the program's own, as a size grip's is without a window
// manager.
TEST_F(DialogRunnersTest, TheTextDialogOpensAtTheSizeTheLastOneClosedWith) {
    QSize resized;
    Answer([&resized](QDialog& dialog) {
        // Measured from the size it opened with, so the new size is sure to differ: 600 by 400,
        // for example, becomes 800 by 500. Capturing by reference works because the runner returns
        // only after the dialog has closed.
        resized = dialog.size() + QSize(200, 100);
        dialog.resize(resized);
        dialog.reject();
    });
    // Both runs are cancelled, so the size has to be remembered without an OK.
    EXPECT_FALSE(RunEditTextDialog(&frame, pmvImage::Text::make(), nullptr));
    QSize reopened;
    Answer([&reopened](QDialog& dialog) {
        reopened = dialog.size();
        dialog.reject();
    });
    EXPECT_FALSE(RunEditTextDialog(&frame, pmvImage::Text::make(), nullptr));
    EXPECT_EQ(reopened, resized);
}

TEST_F(DialogRunnersTest, NewCancelledKeepsNoTemplate) {
    New("2");
    // With no template open, Design() must not be used here.
    EXPECT_FALSE(frame.EditedTemplate());
    EXPECT_FALSE(frame.GetScreenCommands()->Query(ID_DESIGN_PROPERTIES).enabled);
}

TEST_F(DialogRunnersTest, PropertiesChangeMarksTheTemplateAndSurvivesSaveAndReopening) {
    New("4036");
    // Two texts are filled beforehand, so that emptying them is a real change and marks the
    // template modified.
    Design().Description = QStringLiteral("Header");
    Design().Key = QStringLiteral("H1");
    ASSERT_TRUE(frame.GetScreenCommands()->Query(ID_DESIGN_PROPERTIES).enabled);
    Answer([](QDialog& dialog) {
        // The six ids are the dialog's text fields; each one is set to empty.
        for (int id : {3091, 3092, 3093, 3376, 3413, 4123})
            SetText(dialog, id, QString());
        dialog.accept();
    });
    Execute(ID_DESIGN_PROPERTIES);
    EXPECT_EQ(answered, QStringList{"CDesignPropertiesDlg"});
    EXPECT_TRUE(Design().IsModified());

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Header.oht"));
    Design().SaveFileTo(path);
    // Read into a fresh template, so the texts come from the file and not from the object just
    // edited.
    auto reopened = CreateDesignTemplate(DesignKindOrderHeader);
    reopened->OpenFile(DesignSource::FromFile(path), false);
    // An emptied text has to come back empty, rather than as its old value or some default.
    for (const QString* text : {&reopened->Description, &reopened->Key, &reopened->PriceCode, &reopened->SizeCode,
                                &reopened->ItemTags, &reopened->DefaultItem})
        EXPECT_TRUE(text->isEmpty());
}

// A label's "&" underlines its key only when the label has a buddy; without
// one Qt shows the "&" itself.
// Set Mask through the view on a bitmap graphic: with Shift held the image
// mask dialog gives the graphic a mask image, on a clone put in its place;
// without Shift the bitmap mask dialog opens, and its Cancel keeps the object.
TEST_F(DialogRunnersTest, ShiftSetMaskGivesABitmapGraphicAMaskImage) {
    auto design = NewDesignTemplate(DesignKindOrderHeader);
    // Fetched while the template is still held here. The template moves into the proxy below, and
    // this pointer goes on giving access to the page.
    const auto page = design->GetVersionImage(VersionDefault, true);
    QImage pixels(16, 16, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    auto bitmap = pmvImage::Dib::make();
    bitmap->attachBitmap(pixels);
    const auto graphic = pmvImage::BitmapGraphic::make();
    graphic->setBitmap(bitmap);
    // From here on the name means the placement of the graphic and hides the fixture's frame; the
    // test works on a view of its own.
    const auto frame = pmvImage::TPmvFrame::Make(pmvImage::UnitsRelative, 0.5, 0.5, 0.4, 0.4);
    pmvImage::ClipRecord placement;
    placement.kind = 1;
    placement.frame = frame;
    page->addChild(QString(), QString(), frame, placement, graphic);
    CDesignImageView view;
    view.resize(500, 400);
    view.show();
    view.SetProxy(std::make_shared<CDesignProxy>(std::move(design)));
    ParseItems items;
    // The canvas lists the page among its items. It is left out, so only the graphic is selected.
    for (const ParseItemPtr& item : view.Canvas().Items())
        if (!IsPageItem(*item, page.get()))
            items.push_back(item);
    view.Canvas().SetSelection(&items);
    ASSERT_TRUE(view.Commands().Query(ID_SET_MASK).enabled);

    Answer([](QDialog& dialog) {
        Click(dialog, "3454"); // Make, at the default 50 per cent
        dialog.accept();
    });
    // Execute takes no modifier, so Shift has to be held by a key event around the call. Releasing
    // it afterwards lets the second Execute below run without it.
    QTest::keyPress(&view.Canvas(), Qt::Key_Shift, Qt::ShiftModifier);
    view.Commands().Execute(ID_SET_MASK);
    QTest::keyRelease(&view.Canvas(), Qt::Key_Shift); // no modifier left held
    EXPECT_EQ(answered, QStringList{"CImageMaskDlg"});
    const auto masked = std::dynamic_pointer_cast<pmvImage::BitmapGraphic>(page->child(0));
    ASSERT_TRUE(masked);
    EXPECT_NE(masked, graphic);
    ASSERT_TRUE(masked->mask());
    // 50 per cent of 255 is 127.5, which is rounded up to 128.
    EXPECT_EQ(qGray(masked->mask()->image().pixel(0, 0)), 128);
    EXPECT_FALSE(graphic->mask()) << "the edit went to a clone";
    EXPECT_TRUE(masked->bitmap()->maskImage().isNull()) << "the bitmap's own mask is untouched";
    // The selection must have moved to the clone, or the next command would work on an object no
    // longer on the page.
    ASSERT_EQ(view.Canvas().GetSelection().size(), 1u);
    EXPECT_EQ(view.Canvas().GetSelection().front()->object(), masked);

    Answer([](QDialog& dialog) { dialog.reject(); });
    view.Commands().Execute(ID_SET_MASK);
    // The list was not cleared, so it shows both dialogs in the order they opened.
    EXPECT_EQ(answered, (QStringList{"CImageMaskDlg", "CBitmapMaskDlg"}));
    EXPECT_EQ(page->child(0), masked);
}

TEST(DesignDialogLabels, EveryMnemonicLabelHasABuddy) {
    // The properties dialog holds a reference to a template, so one is created first and outlives
    // it.
    auto design = CreateDesignTemplate(DesignKindOrderHeader);
    CDesignEditTextDlg text;
    CDesignEditBarcodeDlg barcode;
    CDesignEditFillDlg fill;
    CDesignEditHolderDlg hole;
    CDesignNewDlg newTemplate;
    CDesignPropertiesDlg properties(*design);
    // The dialogs are only constructed, not shown; their labels and buddies must be in place by
    // then.
    for (QDialog* dialog : std::initializer_list<QDialog*>{&text, &barcode, &fill, &hole, &newTemplate, &properties})
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            // A doubled "&" stands for a plain ampersand and is removed first. "Size && colour" is
            // then passed over, while "&Key" still holds its mnemonic and needs a buddy.
            QString plain = label->text();
            plain.remove(QStringLiteral("&&"));
            if (plain.contains(QLatin1Char('&'))) {
                // Expected rather than asserted, so one run names each label that fails, with its
                // dialog.
                EXPECT_TRUE(label->buddy()) << dialog->metaObject()->className() << ": " << label->text().toStdString();
            }
        }
}

} // namespace
