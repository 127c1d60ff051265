// Print output through the test plug-in, loaded from a private plug-in
// folder: the calls and fields it sees in a run, numbered copies, files that
// are complete when announced (read back with djpeg and exiftool), cut
// pieces with the cutter, and the failures that end a run.
#include "print/PrintPageCache.h"
#include "print/plugins/PrintToBmpDump.h"
#include "print/tests/BitmapPages.h"
#include "print/tests/PrintFixtures.h"
#include "tests/support/FullDisk.h"
#include "render/colour/ProgramProfile.h"

#include "base/errors/CurrentException.h"
#include "base/errors/ErrorReport.h"
#include "document/TheDocument.h"
#include "document/tests/TestBackend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using fixtures::DrawnPage;
using fixtures::QuarterPage;
using fixtures::runTool;
using fixtures::ToolResult;

namespace {

// The plug-in reads these from the environment of this same process, so they are cleared before
// and after each test. A new steering variable belongs in this list, or its value would leak into
// the next test.
const char* const kSteering[] = {"QUENVAR_TEST_PRINTER_FOLDER", "QUENVAR_TEST_PRINTER_NAME",
                                 "QUENVAR_TEST_PRINTER_OUTPUT", "QUENVAR_TEST_PRINTER_PAPER",
                                 "QUENVAR_TEST_PRINTER_TEXT",   "QUENVAR_TEST_PRINTER_FAIL"};

class DumpTableSource : public CInfoSource {
public:
    explicit DumpTableSource(QMap<QString, QString> texts) : texts(std::move(texts)) {}
    QMap<QString, QString> texts;
    bool GetValue(const QString* object, const QString& field, int, VARIANT& result, int) override {
        const QString name = object ? *object + QLatin1Char(':') + field : field;
        if (!texts.contains(name))
            return false;
        result = VARIANT::FromBstr(texts.value(name));
        return true;
    }
};

// A cutter that records what it is told.
class RecordingCutter : public CCutter {
public:
    QStringList calls;
    bool otherSide = false;
    QString GetName() override { return QStringLiteral("Recording"); }
    bool IsOtherSide() override { return otherSide; }
    // This is the margin added to each piece: a cut 2 in wide goes to the plug-in as 2.05, while
    // the line written for it stays 2.00.
    double GetMarkSize() override { return 0.05; }
    bool UsesFileNames() override { return false; }
    bool Begin(const QString& name, bool) override { return Log("Begin " + name); }
    // The call is logged first and the run's own result handed back, so a failed run stays failed
    // even though the logging succeeds.
    bool End(bool ok) override { return Log(QStringLiteral("End %1").arg(ok)) && ok; }
    bool BeginOrder(CInfoSource*) override { return Log("BeginOrder"); }
    bool BeginPage(const QString& caption, int pieces) override {
        return Log(QStringLiteral("BeginPage %1 %2").arg(caption).arg(pieces));
    }
    void EndPage(bool ok) override { Log(QStringLiteral("EndPage %1").arg(ok)); }
    // Two decimals keep rounding remainders out of the text, since the tests compare these lines
    // as strings.
    bool WriteItemLine(const QString& name, double length, int copies) override {
        return Log(QStringLiteral("Line %1 %2 %3").arg(name).arg(length, 0, 'f', 2).arg(copies));
    }
    void DrawMarks(QPainter&, const QRect& rect, double w, double h, int code) override {
        Log(QStringLiteral("Marks %1x%2 %3x%4 %5")
                    .arg(rect.width())
                    .arg(rect.height())
                    .arg(w, 0, 'f', 2)
                    .arg(h, 0, 'f', 2)
                    .arg(code));
    }

private:
    bool Log(const QString& line) {
        calls << line;
        return true;
    }
};
// Borrowed from the unique_ptr that the maker in SetUp hands over. It dangles once the settings
// drop the cutter, so TearDown clears it right after.
RecordingCutter* g_cutter = nullptr;

// The open job: its key and name.
class KeyedJob : public TestBackend {
public:
    QString GetJobKey() override { return QStringLiteral("SPRING23"); }
};

// A test and the plug-in share just the environment variables and the output folder. Each test
// sets the variables, drives the back end through Run, then reads back "calls.log" and the files
// written beside it.
class PluginOutput : public PrintProfileFixture {
protected:
    // The built plug-in is copied alone into a folder of its own, which lets SetUp insist on
    // exactly one listed component. The suite shares that copy until its last test is done.
    static void SetUpTestSuite() {
        s_plugins = new QTemporaryDir;
        const QString built = QStringLiteral(QUENVAR_TEST_PRINTER_PLUGIN);
        QFile::copy(built, s_plugins->filePath(QFileInfo(built).fileName()));
    }
    static void TearDownTestSuite() {
        delete s_plugins;
        s_plugins = nullptr;
    }

