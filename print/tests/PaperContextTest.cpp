// The paper contexts against queues from a table: the picker's smallest
// paper and its turns, custom sizes within the queue's limits, the default
// context's orientation, and the turn of a cut-to-size driver's sheets.
#include "base/errors/ErrorReport.h"
#include "print/PaperContexts.h"
#include "print/tests/PrintFixtures.h"
#include "print/tests/TablePrinterSystem.h"

#include <QPageLayout>
#include <QPageSize>

using namespace fixtures;

namespace {

// Swaps the printer system, the lookup and the escape for test doubles that the tests keep hold
// of, so a test can change a queue's table or the cut answers before it opens a context.
class PaperContextTest : public PrintProfileFixture {
protected:
    void SetUp() override {
        PrintProfileFixture::SetUp();
        system = std::make_shared<TablePrinterSystem>(&log);
        // Both queues define the same papers, so a test that moves from Lab to Cutter changes only
        // the driver name the lookup gives.
        system->queues.insert(QStringLiteral("Lab"), Papers({{8.5, 11, 1}, {4, 6, 300}, {6, 4, 301}}));
        system->queues.insert(QStringLiteral("Cutter"), Papers({{8.5, 11, 1}, {4, 6, 300}, {6, 4, 301}}));
        SetPrinterSystem(system);
        // Answers for every name, even one with no queue in the table, so an unknown queue like
        // "Gone" still gets a lookup result.
        SetPrinterLookup([](const QString& name) -> std::optional<PrinterQueueInfo> {
            return PrinterQueueInfo{name,
                                    name == QLatin1String("Cutter") ? QStringLiteral("Lab Cutter (Z)")
                                                                    : QStringLiteral("Lab Printer"),
                                    {}};
        });
        escape = std::make_shared<RecordingEscape>();
        // Off by default; the test about cuts turns it on before it opens its picker.
        escape->makers = false;
        SetPrinterEscape(escape);
        UsePrinter(QStringLiteral("Lab"), QPageLayout::Portrait);
    }
    void TearDown() override {
        // The doubles were installed through free functions and would outlast the test, so they
        // are taken out, in reverse order, before the base fixture is torn down.
        SetPrinterEscape(nullptr);
        SetPrinterLookup(nullptr);
        SetPrinterSystem(nullptr);
        PrintProfileFixture::TearDown();
    }

    // The printer of the print settings, stored on Letter in the
    // orientation.
    static void UsePrinter(const QString& name, int orientation) {
        // Call this before creating the context that should see the printer. The millimetres are
        // Letter: 215.9 / 25.4 = 8.5 in and 279.4 / 25.4 = 11 in.
        CPrinterSettings printer(name);
        PrinterDevMode devMode;
        devMode.pageSizeId = QPageSize::Letter;
        devMode.pageWidthMm = 215.9;
        devMode.pageHeightMm = 279.4;
        devMode.orientation = orientation;
        printer.SetDevMode(devMode);
        CPrint::Instance().SetPrinter(printer);
    }

    // Declared before the system, which is given its address, so that the log is destroyed after
    // it.
    QStringList log;
    std::shared_ptr<TablePrinterSystem> system;
    std::shared_ptr<RecordingEscape> escape;
};

} // namespace

