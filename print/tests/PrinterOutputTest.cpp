// The printer back-ends on queues from a table: the maker driver's requests
// byte for byte, one sheet per piece of a cut page, one job per page or
// piece, file numbers, "Print to file" cancelled, a queue that is gone and
// an abort during a sheet.
#include "base/errors/ErrorReport.h"
#include "imaging/tests/RenderFixtures.h"
#include "pages/Page.h"
#include "print/PagePrintable.h"
#include "print/PrintAbort.h"
#include "print/PrintProgress.h"
#include "print/backends/PrintToPrinter.h"
#include "print/PumpMessages.h"
#include "print/tests/PrintFixtures.h"
#include "print/tests/SheetPage.h"
#include "print/tests/TablePrinterSystem.h"
#include "platform/FileIdentity.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QTemporaryDir>

using namespace fixtures;

namespace {

// Keeps the file texts in the order the back-end reports them, so a test can compare the list with
// the paths of the written documents.
class FileLine : public PrintProgress {
public:
    QStringList files;
    void SetFileText(const QString& text) override { files.append(text); }
};

class PrinterOutputTest : public PrintProfileFixture {
protected:
    // Installs the table of queues, the name lookup and the driver's escape channel before it
    // chooses a printer. "Letter" offers a sheet of 8.5 x 11 inches and "Tall" one of 8 x 12. The
    // queue table and the fixture share one log, and the escape object keeps its requests apart
    // from it.
    void SetUp() override {
        PrintProfileFixture::SetUp();
        system = std::make_shared<TablePrinterSystem>(&log);
        system->queues.insert(QStringLiteral("Letter"), Papers({{8.5, 11, 1}}));
        system->queues.insert(QStringLiteral("Tall"), Papers({{8, 12, 400}}));
        SetPrinterSystem(system);
        // Answers for whatever name it is asked, also for a queue that the table does not hold. A
        // test can therefore choose a missing queue and see the failure come from opening it
        // rather than from the lookup.
        SetPrinterLookup([](const QString& name) -> std::optional<PrinterQueueInfo> {
            return PrinterQueueInfo{name, QStringLiteral("Lab Printer"), {}};
        });
        escape = std::make_shared<RecordingEscape>();
        SetPrinterEscape(escape);
        UsePrinter(QStringLiteral("Letter"));
        CPrint& print = CPrint::Instance();
        print.PickBestSize = kBestDefinedSize;
        print.BackprintText = QStringLiteral("@page");
    }
    // The hooks and the abort flag outlive a test, and the abort test leaves the flag set. They
    // are put back while the fixture's members still exist and before the base class tears down.
    void TearDown() override {
        SetIdlePass(nullptr);
        SetPrintAborted(false);
        SetPrintFileChooser(nullptr);
        SetPrinterEscape(nullptr);
        SetPrinterLookup(nullptr);
        SetPrinterSystem(nullptr);
        PrintProfileFixture::TearDown();
    }

    // The device mode names Letter for both queues. The numbers expected for "Tall" still fit its
    // own 12 inch sheet, so there the paper comes from the queue's table and not from this page
    // size.
    static void UsePrinter(const QString& name) {
        CPrinterSettings printer(name);
        PrinterDevMode devMode;
        devMode.pageSizeId = QPageSize::Letter;
        devMode.orientation = QPageLayout::Portrait;
        printer.SetDevMode(devMode);
        CPrint::Instance().SetPrinter(printer);
    }

    // The pages printed as one job by the back-end; false when any step
    // failed.
    bool Print(CPrintTo& backEnd, const QList<std::shared_ptr<SheetPage>>& pages) {
        // The source has to outlive the whole job, as the back-end is given its address in Start.
        // When Start fails neither PrintPage nor End is called.
        CBlankInfoSource blank;
        if (!backEnd.Start(QStringLiteral("Spring"), &progress, &blank, pages.size()))
            return false;
        bool ok = true;
        int position = 0;
        for (const auto& page : pages) {
            const PrintablePagePtr printable = MakePrintablePage(page);
            // PrintPage stands to the left of the && so that a page is still sent after an earlier
            // one failed, while a single failure keeps the result false. Positions count from 0 in
            // the order of the list.
            ok = backEnd.PrintPage(printable.get(), 1, position++) && ok;
        }
        // End is called with the outcome of the pages even when that is false, which gives the
        // back-end the chance to drop the job. With the operands swapped a failed job would never
        // be closed.
        return backEnd.End(ok) && ok;
    }

