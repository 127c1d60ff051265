// A print run through the driver onto a private CUPS queue that takes jobs,
// refuses them (before the run or while it is drawn) or is stopped: what
// the run answers, what it marks printed, what the operator is told and
// which jobs the queue holds afterwards (read with lpstat). Printed to file,
// the queue is not asked: what counts is the file, whole or not there.
#include "print/PagePrintable.h"
#include "print/PrinterSystem.h"
#include "print/tests/ScriptedEngine.h"
#include "print/tests/SheetPage.h"
#include "print/tests/cups/CupsQueues.h"
#include "print/ui/SystemPrinters.h"
#include "tests/support/FullDisk.h"
#include "tests/support/PrintQString.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>

using namespace fixtures;

namespace {

const QString kRefusalReason = QStringLiteral("Out of film");

class QueueState : public DriverFixture {
protected:
    void SetUp() override {
        DriverFixture::SetUp();
        ASSERT_FALSE(qEnvironmentVariable("CUPS_SERVER").isEmpty()) << "run under the cups test fixture";
        ASSERT_TRUE(RestoreTestQueues());
        ASSERT_TRUE(WaitForQueueJobs());
        InstallSystemPrinterLookup();
        CPrint& print = CPrint::Instance();
        CPrinterSettings printer(kTestQueue);
        printer.RefreshDevMode(nullptr);
        print.SetPrinter(printer);
        print.OutputType = kOutputPrinter;
        print.Headers = kNoHeaders;
        // One order, one item, two packages (the second of two copies).
        engine->orderKeys = QStringList{"101"};
        engine->orderItems = {{"101", {"1011"}}};
        engine->items = {
                {"1011",
                 {"101", {{"c1", ProductTypeTemplatePackage, 1, 1}, {"c2", ProductTypeTemplatePackage, 2, 1}}}}};
        engine->makePage = [this](const QString& key) {
            ++pagesMade[key];
            if (onPage)
                onPage(key, pagesMade[key]);
            return MakePrintablePage(std::make_shared<SheetPage>(4, 6));
        };
    }
    void TearDown() override {
        EXPECT_TRUE(RestoreTestQueues());
        EXPECT_TRUE(WaitForQueueJobs()) << "the jobs that waited print once the queue is started";
        SetPrinterSystem(nullptr);
        SetPrinterLookup(nullptr);
        SetPrintFileChooser(nullptr);
        DriverFixture::TearDown();
    }

    // The engine's last word on the run's packages.
    QString Marking() const {
        for (auto line = log.crbegin(); line != log.crend(); ++line)
            if (line->startsWith(QLatin1String("MarkPrinted")) || *line == QLatin1String("ClearPrinted"))
                return *line;
        return QString();
    }

    QMap<QString, int> pagesMade; // how often each component's page was made
    std::function<void(const QString& key, int times)> onPage;
};

} // namespace

TEST_F(QueueState, TheQueuesStateDecidesTheRunAndWhatIsMarkedPrinted) {
    struct Case {
        const char* what;
        QStringList command; // a CUPS tool and its arguments, run before the run
        bool refuseWhileDrawn;
        bool separatePages;
        bool printed;
        QString marking;
        int waiting;   // jobs left waiting in the queue
        int completed; // jobs printed
        ReportIcon icon;
        QString report; // the one box the operator sees (a pattern); empty for none
    };
    const QString refused = QStringLiteral("The printer queue \"quenvar_test\" does not accept jobs: Out of film");
    const QString stopped = QStringLiteral("The printer queue \"quenvar_test\" is stopped \\(Paper jam\\): the job "
                                           "quenvar_test-\\d+ waits there until the queue is started again\\.");
    const Case cases[] = {
            {"a queue that takes jobs", {}, false, false, true, "MarkPrinted 1 c1,c2", 0, 1, ReportIcon::None, {}},
            {"a queue that refuses jobs",
             {"cupsreject", "-r", kRefusalReason, kTestQueue},
             false,
             false,
             false,
             "ClearPrinted",
             0,
             0,
             ReportIcon::Error,
             refused},
            {"a queue that refuses jobs from the moment the run is drawn",
             {},
             true,
             false,
             false,
             "ClearPrinted",
             0,
             0,
             ReportIcon::Error,
             refused},
            {"a stopped queue",
             {"cupsdisable", "-r", "Paper jam", kTestQueue},
             false,
             false,
             true,
             "MarkPrinted 1 c1,c2",
             1,
             0,
             ReportIcon::Warning,
             stopped},
            {"a stopped queue, a job per page (told once)",
             {"cupsdisable", "-r", "Paper jam", kTestQueue},
             false,
             true,
             true,
             "MarkPrinted 1 c1,c2",
             2,
             0,
             ReportIcon::Warning,
             stopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(RestoreTestQueues());
        ASSERT_TRUE(WaitForQueueJobs());
        log.clear();
        reports.Clear();
        pagesMade.clear();
        CPrint::Instance().SendSeparatePages = c.separatePages;
        if (!c.command.isEmpty()) {
            ASSERT_TRUE(RunCupsTool(c.command.first(), c.command.mid(1)));
        }
        // The counting pass makes each page once; the second making of the
        // first page is drawn into the job already started.
        onPage = [&](const QString& key, int times) {
            if (c.refuseWhileDrawn && key == QLatin1String("c1") && times == 2) {
                EXPECT_TRUE(RunCupsTool(QStringLiteral("cupsreject"), {"-r", kRefusalReason, kTestQueue}));
            }
        };
        const QList<int> before = QueueJobs(true);

        EXPECT_EQ(PrintDocument(*document, false), c.printed);
        EXPECT_EQ(Marking().toStdString(), c.marking.toStdString());
        // The server prints a job in its own time: a queue that takes jobs
        // is worked off, a stopped one keeps them.
        const QList<int> waiting = WaitForWaitingJobs(c.waiting);
        EXPECT_EQ(waiting.size(), c.waiting);
        if (c.waiting == 0) {
            int completed = 0;
            for (int id : QueueJobs(true))
                completed += before.contains(id) ? 0 : 1;
            EXPECT_EQ(completed, c.completed);
        }
        if (c.report.isEmpty()) {
            EXPECT_EQ(reports.Count(), 0);
            continue;
        }
        ASSERT_EQ(reports.Count(), 1);
        EXPECT_EQ(reports.Reports()[0].icon, c.icon);
        const QString text = reports.Reports()[0].text;
        EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(c.report)).match(text).hasMatch())
                << text.toStdString();
        if (!waiting.isEmpty()) {
            const QString first =
                    QStringLiteral("quenvar_test-%1 ").arg(*std::min_element(waiting.begin(), waiting.end()));
            EXPECT_TRUE(text.contains(first)) << "names the run's first job: " << text.toStdString();
        }
    }
}