TEST_F(PaperContextTest, ThePickerTakesTheSmallestPaperThatHoldsTheSheet) {
    CPaperPickerPgContext picker;
    ASSERT_TRUE(picker.Open());
    ASSERT_EQ(picker.Papers().size(), 3);
    // In the first row papers 300 (4 x 6) and 301 (6 x 4) both have 24 square inches. Paper 301 is
    // only 4 in high, so it wins, and the upright sheet needs it in landscape.
    struct Case {
        float w, h;
        int paper, orientation;
        const char* why;
    } cases[] = {
            {4, 6, 301, kLandscape, "equal areas: the smaller paper height wins, turned"},
            {6, 4, 301, kPortrait, "the 6 x 4 paper as it stands"},
            {8, 10, 1, kPortrait, "only Letter holds it"},
            {11, 8, 1, kLandscape, "Letter turned"},
            {20, 12, 1, kLandscape, "larger than every paper: the largest, its long side along the page's"},
            {12, 20, 1, kPortrait, "larger than every paper, upright"},
    };
    for (const Case& c : cases) {
        // A new copy for each case, so that a paper or orientation set for an earlier sheet cannot
        // satisfy the checks of a later one.
        SheetDevMode settings = picker.DevMode();
        const std::optional<PaperEntry> paper = picker.ChoosePaper(c.w, c.h, settings, 0);
        ASSERT_TRUE(paper) << c.why;
        EXPECT_EQ(paper->id, c.paper) << c.why;
        EXPECT_EQ(settings.paperSize, c.paper) << c.why;
        EXPECT_EQ(settings.orientation, c.orientation) << c.why;
        EXPECT_TRUE(settings.Has(kFieldPaperSize) && settings.Has(kFieldOrientation)) << c.why;
    }

    // The sheet is reset to the chosen paper: 4 x 6 inches at 20 dpi.
    PrinterDC* dc = picker.SetupPage(4, 6, 2, SheetCuts());
    ASSERT_TRUE(dc);
    // The paper behind this is 301, 6 x 4 in; turned to landscape it measures 4 x 6 in, hence 80 x
    // 120 pixels and not 120 x 80.
    EXPECT_EQ(QSize(dc->PhysicalWidth(), dc->PhysicalHeight()), QSize(80, 120));
    EXPECT_EQ(picker.DevMode().copies, 2);
    EXPECT_EQ(picker.GetTurn(), 0.0) << "not a cut-to-size driver";
}

TEST_F(PaperContextTest, ThePickerSkipsPapersTheCutterCannotCutAndStandardOnesWhenAskedTo) {
    escape->makers = true;
    escape->cuts = {0, 8}; // no cuts along the width
    CPaperPickerPgContext picker;
    ASSERT_TRUE(picker.Open());
    SheetDevMode settings = picker.DevMode();
    // The last argument picks the cut direction to ask about: 1 meets the count of 0 and no paper
    // qualifies, 2 below meets the count of 8.
    std::optional<PaperEntry> paper = picker.ChoosePaper(4, 6, settings, 1);
    ASSERT_TRUE(paper);
    EXPECT_EQ(paper->id, 301) << "no paper can be cut that way: the first choice stands";
    EXPECT_EQ(settings.orientation, kLandscape);
    EXPECT_GT(escape->Commands().count(kCommandCutCapability), 1) << "every candidate was asked about";

    // Forgets the queries of the first choice, so that the list below holds only what the second
    // one asked.
    escape->requests.clear();
    settings = picker.DevMode();
    paper = picker.ChoosePaper(4, 6, settings, 2);
    ASSERT_TRUE(paper);
    EXPECT_EQ(paper->id, 301);
    EXPECT_EQ(escape->Commands(), QList<quint32>{kCommandCutCapability}) << "cuttable at the first answer";

    // Custom sizes only, on a queue with standard papers alone.
    CPrint::Instance().UseCustomSizesOnly = true;
    system->queues.insert(QStringLiteral("Office"), Papers({{8.5, 11, 1}, {8.27, 11.69, 9}}));
    UsePrinter(QStringLiteral("Office"), QPageLayout::Portrait);
    CPaperPickerPgContext office;
    ASSERT_TRUE(office.Open());
    settings = office.DevMode();
    // A refused choice must leave the settings as they were: neither field is flagged and both
    // values stay 0, so SetupPage below falls back to the queue's own paper.
    EXPECT_FALSE(office.ChoosePaper(4, 6, settings, 0));
    EXPECT_FALSE(settings.Has(kFieldPaperSize) || settings.Has(kFieldOrientation));
    EXPECT_EQ(settings.paperSize, 0);
    EXPECT_EQ(settings.orientation, 0);
    PrinterDC* dc = office.SetupPage(4, 6, 1, SheetCuts());
    ASSERT_TRUE(dc);
    EXPECT_EQ(QSize(dc->PhysicalWidth(), dc->PhysicalHeight()), QSize(170, 220)) << "the queue's own Letter";
}

