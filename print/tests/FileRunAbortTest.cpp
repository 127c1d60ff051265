// An aborted run of output written as one file a job (a PDF file, a
// print-job file, a printer's job printed to a file): the file under way is
// deleted, not written, so none of its pages is offered as printed, as a
// printer's job offers them; a run of one file an order keeps the orders
// whose files were closed whole.
#include "print/backends/PrintToPdf.h"
#include "print/backends/PrintToPrinter.h"
#include "print/backends/PrintToScript.h"
#include "print/tests/BitmapPages.h"
#include "print/tests/ScriptedEngine.h"
#include "print/tests/TablePrinterSystem.h"
#include "tests/support/PrintQString.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using fixtures::DrawnPage;
using fixtures::QuarterPage;
using fixtures::ScriptComponent;

namespace {

// Pages that draw; the operator presses Abort as a page is counted printed.
class AbortingEngine : public fixtures::ScriptedEngine {
public:
    using ScriptedEngine::ScriptedEngine;
    PrintablePagePtr GetComponentPage(const QString& key, QString*) override {
        return std::make_shared<DrawnPage>(key, QuarterPage(2, 1));
    }
    void AddPrintedComponent(const QString& key) override {
        ScriptedEngine::AddPrintedComponent(key);
        if (key == abortAfter)
            SetPrintAborted(true);
    }
    QString abortAfter;
};

class FileRunAbort : public fixtures::DriverFixture {
protected:
    void SetUp() override {
        DriverFixture::SetUp();
        ASSERT_TRUE(out.isValid());
        aborting = std::make_shared<AbortingEngine>(&log);
        SetPrintEngine(aborting);
        CPrint& settings = CPrint::Instance();
        settings.FilenamePathPDF = out.path();
        settings.FilenamePathWQD = out.path();
        settings.PDF_DPI = 50;
        settings.Headers = kNoHeaders;
        RegisterPdfPrintTo();
        RegisterPrintJobFileOutput();
        // A printer whose jobs go to the spooler, or to a file chosen here.
        system = std::make_shared<fixtures::TablePrinterSystem>(&log);
        system->queues.insert(QStringLiteral("Lab"), fixtures::Papers({{8.5, 11, 1}}));
        system->files.write = true;
        SetPrinterSystem(system);
        SetPrinterLookup([](const QString& name) -> std::optional<PrinterQueueInfo> {
            return PrinterQueueInfo{name, QStringLiteral("Lab Printer"), {}};
        });
        SetPrintFileChooser([this](const QString&, const QString&, const QString&, const QString&) {
            return out.filePath(QStringLiteral("run.prn"));
        });
        RegisterPrinterOutput();
        settings.SetPrinter(CPrinterSettings(QStringLiteral("Lab")));
    }
    void TearDown() override {
        RegisterPrintTo(PrintToClass::Pdf, nullptr);
        RegisterPrintTo(PrintToClass::Script, nullptr);
        RegisterPrintTo(PrintToClass::PrinterOne, nullptr);
        RegisterPrintTo(PrintToClass::PrinterIndividual, nullptr);
        SetPrintFileChooser(nullptr);
        SetPrinterLookup(nullptr);
        SetPrinterSystem(nullptr);
        DriverFixture::TearDown();
    }
    // The components c<first>.. of an order's one item.
    void Order(const QString& order, int first, int count) {
        QList<ScriptComponent> components;
        for (int n = first; n < first + count; ++n)
            components.append({QStringLiteral("c%1").arg(n), ProductTypeTemplatePackage, 1, 1});
        aborting->orderKeys << order;
        aborting->orderItems[order] = QStringList{order + QLatin1Char('1')};
        aborting->items[order + QLatin1Char('1')] = {order, components};
    }
    QStringList Files() const { return QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }
    QStringList Marks() const { return log.filter(QStringLiteral("MarkPrinted")); }

