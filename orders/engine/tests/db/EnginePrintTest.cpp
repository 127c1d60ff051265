// Printing an order with the real engine: every due component of the seeded
// order goes through the print driver into the PDF back-end; a component
// whose page cannot be built is reported with its text and leaves no page;
// bitmap files and backprints name each component's owner; in the view of
// unprinted components, pages marked as their files become whole keep their
// strips and headers after them; a server that stopped under the loaded
// orders is told once, by its own message.
#include "base/errors/ErrorReport.h"
#include "base/sql/MySql.h"
#include "document/schema/JobSchema.h"
#include "document/tests/TestBackend.h"
#include "base/SearchLists.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarPrintEngine.h"
#include "orders/engine/tests/db/EngineFixture.h"
#include "print/PrintDriver.h"
#include "print/PrintPageCache.h"
#include "print/PrintSettings.h"
#include "print/backends/PrintToBitmap.h"
#include "print/backends/PrintToFactory.h"
#include "print/backends/PrintToPdf.h"
#include "print/backends/PrintToPrinter.h"
#include "print/tests/TablePrinterSystem.h"
#include "print/PrintWindow.h"
#include "orders/engine/QuenvarDetailColumns.h"
#include "orders/engine/QuenvarSettings.h"
#include "orders/portal/RefreshWarning.h"
#include "templates/DesignKinds.h"
#include "templates/DesignTemplate.h"
#include "templates/Designs.h"
#include "tests/support/PrivateServer.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>

namespace {

// Bitmap files, keeping the backprint text of each page it writes.
class BackprintBitmaps : public CPrintToBitmap {
public:
    BackprintBitmaps(CTheDocument* document, QStringList& backprints)
        : CPrintToBitmap(document), m_backprints(backprints) {}
    bool OutputPage(PrintProgress* context, PrintablePage* page, int* pieceCounter, bool countOnly, int copies,
                    int position) override {
        if (!countOnly)
            m_backprints << GetBackprintText(page);
        return CPrintToBitmap::OutputPage(context, page, pieceCounter, countOnly, copies, position);
    }

private:
    QStringList& m_backprints;
};

// The engine as the print driver sees it, the run killed at a step of a
// component's output: once its files are recorded, or once they have their
// names and the component is about to be marked.
class KilledPrintEngine : public CQuenvarPrintEngine {
public:
    enum class Step { None, Recorded, Named };
    using CQuenvarPrintEngine::CQuenvarPrintEngine;

    void RecordPrintFiles(const QStringList& keys, const std::vector<FilePlacing>& files) override {
        CQuenvarPrintEngine::RecordPrintFiles(keys, files);
        if (killAt == Step::Recorded && keys.contains(killFor))
            ::raise(SIGKILL);
    }
    QStringList MarkPrinted(bool printed) override {
        if (killAt == Step::Named && Engine().PrintedComponents().count(killFor) != 0)
            ::raise(SIGKILL);
        return CQuenvarPrintEngine::MarkPrinted(printed);
    }

    Step killAt = Step::None;
    QString killFor;
};

QString RunTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

class EnginePrintDb : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(profile.isValid() && templates.isValid() && out.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, profile.path());
        RegisterTemplateCatalogue();
        savedFolders = SearchLists::WorkstationFolders(SearchKind::Templates);
        SearchLists::SetWorkstationFolders(SearchKind::Templates, {templates.path()});
        auto design = NewDesignTemplate(DesignKindPackLayout);
        design->Description = QStringLiteral("Pack A");
        pmvImage::MeasuredSize size;
        size.units = pmvImage::UnitsInch;
        size.width = 4;
        size.height = 6;
        design->GetImage(true)->setSize(size);
        design->SaveFileTo(templates.filePath(QStringLiteral("PackA.plt")));

