// The print, progress and bitmap setup dialogs driven offscreen without a
// modal loop: the radio choice from the settings and the engine's
// selection, the pages grid and its OK rule, header checks, background
// captions, pages ticked for the driver, the bitmap setup's checks, and
// the progress dialog's Abort, file name and preview.
#include "print/PrintAbort.h"
#include "print/backends/PrintBitmapDC.h"
#include "print/tests/BitmapPages.h"
#include "print/tests/ScriptedEngine.h"
#include "print/ui/PrintBitmapSetupDlg.h"
#include "print/ui/PrintQuenvarDlg.h"
#include "print/ui/PrintingDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

using fixtures::DriverFixture;
using fixtures::ScriptedEngine;

// The engine's descriptions of components.
class DescribingEngine : public ScriptedEngine {
public:
    using ScriptedEngine::ScriptedEngine;
    // Makes a component's text predictable from its key: "c1" becomes "Page c1", which the grid
    // test expects.
    QString GetComponentDescription(const QString& key) override { return QStringLiteral("Page ") + key; }
};

// Replaces the engine with one that holds two orders of one package each: order 101 with package
// 1011 and order 102 with package 1021. Tests set the print settings and the selection first, then
// open a dialog and work its controls directly.
class PrintDialog : public DriverFixture {
protected:
    void SetUp() override {
        DriverFixture::SetUp();
        described = std::make_shared<DescribingEngine>(&log);
        described->orderKeys = QStringList{"101", "102"};
        described->orderItems = {{"101", {"1011"}}, {"102", {"1021"}}};
        // Package 1011 carries the cases the grid has to tell apart: c2 is an image, c3 wants two
        // copies and c4 is already marked printed.
        described->items = {
                {"1011",
                 {"101",
                  {{"c1", ProductTypeTemplatePackage, 1, 1},
                   {"c2", ProductTypeImage, 1, 1},
                   {"c3", ProductTypeComposite, 2, 1},
                   {"c4", ProductTypeGroup, 1, ComponentPrinted}}}},
                {"1021", {"102", {{"c5", ProductTypeTemplatePackage, 1, 1}}}},
        };
        // Installed as the print engine as well as handed to each dialog in Open(), so the driver
        // and the dialog see the same orders and selection.
        SetPrintEngine(described);
    }
    // Call it before Open(): the tests expect a new dialog's choice and enabled buttons to reflect
    // this selection already.
    void Select(QStringList orders, QStringList packages) {
        described->selectedOrders = std::move(orders);
        described->selectedItems = std::move(packages);
    }
    // The dialog is neither shown nor run modally; tests click its buttons and call accept() or
    // reject() themselves. Each call builds a new one, so settings changed in between take effect.
    std::unique_ptr<CPrintQuenvarDlg> Open(CPrintQuenvarDlg::Mode mode = {}) {
        return std::make_unique<CPrintQuenvarDlg>(document.get(), described, mode);
    }

    // Kept under its own type beside the installed engine, so that Select() can change the
    // selection of the very object the dialogs use.
    std::shared_ptr<DescribingEngine> described;
};