TEST_F(PaperContextTest, TheCustomSizerStaysWithinTheQueuesLimits) {
    CCustomSizerPgContext sizer;
    ASSERT_TRUE(sizer.Open());
    const PrinterExtents extents = sizer.GetExtents();
    // Extents are in tenths of a millimetre, 254 to the inch: 3048 is 12 in and 32766 is 129 in.
    EXPECT_EQ(extents.maxWidth, 3048);
    EXPECT_EQ(extents.maxLength, 32766);
    EXPECT_FALSE(extents.wider);

    int width = 0, length = 0;
    EXPECT_TRUE(CCustomSizerPgContext::ToDeviceSize(extents, 4, 6, width, length));
    EXPECT_EQ(QSize(width, length), QSize(1016, 1524));
    // 13 in would be 3302, over the 3048 limit. The result is false, yet both sizes are still
    // filled in, with only the width cut down.
    EXPECT_FALSE(CCustomSizerPgContext::ToDeviceSize(extents, 13, 6, width, length));
    EXPECT_EQ(QSize(width, length), QSize(3048, 1524)) << "limited to the widest paper";

    // 130 x 5 inches: neither way fits; the longer limited length wins.
    SheetDevMode settings = sizer.DevMode();
    // Upright, the width is limited to 3048 and the length is 5 x 254 = 1270. Turned, the width is
    // 1270 and the length 33020 is limited to 32766. The second length is the longer, so the sheet
    // is turned.
    sizer.FitCustomSize(130, 5, settings, 0);
    EXPECT_EQ(QSize(settings.paperWidth, settings.paperLength), QSize(1270, 32766));
    EXPECT_EQ(settings.orientation, kLandscape);

    // Both fit: the shorter length on a queue that is longer than wide.
    settings = sizer.DevMode();
    // Upright the length would be 10 x 254 = 2540, turned it is 8 x 254 = 2032, so the sheet is
    // turned. The 10 x 8 sheet below has the shorter length as it stands and ends on the same
    // paper in portrait.
    sizer.FitCustomSize(8, 10, settings, 0);
    EXPECT_EQ(QSize(settings.paperWidth, settings.paperLength), QSize(2540, 2032));
    EXPECT_EQ(settings.orientation, kLandscape);
    settings = sizer.DevMode();
    sizer.FitCustomSize(10, 8, settings, 0);
    EXPECT_EQ(QSize(settings.paperWidth, settings.paperLength), QSize(2540, 2032));
    EXPECT_EQ(settings.orientation, kPortrait);
}

TEST_F(PaperContextTest, ThePiecesOfACutPageShareTheFixedSide) {
    CCustomSizerPgContext sizer;
    ASSERT_TRUE(sizer.Open());
    // Prepare comes before the pieces are set up: it settles from the whole page which side they
    // share. Here that is the 10 in side, which becomes the paper width of 2540 for each piece,
    // while the length follows the piece: 762, then 1270.
    ASSERT_TRUE(sizer.Prepare(8, 10, 1));
    EXPECT_EQ(sizer.FixedWidth(), 10.0f) << "selector 0, mode 1";
    EXPECT_TRUE(sizer.Swap());
    for (const float pieceWidth : {3.0f, 5.0f}) {
        ASSERT_TRUE(sizer.SetupPage(pieceWidth, 10, 1, SheetCuts()));
        EXPECT_EQ(sizer.DevMode().paperWidth, 2540);
        EXPECT_EQ(sizer.DevMode().paperLength, qRound(pieceWidth * 254));
        EXPECT_EQ(sizer.DevMode().orientation, kLandscape);
        // A custom size is given by width and length, so no paper id may be flagged beside them.
        EXPECT_FALSE(sizer.DevMode().Has(kFieldPaperSize));
    }
    // Each Prepare replaces the earlier result: mode 2 fixes the 8 in side without a swap, and
    // mode 0 fixes none.
    ASSERT_TRUE(sizer.Prepare(8, 10, 2));
    EXPECT_EQ(sizer.FixedWidth(), 8.0f);
    EXPECT_FALSE(sizer.Swap());
    ASSERT_TRUE(sizer.Prepare(8, 10, 0));
    EXPECT_EQ(sizer.FixedWidth(), 0.0f);
}