// Printed to file, one file for the run or one per page: on a full disk the
// run fails with the file's name and the system's cause, marks nothing
// printed and leaves nothing in the folder; on a disk with room the files
// are whole PDFs, whatever the queue's state (here: refusing jobs).
TEST_F(QueueState, PrintedToFileTheFileDecidesTheRunNotTheQueue) {
    struct Case {
        const char* what;
        int toFile;
        QStringList files;   // written into the folder
        QList<int> pages;    // of each file
        QStringList marking; // one job is marked at its end, a file per page as each is whole
    };
    const Case cases[] = {
            {"one file", kToOneFile, {"run.prn"}, {3}, {"MarkPrinted 1 c1,c2"}},
            {"a file per page",
             kToFilePerPage,
             {"1(1).prn", "2(2).prn"},
             {1, 2},
             {"MarkPrinted 1 c1", "MarkPrinted 1 c2"}},
    };
    QString folder;
    SetPrintFileChooser([&](const QString&, const QString&, const QString&, const QString&) {
        return QDir(folder).filePath(QStringLiteral("run.prn"));
    });
    CPrint& print = CPrint::Instance();
    print.FilenameUse = kNameBySequence;
    print.FilenameExt = QStringLiteral("prn");
    ASSERT_TRUE(RunCupsTool(QStringLiteral("cupsreject"), {"-r", kRefusalReason, kTestQueue}));
    // The run into the folder, numbered from 1 again.
    const auto printInto = [&](const QString& into) {
        folder = into;
        print.SetOutputPath(into);
        print.FilenameNextNo = 1;
        log.clear();
        reports.Clear();
        return PrintDocument(*document, false);
    };
    const QString cause = QString::fromLocal8Bit(std::strerror(ENOSPC));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        print.ToFile = c.toFile;
        FullDisk::OnEach([&](const FullDisk& full) {
            EXPECT_FALSE(printInto(full.Path()));
            EXPECT_EQ(Marking().toStdString(), "ClearPrinted");
            ASSERT_EQ(reports.Count(), 1);
            const QString text = reports.Reports()[0].text;
            EXPECT_TRUE(text.contains(QDir(folder).filePath(c.files.first()))) << text.toStdString();
            EXPECT_TRUE(text.contains(cause)) << text.toStdString();
            EXPECT_EQ(full.Entries(), QStringList());
        });

        QTemporaryDir room;
        EXPECT_TRUE(printInto(room.path()));
        EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^MarkPrinted 1 c"))), c.marking);
        EXPECT_EQ(reports.Count(), 0);
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        EXPECT_EQ(names, c.files);
        for (int i = 0; i < names.size() && i < c.pages.size(); ++i) {
            const QString file = room.filePath(names[i]);
            const ToolResult checked = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
            EXPECT_EQ(checked.exitCode, 0) << names[i].toStdString() << ": " << checked.output.toStdString();
            const ToolResult info = runTool(QStringLiteral("pdfinfo"), {file});
            EXPECT_TRUE(QRegularExpression(QStringLiteral("\\nPages: +%1\\n").arg(c.pages[i]))
                                .match(info.output)
                                .hasMatch())
                    << names[i].toStdString() << ": " << info.output.toStdString();
        }
    }
}
