// Bitmap file output: sizes and resolutions per format read back by exiftool
// and ImageMagick, the adjustments in their order (golden pictures), reuse
// of pages within a run and through the page cache, numbered copies, cut
// pages, the sequence number, and a write that fails inside a run.
#include "print/backends/PrintBitmapDC.h"
#include "print/PrintPageCache.h"
#include "print/backends/PrintToBitmap.h"
#include "print/backends/PrintToPdf.h"
#include "print/tests/BitmapPages.h"
#include "print/tests/ScriptedEngine.h"
#include "platform/FileIdentity.h"
#include "platform/WholeFile.h"
#include "tests/support/FullDisk.h"
#include "tests/support/PrintQString.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using fixtures::DrawnPage;
using fixtures::kGoldenLevels;
using fixtures::QuarterPage;
using fixtures::readFile;
using fixtures::regenerateGolden;
using fixtures::runTool;
using fixtures::shareOff;
using fixtures::ToolResult;
using fixtures::writeFile;

namespace {

class ProgressFiles : public PrintProgress {
public:
    QStringList files;
    void SetFileText(const QString& path) override { files << path; }
};

class BitmapOutput : public PrintProfileFixture {
protected:
    void SetUp() override {
        PrintProfileFixture::SetUp();
        ASSERT_TRUE(m_out.isValid());
        CPrint& settings = CPrint::Instance();
        settings.OutputType = kOutputBitmapFiles;
        settings.FilenamePathBitmap = m_out.path();
        settings.FilenameUse = kNameByTitle;
        settings.BitmapDPI = 50;
        PrintPageCache::Release();
    }
    void TearDown() override {
        PrintPageCache::Release();
        CPrint::Instance().Luts.Release();
        PrintProfileFixture::TearDown();
    }

    // One run of the pages (copies each) through a new back-end.
    bool Run(const std::vector<DrawnPage*>& pages, int copies = 0) {
        CPrintToBitmap backEnd(nullptr);
        CBlankInfoSource job;
        if (!backEnd.Start(QStringLiteral("Run"), &progress, &job, int(pages.size()))) {
            lastError = backEnd.GetErrorText();
            return false;
        }
        bool ok = true;
        for (DrawnPage* page : pages)
            ok = ok && backEnd.PrintPage(page, copies, -1);
        lastError = backEnd.GetErrorText();
        return backEnd.End(ok) && ok;
    }
    QString Out(const QString& name) const { return m_out.filePath(name); }
    QStringList Files() const { return QDir(m_out.path()).entryList(QDir::Files, QDir::Name); }

    ProgressFiles progress;
    QString lastError;

private:
    QTemporaryDir m_out;
};

QString Tool(const QString& program, const QStringList& args) {
    const ToolResult result = runTool(program, args);
    EXPECT_EQ(result.exitCode, 0) << program.toStdString() << ": " << result.output.toStdString();
    return result.output.trimmed();
}

TEST_F(BitmapOutput, EveryFormatCarriesThePixelsAndTheResolution) {
    CPrint& settings = CPrint::Instance();
    settings.BitmapDPI = 300;
    const struct {
        int format;
        const char* ext;
        bool hasResolution;
    } cases[] = {{10, "jpg", true}, {3, "tif", true}, {75, "png", true}, {6, "bmp", true}, {4, "tga", false}};
    for (const auto& c : cases) {
        settings.BitmapFormat = c.format;
        settings.FilenameExt = QString::fromLatin1(c.ext);
        DrawnPage page(QStringLiteral("P"), QuarterPage(6, 4));
        ASSERT_TRUE(Run({&page})) << c.ext << " " << lastError.toStdString();
        const QString file = Out(QStringLiteral("P.") + QString::fromLatin1(c.ext));
        EXPECT_EQ(Tool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h"), file}),
                  QStringLiteral("1800 1200"))
                << c.ext;
        if (c.hasResolution) {
            EXPECT_EQ(Tool(QStringLiteral("identify"),
                           {QStringLiteral("-units"), QStringLiteral("PixelsPerInch"), QStringLiteral("-format"),
                            QStringLiteral("%[fx:round(resolution.x)]"), file}),
                      QStringLiteral("300"))
                    << c.ext;
        }
        EXPECT_EQ(progress.files.last(), file);
    }
    settings.BitmapFormat = 10;
    settings.FilenameExt = QStringLiteral("jpg");
    EXPECT_EQ(Tool(QStringLiteral("exiftool"), {QStringLiteral("-s3"), QStringLiteral("-XResolution"),
                                                QStringLiteral("-ResolutionUnit"), Out(QStringLiteral("P.jpg"))}),
              QStringLiteral("300\ninches"));

    // A page measured in millimetres converts by 25.4.
    DrawnPage metric(QStringLiteral("M"), QuarterPage(6, 4));
    metric.page.millimetres = true;
    ASSERT_TRUE(Run({&metric}));
    EXPECT_EQ(QImage(Out(QStringLiteral("M.jpg"))).size(), QSize(1800, 1200));
}

// Where the red quarter ends up: 0 top-left, 1 top-right, 2 bottom-right,
// 3 bottom-left; -1 when no quarter is clearly red.
int RedQuarter(const QImage& image) {
    const int w = image.width(), h = image.height();
    const QPoint centres[] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {3 * w / 4, 3 * h / 4}, {w / 4, 3 * h / 4}};
    int found = -1;
    for (int i = 0; i < 4; ++i) {
        const QRgb p = image.pixel(centres[i]);
        if (qRed(p) > 200 && qGreen(p) < 60) {
            if (found != -1)
                return -1;
            found = i;
        }
    }
    return found;
}

