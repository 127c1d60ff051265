// The print driver over a scripted engine and a recording back-end.
#include "print/tests/ScriptedEngine.h"

#include <QSettings>

#include <csignal>

using namespace fixtures;

namespace {

// Runs the print driver against a scripted engine and compares the jobs, pages and marks it
// records with expected lists. SetUp fills the engine with three orders; a test then adjusts the
// CPrint singleton, the engine's options or its failures, starts a run and reads Pages, log,
// reports, events and the window's counters. In Pages, "[" with a name opens a job and "]" closes
// it, H is an order header, S an item strip, and "*2" a component printed twice. The log grows
// from run to run, so tests that compare it after several runs clear it in between.
class PrintDriver : public DriverFixture {
protected:
    void SetUp() override {
        DriverFixture::SetUp();
        // Order 101: item 1011 with a package due and a composite printed
        // already, item 1012 with a package. Order 102: item 1021 with a
        // held group page, item 1022 without components. Order 103: an item
        // still to identify, nothing reported for printing.
        engine->orderKeys = QStringList{"101", "102", "103"};
        engine->orderItems = {{"101", {"1011", "1012"}}, {"102", {"1021", "1022"}}, {"103", {"1031"}}};
        // An item names its order, then its components as key, product type, count and status. The
        // count reaches the pages: c3 with 2 is expected as "c3*2", c1 with 1 as plain "c1".
        engine->items = {
                {"1011",
                 {"101",
                  {{"c1", ProductTypeTemplatePackage, 1, 1}, {"c2", ProductTypeComposite, 1, ComponentPrinted}}}},
                {"1012", {"101", {{"c3", ProductTypeTemplatePackage, 2, 1}}}},
                {"1021", {"102", {{"c4", ProductTypeGroup, 1, kStatusHeld}}}},
                {"1022", {"102", {}}},
                {"1031", {"103", {{"c5", ProductTypeTemplatePackage, 1, kStatusNotReported}}, true}},
        };
        // Both selections differ from the tree order on purpose of the checks: selected orders
        // print 102 before 101. Item 1031 heads the selected items but gives no page, so a run
        // over them begins with S1011.
        engine->selectedOrders = QStringList{"102", "101"};
        engine->selectedItems = QStringList{"1031", "1011", "1012"};
        engine->options.OrderHeaderInclude = true;
        engine->options.OrderHeader = QStringLiteral("Header");
        engine->options.ItemStripInclude = true;
        engine->options.ItemStrip = QStringLiteral("Strip");
    }

    // The second argument tells a run the operator asked for from one of the background timer:
    // with false, a run that finds nothing reports nothing.
    bool Print() { return PrintDocument(*document, true); }
};

} // namespace

