// An aborted run of output written as one file a job (a PDF file, a
// print-job file): the file under way is deleted, not written, so none of
// its pages is offered as printed; a run of one file an order keeps the
// orders whose files were closed whole.
#include "print/backends/PrintToPdf.h"
#include "print/backends/PrintToScript.h"
#include "print/tests/BitmapPages.h"
#include "print/tests/ScriptedEngine.h"
#include "tests/support/PrintQString.h"

#include <QDir>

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
    }
    void TearDown() override {
        RegisterPrintTo(PrintToClass::Pdf, nullptr);
        RegisterPrintTo(PrintToClass::Script, nullptr);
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
};

TEST_F(FileRunAbort, AnAbortedFileMarksNothingAndSaysNothingWasPrinted) {
    Order(QStringLiteral("101"), 1, 3);
    aborting->abortAfter = QStringLiteral("c2");
    for (const int type : {kOutputPrintJobFile, kOutputPdf}) {
        SCOPED_TRACE(type);
        log.clear();
        reports.Clear();
        CPrint::Instance().OutputType = type;
        ScopedQuestionAnswer yes(true);
        EXPECT_FALSE(PrintDocument(*document, true));
        EXPECT_TRUE(yes.Questions().isEmpty()) << yes.Questions().join('\n').toStdString();
        EXPECT_EQ(Marks(), QStringList()) << log.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("ClearPrinted")));
        EXPECT_EQ(Files(), QStringList());
        ASSERT_EQ(reports.Count(), 1);
        EXPECT_EQ(reports.Reports()[0].text, QStringLiteral("Printing was aborted and the file it was writing "
                                                            "deleted.\nNo page was printed before the abort."));
    }
}

// One PDF file an order: the first order's file is whole and marked, the
// second's is deleted with the abort and its pages stay unprinted.
TEST_F(FileRunAbort, AnAbortedRunOfAFileAnOrderKeepsTheOrdersWrittenWhole) {
    Order(QStringLiteral("101"), 1, 1);
    Order(QStringLiteral("102"), 2, 2);
    aborting->abortAfter = QStringLiteral("c2");
    CPrint::Instance().OutputType = kOutputPdf;
    CPrint::Instance().BatchPrint = 1;
    ScopedQuestionAnswer yes(true);
    EXPECT_FALSE(PrintDocument(*document, true));
    EXPECT_TRUE(yes.Questions().isEmpty()) << yes.Questions().join('\n').toStdString();
    EXPECT_EQ(Marks(), QStringList{QStringLiteral("MarkPrinted 1 c1")});
    const QStringList files = Files();
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    EXPECT_TRUE(files.first().endsWith(QStringLiteral(".pdf")));
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_EQ(reports.Reports()[0].text,
              QStringLiteral("Printing was aborted and the file it was writing deleted.\n1 page was printed and "
                             "marked as printed before the abort; printing again prints the rest."));
}

} // namespace