        // Order 7: two pages that build (a subject's and a folder's).
        Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID,Paid) VALUES (7,'O7',2,{J},1)");
        Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,FolderID,Copies) VALUES "
             "(70,7,'I70',500,NULL,1),(72,7,'I72',NULL,300,1)");
        Exec("INSERT INTO Products (ProductID,ProductKey,Code,Type,Target) VALUES (700,'K700','C700',1,0),"
             "(709,'K709','C709',1,5)");
        Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,TemplateCode,Copies,Status) VALUES "
             "(700,70,700,'PackA',1,1),(708,72,700,'PackA',1,1)");
    }

    void Load(const char* orders = "Orders.OrderID=7") {
        auto engine = std::make_shared<CQuenvar>(connection);
        QuenvarOrderTree tree;
        QuenvarDetailColumns(connection).LoadOrders(orders, true, QuenvarNotesFilter(), tree);
        engine->ReplaceTree(tree);
        quenvar = engine;
        SetPrintEngine(std::make_shared<CQuenvarPrintEngine>(engine));
        SetPrintWindow(std::make_shared<PrintWindow>());
        CPrint& settings = CPrint::Instance();
        static_cast<PrintSettingsValues&>(settings) = PrintSettingsValues();
        settings.OutputType = kOutputPdf;
        settings.FilenamePathPDF = out.path();
        settings.FilenameUse = kNameByTitle;
        settings.PDF_DPI = 50;
        RegisterPdfPrintTo();
    }
    // The run's texts reported to the operator, one a line.
    static QString Texts(const ScopedReportCapture& reports) {
        QString texts;
        for (const ErrorReport& report : reports.Reports())
            texts += report.text + '\n';
        return texts;
    }
    QStringList Files() const { return QDir(out.path()).entryList({"*.pdf"}, QDir::Files); }
    void TearDown() override {
        SetPrintEngine(nullptr);
        SetPrintWindow(nullptr);
        PrintPageCache::Release();
        static_cast<PrintSettingsValues&>(CPrint::Instance()) = PrintSettingsValues();
        SearchLists::SetWorkstationFolders(SearchKind::Templates, savedFolders);
    }

    QTemporaryDir profile, templates, out;
    QStringList savedFolders;
    std::shared_ptr<CQuenvar> quenvar;
    QStringList printerLog;
};

TEST_F(EnginePrintDb, DueComponentsBecomeOnePageEach) {
    Load();
    ScopedReportCapture reports;
    EXPECT_TRUE(PrintDocument(document, false)) << Texts(reports).toStdString();
    const QStringList files = Files();
    ASSERT_EQ(files.size(), 1);
    const QString pdf = out.filePath(files.first());
    int status = -1;
    RunTool("qpdf", {"--check", pdf}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(RunTool("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+2\\n")));
    // The printed components are marked printed in the tree and the job.
    EXPECT_EQ(quenvar->Tree().components.at("700").Status, -1);
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(Status) FROM OrderComponents WHERE OrderComponentID IN (700,708)"), "-1,-1");
}

// A component whose page cannot be built ends the run with its text: no
// error page is printed in its place.
TEST_F(EnginePrintDb, AFailingComponentIsReportedWithItsText) {
    Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,TemplateCode,Copies,Status) VALUES "
         "(704,70,700,'Nope',1,1)");
    Load();
    ScopedReportCapture reports;
    EXPECT_FALSE(PrintDocument(document, false));
    EXPECT_TRUE(Texts(reports).contains("Template 'Nope' not found")) << Texts(reports).toStdString();
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(Status) FROM OrderComponents WHERE OrderComponentID IN (700,704,708)"),
              "1,1,1");
}

// The component's page answers as the page it wraps: the bitmap files named
// by the page's description and the backprints' "@owner" carry the subject
// and the folder the components were built for, and the PDF file of an
// order for one subject is named after it.
TEST_F(EnginePrintDb, OutputFilesAndBackprintsNameTheComponentsOwner) {
    Load();
    QStringList backprints;
    RegisterPrintTo(PrintToClass::Bitmap,
                    [&](CTheDocument* job, bool) { return std::make_unique<BackprintBitmaps>(job, backprints); });
    CPrint& settings = CPrint::Instance();
    settings.OutputType = kOutputBitmapFiles;
    settings.FilenamePathBitmap = out.path();
    settings.FilenameUse = kNameByDescription;
    settings.BitmapDPI = 20;
    settings.BackprintText = QStringLiteral("@owner");
    ScopedReportCapture reports;
    const bool printed = PrintDocument(document, false);
    RegisterPrintTo(PrintToClass::Bitmap, nullptr);
    ASSERT_TRUE(printed) << Texts(reports).toStdString();

    const QString subject = document.GetObjectText(ObjectRef(ObjectKindSubject, QStringLiteral("500")));
    const QString folder = document.GetObjectText(ObjectRef(ObjectKindFolder, QStringLiteral("300")));
    ASSERT_FALSE(subject.isEmpty());
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(backprints, QStringList({subject, folder}));
    const QStringList files = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
    EXPECT_TRUE(files[0].startsWith("1 - " + subject)) << files[0].toStdString();
    EXPECT_TRUE(files[1].startsWith("2 - " + folder)) << files[1].toStdString();

    Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID,Paid) VALUES (8,'O8',2,{J},1)");
    Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,Copies) VALUES (80,8,'I80',500,1)");
    Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,TemplateCode,Copies,Status) VALUES "
         "(800,80,700,'PackA',1,1)");
    Load("Orders.OrderID=8");
    settings.OutputType = kOutputPdf;
    settings.FilenamePathPDF = out.path();
    settings.FilenameUse = kNameByDescription;
    ASSERT_TRUE(PrintDocument(document, false)) << Texts(reports).toStdString();
    ASSERT_EQ(Files().size(), 1);
    EXPECT_TRUE(Files().first().endsWith(" (" + subject + ").pdf")) << Files().first().toStdString();
}