// A stored choice the selection cannot serve falls back to a wider one. Specific pages needs
// exactly one selected package: with 1011 and 1021 selected it becomes the selected packages, and
// with nothing selected it becomes all. Selected packages with only order 101 selected becomes the
// selected orders, and the unknown value 7 becomes all. A selected package alone is enough to
// enable the orders button.
TEST_F(PrintDialog, TheChoiceFollowsTheSettingsAsFarAsTheSelectionAllows) {
    const struct {
        int what;
        QStringList orders, packages;
        int chosen;
        bool ordersOn, packagesOn, pagesOn;
    } cases[] = {
            {kPrintSpecificPages, {}, {}, kPrintAll, false, false, false},
            {kPrintSelectedOrders, {"101"}, {}, kPrintSelectedOrders, true, false, false},
            {kPrintSelectedPackages, {"101"}, {}, kPrintSelectedOrders, true, false, false},
            {kPrintSelectedPackages, {}, {"1011"}, kPrintSelectedPackages, true, true, true},
            {kPrintSpecificPages, {}, {"1011", "1021"}, kPrintSelectedPackages, true, true, false},
            {kPrintSpecificPages, {}, {"1011"}, kPrintSpecificPages, true, true, true},
            {kPrintAll, {"101"}, {"1011"}, kPrintAll, true, true, true},
            {7, {"101"}, {"1011"}, kPrintAll, true, true, true},
    };
    for (const auto& c : cases) {
        // The setting and the selection both have to stand before Open(), since the checks below
        // look at the state the dialog opens in.
        CPrint::Instance().What = c.what;
        Select(c.orders, c.packages);
        const auto dialog = Open();
        // Names the failing case in the output, as all the cases run through the same lines.
        const QString at = QStringLiteral("What %1, %2 orders, %3 packages")
                                   .arg(c.what)
                                   .arg(c.orders.size())
                                   .arg(c.packages.size());
        EXPECT_TRUE(dialog->WhatButton(c.chosen)->isChecked()) << at.toStdString();
        EXPECT_EQ(dialog->WhatButton(kPrintSelectedOrders)->isEnabled(), c.ordersOn) << at.toStdString();
        EXPECT_EQ(dialog->WhatButton(kPrintSelectedPackages)->isEnabled(), c.packagesOn) << at.toStdString();
        EXPECT_EQ(dialog->WhatButton(kPrintSpecificPages)->isEnabled(), c.pagesOn) << at.toStdString();
        // These three controls follow the button that ends up chosen, not the stored setting: in
        // the first case specific pages was wanted, but all is chosen, so the grid is off and the
        // unprinted-only check is on.
        EXPECT_EQ(dialog->PagesGrid()->isEnabled(), c.chosen == kPrintSpecificPages) << at.toStdString();
        EXPECT_EQ(dialog->UnprintedOnly()->isEnabled(), c.chosen == kPrintAll) << at.toStdString();
        EXPECT_EQ(dialog->BatchPrint()->isEnabled(), c.chosen == kPrintAll || c.chosen == kPrintSelectedOrders)
                << at.toStdString();
    }
}

// Rows are numbered without the image, so rows 0, 1 and 2 are c1, c3 and c4. The already printed
// c4 is listed like the others, and no row starts ticked.
TEST_F(PrintDialog, ThePagesGridListsAllButImagesAndOkWantsATickedRowWithCopies) {
    CPrint::Instance().What = kPrintSpecificPages;
    Select({}, {"1011"});
    const auto dialog = Open();
    QTableWidget* grid = dialog->PagesGrid();
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Pages (select to print)"));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Copies"));
    ASSERT_EQ(grid->rowCount(), 3) << "the image component is not listed";
    const QStringList texts = {"Page c1", "Page c3", "Page c4"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(grid->item(row, 0)->text(), texts[row]);
        EXPECT_EQ(grid->item(row, 0)->checkState(), Qt::Unchecked);
        EXPECT_FALSE(grid->item(row, 0)->icon().isNull());
    }
    // The copies column starts from the component's own count, which is 2 for c3.
    EXPECT_EQ(grid->item(1, 1)->data(Qt::EditRole).toInt(), 2);
    EXPECT_FALSE(dialog->OkButton()->isEnabled()) << "no row ticked";

    // The copies go to 0 before the tick, so the tick alone must not enable OK. Ticking c3 with
    // its 2 copies then does: one ticked row with copies is enough, even beside a ticked row
    // without any.
    grid->item(0, 1)->setData(Qt::EditRole, 0);
    grid->item(0, 0)->setCheckState(Qt::Checked);
    EXPECT_FALSE(dialog->OkButton()->isEnabled()) << "the ticked row has no copies";
    grid->item(1, 0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(dialog->OkButton()->isEnabled());

    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // c1 is ticked as well but has 0 copies, so it is left out of the result.
    EXPECT_EQ(dialog->Selected(), (SelectedPages{{"c3", 2}}));
    EXPECT_EQ(CPrint::Instance().What, kPrintSpecificPages);

    // Another choice turns the OK rule off.
    const auto other = Open();
    // The accept() above stored specific pages, so this dialog opens on that choice with nothing
    // ticked; choosing all must enable OK without a tick.
    other->WhatButton(kPrintAll)->click();
    EXPECT_TRUE(other->OkButton()->isEnabled());
    EXPECT_FALSE(other->PagesGrid()->isEnabled());
}