    void SetUp() override {
        PrintProfileFixture::SetUp();
        ASSERT_TRUE(m_out.isValid());
        // Clearing comes before setting: the folder and output variables set next are in the same
        // list.
        for (const char* name : kSteering)
            qunsetenv(name);
        qputenv("QUENVAR_TEST_PRINTER_FOLDER", m_out.path().toUtf8());
        // Resolution 20 keeps the pictures small and the sums easy: a 3 x 2 in page becomes 60 x
        // 40 pixels.
        qputenv("QUENVAR_TEST_PRINTER_OUTPUT", "10,20,2");
        // The folder has to be named before the plug-ins are listed, because the list is taken
        // from it and the component found there is then chosen for output.
        UseFolder(s_plugins->path());
        CPrint& settings = CPrint::Instance();
        settings.OutputType = kOutputBitmapDump;
        settings.FilenameUse = kNameByTitle;
        settings.FilenameExt = QStringLiteral("jpg");
        // Gives the page's caption as backprint, which is why "A" appears twice in
        // "BeginPageWithBackprint|A|1|A|1".
        settings.BackprintText = QStringLiteral("@page");
        const QList<ComComponent> listed = ListPluginComponents();
        ASSERT_EQ(listed.size(), 1);
        settings.SetDumpPlugin(listed[0]);
        SetCutterMaker([] {
            auto cutter = std::make_unique<RecordingCutter>();
            g_cutter = cutter.get();
            return cutter;
        });
        // The tests count exact renders, so no picture drawn by an earlier test may be left to be
        // reused.
        PrintPageCache::Release();
    }
    void TearDown() override {
        CPrint::Instance().Save(); // drops the cutter
        SetCutterMaker(nullptr);
        g_cutter = nullptr;
        PrintPageCache::Release();
        for (const char* name : kSteering)
            qunsetenv(name);
        PrintProfileFixture::TearDown();
    }

    // The folder lives in the program's profile, apart from the chosen plug-in in CPrint. A test
    // can thus point to another folder while the plug-in stays selected, as the loading failure
    // below does.
    static void UseFolder(const QString& folder) {
        ProgramProfile(QStringLiteral("Print\\BmpDump")).settings().setValue(QStringLiteral("PluginFolder"), folder);
    }

    // The items are borrowed pointers; their sources and pages must outlive the call to Run.
    struct Order {
        DumpTableSource source;
        std::vector<std::pair<DumpTableSource*, DrawnPage*>> items;
    };

    // One run: each order, its items and their pages.
    bool Run(std::vector<Order*> orders, int copies = 1) {
        // Each run gets a new back end. The document may be null, in which case there is no open
        // job behind the run.
        CPrintToBmpDump backEnd(document.get());
        DumpTableSource job({});
        int pages = 0;
        for (Order* order : orders)
            pages += int(order->items.size());
        // A refused start returns without End, so the plug-in gets no EndJob for a job it never
        // began.
        if (!backEnd.Start(QStringLiteral("Job A"), nullptr, &job, pages)) {
            lastError = backEnd.GetErrorText();
            return false;
        }
        bool ok = true;
        for (Order* order : orders) {
            // The first failure makes ok false and short-circuits the calls after it, so later
            // orders, items and pages are not sent.
            ok = ok && backEnd.BeginOrder(&order->source);
            for (auto& [item, page] : order->items)
                ok = ok && backEnd.BeginItem(item) && backEnd.PrintPage(page, copies, -1);
        }
        lastError = backEnd.GetErrorText();
        // End stands on the left so that it runs after a failure too; with the operands swapped, a
        // failed run would not be closed.
        return backEnd.End(ok) && ok;
    }
    // All the pages go into one order and share one item, and neither source answers any field.
    bool RunPages(const std::vector<DrawnPage*>& pages, int copies = 1) {
        Order order{DumpTableSource({}), {}};
        DumpTableSource item({});
        for (DrawnPage* page : pages)
            order.items.emplace_back(&item, page);
        return Run({&order}, copies);
    }