TEST_F(PaperContextTest, TheDefaultContextTurnsThePaperToThePage) {
    // An asked value of 0 means that no turn is requested. The square page counts as upright
    // because the test passes w > h, which is false for 5 x 5.
    struct Case {
        int stored;
        float w, h;
        bool orientationField;
        int asked;
        const char* why;
    } cases[] = {
            {QPageLayout::Portrait, 6, 4, true, kLandscape, "a landscape page on a portrait driver"},
            {QPageLayout::Portrait, 4, 6, true, 0, "page and paper agree"},
            {QPageLayout::Landscape, 5, 5, true, kPortrait, "a square page on a landscape device"},
            {QPageLayout::Landscape, 5, 5, false, 0, "the driver cannot turn"},
    };
    for (const Case& c : cases) {
        UsePrinter(QStringLiteral("Lab"), c.stored);
        // Set before Open, so that the context meets the queue with this ability already in place.
        system->queues[QStringLiteral("Lab")].orientationField = c.orientationField;
        CDefaultPgContext context;
        ASSERT_TRUE(context.Open());
        EXPECT_EQ(context.GetTurnOrientation(c.w > c.h), c.asked) << c.why;
        PrinterDC* dc = context.SetupPage(c.w, c.h, 1, SheetCuts());
        ASSERT_TRUE(dc);
        // Without a turn the paper may rightly disagree with the page, as when a driver that
        // cannot turn is stored in landscape, so the shape is checked only where a turn was asked
        // for.
        if (c.asked != 0) {
            EXPECT_EQ(dc->PhysicalWidth() > dc->PhysicalHeight(), c.w > c.h) << c.why;
        }
    }
}

TEST_F(PaperContextTest, ACutToSizeDriversTurnedSheetsAreMarked) {
    UsePrinter(QStringLiteral("Cutter"), QPageLayout::Portrait);
    CDefaultPgContext byDefault;
    ASSERT_TRUE(byDefault.Open());
    EXPECT_EQ(byDefault.GetDriverOrientation(), kPortrait);
    // A landscape page on a portrait driver has to be turned, which sets the mark. The upright
    // page after it shows that the mark is worked out anew for each sheet.
    ASSERT_TRUE(byDefault.SetupPage(6, 4, 1, SheetCuts()));
    EXPECT_EQ(byDefault.GetTurn(), 0.75);
    ASSERT_TRUE(byDefault.SetupPage(4, 6, 1, SheetCuts()));
    EXPECT_EQ(byDefault.GetTurn(), 0.0);

    CPaperPickerPgContext picker;
    ASSERT_TRUE(picker.Open());
    ASSERT_TRUE(picker.SetupPage(4, 6, 1, SheetCuts())); // 6 x 4 paper turned
    EXPECT_EQ(picker.GetTurn(), 0.75);

    CCustomSizerPgContext sizer;
    ASSERT_TRUE(sizer.Open());
    ASSERT_TRUE(sizer.SetupPage(8, 10, 1, SheetCuts()));
    // Landscape alone does not set the mark: the custom sizer turns this sheet too, but its turn
    // stays 0.
    EXPECT_EQ(sizer.DevMode().orientation, kLandscape);
    EXPECT_EQ(sizer.GetTurn(), 0.0);

    // A plain printer's turned sheet is not marked.
    UsePrinter(QStringLiteral("Lab"), QPageLayout::Portrait);
    // The same 6 x 4 page gave 0.75 on Cutter; the papers are equal, so the driver name makes the
    // difference.
    CDefaultPgContext plain;
    ASSERT_TRUE(plain.Open());
    ASSERT_TRUE(plain.SetupPage(6, 4, 1, SheetCuts()));
    EXPECT_EQ(plain.GetTurn(), 0.0);
}

TEST_F(PaperContextTest, AQueueThatCannotBeOpenedIsReportedOnce) {
    UsePrinter(QStringLiteral("Gone"), QPageLayout::Portrait);
    ScopedReportCapture reports;
    CDefaultPgContext context;
    EXPECT_FALSE(context.Open());
    EXPECT_EQ(context.LastError(), kErrorInvalidPrinterName);
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_EQ(reports.Reports().first().text, QStringLiteral("Cannot open printer"));

    // Leaves three paper ids but only two sizes, so the two lists no longer match.
    system->queues[QStringLiteral("Lab")].paperSizes.removeLast();
    UsePrinter(QStringLiteral("Lab"), QPageLayout::Portrait);
    CPaperPickerPgContext picker;
    EXPECT_FALSE(picker.Open()) << "paper ids and sizes disagree";
    EXPECT_EQ(picker.LastError(), kErrorInvalidData);
    // The capture still holds the report about "Gone"; the picker's failure adds none and shows
    // only in LastError.
    EXPECT_EQ(reports.Count(), 1);
}