    // The cut-position requests (command 65) sent.
    QList<QByteArray> CutRequests() const {
        QList<QByteArray> found;
        for (const QByteArray& request : escape->requests)
            if (WordAt(request, 0) == kCommandCutPositions)
                found.append(request);
        return found;
    }

    QStringList log;
    FileLine progress;
    std::shared_ptr<TablePrinterSystem> system;
    std::shared_ptr<RecordingEscape> escape;
};

} // namespace

// Expected positions are measured from the sheet's edge, not the page's: the cut plus the free
// space before the page, times 25400 micrometres an inch. An 8 inch page centred on 8.5 inches has
// 0.25 in front, so a cut at 2 lands at 2.25 x 25400 = 57150. A 10 inch high page at the bottom of
// a 12 inch sheet has 2 above it, so a cut at 1 lands at 3 x 25400 = 76200.
TEST_F(PrinterOutputTest, CutPositionsLandWhereThePieceIsDrawn) {
    struct Case {
        const char* queue;
        double pageWidth, pageHeight;
        bool alongWidth;
        int align;
        double cut;
        quint32 micrometres;
    } cases[] = {
            {"Letter", 8, 10, true, 1, 2, 57150}, // centred: (2 + 0.25) inches
            {"Tall", 8, 10, false, 3, 1, 76200},  // bottom left: (1 + 2) inches
            {"Tall", 6, 10, true, 2, 1, 25400},   // top left
            {"Tall", 6, 10, true, 7, 1, 76200},   // right centred: the free width
            {"Tall", 6, 10, true, 8, 1, 50800},   // top centred: half the free width
            {"Tall", 6, 10, true, 9, 1, 50800},   // bottom centred
            {"Tall", 6, 10, false, 6, 1, 50800},  // left centred: half the free height
            {"Tall", 6, 10, false, 7, 1, 50800},  // right centred
            {"Tall", 6, 10, false, 4, 1, 25400},  // top right
    };
    for (const Case& c : cases) {
        const QString why = QStringLiteral("%1 align %2").arg(QLatin1String(c.queue)).arg(c.align);
        UsePrinter(QString::fromLatin1(c.queue));
        CPrint::Instance().Align = c.align;
        // The escape object is shared by the whole table of cases, so without this the count of
        // one cut request below would include those of earlier cases.
        escape->requests.clear();
        auto page = std::make_shared<SheetPage>(c.pageWidth, c.pageHeight);
        page->Cut(c.alongWidth, {{c.cut, false}});
        CPrintToPrinterOne backEnd(nullptr, false);
        ASSERT_TRUE(Print(backEnd, {page})) << why.toStdString();
        const QList<QByteArray> cuts = CutRequests();
        ASSERT_EQ(cuts.size(), 1) << why.toStdString();
        const QByteArray& request = cuts.first();
        // A request without positions is 36 bytes long, as the next test shows, and one position
        // adds a word of four bytes.
        ASSERT_EQ(request.size(), 40) << why.toStdString();
        EXPECT_EQ(request.mid(4, 16), OwnDriverTag());
        EXPECT_EQ(WordAt(request, 20), 1u);
        // Two counts stand side by side, at 24 for cuts along the width and at 28 for cuts along
        // the height. One cut must raise its own count and leave the other at 0; the position
        // follows at 32.
        EXPECT_EQ(WordAt(request, 24), c.alongWidth ? 1u : 0u) << why.toStdString();
        EXPECT_EQ(WordAt(request, 28), c.alongWidth ? 0u : 1u) << why.toStdString();
        EXPECT_EQ(WordAt(request, 32), c.micrometres) << why.toStdString();
    }
}