    // The plug-in appends, so the log grows over all the runs of a test, and a test that wants the
    // calls of its next run alone removes the file first. No log reads as an empty list.
    QStringList Log() const {
        QFile file(m_out.filePath(QStringLiteral("calls.log")));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The log's calls without their field lines.
    QStringList Calls() const {
        // The plug-in indents its field lines by two spaces and starts each call in the first
        // column, which is what tells them apart.
        QStringList calls;
        for (const QString& line : Log())
            if (!line.startsWith(QLatin1Char(' ')))
                calls << line;
        return calls;
    }
    QString Out(const QString& name) const { return m_out.filePath(name); }
    // Hidden files are listed too, so a temporary file with a dot name would show up in the
    // comparisons.
    QStringList Files() const { return QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // Set by each Run that returns, whether it succeeded or not. A run that throws leaves it as it
    // was, and the text has to come from the exception.
    QString lastError;
    std::shared_ptr<CTheDocument> document; // none unless a test opens one
    static QTemporaryDir* s_plugins;

private:
    QTemporaryDir m_out;
};
QTemporaryDir* PluginOutput::s_plugins = nullptr;

QString Tool(const QString& program, const QStringList& args) {
    const ToolResult result = runTool(program, args);
    EXPECT_EQ(result.exitCode, 0) << program.toStdString() << ": " << result.output.toStdString();
    return result.output.trimmed();
}

TEST_F(PluginOutput, ARunOfTwoOrdersReachesThePluginCallByCallWithItsFields) {
    qputenv("QUENVAR_TEST_PRINTER_TEXT", "@order:firstname @order:lastname");
    // The document's job supplies fields 0 and 1; none of the tables here holds them.
    document = std::make_shared<CTheDocument>(std::make_shared<KeyedJob>());
    Order first{DumpTableSource({{"order:key", "O-1"}, {"order:firstname", "Ann"}, {"order:lastname", "Berg"}}), {}};
    DumpTableSource ann({{"key", "S-1"}, {"folder:key", "F1"}});
    DrawnPage a(QStringLiteral("A"), QuarterPage(3, 2));
    first.items.emplace_back(&ann, &a);
    Order second{DumpTableSource({{"order:key", "O-2"}, {"order:firstname", "Bob"}, {"order:lastname", "Cole"}}), {}};
    // An item answers its order's fields too; this one no folder: field 6
    // stays.
    DumpTableSource bob({{"key", "S-2"}, {"order:firstname", "Bob"}, {"order:lastname", "Cole"}});
    DrawnPage b(QStringLiteral("B"), QuarterPage(3, 2));
    second.items.emplace_back(&bob, &b);
    ASSERT_TRUE(Run({&first, &second})) << lastError.toStdString();

    const QString fileA = Out(QStringLiteral("A(1).jpg"));
    const QString fileB = Out(QStringLiteral("B(1).jpg"));
    const QStringList calls = Calls();
    // The field source arrives before BeginJob, so the fields can be read from the first page on.
    // The size in FileDone is measured by the plug-in during that call; that it equals the size
    // after the run shows the file was already complete.
    const QStringList expected = {
            "GetOutputValues",
            "GetPaper",
            "SetFieldSource",
            "BeginJob|" + ErrorReporter::ApplicationTitle() + "|Job A",
            "GetLutValue",
            "GetSharpening",
            "BeginPageWithBackprint|A|1|A|1",
            "GetPaperForSize|3|2",
            "GetFilePath|A|A(1)|A|3|2|1|" + fileA,
            "FileDone|" + fileA + "|1|" + QString::number(QFileInfo(fileA).size()),
            "EndPage|1",
            "BeginPageWithBackprint|B|1|B|1",
            "GetPaperForSize|3|2",
            "GetFilePath|B|B(1)|B|3|2|1|" + fileB,
            "FileDone|" + fileB + "|1|" + QString::number(QFileInfo(fileB).size()),
            "EndPage|1",
            "EndJob|1",
    };
    EXPECT_EQ(calls, expected);

    // The fields of the second page: its order, its item, and the folder key
    // left by the first item.
    const QStringList log = Log();
    // A missing line gives -1, and 0 is impossible because the job's calls come first, so a value
    // above 0 means the page was found.
    const int secondPage = log.indexOf(QRegularExpression("^BeginPageWithBackprint\\|B\\|.*"));
    ASSERT_GT(secondPage, 0);
    // Takes the lines strictly between the two calls: with the page at 30 and the paper at 50 that
    // is 50 - 30 - 1 = 19 lines, from 31 to 49.
    const QStringList fields =
            log.mid(secondPage + 1, log.indexOf(QRegularExpression("^GetPaperForSize.*"), secondPage) - secondPage - 1);
    EXPECT_TRUE(fields.contains("  field 0=SPRING23"));
    EXPECT_TRUE(fields.contains("  field 1=Spring"));
    EXPECT_TRUE(fields.contains("  field 2=S-2"));
    EXPECT_TRUE(fields.contains("  field 6=F1"));
    EXPECT_TRUE(fields.contains("  field 27=O-2"));
    EXPECT_TRUE(fields.contains("  field 17=Bob"));
    EXPECT_TRUE(fields.contains("  text=Bob Cole"));
    EXPECT_EQ(fields.indexOf(QRegularExpression("^  field (5|11|12)=.*")), -1);

    // Whole files, at the plug-in's resolution; nothing half-written left.
    for (const QString& file : {fileA, fileB}) {
        // Decodes the whole picture and throws the result away; a file that was cut short would
        // make djpeg complain, and the output would not be empty.
        EXPECT_EQ(Tool("djpeg", {"-outfile", "/dev/null", file}), QString());
        EXPECT_EQ(Tool("exiftool", {"-s3", "-XResolution", file}), QStringLiteral("20"));
    }
    EXPECT_EQ(Files(), QStringList({"A(1).jpg", "B(1).jpg", "calls.log"}));
    EXPECT_EQ(QImage(fileA).size(), QSize(60, 40));
    EXPECT_TRUE(QFileInfo(fileA).permissions() & QFileDevice::ReadOther) << "not left private like its first name";
}

TEST_F(PluginOutput, CopyMarkedPathsBecomeNumberedFilesAndFileCopiesAskPerCopy) {
    // This name has no "{base}", so the plug-in returns it as it stands and the program puts the
    // copy's number in place of the marker.
    qputenv("QUENVAR_TEST_PRINTER_NAME", "A#copy#.jpg");
    DrawnPage page(QStringLiteral("P"), QuarterPage(3, 2));
    ASSERT_TRUE(RunPages({&page}, 3)) << lastError.toStdString();
    const QString marked = Out(QStringLiteral("A#copy#.jpg"));
    // One question covers all three copies and one announcement follows, with the marked path. The
    // size logged is that of the marked path itself, so a full picture stands there when it is
    // announced; by the end just the numbered files remain.
    EXPECT_EQ(Calls().filter(QRegularExpression("^(GetFilePath|FileDone)")),
              QStringList({"GetFilePath|P|P(3)|P|3|2|3|" + marked,
                           "FileDone|" + marked + "|1|" + QString::number(QFileInfo(Out("A1.jpg")).size())}));
    EXPECT_EQ(Files(), QStringList({"A1.jpg", "A2.jpg", "A3.jpg", "calls.log"}));
    EXPECT_EQ(page.page.renders, 1);

    // One path a copy, each with copies 1; the second and third copied.
    QFile::remove(Out(QStringLiteral("calls.log")));
    qputenv("QUENVAR_TEST_PRINTER_NAME", "{base}-#copy#.jpg");
    CPrint::Instance().ToFileCopies = true;
    DrawnPage copied(QStringLiteral("C"), QuarterPage(3, 2));
    ASSERT_TRUE(RunPages({&copied}, 3)) << lastError.toStdString();
    const QStringList asked = Calls().filter(QRegularExpression("^GetFilePath"));
    ASSERT_EQ(asked.size(), 3);
    for (const QString& call : asked)
        EXPECT_TRUE(call.contains("|3|2|1|")) << call.toStdString();
    // The last part of the line is the size, so a leading digit from 1 to 9 means that each file
    // existed and was not empty when announced.
    EXPECT_EQ(Calls().filter(QRegularExpression("^FileDone.*\\|1\\|[1-9]")).size(), 3);
    EXPECT_EQ(copied.page.renders, 1);
}

TEST_F(PluginOutput, FailuresEndTheRunAndTheJobIsEndedTwice) {
    // Collects the reports raised during the test, so their texts can be checked.
    ScopedReportCapture boxes;
    // A page that cannot be drawn fails the job: end job (0) twice.
    DrawnPage broken(QStringLiteral("X"), QuarterPage(3, 2));
    broken.page.throwOnRender = true;
    EXPECT_FALSE(RunPages({&broken}));
    // FileDone is in the filter to show that no file was announced for the broken page. A plug-in
    // must put up with the second EndJob.
    EXPECT_EQ(Calls().filter(QRegularExpression("^(EndJob|FileDone|EndPage)")),
              QStringList({"EndPage|0", "EndJob|0", "EndJob|0"}));
    EXPECT_EQ(lastError, QStringLiteral("The page's template is damaged"));

    // A failing output values call fails the start although the plug-in
    // takes a field source; its own text is shown.
    QFile::remove(Out(QStringLiteral("calls.log")));
    qputenv("QUENVAR_TEST_PRINTER_FAIL", "GetOutputValues");
    DrawnPage page(QStringLiteral("A"), QuarterPage(3, 2));
    EXPECT_FALSE(RunPages({&page}));
    // The refused call is logged before it fails, and nothing may follow it: no paper, no field
    // source and no job.
    EXPECT_EQ(Calls(), QStringList({"GetOutputValues"}));
    ASSERT_FALSE(boxes.Reports().isEmpty());
    EXPECT_EQ(boxes.Reports().last().text, QStringLiteral("The test printer refuses GetOutputValues."));

    // A plug-in that cannot be loaded ends the run with the reason, named,
    // in the box shown at the end of the run.
    qunsetenv("QUENVAR_TEST_PRINTER_FAIL");
    QTemporaryDir empty;
    UseFolder(empty.path());
    // Built here and not through Run, because the questions about the error need the back end
    // after its start has failed.
    CPrintToBmpDump backEnd(nullptr);
    DumpTableSource job({});
    EXPECT_FALSE(backEnd.Start(QStringLiteral("Job A"), nullptr, &job, 1));
    EXPECT_FALSE(backEnd.IsErrorShown());
    // Emptied so that the count of one below belongs to ReportError alone and not to the reports
    // of the earlier failures.
    boxes.Clear();
    backEnd.ReportError();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Reports()[0].text.contains(QStringLiteral("Test Printer Plug-in")))
            << boxes.Reports()[0].text.toStdString();
}

// The plug-in's folder on a full disk: the page fails with the file's name
// and the system's cause, and no picture is left there for the plug-in.
TEST_F(PluginOutput, AFullDiskFailsThePageAndLeavesNoPicture) {
    FullDisk::OnEach([&](const FullDisk& full) {
        qputenv("QUENVAR_TEST_PRINTER_FOLDER", full.Path().toUtf8());
        DrawnPage page(QStringLiteral("A"), QuarterPage(3, 2));
        QString failure;
        // The failure may come back as false with a text or as an exception. Either way the
        // message must name the folder and the system's reason.
        try {
            EXPECT_FALSE(RunPages({&page}));
            failure = lastError;
        } catch (...) {
            CurrentException().GetMessage(failure);
        }
        EXPECT_TRUE(failure.contains(full.Path())) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << failure.toStdString();
        QStringList left = full.Entries();
        left.removeAll(QStringLiteral("calls.log")); // the test plug-in's own
        EXPECT_EQ(left, QStringList());
    });
}

TEST_F(PluginOutput, WithTheCutterEveryPieceIsWidenedRecordedAndMarked) {
    CPrint& settings = CPrint::Instance();
    settings.PrintCutter = true;
    qputenv("QUENVAR_TEST_PRINTER_PAPER", "6,1,0,0,0,0");
    CCutMarks marks;
    marks.units = pmvImage::UnitsInch;
    // One mark at 2 in divides the 4 in width into two pieces of 2 x 3 in. With two copies that
    // makes four lines, four files and four renders.
    marks.marks = {CutMark{2.0, true, false}};
    DrawnPage cut(QStringLiteral("K"), QuarterPage(4, 3));
    cut.page.cutMarks = marks;
    ASSERT_TRUE(RunPages({&cut}, 2)) << lastError.toStdString();
    ASSERT_NE(g_cutter, nullptr);
    // Two pieces of 2 x 3 in, cut across x: the margin goes on the width,
    // turned; each line is its length without the margin.
    EXPECT_EQ(g_cutter->calls,
              QStringList({"Begin Job A", "BeginOrder", "BeginPage K 2", "Line K 2.00 1", "Marks 40x60 2.00x3.00 7",
                           "Line K 2.00 1", "Marks 40x60 2.00x3.00 7", "Line K 2.00 1", "Marks 40x60 2.00x3.00 7",
                           "Line K 2.00 1", "Marks 40x60 2.00x3.00 7", "EndPage 1", "End 1"}));
    const QStringList asked = Calls().filter(QRegularExpression("^GetFilePath"));
    EXPECT_EQ(asked.size(), 4);
    // The piece is 2.05 x 3 with its margin and is turned, so the plug-in is told 3 wide and 2.05
    // high. Each copy of a piece is asked for separately, with copies 1.
    EXPECT_TRUE(asked[0].startsWith("GetFilePath|K ^1|K^1(1)|K|3|2.05|1|")) << asked[0].toStdString();
    EXPECT_TRUE(asked[1].startsWith("GetFilePath|K ^2|K^2(1)|K|3|2.05|1|")) << asked[1].toStdString();
    EXPECT_EQ(cut.page.renders, 4) << "no piece is reused with the cutter on";
    // The written piece: 2.05 x 3 in turned a quarter.
    EXPECT_EQ(QImage(Out(QStringLiteral("K^1(1).jpg"))).size(), QSize(60, 41));

    // A page without cut marks still goes as one piece.
    g_cutter->calls.clear();
    DrawnPage whole(QStringLiteral("W"), QuarterPage(3, 2));
    ASSERT_TRUE(RunPages({&whole}));
    EXPECT_EQ(g_cutter->calls.filter(QRegularExpression("^(BeginPage|Line)")),
              QStringList({"BeginPage W 1", "Line W 3.00 1"}));

    // Read from the other side the mark strip moves to the far edge; the
    // page keeps its whole size beside it.
    g_cutter->calls.clear();
    // Set on the cutter the earlier runs used, before the next run starts, so it takes effect
    // because the settings keep that cutter between runs.
    g_cutter->otherSide = true;
    DrawnPage far(QStringLiteral("R"), QuarterPage(3, 2));
    ASSERT_TRUE(RunPages({&far}));
    EXPECT_EQ(g_cutter->calls.filter(QRegularExpression("^Marks")), QStringList({"Marks 60x40 3.00x2.00 6"}));
}

} // namespace