TEST_F(BitmapOutput, MirrorAndQuarterTurnsMoveThePage) {
    CPrint& settings = CPrint::Instance();
    settings.BitmapFormat = 75;
    settings.FilenameExt = QStringLiteral("png");
    const struct {
        bool mirror;
        int turns;
        QSize size;
        int quarter;
    } cases[] = {
            {false, 0, {100, 50}, 0}, {false, 1, {50, 100}, 3}, {false, 2, {100, 50}, 2},
            {false, 3, {50, 100}, 1}, {true, 0, {100, 50}, 1},  {true, 1, {50, 100}, 0},
    };
    for (const auto& c : cases) {
        settings.Mirror = c.mirror;
        settings.BitmapRotate = c.turns;
        DrawnPage page(QStringLiteral("T"), QuarterPage(2, 1));
        ASSERT_TRUE(Run({&page}));
        const QImage written(Out(QStringLiteral("T.png")));
        EXPECT_EQ(written.size(), c.size) << c.mirror << c.turns;
        EXPECT_EQ(RedQuarter(written), c.quarter) << c.mirror << c.turns;
    }
}

// A look-up table that darkens red, then sharpening, then a turn: the order
// shows in the pixels along the block's edge.
TEST_F(BitmapOutput, TheAdjustmentsApplyInTheirOrder) {
    CPrint& settings = CPrint::Instance();
    settings.BitmapFormat = 75;
    settings.FilenameExt = QStringLiteral("png");
    LutEntry entry;
    entry.Id = QStringLiteral("lut-half-red");
    entry.Name = QStringLiteral("Half red");
    pmvImage::LutValues values = pmvImage::LutValues::identity();
    for (int i = 0; i < 256; ++i) {
        values.curves[1][i] = std::uint8_t(i / 2);
        values.curves[3][i] = std::uint8_t(128 + i / 2);
    }
    entry.GetObject()->setValues(values);
    settings.Luts.SetEntries({entry});
    settings.LUT = entry.Id;
    settings.Sharpen = SharpenSettings{true, 5, 200};
    settings.Mirror = true;
    settings.BitmapRotate = 1;

    DrawnPage page(QStringLiteral("G"), QuarterPage(2, 1));
    ASSERT_TRUE(Run({&page}));
    const QImage written = QImage(Out(QStringLiteral("G.png"))).convertToFormat(QImage::Format_RGB32);
    const QString golden = QStringLiteral(QUENVAR_SOURCE_DIR "/print/tests/golden/bitmap_adjusted.png");
    if (regenerateGolden())
        written.save(golden);
    const QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(shareOff(written, expected, kGoldenLevels), 0.0);

    // A LUT id that names no entry writes without a table.
    settings.LUT = QStringLiteral("no-such-lut");
    settings.Sharpen.On = false;
    settings.Mirror = false;
    settings.BitmapRotate = 0;
    DrawnPage plain(QStringLiteral("N"), QuarterPage(2, 1));
    ASSERT_TRUE(Run({&plain}));
    const QRgb red = QImage(Out(QStringLiteral("N.png"))).pixel(25, 12);
    EXPECT_GT(qRed(red), 240);
    EXPECT_LT(qBlue(red), 15);
}

TEST_F(BitmapOutput, APageAlreadyMadeIsCopiedUnlessRerenderIsOn) {
    DrawnPage first(QStringLiteral("A"), QuarterPage(2, 1));
    DrawnPage twin(QStringLiteral("B"), QuarterPage(2, 1));
    first.page.shareable = twin.page.shareable = true;
    ASSERT_TRUE(Run({&first, &twin}));
    EXPECT_EQ(first.page.renders + twin.page.renders, 1) << "the same pixels render once per run";
    EXPECT_EQ(readFile(Out(QStringLiteral("A.jpg"))), readFile(Out(QStringLiteral("B.jpg"))));

    // The next run finds the shareable page in the cache.
    DrawnPage later(QStringLiteral("C"), QuarterPage(2, 1));
    ASSERT_TRUE(Run({&later}));
    EXPECT_EQ(later.page.renders, 0);
    EXPECT_EQ(readFile(Out(QStringLiteral("C.jpg"))), readFile(Out(QStringLiteral("A.jpg"))));

    // Other bitmap settings never take those files.
    CPrint::Instance().BitmapQuality = 5;
    DrawnPage other(QStringLiteral("D"), QuarterPage(2, 1));
    ASSERT_TRUE(Run({&other}));
    EXPECT_EQ(other.page.renders, 1);

    // A page that is not shareable is not cached.
    DrawnPage own(QStringLiteral("E"), QuarterPage(2, 1, 0xFF0000));
    ASSERT_TRUE(Run({&own}));
    DrawnPage ownAgain(QStringLiteral("F"), QuarterPage(2, 1, 0xFF0000));
    ASSERT_TRUE(Run({&ownAgain}));
    EXPECT_EQ(ownAgain.page.renders, 1);

    CPrint::Instance().ToFileRerender = true;
    PrintPageCache::Release();
    DrawnPage again(QStringLiteral("G"), QuarterPage(2, 1));
    DrawnPage againTwin(QStringLiteral("H"), QuarterPage(2, 1));
    again.page.shareable = againTwin.page.shareable = true;
    ASSERT_TRUE(Run({&again, &againTwin}));
    EXPECT_EQ(again.page.renders + againTwin.page.renders, 2);
    EXPECT_EQ(PrintPageCache::Instance().Total(), 0) << "nothing goes into the cache";
}