// Printer output of one job per page, keeping the backprint text of each
// page it prints.
class BackprintPrinterFiles : public CPrintToPrinterIndividual {
public:
    BackprintPrinterFiles(CTheDocument* document, bool toFile, QStringList& backprints)
        : CPrintToPrinterIndividual(document, toFile), m_backprints(backprints) {}
    bool OutputPage(PrintProgress* context, PrintablePage* page, int* pieceCounter, bool countOnly, int copies,
                    int position) override {
        if (!countOnly)
            m_backprints << GetBackprintText(page);
        return CPrintToPrinterIndividual::OutputPage(context, page, pieceCounter, countOnly, copies, position);
    }

private:
    QStringList& m_backprints;
};

// In the view of unprinted components, each page printed to a file of its
// own is marked as its file is whole, and an item printed whole leaves the
// view: strips and headers after their item and order are still printed
// with their item's and order's data, and the items go once the run is
// over.
TEST_F(EnginePrintDb, StripsAndHeadersAfterFollowPagesMarkedAtOnceInTheUnprintedView) {
    for (const auto& [kind, name] : {std::pair{DesignKindOrderItemStrip, "Strip"}, {DesignKindOrderHeader, "Header"}}) {
        auto design = NewDesignTemplate(kind);
        pmvImage::MeasuredSize size;
        size.units = pmvImage::UnitsInch;
        size.width = 4;
        size.height = 1;
        design->GetImage(true)->setSize(size);
        design->SaveFileTo(templates.filePath(QString::fromLatin1(name) + ".tpl"));
    }
    // The engine's own templates: those of no season, workspace, account or job.
    Exec(QByteArray("INSERT INTO Paths (Type,Path,Sequence,Used) VALUES (3,'") + templates.path().toUtf8() + "',1,0)");
    QuenvarSettings& options = TheQuenvarSettings();
    const QuenvarSettings savedOptions = options;
    options.ItemStripInclude = options.ItemStripOrder = true;
    options.ItemStrip = QStringLiteral("Strip");
    options.OrderHeaderInclude = options.OrderHeaderOrder = true;
    options.OrderHeader = QStringLiteral("Header");

    Load();
    ASSERT_TRUE(quenvar->ShowUnprinted());
    ASSERT_TRUE(quenvar->FindItem("70"));
    quenvar->SetSelection(ToObjectIdSet({"7"}), {});
    auto system = std::make_shared<fixtures::TablePrinterSystem>(&printerLog);
    system->queues.insert(QStringLiteral("Lab"), fixtures::Papers({{8.5, 11, 1}}));
    system->files.write = true;
    SetPrinterSystem(system);
    SetPrinterLookup([](const QString& name) -> std::optional<PrinterQueueInfo> {
        return PrinterQueueInfo{name, QStringLiteral("Lab Printer"), {}};
    });
    QStringList backprints;
    RegisterPrintTo(PrintToClass::PrinterIndividual, [&](CTheDocument* job, bool toFile) {
        return std::make_unique<BackprintPrinterFiles>(job, toFile, backprints);
    });
    CPrint& settings = CPrint::Instance();
    settings.SetPrinter(CPrinterSettings(QStringLiteral("Lab")));
    settings.OutputType = kOutputPrinter;
    settings.ToFile = kToFilePerPage;
    settings.What = kPrintSelectedOrders;
    settings.SetOutputPath(out.path());
    settings.FilenameExt = QStringLiteral("pdf");
    settings.BackprintText = QStringLiteral("@key");

    ScopedReportCapture reports;
    bool printed = false;
    EXPECT_NO_THROW(printed = PrintDocument(document, false));
    RegisterPrintTo(PrintToClass::PrinterIndividual, nullptr);
    SetPrinterLookup(nullptr);
    SetPrinterSystem(nullptr);
    options = savedOptions;
    EXPECT_TRUE(printed);
    EXPECT_EQ(Texts(reports), QString());
    // Each page's "@key": the subject's and the folder's page, each followed
    // by its item's strip, then the order's header.
    EXPECT_EQ(backprints.join('|').toStdString(), "S500|S500|F3A|F3A|O7");
    EXPECT_EQ(QDir(out.path()).entryList({"*.pdf"}, QDir::Files).size(), 5);
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(Status) FROM OrderComponents WHERE OrderComponentID IN (700,708)"), "-1,-1");
    EXPECT_EQ(quenvar->FindItem("70"), nullptr) << "printed whole, the items left the view";
    EXPECT_EQ(quenvar->FindOrder("7"), nullptr);
}

