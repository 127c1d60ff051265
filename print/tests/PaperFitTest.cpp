// Pages larger than the printer's paper: the printer back-end measures each
// sheet on the paper its paper context would give it, and the driver asks
// once, before any job, whether to print the pages that would be cut off.
// Queues from a table: the lab's printer (5 x 7 in by default; 7 x 5, 10 x 8,
// 8 x 10 and 4 x 6 in defined) and a small one.
#include "base/options/Options.h"
#include "print/backends/PrintToPrinter.h"
#include "print/PagePrintable.h"
#include "print/tests/ScriptedEngine.h"
#include "print/tests/SheetPage.h"
#include "print/tests/TablePrinterSystem.h"

#include <QPageLayout>
#include <QPageSize>
#include <QRegularExpression>

using namespace fixtures;

namespace {

// A sheet page with a caption of its own.
class NamedSheet : public SheetPage {
public:
    NamedSheet(QString name, double width, double height) : SheetPage(width, height), m_name(std::move(name)) {}
    QString GetCaption() override { return m_name; }

private:
    QString m_name;
};

class PaperFit : public DriverFixture {
protected:
    void SetUp() override {
        DriverFixture::SetUp();
        system = std::make_shared<TablePrinterSystem>(&log);
        system->queues.insert(QStringLiteral("Lab"),
                              Papers({{5, 7, 300}, {7, 5, 301}, {10, 8, 302}, {8, 10, 303}, {4, 6, 304}}));
        system->queues.insert(QStringLiteral("Small"), Papers({{5, 7, 300}, {4, 6, 301}}));
        SetPrinterSystem(system);
        SetPrinterLookup([](const QString& name) -> std::optional<PrinterQueueInfo> {
            return PrinterQueueInfo{name, QStringLiteral("Lab Printer"), {}};
        });
        auto escape = std::make_shared<RecordingEscape>();
        escape->makers = false;
        SetPrinterEscape(escape);
        RegisterPrinterOutput();
        UsePrinter(QStringLiteral("Lab"));
        CPrint::Instance().OutputType = kOutputPrinter;
        CPrint::Instance().What = kPrintAll;
        CPrint::Instance().Headers = kNoHeaders;

        // Order 101: a 5 x 7 package and two copies of a 10 x 8 composite;
        // order 102: the composite of another class.
        engine->orderKeys = QStringList{"101", "102"};
        engine->orderItems = {{"101", {"1011"}}, {"102", {"1021"}}};
        engine->items = {
                {"1011", {"101", {{"p1", ProductTypeTemplatePackage, 1, 1}, {"c1", ProductTypeComposite, 2, 1}}}},
                {"1021", {"102", {{"c2", ProductTypeComposite, 1, 1}}}},
        };
        engine->makePage = [](const QString& key) {
            const bool composite = key.startsWith(QLatin1Char('c'));
            return MakePrintablePage(std::make_shared<NamedSheet>(QStringLiteral("Class ") + key, composite ? 10 : 5,
                                                                  composite ? 8 : 7));
        };
    }
    void TearDown() override {
        RegisterPrintTo(PrintToClass::PrinterOne, nullptr);
        RegisterPrintTo(PrintToClass::PrinterIndividual, nullptr);
        SetPrinterEscape(nullptr);
        SetPrinterLookup(nullptr);
        SetPrinterSystem(nullptr);
        DriverFixture::TearDown();
    }

    // The queue with 5 x 7 in as its own paper.
    static void UsePrinter(const QString& name) {
        CPrinterSettings printer(name);
        PrinterDevMode devMode;
        devMode.pageSizeId = QPageSize::Custom;
        devMode.pageWidthMm = 127;
        devMode.pageHeightMm = 177.8;
        devMode.orientation = QPageLayout::Portrait;
        printer.SetDevMode(devMode);
        CPrint::Instance().SetPrinter(printer);
    }

    // The sizes of the sheets printed, in inches ("10x8").
    QStringList PrintedSheets() const {
        QStringList sizes;
        for (const QImage& sheet : system->sheets)
            sizes << QStringLiteral("%1x%2").arg(sheet.width() / 20.0).arg(sheet.height() / 20.0);
        return sizes;
    }
    int DocumentsStarted() const { return log.filter(QRegularExpression(QStringLiteral("^StartDoc "))).size(); }
    // Three runs of background printing whose operator answers No: one
    // question, the first run declined whole, the later ones printing the
    // sheets given and marking the package.
    void ThreeTicksAfterANo(const ScopedQuestionAnswer& no, const QStringList& sheets) {
        for (int tick = 1; tick <= 3; ++tick) {
            SCOPED_TRACE(tick);
            log.clear();
            system->sheets.clear();
            OnBackgroundPrintingTick(*document);
            EXPECT_EQ(no.Questions().size(), 1);
            EXPECT_EQ(PrintedSheets(), tick == 1 ? QStringList() : sheets);
            EXPECT_EQ(log.filter(QStringLiteral("MarkPrinted")),
                      tick == 1 ? QStringList() : QStringList{QStringLiteral("MarkPrinted 1 p1")});
            EXPECT_EQ(reports.Count(), 0);
        }
    }