// Edits one dialog and rejects it, then edits a second and accepts it. The settings are compared
// after each, so the values the second one stores cannot have come from the first.
TEST_F(PrintDialog, OkWritesTheChoicesAndCancelNone) {
    CPrint& settings = CPrint::Instance();
    settings.OutputType = kOutputBitmapFiles;
    settings.FilenamePathBitmap = QStringLiteral("/srv/out");
    settings.FilenameUse = kNameBySequence;
    settings.FilenameNextNo = 12;
    settings.Headers = kHeadersOnly;
    // The selected order is what makes the selected-orders button available for the click further
    // down.
    Select({"101"}, {});

    const auto cancelled = Open();
    EXPECT_EQ(cancelled->OutputLabel()->text(), QStringLiteral("Bitmap file"));
    EXPECT_EQ(cancelled->PathEdit()->text(), QStringLiteral("/srv/out"));
    // Files named by sequence have a next number to edit, unlike the paper output at the end of
    // this test.
    EXPECT_TRUE(cancelled->NextNumber()->isEnabled());
    EXPECT_TRUE(cancelled->HeadersOnly()->isChecked());
    cancelled->NoHeaders()->click();
    EXPECT_FALSE(cancelled->HeadersOnly()->isChecked()) << "the two header checks exclude each other";
    cancelled->HeadersOnly()->click();
    EXPECT_FALSE(cancelled->NoHeaders()->isChecked());
    cancelled->PathEdit()->setText(QStringLiteral("/srv/elsewhere"));
    cancelled->reject();
    // With bitmap files as the output, the path read here is the bitmap path set above, so the
    // rejected edit must not show in it.
    EXPECT_EQ(settings.GetOutputPath(), QStringLiteral("/srv/out"));
    EXPECT_EQ(settings.Headers, kHeadersOnly);

    const auto dialog = Open();
    dialog->NoHeaders()->click();
    dialog->WhatButton(kPrintSelectedOrders)->click();
    dialog->PathEdit()->setText(QStringLiteral("/srv/elsewhere"));
    dialog->NextNumber()->setValue(40);
    dialog->BatchPrint()->setChecked(true);
    dialog->accept();
    EXPECT_EQ(settings.What, kPrintSelectedOrders);
    EXPECT_EQ(settings.Headers, kNoHeaders);
    EXPECT_EQ(settings.GetOutputPath(), QStringLiteral("/srv/elsewhere"));
    EXPECT_EQ(settings.FilenameNextNo, 40);
    EXPECT_EQ(settings.BatchPrint, 1);
    // Pages are handed back for the specific-pages choice; with selected orders the list stays
    // empty.
    EXPECT_TRUE(dialog->Selected().empty());

    // A printer printing to paper has no path or number.
    settings.OutputType = kOutputPrinter;
    // The output type and this flag together mean paper, the case in which neither a path nor a
    // file number applies.
    settings.ToFile = kToPrinter;
    const auto printer = Open();
    EXPECT_FALSE(printer->PathEdit()->isEnabled());
    EXPECT_FALSE(printer->NextNumber()->isEnabled());
}

// The first flag of the mode picks the plain print dialog. With it off, the second flag tells a
// run about to start (Start and Cancel) from one to be continued (Continue and Stop).
TEST_F(PrintDialog, BackgroundModeNamesItsButtons) {
    const struct {
        CPrintQuenvarDlg::Mode mode;
        const char *title, *ok, *cancel;
    } cases[] = {
            {{true, false}, "Print", "OK", "Cancel"},
            {{false, false}, "Background Printing", "Start", "Cancel"},
            {{false, true}, "Background Printing", "Continue", "Stop"},
    };
    for (const auto& c : cases) {
        const auto dialog = Open(c.mode);
        EXPECT_EQ(dialog->windowTitle(), QString::fromLatin1(c.title));
        // The shortcut marker is taken out before the comparison, so the test holds wherever an &
        // stands in the caption.
        EXPECT_EQ(dialog->OkButton()->text().remove(QLatin1Char('&')), QString::fromLatin1(c.ok));
        EXPECT_EQ(dialog->CancelButton()->text().remove(QLatin1Char('&')), QString::fromLatin1(c.cancel));
    }
}