TEST_F(PrintDriver, WhatAndHeadersChooseThePagesAndTheirOrder) {
    struct Case {
        int what;
        int headers;
        bool headersAfter;
        QStringList pages;
    };
    // What 0 takes the components still due: c2 is printed already and c4 is held, so c1 and c3
    // remain. What 2 and 3 go by the selection and print c2 again, and 3 has no order headers.
    // Headers 1 leaves only the order headers, which mark nothing, hence the empty list after
    // "MarkPrinted 1"; Headers 2 drops headers and strips alike.
    const Case cases[] = {
            {0, 0, false, {"[", "H101", "S1011", "c1", "S1012", "c3*2", "H102", "S1021", "]", "MarkPrinted 1 c1,c3"}},
            {0, 1, false, {"[", "H101", "H102", "]", "MarkPrinted 1 "}},
            {0, 2, false, {"[", "c1", "c3*2", "]", "MarkPrinted 1 c1,c3"}},
            {0, 0, true, {"[", "S1011", "c1", "S1012", "c3*2", "H101", "S1021", "H102", "]", "MarkPrinted 1 c1,c3"}},
            {0, 1, true, {"[", "H101", "H102", "]", "MarkPrinted 1 "}},
            {2,
             0,
             false,
             {"[", "H102", "S1021", "H101", "S1011", "c1", "c2", "S1012", "c3*2", "]", "MarkPrinted 1 c1,c2,c3"}},
            {2,
             0,
             true,
             {"[", "S1021", "H102", "S1011", "c1", "c2", "S1012", "c3*2", "H101", "]", "MarkPrinted 1 c1,c2,c3"}},
            {2, 2, true, {"[", "c1", "c2", "c3*2", "]", "MarkPrinted 1 c1,c2,c3"}},
            {3, 0, false, {"[", "S1011", "c1", "c2", "S1012", "c3*2", "]", "MarkPrinted 1 c1,c2,c3"}},
            {3, 2, false, {"[", "c1", "c2", "c3*2", "]", "MarkPrinted 1 c1,c2,c3"}},
    };
    for (const Case& c : cases) {
        log.clear();
        CPrint::Instance().What = c.what;
        CPrint::Instance().Headers = c.headers;
        // True moves an order's header behind its last item, so H101 follows c3*2 instead of
        // leading the job. The strips keep their place before their components, as they have a
        // switch of their own.
        engine->options.OrderHeaderOrder = c.headersAfter;
        EXPECT_TRUE(Print()) << c.what << " " << c.headers << " " << c.headersAfter;
        QStringList expected = c.pages;
        // The table leaves the job's name off the bracket. A run that is one job for all orders is
        // named Spring, so "[" becomes "[Spring" before the comparison.
        if (expected.first() == QLatin1String("["))
            expected.first() = QStringLiteral("[") + QStringLiteral("Spring");
        EXPECT_EQ(Pages(), expected) << "What " << c.what << ", Headers " << c.headers << ", after " << c.headersAfter;
    }
    EXPECT_EQ(reports.Count(), 0);
}

TEST_F(PrintDriver, ARunThatFindsNothingToPrintSaysSoAndCountsAsNoSuccess) {
    struct Case {
        const char* what;
        int print;
        int headers;
        int batch;
        bool orderHeaders;
        QStringList selectedItems;
    };
    // Row one fails to find pages because order headers do not go with a run of packages. Row
    // three asks for headers alone while the order headers are switched off, so neither the whole
    // run nor one of its per-order jobs has a page.
    const Case cases[] = {
            {"the headers of packages, which have none", kPrintSelectedPackages, kHeadersOnly, 0, true, {"1011"}},
            {"a selection of an item still to identify", kPrintSelectedPackages, kWithHeaders, 0, true, {"1031"}},
            {"one job per order, none with a page", kPrintAll, kHeadersOnly, 1, false, {}},
    };
    for (const Case& c : cases) {
        log.clear();
        reports.Clear();
        CPrint::Instance().What = c.print;
        CPrint::Instance().Headers = c.headers;
        CPrint::Instance().BatchPrint = c.batch;
        engine->options.OrderHeaderInclude = c.orderHeaders;
        engine->selectedItems = c.selectedItems;
        EXPECT_FALSE(Print()) << c.what;
        EXPECT_EQ(Pages(), QStringList()) << c.what << ": no job, nothing marked";
        // This has to be an ASSERT: the next line indexes the first report, which would be out of
        // range if none had been made.
        ASSERT_EQ(reports.Count(), 1) << c.what;
        EXPECT_EQ(reports.Reports()[0].text, QStringLiteral("There is nothing to print.")) << c.what;

        // The background timer finds nothing most minutes: no box for it.
        reports.Clear();
        EXPECT_FALSE(PrintDocument(*document, false)) << c.what;
        EXPECT_EQ(reports.Count(), 0) << c.what;
    }
    // Six runs without a page have ended by now, and each must have given the engine back and
    // enabled the window again.
    EXPECT_EQ(engine->busy, 0);
    EXPECT_TRUE(window->enabled);
}