TEST_F(BitmapOutput, CopiesBecomeNumberedFiles) {
    CPrint& settings = CPrint::Instance();
    settings.ToFileCopies = true;
    ASSERT_TRUE(writeFile(Out(QStringLiteral("A(3)[1].jpg")), "left from an earlier run"));
    DrawnPage page(QStringLiteral("A"), QuarterPage(2, 1));
    ASSERT_TRUE(Run({&page}, 3));
    EXPECT_EQ(Files(), QStringList({"A(3)[1].jpg", "A(3)[2].jpg", "A(3)[3].jpg"}));
    EXPECT_FALSE(QImage(Out(QStringLiteral("A(3)[1].jpg"))).isNull()) << "the old first copy is replaced";
    EXPECT_EQ(readFile(Out(QStringLiteral("A(3)[1].jpg"))), readFile(Out(QStringLiteral("A(3)[3].jpg"))));

    // Copies of a page reused from the run are numbered as well.
    DrawnPage twin(QStringLiteral("B"), QuarterPage(2, 1));
    DrawnPage twin2(QStringLiteral("C"), QuarterPage(2, 1));
    ASSERT_TRUE(Run({&twin, &twin2}, 2));
    EXPECT_EQ(twin.page.renders + twin2.page.renders, 1);
    EXPECT_TRUE(QFile::exists(Out(QStringLiteral("C(2)[2].jpg"))));
    EXPECT_FALSE(QFile::exists(Out(QStringLiteral("C(2).jpg"))));
}

TEST_F(BitmapOutput, ACutPageGivesAFilePerPieceAndOneNumber) {
    CPrint& settings = CPrint::Instance();
    settings.FilenameUse = kNameBySequence;
    settings.FilenameNextNo = 7;
    CCutMarks marks;
    marks.units = pmvImage::UnitsInch;
    marks.marks = {CutMark{1.0, true, false}};
    DrawnPage cut(QStringLiteral("A"), QuarterPage(2, 1));
    cut.page.cutMarks = marks;
    DrawnPage whole(QStringLiteral("B"), QuarterPage(2, 1, 0xFF0000));
    ASSERT_TRUE(Run({&cut, &whole}));
    EXPECT_EQ(Files(), QStringList({"7^1.jpg", "7^2.jpg", "8.jpg"}));
    EXPECT_EQ(QImage(Out(QStringLiteral("7^1.jpg"))).size(), QSize(50, 50));
    EXPECT_EQ(settings.FilenameNextNo, 9) << "once per page, not per piece";

    // With the marks not honoured the page is one file.
    settings.CutMarksOn = false;
    DrawnPage uncut(QStringLiteral("C"), QuarterPage(2, 1));
    uncut.page.cutMarks = marks;
    ASSERT_TRUE(Run({&uncut}));
    EXPECT_TRUE(QFile::exists(Out(QStringLiteral("9.jpg"))));
}

// A numbered page takes a number no file of the folder carries: a cut
// page's later piece, a later numbered copy, or a file of another count of
// copies, of another print keeps the number from it.
TEST_F(BitmapOutput, ANumberIsTakenOnlyWhenNoFileOfTheFolderCarriesIt) {
    CPrint& settings = CPrint::Instance();
    settings.FilenameUse = kNameBySequence;
    CCutMarks marks;
    marks.units = pmvImage::UnitsInch;
    marks.marks = {CutMark{1.0, true, false}};
    struct Case {
        const char* there;
        bool cut;
        int copies;
        QStringList written;
    };
    for (const Case& c : {Case{"7^2.jpg", true, 0, {"8^1.jpg", "8^2.jpg"}},
                          Case{"7(3)[3].jpg", false, 3, {"8(3)[1].jpg", "8(3)[2].jpg", "8(3)[3].jpg"}},
                          Case{"7(2).jpg", false, 1, {"8(1).jpg"}}}) {
        SCOPED_TRACE(c.there);
        for (const QString& file : Files())
            QFile::remove(Out(file));
        settings.FilenameNextNo = 7;
        settings.ToFileCopies = c.copies > 0;
        ASSERT_TRUE(writeFile(Out(QString::fromLatin1(c.there)), "another print's"));
        DrawnPage page(QStringLiteral("A"), QuarterPage(2, 1));
        if (c.cut)
            page.page.cutMarks = marks;
        ASSERT_TRUE(Run({&page}, c.copies));
        QStringList expected = c.written;
        expected << QString::fromLatin1(c.there);
        expected.sort();
        EXPECT_EQ(Files(), expected);
        EXPECT_EQ(readFile(Out(QString::fromLatin1(c.there))), QByteArray("another print's"));
        EXPECT_EQ(settings.FilenameNextNo, 9);
    }
}

TEST_F(BitmapOutput, AFolderThatCannotBeMadeStopsTheJob) {
    const QString blocker = Out(QStringLiteral("file"));
    ASSERT_TRUE(writeFile(blocker, "x"));
    CPrint::Instance().FilenamePathBitmap = blocker + QStringLiteral("/sub");
    DrawnPage page(QStringLiteral("A"), QuarterPage(2, 1));
    EXPECT_FALSE(Run({&page}));
    EXPECT_EQ(lastError, QStringLiteral("Unable to create directory ") + blocker + QStringLiteral("/sub"));
    EXPECT_EQ(page.page.renders, 0);
}