// The dialog as the print command's: ticking pages of a package that also
// has an image component prints exactly the ticked pages.
TEST_F(PrintDialog, TickedPagesAreWhatTheDriverPrints) {
    CPrint::Instance().What = kPrintSpecificPages;
    Select({}, {"1011"});
    // Takes the place of the modal dialog: the driver calls it, and it ticks rows, accepts and
    // passes the chosen pages back through the reference. The driver is told to go on only if the
    // dialog was accepted.
    SetPrintDialogRunner([this](CTheDocument&, PrintDialogMode, SelectedPages& pages, bool) {
        const auto dialog = Open();
        QTableWidget* grid = dialog->PagesGrid();
        grid->item(0, 0)->setCheckState(Qt::Checked); // c1
        grid->item(2, 0)->setCheckState(Qt::Checked); // c4, printed before
        // Overrides the component's single copy, so the log below has to show "c4*3" and not a
        // plain "c4".
        grid->item(2, 1)->setData(Qt::EditRole, 3);
        dialog->accept();
        pages = dialog->Selected();
        return dialog->result() == QDialog::Accepted;
    });
    EXPECT_TRUE(PrintDocument(*document, true));
    // The runner captures this fixture, so it has to be removed before the test ends; a later
    // print would otherwise call into a destroyed object.
    SetPrintDialogRunner(nullptr);
    // c2 and c3 are absent because they were not ticked, and c4 is printed again although it was
    // already marked printed. A page with one copy carries no count.
    EXPECT_EQ(Pages(), QStringList({"[Spring", "c1", "c4*3", "]", "MarkPrinted 1 "}));
}

class BitmapSetup : public PrintProfileFixture {
protected:
    // The table entries live in the process-wide settings, so they are released here lest the next
    // test find them; the base class then cleans up its own part.
    void TearDown() override {
        CPrint::Instance().Luts.Release();
        PrintProfileFixture::TearDown();
    }
};

// Opens on the stored values, tries resolutions that must be refused, then changes each control
// and checks what is stored. It ends with a table id that matches no entry.
TEST_F(BitmapSetup, RefusesNoResolutionAndStoresTheRest) {
    CPrint& settings = CPrint::Instance();
    LutEntry entry;
    entry.Id = QStringLiteral("lut-a");
    entry.Name = QStringLiteral("Warm");
    settings.Luts.SetEntries({entry});
    settings.LUT = QStringLiteral("lut-a");
    // Starting with sharpening off lets the test see the kernel and strength controls disabled
    // first and enabled by the click.
    settings.Sharpen = SharpenSettings{false, 5, 80};

    CPrintBitmapSetupDlg dialog;
    EXPECT_EQ(dialog.DpiBox()->currentText(), QStringLiteral("300"));
    EXPECT_EQ(dialog.FormatList()->currentText(), QStringLiteral("JPEG"));
    EXPECT_EQ(dialog.LutList()->currentText(), QStringLiteral("Warm"));
    EXPECT_EQ(dialog.LutList()->itemText(0), QStringLiteral("[none]"));
    EXPECT_FALSE(dialog.KernelList()->isEnabled());
    EXPECT_FALSE(dialog.StrengthEdit()->isEnabled());
    dialog.SharpenCheck()->click();
    EXPECT_TRUE(dialog.KernelList()->isEnabled());
    EXPECT_TRUE(dialog.StrengthEdit()->isEnabled());

    // Zero, a negative number and a word are all refused. A dialog that was not closed also has
    // the result Rejected, so the unchanged 300 is what shows that nothing was stored.
    for (const char* refused : {"0", "-5", "many"}) {
        dialog.DpiBox()->setCurrentText(QString::fromLatin1(refused));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << refused;
        EXPECT_EQ(settings.BitmapDPI, 300) << refused;
    }

    dialog.DpiBox()->setCurrentText(QStringLiteral("600"));
    // Looked up by its text, so the test does not depend on the order of the formats.
    dialog.FormatList()->setCurrentIndex(dialog.FormatList()->findText(QStringLiteral("PNG")));
    dialog.Rotation()->button(3)->click();
    dialog.LutList()->setCurrentIndex(0);
    dialog.KernelList()->setCurrentIndex(2);
    dialog.StrengthEdit()->setValue(150);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(settings.BitmapDPI, 600);
    // The format's own code is stored, not its place in the list. The kernel works the same way:
    // the entry at index 2 is stored as 7.
    EXPECT_EQ(settings.BitmapFormat, 75);
    // The rotation is stored as the id of the chosen button, here 3.
    EXPECT_EQ(settings.BitmapRotate, 3);
    EXPECT_TRUE(settings.LUT.isEmpty()) << "[none] empties the LUT";
    EXPECT_TRUE(settings.Sharpen.On);
    EXPECT_EQ(settings.Sharpen.Kernel, 7);
    EXPECT_EQ(settings.Sharpen.Strength, 150);

    // A LUT id that names no entry opens on "[none]".
    settings.LUT = QStringLiteral("gone");
    CPrintBitmapSetupDlg again;
    EXPECT_EQ(again.LutList()->currentIndex(), 0);
}