TEST_F(PrintDriver, OutputFilesWithoutAFolderAreRefusedBeforeTheRun) {
    // A path of blanks counts as no path. The last row prints to the printer, yet one file per
    // page needs a folder too, so the output type alone does not decide whether a path is
    // required.
    const struct {
        int outputType;
        int toFile;
        const char* path;
    } cases[] = {
            {kOutputPdf, kToPrinter, ""},
            {kOutputBitmapFiles, kToPrinter, "  "},
            {kOutputPrintJobFile, kToPrinter, ""},
            {kOutputPrinter, kToFilePerPage, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outputType);
        log.clear();
        reports.Clear();
        CPrint::Instance().OutputType = c.outputType;
        CPrint::Instance().ToFile = c.toFile;
        // The path is kept per output type, so OutputType has to be set first; the other way round
        // the path would land in the field of the previous row's type.
        CPrint::Instance().SetOutputPath(QString::fromUtf8(c.path));
        EXPECT_FALSE(Print());
        EXPECT_EQ(Pages(), QStringList()) << "no job, nothing marked";
        ASSERT_EQ(reports.Count(), 1);
        EXPECT_TRUE(reports.Reports()[0].text.contains("Path box of the Print dialog"));
    }
    EXPECT_EQ(engine->busy, 0);
    EXPECT_TRUE(window->enabled);
}

TEST_F(PrintDriver, SpecificPagesPrintTheTickedComponentsOfTheFirstPackage) {
    CPrint::Instance().What = kPrintSpecificPages;
    CPrint::Instance().Headers = kNoHeaders;
    // The runner stands in for the dialog and fills in the ticked components with their counts.
    // The 3 given for c2 replaces the item's own count of 1, c1 drops out with 0, and c3 is
    // ignored because it belongs to item 1012 and not to the first package, 1011.
    SetPrintDialogRunner([](CTheDocument&, PrintDialogMode mode, SelectedPages& pages, bool) {
        EXPECT_EQ(mode, PrintDialogMode::Print);
        pages = {{"c2", 3}, {"c1", 0}, {"c3", 5}};
        return true;
    });
    EXPECT_TRUE(Print());
    SetPrintDialogRunner(nullptr);
    EXPECT_EQ(Pages(), QStringList({"[Spring", "c2*3", "]", "MarkPrinted 1 "}))
            << "only the first selected package, none of it marked";
}

TEST_F(PrintDriver, PerOrderJobsAreNamedAfterTheirOrderAndEmptyOrdersStartNone) {
    // With 1, each order becomes a job named by its key. A run over selected packages, What 3,
    // still makes a single job called Spring.
    CPrint::Instance().BatchPrint = 1;
    struct Case {
        int what;
        bool headersAfter;
        QStringList pages;
    };
    // Each order is a file of its own: its components are marked as soon as
    // it is closed whole; the run's end finds nothing left to mark.
    const Case cases[] = {
            {0,
             false,
             {"[101", "H101", "S1011", "c1", "S1012", "c3*2", "]", "MarkPrinted 1 c1,c3", "[102", "H102", "S1021", "]",
              "MarkPrinted 1 "}},
            {0,
             true,
             {"[101", "S1011", "c1", "S1012", "c3*2", "H101", "]", "MarkPrinted 1 c1,c3", "[102", "S1021", "H102", "]",
              "MarkPrinted 1 "}},
            {2,
             true,
             {"[102", "S1021", "H102", "]", "[101", "S1011", "c1", "c2", "S1012", "c3*2", "H101", "]",
              "MarkPrinted 1 c1,c2,c3", "MarkPrinted 1 "}},
            {3, false, {"[Spring", "S1011", "c1", "c2", "S1012", "c3*2", "]", "MarkPrinted 1 c1,c2,c3"}},
    };
    for (const Case& c : cases) {
        log.clear();
        CPrint::Instance().What = c.what;
        engine->options.OrderHeaderOrder = c.headersAfter;
        EXPECT_TRUE(Print());
        EXPECT_EQ(Pages(), c.pages) << "What " << c.what << ", after " << c.headersAfter;
    }
    EXPECT_EQ(log.filter(QStringLiteral("BeginJob 103")).size(), 0) << "an order without pages starts no job";
}

TEST_F(PrintDriver, StripsForEveryItemGoAlsoToItemsWithoutComponents) {
    engine->options.ItemStripAll = true;
    // ItemStripOrder puts a strip behind its item's components, so S1011 follows c1, while H101
    // still leads its order. ItemStripAll is what adds S1022, whose item has no components.
    engine->options.ItemStripOrder = true;
    EXPECT_TRUE(Print());
    EXPECT_EQ(Pages(), QStringList({"[Spring", "H101", "c1", "S1011", "c3*2", "S1012", "H102", "S1021", "S1022", "]",
                                    "MarkPrinted 1 c1,c3"}));
}

