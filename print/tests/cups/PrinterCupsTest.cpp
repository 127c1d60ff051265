// Printer output on the private CUPS server: the test queues' papers and
// limits as the print system reports them, pages printed as one job with
// each paper choice (the job's PDF read with pdfinfo and pdftoppm), each
// sheet's copies, one job per page, one file per page, and the pieces of a
// cut page.
#include "print/PagePrintable.h"
#include "print/backends/PrintToFactory.h"
#include "print/backends/PrintToPrinter.h"
#include "print/tests/PrintFixtures.h"
#include "print/tests/cups/CupsQueues.h"
#include "print/tests/SheetPage.h"
#include "print/ui/QueuePrinterSystem.h"
#include "print/ui/SystemPrinters.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinterInfo>
#include <QRegularExpression>

using namespace fixtures;

namespace {

// The header's constants are defined earlier in this same translation unit, so they are
// initialised before these two copies read them.
const QString kQueue = kTestQueue;
const QString kCutterQueue = kCutterTestQueue;

QStringList Lines(const QString& text) {
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The page sizes pdfinfo reads, in points ("288x432").
QStringList PageSizes(const QString& pdf) {
    // Given a page range, pdfinfo writes a numbered size line for each page in place of one line
    // for the whole file, and the pattern below needs that number. Pages past 99 would not be
    // counted.
    const ToolResult info = runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                                QStringLiteral("-l"), QStringLiteral("99"), pdf});
    QStringList sizes;
    // Nothing is anchored after "pts", so a paper name behind it does no harm: "Page    1 size:
    // 612 x 792 pts (letter)" gives "612x792". If pdfinfo fails, no line matches and the list is
    // empty, which the callers' comparisons then report.
    const QRegularExpression size(QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    for (const QString& line : Lines(info.output)) {
        const QRegularExpressionMatch match = size.match(line);
        if (match.hasMatch())
            sizes.append(QStringLiteral("%1x%2")
                                 .arg(qRound(match.captured(1).toDouble()))
                                 .arg(qRound(match.captured(2).toDouble())));
    }
    return sizes;
}

class PrinterCupsTest : public PrintProfileFixture {
protected:
    // The server check comes first, so without the private server a test stops before it touches a
    // queue. The printer is set on the shared CPrint instance for each test, because some tests
    // switch it to the cutter queue.
    void SetUp() override {
        PrintProfileFixture::SetUp();
        ASSERT_FALSE(qEnvironmentVariable("CUPS_SERVER").isEmpty()) << "run under the cups test fixture";
        InstallSystemPrinterLookup();
        CPrinterSettings printer(kQueue);
        printer.RefreshDevMode(nullptr);
        CPrint::Instance().SetPrinter(printer);
        // A job left over from an earlier test could otherwise finish after a test has noted the
        // completed ids, and would then be counted as that test's own.
        ASSERT_TRUE(WaitForQueueJobs());
    }
    // The hooks outlive a single test, so they are cleared here even when an assertion ended the
    // body early. The chooser of the last test refers to a directory local to that test and must
    // not be called after it.
    void TearDown() override {
        SetPrinterSystem(nullptr);
        SetPrinterLookup(nullptr);
        SetPrintFileChooser(nullptr);
        PrintProfileFixture::TearDown();
    }

    // The pages, each of the copies at its place (1 where none is given).
    static bool Print(CPrintTo& backEnd, const QList<std::shared_ptr<SheetPage>>& pages,
                      const QList<int>& copies = {}) {
        // Declared before Start and kept until this function returns, so the back end can use it
        // through End.
        CBlankInfoSource blank;
        if (!backEnd.Start(QStringLiteral("Spring School"), nullptr, &blank, pages.size()))
            return false;
        bool ok = true;
        for (int position = 0; position < pages.size(); ++position) {
            const PrintablePagePtr printable = MakePrintablePage(pages[position]);
            // PrintPage stands before `&& ok`, so the remaining pages are still sent after one has
            // failed, while the failure sticks.
            ok = backEnd.PrintPage(printable.get(), copies.value(position, 1), position) && ok;
        }
        // End is called after failed pages too and is told so through its argument. Its own
        // success cannot turn an earlier failure into true.
        return backEnd.End(ok) && ok;
    }