// Marks the process at the gate (a folder) and waits, a minute at most,
// until as many have come.
void WaitAtGate(const QString& gate, int processes) {
    QFile mark(QDir(gate).filePath(QString::number(::getpid())));
    EXPECT_TRUE(mark.open(QIODevice::WriteOnly));
    testsupport::WaitFor([&] { return QDir(gate).entryList(QDir::Files).size() >= processes; }, 60000);
}

// The colour (COLORREF) of each component's block in the runs below.
QMap<QString, std::uint32_t> ComponentColours() {
    return {{"c1", 0x0000FF}, {"c2", 0x00FF00}, {"c3", 0xFF0000}, {"c4", 0xFFFF00}, {"c5", 0x00FFFF}};
}

// The driver over a scripted engine whose pages draw, with runs whose
// files cannot be written, are aborted or killed.
class BitmapRun : public fixtures::DriverFixture {
protected:
    class DrawingEngine : public fixtures::ScriptedEngine {
    public:
        using ScriptedEngine::ScriptedEngine;
        PrintablePagePtr GetComponentPage(const QString& key, QString*) override {
            const bool printing = ++m_asked[key] == 2; // the printing pass, after the counting one
            if (printing && key == killAt)
                ::raise(SIGKILL);
            if (printing && key == fullAt)
                WholeFile::InjectFailure(WholeFile::Step::Rename, ENOSPC);
            auto page = std::make_shared<DrawnPage>(key, QuarterPage(2, 1, ComponentColours().value(key, 0xFF00)));
            if (dress)
                dress(*page);
            return page;
        }
        void AddPrintedComponent(const QString& key) override {
            ScriptedEngine::AddPrintedComponent(key);
            if (key == failWritesAfter)
                WholeFile::InjectFailure(WholeFile::Step::Write, EIO);
            if (key != abortAfter)
                return;
            SetPrintAborted(true);
            if (failWritesAfterAbort != 0)
                WholeFile::InjectFailure(WholeFile::Step::Write, failWritesAfterAbort);
        }
        // Marked components are printed in the tree from then on, and in the
        // journal, which outlives a killed run as the job database would.
        QStringList MarkPrinted(bool marked) override {
            QStringList failed; // as while the server is away
            for (const QString& key : printed)
                if (unmarkable.contains(key))
                    failed << key;
            if (!failed.isEmpty())
                return failed;
            for (const QString& key : printed) {
                for (ScriptItem& item : items)
                    for (ScriptComponent& component : item.components)
                        if (component.key == key)
                            component.status = ComponentPrinted;
                if (!journal.isEmpty()) {
                    QFile file(journal);
                    EXPECT_TRUE(file.open(QIODevice::Append | QIODevice::Unbuffered));
                    file.write(key.toUtf8() + '\n');
                }
            }
            return ScriptedEngine::MarkPrinted(marked);
        }
        // Before the first record of a page's files: once a gate is set, each
        // process that prints waits there until two have come.
        // With records kept, the files are recorded by their passing names, as
        // the job database records them, and told where they go instead.
        bool RecordPrintFiles(const QStringList& keys, const std::vector<FilePlacing>& files) override {
            if (!gate.isEmpty())
                WaitAtGate(std::exchange(gate, QString()), 2);
            const bool recorded = ScriptedEngine::RecordPrintFiles(keys, files);
            if (!keepRecords)
                return recorded;
            for (const FilePlacing& file : files)
                records[QFileInfo(file.passing).absoluteFilePath()] = file;
            return true;
        }
        void RetargetPrintFile(const FilePlacing& file) override {
            const auto record = records.find(QFileInfo(file.passing).absoluteFilePath());
            if (record != records.end())
                record->path = file.path;
        }
        // Whether every record names a file it recorded, under its name.
        bool RecordsNameTheirFiles() const {
            for (const FilePlacing& record : records)
                if (FileIdentity(record.path) != record.identity)
                    return false;
            return true;
        }
        bool keepRecords = false;
        QMap<QString, FilePlacing> records; // by passing name
        QString gate;                       // a folder shared by the processes that wait
        QString abortAfter;                 // the operator aborts once this page is counted
        int failWritesAfterAbort = 0;       // and the files written next fail with this error
        // The folder is full once this page is made to print: no file takes
        // its name from then on.
        QString fullAt;
        QString killAt;          // the run is killed when this page is made to print
        QString failWritesAfter; // the files after this page's cannot be written
        QString journal;
        QSet<QString> unmarkable;              // components whose mark fails
        std::function<void(DrawnPage&)> dress; // shapes each page made
        // The next run's passes ask for the pages afresh.
        void ForgetAsks() { m_asked.clear(); }

    private:
        QMap<QString, int> m_asked;
    };