    QTemporaryDir out;
    std::shared_ptr<AbortingEngine> aborting;
    std::shared_ptr<fixtures::TablePrinterSystem> system;
};

// Three pages, Abort after the second, every question answered Yes: only a
// printer's job, whose pages may have gone to the spooler, asks whether to
// mark them.
TEST_F(FileRunAbort, OnlyAJobWhosePagesLeftTheProgramOffersThemAsPrinted) {
    Order(QStringLiteral("101"), 1, 3);
    aborting->abortAfter = QStringLiteral("c2");
    const struct {
        const char* what;
        int type;
        int toFile;
        bool asks;
    } cases[] = {
            {"a PDF file", kOutputPdf, kToPrinter, false},
            {"a print-job file", kOutputPrintJobFile, kToPrinter, false},
            {"a printer's job printed to a file", kOutputPrinter, kToOneFile, false},
            {"a printer's job", kOutputPrinter, kToPrinter, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        reports.Clear();
        CPrint::Instance().OutputType = c.type;
        CPrint::Instance().ToFile = c.toFile;
        ScopedQuestionAnswer yes(true);
        EXPECT_FALSE(PrintDocument(*document, true));
        EXPECT_EQ(Files(), QStringList());
        if (c.asks) {
            EXPECT_EQ(yes.Questions(), QStringList{QStringLiteral("Mark the succesfully processed pages as printed?")});
            EXPECT_EQ(Marks(), QStringList{QStringLiteral("MarkPrinted 1 c1,c2")});
            EXPECT_EQ(reports.Count(), 0);
            continue;
        }
        EXPECT_TRUE(yes.Questions().isEmpty()) << yes.Questions().join('\n').toStdString();
        EXPECT_EQ(Marks(), QStringList());
        EXPECT_TRUE(log.contains(QStringLiteral("ClearPrinted")));
        ASSERT_EQ(reports.Count(), 1);
        EXPECT_EQ(reports.Reports()[0].text, QStringLiteral("Printing was aborted and the file it was writing "
                                                            "deleted.\nNo page was printed before the abort."));
    }
}

// One PDF file an order: the first order's file is whole and marked, the
// second's is deleted with the abort and its pages stay unprinted. The box
// says what printing again prints: the rest after a run of unprinted pages,
// the whole selection again after a run of selected orders.
TEST_F(FileRunAbort, AnAbortedRunOfAFileAnOrderKeepsTheOrdersWrittenWhole) {
    Order(QStringLiteral("101"), 1, 1);
    Order(QStringLiteral("102"), 2, 2);
    aborting->selectedOrders = aborting->orderKeys;
    CPrint::Instance().OutputType = kOutputPdf;
    CPrint::Instance().BatchPrint = 1;
    const struct {
        int print;
        QString note;
    } cases[] = {
            {kPrintAll,
             QStringLiteral("1 page was printed and marked as printed before the abort; printing again prints the "
                            "rest.")},
            {kPrintSelectedOrders, QStringLiteral("1 page was printed and marked as printed before the abort: c1. "
                                                  "Printing \"All\" with \"Unprinted only\" leaves it out.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.print);
        for (const QString& file : Files())
            QFile::remove(out.filePath(file));
        log.clear();
        reports.Clear();
        SetPrintAborted(false);
        aborting->abortAfter = QStringLiteral("c2");
        CPrint::Instance().What = c.print;
        ScopedQuestionAnswer yes(true);
        EXPECT_FALSE(PrintDocument(*document, true));
        EXPECT_TRUE(yes.Questions().isEmpty()) << yes.Questions().join('\n').toStdString();
        EXPECT_EQ(Marks(), QStringList{QStringLiteral("MarkPrinted 1 c1")});
        const QStringList files = Files();
        ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
        EXPECT_TRUE(files.first().endsWith(QStringLiteral(".pdf")));
        ASSERT_EQ(reports.Count(), 1);
        EXPECT_EQ(reports.Reports()[0].text,
                  QStringLiteral("Printing was aborted and the file it was writing deleted.\n") + c.note);
    }
}

} // namespace