    // The documents of the jobs printed since `before`.
    static QStringList NewJobDocuments(const QList<int>& before) {
        // The wait comes before the list is read, since a job still in progress is not among the
        // completed ones. The check is an EXPECT because an ASSERT cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(WaitForQueueJobs());
        QStringList documents;
        // Only the plain test queue is read, by the default argument. The documents follow
        // lpstat's order, so callers should not take it for the order of printing.
        for (int id : QueueJobs(true))
            if (!before.contains(id))
                documents.append(JobDocument(id));
        return documents;
    }
};

} // namespace

TEST_F(PrinterCupsTest, TheQueuesPapersAndLimitsReachThePaperContexts) {
    QueuePrinterSystem system;
    const std::optional<PrinterCapabilities> capabilities = system.GetCapabilities(kQueue);
    ASSERT_TRUE(capabilities);
    QStringList papers;
    for (int i = 0; i < capabilities->paperIds.size(); ++i)
        papers.append(QStringLiteral("%1:%2x%3")
                              .arg(capabilities->paperIds[i])
                              .arg(capabilities->paperSizes[i].width())
                              .arg(capabilities->paperSizes[i].height()));
    // Sorting as text makes the check independent of the order in which the papers are reported.
    // Sizes are tenths of a millimetre, 254 to the inch: 4 x 6 inches is 1016x1524, and its turned
    // form 1524x1016 is a paper with an id of its own.
    papers.sort();
    EXPECT_EQ(papers, (QStringList{"1:2159x2794", "256:1016x1524", "257:1524x1016", "258:2032x2540"}))
            << "Letter by its standard id, the others from 256 in the queue's order";
    // In inches, the smallest paper is 2 x 2 and the largest 12 x 129.
    EXPECT_EQ(capabilities->minExtent, QSize(508, 508));
    EXPECT_EQ(capabilities->maxExtent, QSize(3048, 32766));
    EXPECT_FALSE(system.GetCapabilities(QStringLiteral("no_such_queue")));

    // The queue's own settings, and the cut-to-size mark of its driver.
    const std::optional<PrinterDevMode> defaults = CPrint::Instance().GetPrinter().GetDevMode();
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->pageSizeId, QPageSize::Letter);
    EXPECT_FALSE(CPrint::Instance().GetPrinter().HasZDriverMark());
    EXPECT_EQ(PrintToClassName(ChoosePrintTo(CPrint::Instance()).backEnd), QStringLiteral("CPrintToPrinterOne"));
    // The same ChoosePrintTo call now has to give another back end and print to file, with nothing
    // changed but the printer.
    CPrint::Instance().SetPrinter(CPrinterSettings(kCutterQueue));
    EXPECT_TRUE(CPrint::Instance().GetPrinter().HasZDriverMark());
    const PrintToChoice cutter = ChoosePrintTo(CPrint::Instance());
    EXPECT_EQ(PrintToClassName(cutter.backEnd), QStringLiteral("CPrintToPrinterIndividual"));
    EXPECT_TRUE(cutter.printToFile);
}