TEST_F(PrintDriver, ARunOpensItsJobOnceForAllOrdersItemsAndHeadersAndTheNextRunAfresh) {
    // Per order, per item and per header page a new document would read all
    // the job's orders again.
    engine->options.ItemStripAll = true;
    EXPECT_TRUE(Print());
    // The run makes two order headers and four strips over two orders, and all of them have to
    // share one opened job.
    EXPECT_EQ(engine->jobsOpened, 1);
    EXPECT_TRUE(Print());
    EXPECT_EQ(engine->jobsOpened, 2) << "a later run sees what changed meanwhile";
}

TEST_F(PrintDriver, PagesFollowingFasterThanTheEyeAreNotAllPreviewed) {
    EXPECT_TRUE(Print());
    const QStringList pages = Pages();
    ASSERT_FALSE(window->previews.isEmpty());
    EXPECT_EQ(window->previews.first(), QStringLiteral("H101")) << "the first page is always previewed";
    // Seven entries pass in this run: two headers, three strips, c1 and c3. The check is a bound
    // and not an exact number, since how many previews fall due depends on how fast the run goes.
    EXPECT_LT(window->previews.size(), 4) << "of " << pages.join(QLatin1Char(' ')).toStdString();
}

TEST_F(PrintDriver, DraftsSwitchTheImageModeOfTheirProductType) {
    CPrint& print = CPrint::Instance();
    print.Headers = kNoHeaders;
    print.What = kPrintSelectedOrders;
    print.IncludeHeld = true;
    print.UseDraftsComposites = true;
    EXPECT_TRUE(Print());
    // Order 102 is selected first, so c4 prints first, but the marks are listed by key and not in
    // print order.
    EXPECT_EQ(Pages(), QStringList({"[Spring", "c4", "c1", "c2", "c3*2", "]", "MarkPrinted 1 c1,c2,c3,c4"}))
            << "held components print with IncludeHeld";
    // One mode is recorded per component in print order: c4, c1, c2, c3. Only c2 is a composite,
    // so only the third changes from 2 to 1.
    EXPECT_EQ(engine->imageModes, QList<int>({2, 2, 1, 2}));
}

TEST_F(PrintDriver, AbortAfterTwoPagesAsksWhetherToMarkThem) {
    CPrint::Instance().What = kPrintSelectedOrders;
    CPrint::Instance().Headers = kNoHeaders;
    for (const bool yes : {true, false}) {
        log.clear();
        int outputs = 0;
        // The hook runs after a page is out, so the abort falls between c2 and c3. Order 102 comes
        // first in the selection but adds nothing, its only component being held. The second round
        // prints two pages again, so a run must not start with the abort of the one before.
        afterOutput = [&](const QString&) {
            if (++outputs == 2)
                SetPrintAborted(true);
        };
        ScopedQuestionAnswer answer(yes);
        EXPECT_FALSE(Print());
        ASSERT_EQ(answer.Questions().size(), 1);
        EXPECT_EQ(answer.Questions()[0], QStringLiteral("Mark the succesfully processed pages as printed?"));
        EXPECT_EQ(Pages(), QStringList({"[Spring", "c1", "c2", "]", yes ? "MarkPrinted 1 c1,c2" : "ClearPrinted"}))
                << yes;
        // The job is closed even though it was cut short, and the 0 tells the back-end that it is
        // not whole.
        EXPECT_TRUE(log.contains(QStringLiteral("EndJob 0")));
    }
    EXPECT_EQ(reports.Count(), 0) << "an abort is no error";
}