// One page object goes through four jobs, and the recorded requests are emptied between them so
// that indexes and counts refer to the latest job. Each job gets a back-end of its own.
TEST_F(PrinterOutputTest, EachSheetTellsTheMakersDriverItsCutsAndItsBackprint) {
    // A whole page: the cuts are cleared, then the caption goes on its back.
    auto page = std::make_shared<SheetPage>(8, 10);
    CPrintToPrinterOne whole(nullptr, false);
    ASSERT_TRUE(Print(whole, {page}));
    // The order matters: the driver is identified first, and each capability is asked for before
    // the request that depends on it.
    EXPECT_EQ(escape->Commands(), (QList<quint32>{0, kCommandCutCapability, kCommandCutPositions,
                                                  kCommandTextCapability, kCommandBackprintText}));
    EXPECT_EQ(escape->requests[0], QByteArray(4, '\0') + OwnDriverTag());
    EXPECT_EQ(escape->requests[1].size(), 24);
    EXPECT_EQ(escape->requests[2].size(), 36) << "both counts 0, no positions";
    EXPECT_EQ(WordAt(escape->requests[2], 24) + WordAt(escape->requests[2], 28), 0u);
    EXPECT_EQ(escape->requests[3].size(), 20);
    // The text starts after 20 bytes, four of command and 16 of tag. "@page" has become the page's
    // caption, and the zero written out in the literal is part of the six bytes compared.
    EXPECT_EQ(escape->requests[4].mid(20), QByteArrayLiteral("Sheet\0"));

    // More cuts than the driver takes: the sheet's cuts are cleared, not
    // left at the last sheet's places.
    escape->requests.clear();
    // The driver now takes three cuts in either direction and the page asks for four, one too
    // many. Nothing is sent for the first three either.
    escape->cuts = {3, 3};
    page->Cut(true, {{1, false}, {2, false}, {3, false}, {4, false}});
    CPrintToPrinterOne many(nullptr, false);
    ASSERT_TRUE(Print(many, {page}));
    const QList<QByteArray> cuts = CutRequests();
    ASSERT_EQ(cuts.size(), 1);
    EXPECT_EQ(cuts.first().size(), 36);
    EXPECT_EQ(WordAt(cuts.first(), 24) + WordAt(cuts.first(), 28), 0u);

    // An empty backprint text is its terminating zero alone.
    escape->requests.clear();
    CPrint::Instance().BackprintText.clear();
    CPrintToPrinterOne blank(nullptr, false);
    ASSERT_TRUE(Print(blank, {page}));
    ASSERT_EQ(escape->Commands().last(), quint32(kCommandBackprintText));
    // That is 20 bytes of command and tag plus the zero. The request is still sent for an empty
    // text.
    EXPECT_EQ(escape->requests.last().size(), 21);
    EXPECT_EQ(escape->requests.last().at(20), '\0');

    // Another maker's driver hears the identification request alone.
    escape->requests.clear();
    escape->makers = false;
    CPrintToPrinterOne plain(nullptr, false);
    ASSERT_TRUE(Print(plain, {page}));
    EXPECT_EQ(escape->Commands(), QList<quint32>{0});
}

// Checks the number of sheets in the log and the place of the drawing in the rendered sheets, then
// prints the same cut page again with the setting off.
TEST_F(PrinterOutputTest, ACutPagePrintsOneSheetPerPieceOnlyWithCutMarksOn) {
    auto cut = std::make_shared<SheetPage>(8, 10);
    // The flag beside a position tells whether the page is divided there. The cut at 1 only marks
    // a place, the one at 4 splits the 8 inches into two pieces of 4, so two sheets come out and
    // not three.
    cut->Cut(true, {{1, false}, {4, true}});
    auto plain = std::make_shared<SheetPage>(4, 6);
    CPrintToPrinterOne one(nullptr, false);
    ASSERT_TRUE(Print(one, {cut, plain}));
    EXPECT_EQ(log.filter(QStringLiteral("StartDoc")).size(), 1);
    EXPECT_EQ(log.filter(QStringLiteral("StartPage")).size(), 3) << "two pieces and a whole page";
    ASSERT_EQ(system->sheets.size(), 3);
    // Pieces of 4 x 10 inches on Letter at 20 dpi: red where the piece sits.
    const QImage piece = system->sheets.first();
    // 8.5 x 20 is 170 and 11 x 20 is 220 pixels. The point read below, 85 and 110, is the middle
    // of the sheet; a centred piece of 4 x 10 inches covers 45 to 125 across and 10 to 210 down.
    EXPECT_EQ(piece.size(), QSize(170, 220));
    const QRgb middle = piece.pixel(85, 110);
    EXPECT_TRUE(qRed(middle) > 200 && qGreen(middle) < 60) << "the piece is drawn centred";

    // The sheets of the first job stay in the table system, so the second half counts in the
    // emptied log alone.
    log.clear();
    CPrint::Instance().CutMarksOn = false;
    CPrintToPrinterOne whole(nullptr, false);
    ASSERT_TRUE(Print(whole, {cut}));
    EXPECT_EQ(log.filter(QStringLiteral("StartPage")).size(), 1);
}