TEST_F(PrinterCupsTest, ACutToSizeDriversTurnedSheetIsDrawnTurnedIntoItsFile) {
    QTemporaryDir out;
    CPrint& print = CPrint::Instance();
    CPrinterSettings cutter(kCutterQueue);
    cutter.RefreshDevMode(nullptr);
    print.SetPrinter(cutter);
    print.FilenameUse = kNameBySequence;
    print.FilenameExt = QStringLiteral("pdf");
    print.SetOutputPath(out.path());
    CPrintToPrinterIndividual backEnd(nullptr, true);
    ASSERT_TRUE(Print(backEnd, {std::make_shared<SheetPage>(6, 4)}));
    const QString file = out.filePath(QStringLiteral("1(1).pdf"));
    EXPECT_EQ(PageSizes(file), QStringList{"612x792"}) << "Letter turned back upright";

    // A second directory keeps the picture apart from the printed files. With -singlefile,
    // pdftoppm adds no page number to the name, hence "sheet.png" below.
    QTemporaryDir dir;
    ASSERT_EQ(runTool(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"),
                       QStringLiteral("-singlefile"), file, dir.filePath(QStringLiteral("sheet"))})
                      .exitCode,
              0);
    const QImage sheet(dir.filePath(QStringLiteral("sheet.png")));
    // Letter at 20 dots per inch is 8.5 * 20 by 11 * 20. An image that failed to load has no size
    // and stops here, before its pixels are read.
    ASSERT_EQ(sheet.size(), QSize(170, 220));
    // Three quarters of a turn: the page's top (its blue band) runs up the
    // sheet's left half, its green square near the bottom.
    const auto is = [&](int x, int y, QRgb colour) {
        // The wide tolerance lets rendering shift a colour somewhat while still telling red,
        // green, blue and white apart.
        const QColor c = sheet.pixelColor(x, y);
        return std::abs(c.red() - qRed(colour)) < 60 && std::abs(c.green() - qGreen(colour)) < 60 &&
               std::abs(c.blue() - qBlue(colour)) < 60;
    };
    // The points fit a 6 x 4 inch page turned and centred: 80 x 120 pixels from (45, 50) to (125,
    // 170). The half-inch band covers x 45 to 55. The square's centre, 0.5 inch from the page's
    // left and 1 inch from its top, lands at x 45 + 20 and y 170 - 10.
    EXPECT_TRUE(is(50, 110, qRgb(0, 0, 255))) << "the band";
    EXPECT_TRUE(is(65, 160, qRgb(0, 255, 0))) << "the square";
    EXPECT_TRUE(is(120, 110, qRgb(255, 0, 0))) << "the page";
    EXPECT_TRUE(is(85, 20, qRgb(255, 255, 255))) << "the margin";
}

TEST_F(PrinterCupsTest, PagesPrintAsOneJobOnThePaperEachChoiceGives) {
    // Sizes are in points, 72 to the inch. The driver's default puts both pages on Letter, while
    // the other two choices give 4 x 6 and 8 x 10 inches, both of which the queue defines.
    struct Case {
        int pickBestSize;
        QStringList sizes;
    } cases[] = {
            {kDriverDefaultSize, {"612x792", "612x792"}},
            {kBestDefinedSize, {"288x432", "576x720"}},
            {kCutToSize, {"288x432", "576x720"}},
    };
    for (const Case& c : cases) {
        CPrint::Instance().PickBestSize = c.pickBestSize;
        const QList<int> before = QueueJobs(true);
        CPrintToPrinterOne backEnd(nullptr, false);
        ASSERT_TRUE(Print(backEnd, {std::make_shared<SheetPage>(4, 6), std::make_shared<SheetPage>(8, 10)}))
                << backEnd.GetErrorMessage().toStdString();
        const QStringList documents = NewJobDocuments(before);
        ASSERT_EQ(documents.size(), 1) << "choice " << c.pickBestSize;
        EXPECT_EQ(PageSizes(documents.first()), c.sizes) << "choice " << c.pickBestSize;

        // The picture is compared for one choice only, so the golden file has a single source.
        if (c.pickBestSize != kBestDefinedSize)
            continue;
        QTemporaryDir dir;
        const ToolResult converted = runTool(QStringLiteral("pdftoppm"),
                                             {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                                              QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                                              documents.first(), dir.filePath(QStringLiteral("page"))});
        ASSERT_EQ(converted.exitCode, 0) << converted.output.toStdString();
        const QImage printed(dir.filePath(QStringLiteral("page.png")));
        const QString golden = QStringLiteral(QUENVAR_SOURCE_DIR "/print/tests/golden/printer_4x6.png");
        // When regenerating, the print just made becomes the golden file, so the comparison below
        // then compares it with itself.
        if (regenerateGolden()) {
            ASSERT_TRUE(printed.save(golden));
        }
        EXPECT_LE(shareOff(printed, QImage(golden), kGoldenLevels), kGoldenPixelShare);
    }
}