    std::shared_ptr<TablePrinterSystem> system;
};

TEST_F(PaperFit, TheBackEndNamesTheSheetsTheirPaperCannotHold) {
    struct Case {
        const char* what;
        int pickBestSize;
        const char* queue;
        QSizeF page;
        double cutAt; // a hard cut along the width (0: none)
        bool cutMarksOn;
        QSizeF paper; // empty: the page fits
    };
    const Case cases[] = {
            {"the queue's own paper turned to a landscape page", kDriverDefaultSize, "Lab", {10, 8}, 0, true, {7, 5}},
            {"a page of the queue's own size", kDriverDefaultSize, "Lab", {5, 7}, 0, true, {}},
            {"a landscape page of that size", kDriverDefaultSize, "Lab", {7, 5}, 0, true, {}},
            {"a smaller page", kDriverDefaultSize, "Lab", {4, 6}, 0, true, {}},
            {"a defined paper that holds the page", kBestDefinedSize, "Lab", {10, 8}, 0, true, {}},
            {"no defined paper large enough: the largest, turned", kBestDefinedSize, "Small", {10, 8}, 0, true, {7, 5}},
            {"a custom size within the queue's limits", kCutToSize, "Small", {10, 8}, 0, true, {}},
            {"a custom size beyond them", kCutToSize, "Small", {14, 20}, 0, true, {12, 20}},
            {"the pieces of a cut page, each on its own sheet", kDriverDefaultSize, "Lab", {10, 7}, 5, true, {}},
            {"the same page whole when cut marks are not honoured",
             kDriverDefaultSize,
             "Lab",
             {10, 7},
             5,
             false,
             {7, 5}},
    };
    for (const Case& c : cases) {
        CPrint::Instance().PickBestSize = c.pickBestSize;
        CPrint::Instance().CutMarksOn = c.cutMarksOn;
        UsePrinter(QString::fromLatin1(c.queue));
        auto page = std::make_shared<SheetPage>(c.page.width(), c.page.height());
        if (c.cutAt > 0)
            page->Cut(true, {{c.cutAt, true}});
        const PrintablePagePtr printable = MakePrintablePage(page);
        CPrintToPrinterOne backEnd(document.get(), false);
        const std::optional<SheetOnPaper> misfit = backEnd.FindPaperMisfit(printable.get());
        ASSERT_EQ(misfit.has_value(), !c.paper.isEmpty()) << c.what;
        if (misfit) {
            EXPECT_EQ(misfit->sheet, c.page) << c.what;
            EXPECT_NEAR(misfit->paper.width(), c.paper.width(), 0.05) << c.what;
            EXPECT_NEAR(misfit->paper.height(), c.paper.height(), 0.05) << c.what;
        }
        // Measuring starts no document and draws no sheet.
        EXPECT_EQ(DocumentsStarted(), 0) << c.what;
        EXPECT_TRUE(system->sheets.isEmpty()) << c.what;
    }
    // A queue the print system does not know is the job's to report.
    UsePrinter(QStringLiteral("Gone"));
    CPrintToPrinterOne backEnd(document.get(), false);
    const PrintablePagePtr page = MakePrintablePage(std::make_shared<SheetPage>(10, 8));
    EXPECT_FALSE(backEnd.FindPaperMisfit(page.get()));
    EXPECT_EQ(reports.Count(), 0);
}

TEST_F(PaperFit, PagesLargerThanThePaperPrintOnlyWhenTheOperatorAgrees) {
    const QString question = QStringLiteral(
            "These pages are larger than their paper on the printer \"Lab\": only the part the paper holds would be "
            "printed, the rest would be cut off.\n\n"
            "10 x 8 in on paper 7 x 5 in: Class c1\n"
            "10 x 8 in on paper 7 x 5 in: Class c2\n\n"
            "Print them anyway?");
    for (const int batch : {0, 1}) {
        CPrint::Instance().BatchPrint = batch;
        {
            // Declined: no job starts, nothing is marked, nothing is shown.
            log.clear();
            ScopedQuestionAnswer no(false);
            EXPECT_FALSE(PrintDocument(*document, true)) << batch;
            EXPECT_EQ(no.Questions(), QStringList{question}) << batch;
            EXPECT_EQ(DocumentsStarted(), 0) << batch;
            EXPECT_TRUE(system->sheets.isEmpty()) << batch;
            EXPECT_TRUE(log.filter(QStringLiteral("MarkPrinted")).isEmpty()) << batch;
            EXPECT_EQ(reports.Count(), 0) << batch;
            EXPECT_EQ(engine->busy, 0);
            EXPECT_TRUE(window->enabled);
        }
    }
    {
        // Agreed: printed as the queue's paper allows, once asked.
        CPrint::Instance().BatchPrint = 0;
        ScopedQuestionAnswer yes(true);
        EXPECT_TRUE(PrintDocument(*document, true));
        EXPECT_EQ(yes.Questions(), QStringList{question});
        EXPECT_EQ(PrintedSheets(), QStringList({"5x7", "7x5", "7x5"}));
        EXPECT_EQ(reports.Count(), 0);
    }
}

TEST_F(PaperFit, PagesThatFitTheirPaperPrintWithoutAQuestion) {
    struct Case {
        const char* what;
        int outputType;
        int pickBestSize;
        QStringList sheets;
    };
    const Case cases[] = {
            {"each page on a defined paper that holds it", kOutputPrinter, kBestDefinedSize, {"5x7", "10x8", "10x8"}},
            {"each page on a custom paper of its size", kOutputPrinter, kCutToSize, {"5x7", "10x8", "10x8"}},
            {"files, whose paper is the page", kOutputPdf, kDriverDefaultSize, {}},
    };
    for (const Case& c : cases) {
        system->sheets.clear();
        CPrint::Instance().OutputType = c.outputType;
        CPrint::Instance().PickBestSize = c.pickBestSize;
        ScopedQuestionAnswer no(false);
        EXPECT_TRUE(PrintDocument(*document, true)) << c.what;
        EXPECT_TRUE(no.Questions().isEmpty()) << c.what;
        EXPECT_EQ(PrintedSheets(), c.sheets) << c.what;
        EXPECT_EQ(reports.Count(), 0) << c.what;
    }
}

// Background printing at a workstation nobody may watch: the question about
// pages larger than the paper is asked once while the program runs. The
// pages declined wait; the others print on the next runs of the timer.
TEST_F(PaperFit, BackgroundPrintingAsksOnceAndPrintsWhatFits) {
    window->background = true;
    ScopedQuestionAnswer no(false);
    ThreeTicksAfterANo(no, {"5x7"});
    ASSERT_FALSE(no.Questions().isEmpty());
    EXPECT_TRUE(no.Questions().first().contains(QStringLiteral("Class c1"))) << no.Questions().first().toStdString();

    // The operator who presses Print is asked again.
    EXPECT_FALSE(PrintDocument(*document, true));
    EXPECT_EQ(no.Questions().size(), 2);
}

// With headers and strips, an item whose only page waits is walked as an
// item without components: neither its strip nor its order's header prints
// alone, unmarked, on every run of the timer. Order 101 keeps its package
// with the package's strip and the order's header.
TEST_F(PaperFit, BackgroundPrintingPrintsNoStripOrHeaderOfAnItemWhosePagesAllWait) {
    CPrint::Instance().Headers = kWithHeaders;
    engine->options.OrderHeaderInclude = engine->options.ItemStripInclude = true;
    engine->options.OrderHeader = QStringLiteral("Header");
    engine->options.ItemStrip = QStringLiteral("Strip");
    engine->makeHeaderPage = [](const QString& caption) {
        return MakePrintablePage(std::make_shared<NamedSheet>(caption, 4, 6));
    };
    window->background = true;
    ScopedQuestionAnswer no(false);
    // H101, S1011 and p1, each on the queue's own paper.
    ThreeTicksAfterANo(no, {"5x7", "5x7", "5x7"});

    // Order 102 alone: nothing at all is printed.
    engine->orderKeys = QStringList{"102"};
    system->sheets.clear();
    log.clear();
    OnBackgroundPrintingTick(*document);
    EXPECT_EQ(no.Questions().size(), 1);
    EXPECT_EQ(PrintedSheets(), QStringList());
    EXPECT_EQ(DocumentsStarted(), 0);
}

TEST(PaperFitQuestion, NamesEachPageOnceAndCutsALongList) {
    PaperFitWarning warning;
    const SheetOnPaper composite{{10, 8}, {7, 5}};
    for (int i = 1; i <= 12; ++i)
        warning.Add(QStringLiteral("Class %1").arg(i), composite);
    warning.Add(QStringLiteral("Class 1"), composite);
    warning.Add(QStringLiteral("Class 1"), {{10, 8}, {6.995, 5.004}}); // the paper's rounding
    const QStringList lines = warning.Question(QStringLiteral("Lab")).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2 + 11 + 2);
    EXPECT_EQ(lines[2], QStringLiteral("10 x 8 in on paper 7 x 5 in: Class 1 (3 pages)"));
    EXPECT_EQ(lines[11], QStringLiteral("10 x 8 in on paper 7 x 5 in: Class 10"));
    EXPECT_EQ(lines[12], QStringLiteral("and 2 more"));

    COptions& options = GetOptions();
    const bool metric = options.UseMetricUnits;
    options.UseMetricUnits = true;
    PaperFitWarning inMillimetres;
    inMillimetres.Add(QStringLiteral("Class 1"), {{10, 8}, {8.5, 11}});
    options.UseMetricUnits = metric;
    EXPECT_TRUE(inMillimetres.Question(QStringLiteral("Lab"))
                        .contains(QStringLiteral("254 x 203 mm on paper 216 x 279 mm: Class 1")));

    EXPECT_FALSE(SheetOutgrowsPaper({5, 7}, {5, 6.998}, 300)) << "within a device pixel";
    EXPECT_TRUE(SheetOutgrowsPaper({5, 7}, {5, 6.9}, 300));
    EXPECT_TRUE(SheetOutgrowsPaper({5.1, 7}, {5, 7}, 300));
}

} // namespace