// The first page is cut in two and takes number 7 for both its files, told apart by ^1 and ^2; the
// second page takes 8, which leaves 9 as the next number. Nothing asks the operator for a name
// here, as the names come from the sequence.
TEST_F(PrinterOutputTest, OneJobPerPageOrPieceAndOneFileNumberPerPage) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    CPrint& print = CPrint::Instance();
    print.FilenameUse = kNameBySequence;
    print.FilenameNextNo = 7;
    print.FilenameExt = QStringLiteral("pdf");
    print.SetOutputPath(out.path());
    // Makes the table system put real files on disk, which the directory listings below depend on.
    system->files.write = true;
    auto cut = std::make_shared<SheetPage>(8, 10);
    cut->Cut(true, {{4, true}});
    auto plain = std::make_shared<SheetPage>(4, 6);
    CPrintToPrinterIndividual backEnd(nullptr, true);
    ASSERT_TRUE(Print(backEnd, {cut, plain}));
    // Each document goes to a hidden passing name beside its own.
    const QStringList documents = log.filter(QStringLiteral("StartDoc"));
    const QStringList captions{"Sheet ^1", "Sheet ^2", "Sheet"};
    const QStringList names{"7^1(1).pdf", "7^2(1).pdf", "8(1).pdf"};
    ASSERT_EQ(documents.size(), 3);
    // Compares just the start of the line, up to the dot after the file's own name, since the rest
    // of the passing name is not fixed by the test.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(documents[i].startsWith("StartDoc " + captions[i] + "|" + out.path() + "/." + names[i] + "."))
                << documents[i].toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("EndDoc")).size(), 3);
    // Hidden files are listed too, so a passing file left behind would show up as an extra name.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
    EXPECT_EQ(print.FilenameNextNo, 9) << "once per page, never per piece";
    // Progress is told the final paths, never the passing names that the documents were started
    // with.
    EXPECT_EQ(progress.files, (QStringList{out.filePath(names[0]), out.filePath(names[1]), out.filePath(names[2])}));

    // To the printer: no files, the numbers stay.
    log.clear();
    CPrintToPrinterIndividual toPrinter(nullptr, false);
    ASSERT_TRUE(Print(toPrinter, {plain}));
    EXPECT_EQ(log.filter(QStringLiteral("StartDoc")), QStringList{"StartDoc Sheet|"});
    EXPECT_EQ(print.FilenameNextNo, 9);
}

// One file per page or piece: a page's files are told, written whole under
// their passing names, before they take their own; the page is told whole
// once they have; and a page whose second piece fails leaves no file of its
// first.
TEST_F(PrinterOutputTest, FilesOfAPageThatFailsHalfwayGoAndWholePagesAreTold) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    CPrint& print = CPrint::Instance();
    print.FilenameUse = kNameBySequence;
    print.FilenameNextNo = 7;
    print.FilenameExt = QStringLiteral("pdf");
    print.SetOutputPath(out.path());
    system->files.write = true;
    // Documents are numbered from 0: the first page makes 0 and 1, the second makes 2, and the
    // third makes 3 and 4.
    system->files.failing = 4; // the second piece of the third page
    auto cut = std::make_shared<SheetPage>(8, 10);
    cut->Cut(true, {{4, true}});
    auto plain = std::make_shared<SheetPage>(4, 6);
    CPrintToPrinterIndividual backEnd(nullptr, true);
    ASSERT_TRUE(backEnd.WritesPageFiles());
    QList<int> placed, whole;
    // Called before the files take their names, so the passing file must exist with the identity
    // given while the final path is still free. Position 1 is the uncut page with one file; the
    // cut pages have two.
    backEnd.SetPageFilesPlacingListener([&](int position, const std::vector<FilePlacing>& files) {
        placed << position;
        EXPECT_EQ(files.size(), position == 1 ? 1u : 2u);
        for (const FilePlacing& file : files) {
            EXPECT_EQ(FileIdentity(file.passing), file.identity) << file.passing.toStdString();
            EXPECT_FALSE(file.identity.isEmpty());
            EXPECT_TRUE(file.tookFreeName && !QFile::exists(file.path)) << file.path.toStdString();
        }
        return false; // nothing records them here
    });
    // Called after the files have their names. The listing leaves out hidden files, so it counts
    // finished ones: two after the first page, three after the second.
    backEnd.SetPageFilesListener([&](int position) {
        whole << position;
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), position == 0 ? 2 : 3);
    });
    EXPECT_FALSE(Print(backEnd, {cut, plain, cut}));
    // The third page is in neither list, because its failure comes before its files would be
    // placed.
    EXPECT_EQ(placed, (QList<int>{0, 1}));
    EXPECT_EQ(whole, (QList<int>{0, 1}));
    // With hidden files included, this also proves that the passing file of the third page's first
    // piece has been removed.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"7^1(1).pdf", "7^2(1).pdf", "8(1).pdf"}));
    EXPECT_FALSE(CPrintToPrinterIndividual(nullptr, false).WritesPageFiles()) << "printer jobs are not files";
}