// An order held for retouching, its retouch in the subject's item beside the
// package: once "Retouching completed", the package printed to the printer
// leaves the view of unprinted components as any printed package does. The
// retouch is never printed; the view's own query leaves it out once the
// retouching is done.
TEST_F(EnginePrintDb, APackagePrintedAfterItsRetouchingLeavesTheUnprintedView) {
    Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies,Status) VALUES (705,70,21,1,1)");
    Exec("INSERT INTO Retouches (RetouchID,OrderID,ProductID,Status) VALUES (70,7,21,1)");
    Load();
    ASSERT_TRUE(quenvar->ShowUnprinted());
    ASSERT_TRUE(quenvar->FindItem("70"));
    ASSERT_TRUE(quenvar->OrderNeedsRetouching("7"));
    quenvar->MarkRetouched("7");
    quenvar->SetSelection(ToObjectIdSet({"7"}), {});
    auto system = std::make_shared<fixtures::TablePrinterSystem>(&printerLog);
    system->queues.insert(QStringLiteral("Lab"), fixtures::Papers({{8.5, 11, 1}}));
    SetPrinterSystem(system);
    SetPrinterLookup([](const QString& name) -> std::optional<PrinterQueueInfo> {
        return PrinterQueueInfo{name, QStringLiteral("Lab Printer"), {}};
    });
    RegisterPrinterOutput();
    const auto restore = qScopeGuard([] {
        RegisterPrintTo(PrintToClass::PrinterOne, nullptr);
        RegisterPrintTo(PrintToClass::PrinterIndividual, nullptr);
        SetPrinterLookup(nullptr);
        SetPrinterSystem(nullptr);
    });
    CPrint& settings = CPrint::Instance();
    settings.SetPrinter(CPrinterSettings(QStringLiteral("Lab")));
    settings.OutputType = kOutputPrinter;
    settings.ToFile = kToPrinter;
    settings.What = kPrintSelectedOrders;

    ScopedReportCapture reports;
    bool printed = false;
    EXPECT_NO_THROW(printed = PrintDocument(document, false));
    EXPECT_TRUE(printed);
    EXPECT_EQ(Texts(reports), QString());
    EXPECT_EQ(system->sheets.size(), 2);
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(Status) FROM OrderComponents WHERE OrderComponentID IN (700,705,708)"),
              "-1,1,-1");
    EXPECT_EQ(quenvar->FindItem("70"), nullptr) << "printed whole, the item left the view";
    EXPECT_EQ(quenvar->FindOrder("7"), nullptr);

    // As the view's query has it.
    quenvar->Refresh();
    EXPECT_EQ(quenvar->FindOrder("7"), nullptr);
}