    // An item of the components c1 to cN.
    void OneItemOf(int components) {
        QList<ScriptComponent> list;
        for (int n = 1; n <= components; ++n)
            list.append({QStringLiteral("c%1").arg(n), ProductTypeTemplatePackage, 1, 1});
        drawing->items = {{"1011", {"101", list}}};
    }
    // The orders 101 to 10N, each of one item of one component: c1 to cN.
    void OrdersOfOne(int orders) {
        drawing->orderKeys.clear();
        drawing->orderItems.clear();
        drawing->items.clear();
        for (int n = 1; n <= orders; ++n) {
            const QString order = QStringLiteral("10%1").arg(n);
            const QString item = order + QLatin1Char('1');
            drawing->orderKeys << order;
            drawing->orderItems[order] = QStringList{item};
            drawing->items[item] = {order, {{QStringLiteral("c%1").arg(n), ProductTypeTemplatePackage, 1, 1}}};
        }
    }
    // One PDF file an order, into the test's folder.
    void PdfFileAnOrder() {
        CPrint& settings = CPrint::Instance();
        settings.OutputType = kOutputPdf;
        settings.FilenamePathPDF = out.path();
        settings.PDF_DPI = 50;
        settings.BatchPrint = 1;
        RegisterPdfPrintTo();
    }
    // Two workstations (forked) print the document numbering from 1 into
    // one folder, each waiting once it has chosen its first name until the
    // other has too: both runs end well without a box, and every record of
    // each names the file it recorded.
    void PrintOnTwoWorkstationsNumberingFromOne() {
        CPrint& settings = CPrint::Instance();
        settings.FilenameUse = kNameBySequence;
        settings.FilenameNextNo = 1;
        QTemporaryDir gate;
        ASSERT_TRUE(gate.isValid());
        drawing->gate = gate.path();
        drawing->keepRecords = true;
        std::vector<pid_t> workstations;
        for (int n = 0; n < 2; ++n) {
            const pid_t child = ::fork();
            if (child == 0) {
                const bool printed = PrintDocument(*document, true) && reports.Count() == 0;
                ::_exit(!printed ? 1 : !drawing->RecordsNameTheirFiles() ? 2 : 0);
            }
            ASSERT_GT(child, 0);
            workstations.push_back(child);
        }
        for (const pid_t child : workstations) {
            int status = -1;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_NE(WEXITSTATUS(status), 1) << "a run failed or showed a box";
            EXPECT_NE(WEXITSTATUS(status), 2) << "a record names another file than its own";
        }
    }
    // Every component due again.
    void Unprint() {
        for (ScriptItem& item : drawing->items)
            for (ScriptComponent& component : item.components)
                component.status = 1;
    }
    // The page files of a folder, the hidden temporary ones left out.
    static QStringList PageFiles(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    void SetUp() override {
        DriverFixture::SetUp();
        ASSERT_TRUE(out.isValid());
        drawing = std::make_shared<DrawingEngine>(&log);
        drawing->orderKeys = QStringList{"101"};
        drawing->orderItems = {{"101", {"1011"}}};
        drawing->items = {
                {"1011",
                 {"101", {{"c1", ProductTypeTemplatePackage, 1, 1}, {"c2", ProductTypeTemplatePackage, 1, 1}}}}};
        SetPrintEngine(drawing);
        CPrint& settings = CPrint::Instance();
        settings.OutputType = kOutputBitmapFiles;
        settings.FilenamePathBitmap = out.path();
        settings.FilenameUse = kNameByTitle;
        settings.BitmapDPI = 50;
        RegisterBitmapPrintTo();
    }
    void TearDown() override {
        RegisterPrintTo(PrintToClass::Bitmap, nullptr);
        PrintPageCache::Release();
        DriverFixture::TearDown();
    }

    QTemporaryDir out;
    std::shared_ptr<DrawingEngine> drawing;
};

// A page's file that cannot be written ends the run with the writer's
// text naming it in the box, and leaves the pages before it, marked
// printed, and no other ("c2#2(1).jpg": title, position, copies).
TEST_F(BitmapRun, AWriteThatFailsEndsTheRunWithItsText) {
    // The files are written on a worker: the first page's failure shows
    // while the second is drawn, the last page's at the document's end.
    const QString first = QStringLiteral("c1#1(1).jpg"), last = QStringLiteral("c2#2(1).jpg");
    for (const QString& failing : {first, last}) {
        SCOPED_TRACE(failing.toStdString());
        reports.Clear();
        log.clear();
        Unprint();
        for (const QString& name : PageFiles(out.path()))
            QFile::remove(out.filePath(name));
        if (failing == first)
            WholeFile::InjectFailure(WholeFile::Step::Write, EIO);
        else
            drawing->failWritesAfter = QStringLiteral("c1");
        EXPECT_FALSE(PrintDocument(*document, true));
        WholeFile::ClearInjectedFailure();
        ASSERT_EQ(reports.Count(), 1);
        EXPECT_TRUE(reports.Reports()[0].text.contains(failing)) << reports.Reports()[0].text.toStdString();
        EXPECT_EQ(QImage(out.filePath(first)).isNull(), failing == first);
        EXPECT_TRUE(QImage(out.filePath(last)).isNull()) << "no page after a failed one is written";
        EXPECT_EQ(PageFiles(out.path()), failing == first ? QStringList() : QStringList{first});
        // A page whose file is whole is marked at once; the failed one is not.
        EXPECT_EQ(log.filter(QStringLiteral("MarkPrinted")),
                  failing == first ? QStringList() : QStringList{QStringLiteral("MarkPrinted 1 c1")});
    }
    drawing->failWritesAfter.clear();

    // The operator aborts as the first page is marked, while the last
    // page's file is being written, and that write fails (the disk full):
    // the run failed, the first page stays printed and nothing is asked.
    reports.Clear();
    log.clear();
    Unprint();
    QFile::remove(out.filePath(first));
    drawing->abortAfter = QStringLiteral("c1");
    drawing->failWritesAfterAbort = ENOSPC;
    {
        ScopedQuestionAnswer answer(true);
        EXPECT_FALSE(PrintDocument(*document, true));
        EXPECT_EQ(answer.Questions().size(), 0) << "no page is left to offer as printed";
    }
    WholeFile::ClearInjectedFailure();
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_TRUE(reports.Reports()[0].text.contains(last)) << reports.Reports()[0].text.toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("MarkPrinted")), QStringList{QStringLiteral("MarkPrinted 1 c1")});
    EXPECT_FALSE(QImage(out.filePath(first)).isNull());
    EXPECT_TRUE(QImage(out.filePath(last)).isNull());
    Unprint();
    drawing->abortAfter.clear();
    drawing->failWritesAfterAbort = 0;

    // Without the obstacle the same run writes both pages.
    reports.Clear();
    EXPECT_TRUE(PrintDocument(*document, true));
    EXPECT_EQ(reports.Count(), 0);
    EXPECT_FALSE(QImage(out.filePath(first)).isNull());
    EXPECT_FALSE(QImage(out.filePath(last)).isNull());
}