TEST_F(PrintDriver, TheRunWaitsForTheEngineAndRaisesPostPrintOnlyAfterTheWait) {
    // 119 refusals with a wait after each, then the 120th attempt succeeds. With 120 refusals
    // below there are 120 waits and the run gives up.
    engine->busyFailures = 119;
    EXPECT_TRUE(Print()) << "the 120th attempt still counts";
    EXPECT_EQ(window->waits, 119);
    EXPECT_EQ(events.pre, 1);
    EXPECT_EQ(events.post, 1);
    EXPECT_EQ(engine->busy, 0);

    log.clear();
    // The attempts and waits of the first run would otherwise count into the second. The events
    // are not reset, which is why pre is expected as 2 afterwards.
    engine->busyAttempts = 0;
    engine->busyFailures = 120;
    window->waits = 0;
    EXPECT_FALSE(Print());
    EXPECT_EQ(window->waits, 120);
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_EQ(reports.Reports()[0].text, QStringLiteral("Printing was not started"));
    EXPECT_EQ(events.pre, 2);
    EXPECT_EQ(events.post, 1) << "no PostPrintEvent without the engine";
    EXPECT_TRUE(window->enabled);
    EXPECT_EQ(Pages(), QStringList());
    // The queue view is switched off before the engine is asked for, so it has to be restored even
    // when the engine never comes free.
    EXPECT_EQ(log, QStringList({"QueueView 0", "RestoreQueueView"}));
}

TEST_F(PrintDriver, CancelInTheDialogPrintsNothingAndTurnsTheQueueViewBackOn) {
    SetPrintDialogRunner([](CTheDocument&, PrintDialogMode, SelectedPages&, bool) { return false; });
    EXPECT_FALSE(Print());
    SetPrintDialogRunner(nullptr);
    EXPECT_EQ(log, QStringList({"QueueView 0", "RestoreQueueView"}));
    EXPECT_EQ(events.pre, 1);
    EXPECT_EQ(events.post, 0);
    // The dialog comes after the pre-print event but before the engine is asked for, so a cancel
    // has no engine to give back.
    EXPECT_EQ(engine->busyAttempts, 0);

    window->background = true;
    log.clear();
    OnPrintCommand(*document);
    EXPECT_TRUE(log.isEmpty()) << "Print does nothing while background printing runs";
    // Still the 1 of the cancelled run: the command returns before it raises an event or touches
    // the queue view.
    EXPECT_EQ(events.pre, 1);
}

TEST_F(PrintDriver, APageWhoseRenderThrowsEndsTheRunWithItsText) {
    engine->throwingPages.insert(QStringLiteral("c3"));
    OnPrintCommand(*document);
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_EQ(reports.Reports()[0].text, QStringLiteral("The page's template is damaged"));
    // S1012 is out before c3 throws. The job is still closed, but c1 stays unmarked although its
    // page was output, so it is due again in the next run.
    EXPECT_EQ(Pages(), QStringList({"[Spring", "H101", "S1011", "c1", "S1012", "]", "ClearPrinted"}))
            << "nothing is marked after a failure";
    EXPECT_EQ(engine->busy, 0);
    EXPECT_TRUE(window->enabled);
    EXPECT_EQ(window->progressAlive, 0);
    EXPECT_EQ(log.last(), QStringLiteral("RestoreQueueView"));
    EXPECT_EQ(events.post, 1);
}

TEST_F(PrintDriver, AComponentWhosePageCannotBeMadeFailsWithItsReason) {
    // Here c3 fails with an error text and not by an exception. The outcome is the same as for a
    // throwing page: the pages before it go out, the job is closed and nothing is marked.
    engine->pageErrors.insert(QStringLiteral("c3"), QStringLiteral("Unable to find composite page"));
    EXPECT_FALSE(Print());
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_EQ(reports.Reports()[0].text, QStringLiteral("Unable to find composite page"));
    EXPECT_EQ(Pages(), QStringList({"[Spring", "H101", "S1011", "c1", "S1012", "]", "ClearPrinted"}))
            << "a failed count still starts the job";
}

TEST_F(PrintDriver, AnExceptionLeavingTheRunReleasesEverythingItTook) {
    engine->throwOnWalk = true;
    OnPrintCommand(*document);
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_EQ(reports.Reports()[0].text, QStringLiteral("The order tree was reloaded"));
    EXPECT_EQ(engine->busy, 0);
    EXPECT_TRUE(window->enabled);
    EXPECT_EQ(window->progressAlive, 0);
    EXPECT_EQ(log.last(), QStringLiteral("RestoreQueueView"));

    // Only the engine's fault is taken away; whatever the failed run left behind stays, so the
    // next run shows that nothing in the driver still counts as printing.
    engine->throwOnWalk = false;
    log.clear();
    EXPECT_TRUE(Print()) << "the next run is not refused";
}