// A run killed between the record of a component's files and their names,
// or between their names and the component's mark: the next run (its
// engine reading the tree afresh, as after a restart) settles what the
// killed one left, prints nothing twice and marks nothing without its file.
// Bitmap files, one a page and numbered, and one PDF file an order.
TEST_F(EnginePrintDb, ARunKilledBeforeItsMarkIsSettledByTheNextRun) {
    Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID,Paid) VALUES (8,'O8',2,{J},1)");
    Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,Copies) VALUES (80,8,'I80',500,1)");
    Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,TemplateCode,Copies,Status) VALUES "
         "(800,80,700,'PackA',1,1)");
    using Step = KilledPrintEngine::Step;
    struct Case {
        const char* name;
        int output;
        Step step;
        const char* killFor;
    };
    for (const Case& c : {Case{"bitmap files, killed once recorded", kOutputBitmapFiles, Step::Recorded, "708"},
                          Case{"bitmap files, killed once named", kOutputBitmapFiles, Step::Named, "708"},
                          Case{"a PDF an order, killed once recorded", kOutputPdf, Step::Recorded, "800"},
                          Case{"a PDF an order, killed once named", kOutputPdf, Step::Named, "800"}}) {
        SCOPED_TRACE(c.name);
        Exec("UPDATE OrderComponents SET Status=1 WHERE OrderComponentID IN (700,708,800)");
        for (const QString& file : QDir(out.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(out.filePath(file));
        const auto run = [&](Step killAt) {
            Load("Orders.OrderID IN (7,8)");
            auto engine = std::make_shared<KilledPrintEngine>(quenvar);
            engine->killAt = killAt;
            engine->killFor = QString::fromLatin1(c.killFor);
            SetPrintEngine(engine);
            CPrint& settings = CPrint::Instance();
            settings.OutputType = c.output;
            settings.FilenamePathBitmap = out.path();
            settings.FilenameUse = c.output == kOutputPdf ? kNameByTitle : kNameBySequence;
            settings.BitmapDPI = 20;
            settings.BatchPrint = c.output == kOutputPdf ? 1 : 0;
            RegisterBitmapPrintTo();
        };
        const QByteArray statuses = "SELECT GROUP_CONCAT(Status ORDER BY OrderComponentID) FROM OrderComponents WHERE "
                                    "OrderComponentID IN (700,708,800)";
        const QStringList outputs{c.output == kOutputPdf ? "*.pdf" : "*.jpg"};
        run(c.step);
        EXPECT_EXIT(PrintDocument(document, false), testing::KilledBySignal(SIGKILL), "");
        const QStringList killedRunFiles = QDir(out.path()).entryList(outputs, QDir::Files);
        EXPECT_EQ(Text("SELECT COUNT(*) FROM OrderComponentFiles WHERE Settled=0"), "1");

        run(Step::None);
        quenvar->SettlePrintFiles();
        const bool named = c.step == Step::Named;
        EXPECT_EQ(Text("SELECT Status FROM OrderComponents WHERE OrderComponentID=" + QByteArray(c.killFor)),
                  named ? "-1" : "1")
                << "marked when its file has its name, and only then";
        EXPECT_EQ(Text("SELECT COUNT(*) FROM OrderComponentFiles"), "0");

        ScopedReportCapture reports;
        PrintDocument(document, false);
        EXPECT_EQ(Texts(reports), "");
        EXPECT_EQ(Text(statuses), "-1,-1,-1");
        const QStringList files = QDir(out.path()).entryList(outputs, QDir::Files);
        EXPECT_EQ(files.size(), c.output == kOutputPdf ? 2 : 3) << files.join(' ').toStdString();
        for (const QString& file : killedRunFiles)
            EXPECT_TRUE(files.contains(file)) << file.toStdString();
        EXPECT_EQ(Text("SELECT COUNT(*) FROM OrderComponentFiles WHERE Settled=0"), "0");
    }
    RegisterPrintTo(PrintToClass::Bitmap, nullptr);
}

// A private server of the test's own with a job database, an engine over
// it, and Print set to PDF files in a folder of the test's.
class EnginePrintServerDown : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sql::InitLibrary());
        ASSERT_TRUE(server.Start());
        connection = std::make_shared<sql::MySql>();
        ASSERT_TRUE(connection->Connect(QStringLiteral("127.0.0.1"), server.Port(), testdb::User(), testdb::Password(),
                                        QString()));
        connection->Execute("CREATE DATABASE printdown");
        connection->Execute("USE printdown");
        ASSERT_TRUE(sql::CreateJobSchema(*connection));
        engine = std::make_shared<CQuenvar>(connection);
        SetPrintEngine(std::make_shared<CQuenvarPrintEngine>(engine));
        SetPrintWindow(std::make_shared<PrintWindow>());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, profile.path());
        CPrint& settings = CPrint::Instance();
        static_cast<PrintSettingsValues&>(settings) = PrintSettingsValues();
        settings.OutputType = kOutputPdf;
        settings.FilenamePathPDF = out.path();
        RegisterPdfPrintTo();
    }
    void TearDown() override {
        SetPrintEngine(nullptr);
        SetPrintWindow(nullptr);
        static_cast<PrintSettingsValues&>(CPrint::Instance()) = PrintSettingsValues();
    }
    // File > Print; the texts the operator was shown.
    QStringList PrintReports() {
        ScopedReportCapture reports;
        OnPrintCommand(document);
        QStringList texts;
        for (const ErrorReport& report : reports.Reports())
            texts << report.text;
        return texts;
    }

    testdb::PrivateServer server;
    std::shared_ptr<sql::MySql> connection;
    std::shared_ptr<CQuenvar> engine;
    QTemporaryDir profile, out;
    CTheDocument document{std::make_shared<TestBackend>()};
};