TEST_F(PrinterOutputTest, CancelledPrintToFileStartsNothingAndReportsNothing) {
    QStringList asked;
    // An empty name is the chooser's way to say that the operator cancelled. The arguments are
    // kept to check what the dialog was offered.
    SetPrintFileChooser(
            [&](const QString& title, const QString& filter, const QString& extension, const QString& folder) {
                asked << title << filter << extension << folder;
                return QString();
            });
    CPrint::Instance().SetOutputPath(QStringLiteral("/srv/prints"));
    CPrintToPrinterOne backEnd(nullptr, true);
    EXPECT_FALSE(Print(backEnd, {std::make_shared<SheetPage>(4, 6)}));
    EXPECT_EQ(asked,
              (QStringList{"Print to file", "Print Files  (*.prn)|*.prn|All Files (*.*)|*.*||", "prn", "/srv/prints"}));
    EXPECT_TRUE(log.filter(QStringLiteral("StartDoc")).isEmpty());
    // A cancel makes the print return false but sets no error, which is how a caller can tell it
    // from a failure.
    EXPECT_FALSE(backEnd.HasError());
    EXPECT_FALSE(backEnd.PaperContext()) << "the job ended";
}

TEST_F(PrinterOutputTest, AQueueThatIsGoneFailsTheJobWithItsError) {
    // The lookup in SetUp knows this name as it does any other, but the table of queues does not,
    // so the job fails when the printer is opened.
    UsePrinter(QStringLiteral("Gone"));
    // Collects the error reports raised while it lives, so it has to be in place before the
    // back-end starts.
    ScopedReportCapture reports;
    CPrintToPrinterOne backEnd(nullptr, false);
    EXPECT_FALSE(Print(backEnd, {std::make_shared<SheetPage>(4, 6)}));
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_EQ(reports.Reports().first().text, QStringLiteral("Cannot open printer"));
    EXPECT_FALSE(backEnd.IsJobOpen());
    EXPECT_EQ(backEnd.GetErrorCode(), HRESULT_FROM_WIN32(kErrorInvalidPrinterName));
    // The table system logged nothing at all, so no document was begun on the missing queue.
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(PrinterOutputTest, AnAbortDuringASheetEndsTheSheetAndFailsThePage) {
    // Sets the flag whenever the idle pass runs, so the abort arrives while the sheet is being
    // printed and not before the job starts.
    SetIdlePass([] { SetPrintAborted(true); });
    CPrintToPrinterIndividual backEnd(nullptr, true);
    CPrint::Instance().FilenameNextNo = 3;
    EXPECT_FALSE(Print(backEnd, {std::make_shared<SheetPage>(4, 6)}));
    // Keeps the closing steps only. The open sheet is ended before the document is aborted, and no
    // EndDoc may appear.
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^(EndPage|EndDoc|AbortDoc)"))),
              (QStringList{"EndPage", "AbortDoc"}));
    // A page that did not finish uses up no file number.
    EXPECT_EQ(CPrint::Instance().FilenameNextNo, 3);
}