// Printed onto a full disk, small pages whose files fit in any buffer: the
// run fails with the file's name and the system's cause, marks nothing
// printed and leaves no file, whole or cut off, in the output folder.
TEST_F(BitmapRun, AFullDiskFailsTheRunAndMarksNothingPrinted) {
    FullDisk::OnEach([&](const FullDisk& full) {
        CPrint::Instance().FilenamePathBitmap = full.Path();
        reports.Clear();
        log.clear();
        EXPECT_FALSE(PrintDocument(*document, true));
        ASSERT_EQ(reports.Count(), 1);
        const QString text = reports.Reports()[0].text;
        EXPECT_TRUE(text.contains(QStringLiteral("c1#1(1).jpg"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << text.toStdString();
        EXPECT_EQ(log.filter(QStringLiteral("MarkPrinted")), QStringList());
        EXPECT_TRUE(log.contains(QStringLiteral("ClearPrinted")));
        EXPECT_EQ(full.Entries(), QStringList());
    });
}

// The disk fills up after the second of five pages: the two whole pages
// are marked printed as they were written, the box says so beside the
// system's cause, and no other file stays. Printing again on a disk with
// room writes the other three alone.
TEST_F(BitmapRun, AFullDiskAfterTwoPagesKeepsThemMarkedAndTheRerunWritesTheRest) {
    const FullDisk full(FullDisk::Kind::Mounted);
    if (!full.IsReady())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    OneItemOf(5);
    // Room for two small files, one memory page each.
    QFile filler(QDir(full.Path()).filePath(QStringLiteral(".filler")));
    ASSERT_TRUE(filler.resize(filler.size() - 2 * 4096));
    CPrint::Instance().FilenamePathBitmap = full.Path();

    EXPECT_FALSE(PrintDocument(*document, true));
    ASSERT_EQ(reports.Count(), 1);
    const QString text = reports.Reports()[0].text;
    EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2 pages were printed and marked as printed before the failure")))
            << text.toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("MarkPrinted")),
              QStringList({QStringLiteral("MarkPrinted 1 c1"), QStringLiteral("MarkPrinted 1 c2")}));
    EXPECT_EQ(full.Entries(), QStringList({QStringLiteral("c1#1(1).jpg"), QStringLiteral("c2#2(1).jpg")}));

    ASSERT_TRUE(filler.remove());
    reports.Clear();
    log.clear();
    EXPECT_TRUE(PrintDocument(*document, true));
    EXPECT_EQ(reports.Count(), 0);
    EXPECT_EQ(log.filter(QStringLiteral("MarkPrinted 1 c")),
              QStringList({QStringLiteral("MarkPrinted 1 c3"), QStringLiteral("MarkPrinted 1 c4"),
                           QStringLiteral("MarkPrinted 1 c5")}));
    EXPECT_EQ(full.Entries(),
              QStringList({QStringLiteral("c1#1(1).jpg"), QStringLiteral("c2#2(1).jpg"), QStringLiteral("c3#1(1).jpg"),
                           QStringLiteral("c4#2(1).jpg"), QStringLiteral("c5#3(1).jpg")}));
}

// A run of five pages into a folder that fills as the fifth is made, while
// the fourth page's file is written: the first three came out whole, and the
// box tells what the run left. A run of unprinted pages is done by printing
// again; a reprint (of all pages or of a selection) names the pages that
// came out and says that "Unprinted only" leaves them out, for printing
// again would print all five once more; ticked pages are never marked.
TEST_F(BitmapRun, AFailedRunSaysWhatPrintingAgainPrints) {
    const QString reprinted = QStringLiteral(
            "3 pages were printed and marked as printed before the failure: c1, c2, c3. Printing \"All\" with "
            "\"Unprinted only\" leaves them out.");
    const QStringList threeMarked = {QStringLiteral("MarkPrinted 1 c1"), QStringLiteral("MarkPrinted 1 c2"),
                                     QStringLiteral("MarkPrinted 1 c3")};
    const struct {
        const char* what;
        int print;
        bool unprintedOnly;
        int status; // of the five components before the run
        QStringList marks;
        QString note;
    } cases[] = {
            {"all unprinted pages", kPrintAll, true, 1, threeMarked,
             QStringLiteral("3 pages were printed and marked as printed before the failure; printing again prints the "
                            "rest.")},
            {"all pages again", kPrintAll, false, ComponentPrinted, threeMarked, reprinted},
            {"selected packages printed before", kPrintSelectedPackages, true, ComponentPrinted, threeMarked,
             reprinted},
            {"specific pages",
             kPrintSpecificPages,
             true,
             ComponentPrinted,
             {},
             QStringLiteral("3 pages were printed before the failure: c1, c2, c3.")},
    };
    OneItemOf(5);
    drawing->selectedItems = QStringList{"1011"};
    SetPrintDialogRunner([](CTheDocument&, PrintDialogMode, SelectedPages& pages, bool) {
        for (const char* key : {"c1", "c2", "c3", "c4", "c5"})
            pages[QString::fromLatin1(key)] = 1;
        return true;
    });
    const auto restoreDialog = qScopeGuard([] { SetPrintDialogRunner(nullptr); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (ScriptComponent& component : drawing->items["1011"].components)
            component.status = c.status;
        for (const QString& file : PageFiles(out.path()))
            QFile::remove(out.filePath(file));
        reports.Clear();
        log.clear();
        CPrint::Instance().What = c.print;
        CPrint::Instance().UnprintedOnly = c.unprintedOnly;
        drawing->ForgetAsks();
        drawing->fullAt = QStringLiteral("c5");
        EXPECT_FALSE(PrintDocument(*document, true));
        WholeFile::ClearInjectedFailure();
        drawing->fullAt.clear();
        EXPECT_EQ(log.filter(QStringLiteral("MarkPrinted")), c.marks);
        EXPECT_EQ(PageFiles(out.path()).size(), 3);
        ASSERT_EQ(reports.Count(), 1);
        const QString text = reports.Reports()[0].text;
        EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(c.note)) << text.toStdString();
    }
}

// A run killed while it prints the fourth of five pages: every page whose
// file is whole under its name is marked printed, and the rest is written
// by the next run alone.
TEST_F(BitmapRun, ARunKilledMidwayLeavesNoWholePageUnmarked) {
    OneItemOf(5);
    drawing->journal = out.filePath(QStringLiteral(".marks"));
    drawing->killAt = QStringLiteral("c4");
    EXPECT_EXIT(PrintDocument(*document, true), testing::KilledBySignal(SIGKILL), "");
    QFile journal(drawing->journal);
    QStringList marked; // none when nothing was marked
    if (journal.open(QIODevice::ReadOnly))
        marked = QString::fromUtf8(journal.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList files = PageFiles(out.path());
    EXPECT_FALSE(files.isEmpty());
    QStringList pagesOfFiles;
    for (const QString& file : files)
        pagesOfFiles << file.section(QLatin1Char('#'), 0, 0);
    EXPECT_EQ(pagesOfFiles, marked) << "files " << files.join(' ').toStdString();

    // The next run, told what the killed one marked, writes the others.
    for (ScriptComponent& component : drawing->items["1011"].components)
        if (marked.contains(component.key))
            component.status = ComponentPrinted;
    drawing->killAt.clear();
    EXPECT_TRUE(PrintDocument(*document, true));
    pagesOfFiles.clear();
    for (const QString& file : PageFiles(out.path()))
        pagesOfFiles << file.section(QLatin1Char('#'), 0, 0);
    EXPECT_EQ(pagesOfFiles, QStringList({"c1", "c2", "c3", "c4", "c5"}));
}

// The component whose page a bitmap file shows, told by the colour of its
// block; empty when none is near.
QString ComponentOfFile(const QString& path) {
    const QImage image(path);
    if (image.isNull())
        return QString();
    const QRgb pixel = image.pixel(image.width() / 4, image.height() / 4);
    const auto colours = ComponentColours();
    for (auto colour = colours.begin(); colour != colours.end(); ++colour) {
        const int red = int(colour.value() & 0xFF), green = int((colour.value() >> 8) & 0xFF),
                  blue = int((colour.value() >> 16) & 0xFF);
        if (std::abs(qRed(pixel) - red) + std::abs(qGreen(pixel) - green) + std::abs(qBlue(pixel) - blue) < 120)
            return colour.key();
    }
    return QString();
}

// Numbered files: a run killed while it prints the fourth of five pages has
// kept a number after its last page file, and a rerun started from the
// number the profile held before that run writes the other pages under
// numbers no file has: every component's page is in exactly one file.
TEST_F(BitmapRun, ARerunAfterAKilledNumberedRunReplacesNoPage) {
    OneItemOf(5);
    CPrint& settings = CPrint::Instance();
    settings.FilenameUse = kNameBySequence;
    settings.FilenameNextNo = 1;
    drawing->journal = out.filePath(QStringLiteral(".marks"));
    drawing->killAt = QStringLiteral("c4");
    EXPECT_EXIT(PrintDocument(*document, true), testing::KilledBySignal(SIGKILL), "");
    QFile journal(drawing->journal);
    QStringList marked;
    if (journal.open(QIODevice::ReadOnly))
        marked = QString::fromUtf8(journal.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(marked.isEmpty());
    EXPECT_EQ(PageFiles(out.path()).size(), marked.size());
    EXPECT_GT(QSettings(ProfileFile(), QSettings::IniFormat).value(QStringLiteral("Print/FilenameNextNo")).toInt(),
              marked.size())
            << "a number after the last page file is kept at once";

    for (ScriptComponent& component : drawing->items["1011"].components)
        if (marked.contains(component.key))
            component.status = ComponentPrinted;
    drawing->killAt.clear();
    ASSERT_EQ(settings.FilenameNextNo, 1) << "the rerun starts from the number saved before the killed run";
    EXPECT_TRUE(PrintDocument(*document, true));
    QStringList shown;
    for (const QString& file : PageFiles(out.path()))
        shown << ComponentOfFile(out.filePath(file));
    shown.sort();
    EXPECT_EQ(shown, QStringList({"c1", "c2", "c3", "c4", "c5"})) << PageFiles(out.path()).join(' ').toStdString();
}

// A reprint by title that fails leaves the files of the earlier print that
// its pages replaced: an abort while the second piece of a cut page is
// drawn (its first piece written), and a page whose mark fails as while
// the server is away (its file in place).
TEST_F(BitmapRun, AFailedReprintLeavesTheEarlierFilesOfItsPages) {
    OneItemOf(1);
    CCutMarks marks;
    marks.units = pmvImage::UnitsInch;
    marks.marks = {CutMark{1.0, true, false}};
    struct Case {
        const char* name;
        bool cut;
    };
    for (const Case& c : {Case{"abort while piece 2 is drawn", true}, Case{"the mark fails", false}}) {
        SCOPED_TRACE(c.name);
        for (const QString& file : PageFiles(out.path()))
            QFile::remove(out.filePath(file));
        drawing->unmarkable.clear();
        drawing->dress = [&](DrawnPage& page) {
            if (c.cut)
                page.page.cutMarks = marks;
        };
        Unprint();
        ASSERT_TRUE(PrintDocument(*document, true));
        const QStringList first = PageFiles(out.path());
        ASSERT_EQ(first.size(), c.cut ? 2 : 1);

        Unprint();
        reports.Clear();
        if (c.cut)
            drawing->dress = [&](DrawnPage& page) {
                page.page.cutMarks = marks;
                page.page.beforeRender = [&page] {
                    if (page.page.renders == 2)
                        SetPrintAborted(true);
                };
            };
        else
            drawing->unmarkable = {QStringLiteral("c1")};
        EXPECT_FALSE(PrintDocument(*document, true));
        EXPECT_EQ(PageFiles(out.path()), first);
        for (const QString& file : first)
            EXPECT_FALSE(QImage(out.filePath(file)).isNull()) << file.toStdString();
        SetPrintAborted(false);
    }
}

// Two workstations number pages from 1 into one folder, each having
// numbered its first page before either names it: the one whose rename
// finds the number taken moves its page to the next free number, its
// record told first, without a box. Both runs end well, each prints every
// page once, no file is replaced and no number is on two pages.
TEST_F(BitmapRun, TwoWorkstationsNumberingIntoOneFolderPrintEveryPageOnceUnderNumbersOfTheirOwn) {
    OneItemOf(3);
    PrintOnTwoWorkstationsNumberingFromOne();
    const QStringList files = PageFiles(out.path());
    QStringList shown;
    QSet<QString> numbers;
    for (const QString& file : files) {
        shown << ComponentOfFile(out.filePath(file));
        numbers.insert(file.section(QLatin1Char('('), 0, 0));
    }
    shown.sort();
    EXPECT_EQ(shown, QStringList({"c1", "c1", "c2", "c2", "c3", "c3"})) << files.join(' ').toStdString();
    EXPECT_EQ(numbers.size(), files.size()) << "a number on two pages: " << files.join(' ').toStdString();
}

// The component whose page the PDF file's first page shows.
QString ComponentOfPdf(const QString& path) {
    QTemporaryDir pictures;
    const QString picture = pictures.filePath(QStringLiteral("page"));
    if (!pictures.isValid() ||
        runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-singlefile"),
                                             QStringLiteral("-png"), path, picture})
                        .exitCode != 0)
        return QString();
    return ComponentOfFile(picture + QStringLiteral(".png"));
}

// Two workstations number PDF files, one an order, from 1 into one folder,
// each having chosen its first file's name before either renames it: the
// one whose rename finds the name taken moves its file to the next free
// number, its record told first, without a box. Both runs end well, each
// prints every order once, no file is replaced, and every record names the
// file it recorded.
TEST_F(BitmapRun, TwoWorkstationsNumberingPdfsIntoOneFolderPrintEveryOrderOnceUnderNumbersOfTheirOwn) {
    OrdersOfOne(3);
    PdfFileAnOrder();
    PrintOnTwoWorkstationsNumberingFromOne();
    const QStringList files = PageFiles(out.path());
    QStringList shown;
    for (const QString& file : files)
        shown << ComponentOfPdf(out.filePath(file));
    shown.sort();
    EXPECT_EQ(shown, QStringList({"c1", "c1", "c2", "c2", "c3", "c3"})) << files.join(' ').toStdString();
    EXPECT_EQ(files, QStringList({"1.pdf", "2.pdf", "3.pdf", "4.pdf", "5.pdf", "6.pdf"}));
}

// One PDF file an order: a run killed while it prints the third of five
// orders has marked the components of the two whose files are whole, and
// of no other.
TEST_F(BitmapRun, APdfRunOfAFileAnOrderKilledMidwayLeavesNoWholeOrderUnmarked) {
    OrdersOfOne(5);
    PdfFileAnOrder();
    drawing->journal = out.filePath(QStringLiteral(".marks"));
    drawing->killAt = QStringLiteral("c3");
    EXPECT_EXIT(PrintDocument(*document, true), testing::KilledBySignal(SIGKILL), "");
    QFile journal(drawing->journal);
    QStringList marked;
    if (journal.open(QIODevice::ReadOnly))
        marked = QString::fromUtf8(journal.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(marked, QStringList({"c1", "c2"}));
    EXPECT_EQ(QDir(out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 2);
    RegisterPrintTo(PrintToClass::Pdf, nullptr);
}

} // namespace