// The database server stops while the operator looks at a loaded order
// list, and Print is pressed: the run fails with the database's message
// alone, not that there is nothing to print.
TEST_F(EnginePrintServerDown, PrintShowsTheDatabasesMessageAlone) {
    connection->Execute("INSERT INTO Jobs (JobID,JobKey,Name) VALUES (1,'DOWN1','Stopped server')");
    connection->Execute("INSERT INTO Subjects (SubjectID,JobID,SubjectKey) VALUES (500,1,'S500')");
    connection->Execute("INSERT INTO Products (ProductID,ProductKey,Code,Type,Target) VALUES (700,'K700','C700',1,0)");
    connection->Execute("INSERT INTO Orders (OrderID,OrderKey,Source,JobID,Paid) VALUES (7,'O7',2,1,1)");
    connection->Execute("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,Copies) VALUES "
                        "(70,7,'I70',500,1)");
    connection->Execute("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,TemplateCode,Copies,"
                        "Status) VALUES (700,70,700,'PackA',1,1)");
    QuenvarOrderTree tree;
    QuenvarDetailColumns(connection).LoadOrders("Orders.OrderID=7", true, QuenvarNotesFilter(), tree);
    ASSERT_EQ(tree.components.size(), 1u);
    engine->ReplaceTree(tree);

    server.Stop();
    const QStringList texts = PrintReports();
    ASSERT_EQ(texts.size(), 1) << texts.join('\n').toStdString();
    EXPECT_NE(texts.first(), QStringLiteral("There is nothing to print."));
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
}

// The server was away before the order list was ever read: Print finds
// no orders, and says why (the database's message), not that there is
// nothing to print.
TEST_F(EnginePrintServerDown, AListThatCouldNotBeReadIsTheReasonNothingPrints) {
    server.Stop();
    engine->ShowUnprinted(); // the first reading of the list fails
    EXPECT_TRUE(engine->GetOrderKeys().isEmpty());
    EXPECT_FALSE(engine->OrderListFailure().isEmpty());
    const QStringList texts = PrintReports();
    ASSERT_EQ(texts.size(), 1) << texts.join('\n').toStdString();
    EXPECT_EQ(texts.first().toStdString(), engine->OrderListFailure().toStdString());
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
}

// The refresh that could not read the list put up its warning: Print on
// that list brings the warning to the front and shows no second box with
// the same reason; once the operator has closed the warning, Print says it.
TEST_F(EnginePrintServerDown, AWarningThatSaysWhyTheListIsUnreadComesForwardInsteadOfASecondBox) {
    bool shown = false;
    int raised = 0;
    const RefreshWarningHook previous = SetRefreshWarningHook(
            {[&shown](const QString&, const QString&) { shown = true; }, [&shown] { shown = false; },
             [&] {
                 raised += shown ? 1 : 0;
                 return shown;
             }});
    const auto restore = qScopeGuard([&previous] { SetRefreshWarningHook(previous); });
    server.Stop();
    engine->ShowUnprinted(); // the refresh fails and warns
    ASSERT_TRUE(shown);
    EXPECT_EQ(PrintReports().join('\n').toStdString(), "");
    EXPECT_EQ(raised, 1);

    shown = false; // closed by the operator
    const QStringList texts = PrintReports();
    ASSERT_EQ(texts.size(), 1) << texts.join('\n').toStdString();
    EXPECT_EQ(texts.first().toStdString(), engine->OrderListFailure().toStdString());
    EXPECT_TRUE(texts.first().startsWith("The database server cannot be reached")) << texts.first().toStdString();
}

} // namespace