TEST_F(PrintDriver, ABackEndThatCannotStartFailsTheRunAndShowsItsError) {
    failing.insert(QStringLiteral("BeginJob"));
    EXPECT_FALSE(Print());
    // The attempt to open the job is recorded, but no "]" follows because there is no job to
    // close.
    EXPECT_EQ(Pages(), QStringList({"[Spring", "ClearPrinted"}));
    EXPECT_EQ(reports.Count(), 0) << "a back-end that recorded nothing shows nothing";
}

TEST_F(PrintDriver, BackgroundPrintingRestartsOnlyWhenConfirmed) {
    window->background = true;
    bool confirm = false;
    bool sawRunning = false;
    SetPrintDialogRunner([&](CTheDocument&, PrintDialogMode mode, SelectedPages&, bool running) {
        EXPECT_EQ(mode, PrintDialogMode::Background);
        sawRunning = running;
        return confirm;
    });
    // The command stops a running background print before the dialog answers and tells the dialog
    // that it was running. A cancel therefore leaves it off, and only the confirmed second call
    // turns it on.
    OnBackgroundPrintingCommand(*document);
    EXPECT_TRUE(sawRunning);
    EXPECT_FALSE(window->background);
    confirm = true;
    OnBackgroundPrintingCommand(*document);
    EXPECT_TRUE(window->background);
    // The runner holds references to confirm and sawRunning, so it must be gone before they are.
    // The tick below prints without it and gives the same list as the first row of the page table.
    SetPrintDialogRunner(nullptr);

    OnBackgroundPrintingTick(*document);
    EXPECT_EQ(Pages(), QStringList({"[Spring", "H101", "S1011", "c1", "S1012", "c3*2", "H102", "S1021", "]",
                                    "MarkPrinted 1 c1,c3"}));
    SetPrintEngine(nullptr);
    EXPECT_FALSE(CanPrint());
    EXPECT_FALSE(PrintDocument(*document, false));
}

// The setup the operator chose for a run is in the profile as soon as the
// run starts: a program killed during the run starts the next with it (the
// output into a folder), not with the setup its last exit saved. Background
// printing keeps its setup as the operator starts it.
TEST_F(PrintDriver, TheSetupOfARunIsKeptInTheProfileAsTheRunStarts) {
    CPrint& settings = CPrint::Instance();
    const QString folder = settings.GetOutputPath();
    settings.FilenameUse = kNameByTitle;
    // SIGKILL cannot be caught, so no exit code or destructor gets a chance to save. EXPECT_EXIT
    // runs Print in a child process; this process sees only what the child wrote to the shared
    // profile folder before its first page was out.
    afterOutput = [](const QString&) { ::raise(SIGKILL); };
    EXPECT_EXIT(Print(), testing::KilledBySignal(SIGKILL), "");
    afterOutput = nullptr;
    {
        const QSettings profile(ProfileFile(), QSettings::IniFormat);
        EXPECT_EQ(profile.value(QStringLiteral("Print/ToScript")).toInt(), kOutputPdf);
        EXPECT_EQ(profile.value(QStringLiteral("Print/FilenamePathPDF")).toString(), folder);
        EXPECT_EQ(profile.value(QStringLiteral("Print/FilenameUse")).toInt(), kNameByTitle);
    }
    // Read back as the next process reads it.
    ResetSettings();
    // The reset wiped the values in memory, so what Load brings back can have come only from the
    // file.
    settings.Load();
    EXPECT_EQ(settings.OutputType, kOutputPdf);
    EXPECT_EQ(settings.GetOutputPath(), folder);
    EXPECT_TRUE(settings.WritesIntoOutputPath());

    // A setup unlike the PDF one still in the profile, so the old values cannot pass for the new.
    // No tick has run when it is read back: starting background printing is enough to keep it.
    settings.OutputType = kOutputBitmapFiles;
    settings.FilenamePathBitmap = folder;
    OnBackgroundPrintingCommand(*document);
    ASSERT_TRUE(window->background);
    ResetSettings();
    settings.Load();
    EXPECT_EQ(settings.OutputType, kOutputBitmapFiles);
    EXPECT_EQ(settings.GetOutputPath(), folder);
}