TEST_F(PrinterCupsTest, EverySheetOfAJobPrintsItsOwnCopies) {
    // A job has one copy count for all its sheets; a sheet's copies are
    // pages of the job, whichever sheet comes first.
    struct Case {
        // The expected pages are the sum of the copies: 1 + 2 = 3 and 2 + 1 + 2 = 5. Had the
        // counts been left to the job's copy setting, the document would hold just one page per
        // sheet.
        QList<int> copies;
        int pages;
    } cases[] = {{{1, 2}, 3}, {{2, 1, 2}, 5}};
    for (const Case& c : cases) {
        QList<std::shared_ptr<SheetPage>> sheets;
        for (int i = 0; i < c.copies.size(); ++i)
            sheets.append(std::make_shared<SheetPage>(4, 6));
        const QList<int> before = QueueJobs(true);
        CPrintToPrinterOne backEnd(nullptr, false);
        ASSERT_TRUE(Print(backEnd, sheets, c.copies)) << backEnd.GetErrorMessage().toStdString();
        const QStringList documents = NewJobDocuments(before);
        ASSERT_EQ(documents.size(), 1);
        EXPECT_EQ(PageSizes(documents.first()).size(), c.pages) << c.copies.size() << " sheets";
    }
}

// The same two pages that CPrintToPrinterOne sends as one document must arrive here as two, with
// one page in each.
TEST_F(PrinterCupsTest, SeparatePagesAreJobsOfTheirOwn) {
    const QList<int> before = QueueJobs(true);
    CPrintToPrinterIndividual backEnd(nullptr, false);
    ASSERT_TRUE(Print(backEnd, {std::make_shared<SheetPage>(4, 6), std::make_shared<SheetPage>(8, 10)}));
    const QStringList documents = NewJobDocuments(before);
    ASSERT_EQ(documents.size(), 2);
    for (const QString& document : documents)
        EXPECT_EQ(PageSizes(document).size(), 1) << document.toStdString();
}

TEST_F(PrinterCupsTest, FilesPerPageAndSheetsPerPiece) {
    QTemporaryDir out;
    CPrint& print = CPrint::Instance();
    print.PickBestSize = kBestDefinedSize;
    print.FilenameUse = kNameBySequence;
    print.FilenameNextNo = 1;
    print.FilenameExt = QStringLiteral("pdf");
    print.SetOutputPath(out.path());
    auto cut = std::make_shared<SheetPage>(8, 10);
    // A hard cut 4 inches along the width splits the 8 x 10 page into two pieces of 4 x 10.
    cut->Cut(true, {{4, true}});
    const QList<int> before = QueueJobs(true);
    CPrintToPrinterIndividual files(nullptr, true);
    ASSERT_TRUE(Print(files, {std::make_shared<SheetPage>(4, 6), cut}));
    // This also waits for the queue to empty, so a job sent by mistake would have had time to
    // appear.
    EXPECT_TRUE(NewJobDocuments(before).isEmpty()) << "files only";
    QStringList names = QDir(out.path()).entryList(QDir::Files);
    names.sort();
    EXPECT_EQ(names, (QStringList{"1(1).pdf", "2^1(1).pdf", "2^2(1).pdf"}));
    // The number advances per page and not per piece: the cut page's two files share number 2, so
    // the next is 3.
    EXPECT_EQ(print.FilenameNextNo, 3);
    // The 4 x 6 and 6 x 4 papers are too short for a 10 inch piece, and 8 x 10 is smaller than
    // Letter.
    EXPECT_EQ(PageSizes(out.filePath(QStringLiteral("2^1(1).pdf"))), QStringList{"576x720"})
            << "a 4 x 10 inch piece on the smallest paper that holds it";

    // One job: a sheet per piece with cut marks on, one sheet without.
    SetPrintFileChooser([&](const QString&, const QString&, const QString&, const QString&) {
        return out.filePath(QStringLiteral("run.prn"));
    });
    // Cut to size makes the paper match the piece, so each sheet is now 4 x 10 inches, 288x720
    // points, and not the 8 x 10 used above.
    print.PickBestSize = kCutToSize;
    CPrintToPrinterOne pieces(nullptr, true);
    ASSERT_TRUE(Print(pieces, {cut}));
    // Read before the next run, because the chooser gives both runs the same file name.
    EXPECT_EQ(PageSizes(out.filePath(QStringLiteral("run.prn"))), (QStringList{"288x720", "288x720"}));
    print.CutMarksOn = false;
    CPrintToPrinterOne whole(nullptr, true);
    ASSERT_TRUE(Print(whole, {cut}));
    EXPECT_EQ(PageSizes(out.filePath(QStringLiteral("run.prn"))), QStringList{"576x720"});
}