class ProgressDialog : public PrintProfileFixture {};

TEST_F(ProgressDialog, AbortWorksOnceAndTheTextsFollowTheRun) {
    CPrint::Instance().OutputType = kOutputPdf;
    // Set beforehand so that the next check proves the constructor clears it; otherwise the flag
    // might simply never have been set.
    SetPrintAborted(true);
    CPrintingDlg dialog;
    EXPECT_FALSE(IsPrintAborted()) << "a new dialog clears the flag";
    EXPECT_EQ(dialog.PrinterText()->text(), QStringLiteral("PDF file"));
    dialog.SetFileText(QStringLiteral("/srv/out/page 1.jpg"));
    // Only the last part of the path is shown, while the page text below must come through
    // unchanged, its ^ included.
    EXPECT_EQ(dialog.FileText()->text(), QStringLiteral("page 1.jpg"));
    dialog.SetPageText(QStringLiteral("Package 1 ^2"));
    EXPECT_EQ(dialog.PageText()->text(), QStringLiteral("Package 1 ^2"));
    dialog.SetProgress(40);
    EXPECT_EQ(dialog.Progress()->value(), 40);

    dialog.AbortButton()->click();
    EXPECT_TRUE(IsPrintAborted());
    EXPECT_FALSE(dialog.AbortButton()->isEnabled()) << "Abort can be pressed once";
    // The abort flag is shared by the whole process, so it is cleared again before later tests
    // print.
    SetPrintAborted(false);
}

// A preview that cannot be drawn keeps the one before.
class ThrowingPage : public fixtures::CountingPage {
public:
    using CountingPage::CountingPage;
    // Fails before anything is drawn. ShowPreview has to catch the exception, as the test calls it
    // without a guard of its own.
    void Render(RenderDevice&, int, const pmvImage::FrameMapping&, const pmvImage::TPmvFrame&,
                const pmvImage::ClipRecord&, int, int) override {
        throw std::runtime_error("damaged template");
    }
};

// Draws a good page first and then one whose rendering throws, and expects the first picture to be
// still there.
TEST_F(ProgressDialog, ThePreviewShowsThePageAndSurvivesAFailure) {
    CPrintingDlg dialog;
    fixtures::DrawnPage page(QStringLiteral("A"), fixtures::QuarterPage(2, 1));
    dialog.ShowPreview(page, 1, 1);
    // A copy of the image, not a reference, so it still holds the first picture when it is
    // compared after the second call.
    const QImage shown = dialog.Preview()->Image();
    ASSERT_FALSE(shown.isNull());
    // The red quarter sits inside the margins, left of the centre.
    const QPoint inside(shown.width() / 2 - shown.width() / 8, shown.height() / 2 - 5);
    // The point lies an eighth of the width left of the centre and 5 pixels above it: in a 400 by
    // 400 image, at (150, 195). Limits instead of exact colours leave room for the blending that
    // scaling may bring.
    EXPECT_GT(qRed(shown.pixel(inside)), 200);
    EXPECT_LT(qGreen(shown.pixel(inside)), 60);

    // Supplies only a page that throws and no document, which is enough because the test is about
    // the rendering failing.
    class Broken : public PrintablePage {
    public:
        ThrowingPage page{nullptr, fixtures::QuarterPage(2, 1)};
        CTheDocument* GetDocument() override { return nullptr; }
        CPage* GetPage() override { return &page; }
    } broken;
    dialog.ShowPreview(broken, 1, 1);
    // Compares the pixels, so a blank or half-drawn replacement would fail here.
    EXPECT_EQ(dialog.Preview()->Image(), shown);
}

} // namespace
