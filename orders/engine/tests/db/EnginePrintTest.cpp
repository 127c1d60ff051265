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
#include "print/plugins/PrintToBmpDump.h"
#include "render/PluginComponents.h"
#include "render/colour/ProgramProfile.h"
#include "platform/FileIdentity.h"
#include "platform/Leftovers.h"
#include "platform/WholeFile.h"
#include "print/tests/TablePrinterSystem.h"
#include "print/PrintWindow.h"
#include "orders/engine/QuenvarDetailColumns.h"
#include "orders/engine/QuenvarSettings.h"
#include "orders/portal/RefreshWarning.h"
#include "templates/DesignKinds.h"
#include "templates/DesignTemplate.h"
#include "templates/Designs.h"
#include "tests/support/PrivateServer.h"
#include "tests/support/PrintQString.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMap>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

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
// The run's private temporary folder as a program of its own makes it (a
// forked test child shares its parent's), its path kept in the file note
// for the test.
void MakePrivateFolderNoted(const QString& note) {
    QTemporaryDir folder(QStringLiteral("%1/quenvar-%2.XXXXXX").arg(QDir::tempPath(), leftovers::ProcessTag()));
    folder.setAutoRemove(false);
    QFile file(note);
    if (folder.isValid() && file.open(QIODevice::WriteOnly))
        file.write(folder.path().toUtf8());
}

class KilledPrintEngine : public CQuenvarPrintEngine {
public:
    enum class Step { None, Recorded, Retargeted, Named };
    using CQuenvarPrintEngine::CQuenvarPrintEngine;

    bool RecordPrintFiles(const QStringList& keys, const std::vector<FilePlacing>& files) override {
        const bool recorded = CQuenvarPrintEngine::RecordPrintFiles(keys, files);
        if (std::exchange(nameTakenMeanwhile, false)) {
            EXPECT_TRUE(WholeFile::Write(files.front().path, kAnotherWorkstations));
        }
        if (killAt == Step::Recorded && keys.contains(killFor))
            Kill();
        return recorded;
    }
    void RetargetPrintFile(const FilePlacing& file) override {
        CQuenvarPrintEngine::RetargetPrintFile(file);
        if (killAt == Step::Retargeted)
            Kill();
    }
    QStringList MarkPrinted(bool printed) override {
        if (killAt == Step::Named && Engine().PrintedComponents().count(killFor) != 0)
            Kill();
        return CQuenvarPrintEngine::MarkPrinted(printed);
    }
    void Kill() {
        if (!privateFolderNote.isEmpty())
            MakePrivateFolderNoted(privateFolderNote);
        ::raise(SIGKILL);
    }

    static constexpr const char* kAnotherWorkstations = "another workstation's file";
    Step killAt = Step::None;
    QString killFor;
    // Another workstation's file takes the name of the first file recorded
    // between its record and its rename.
    bool nameTakenMeanwhile = false;
    QString privateFolderNote; // where the killed run notes its private folder
};

// The engine whose marks reach the server but whose answers are lost on
// their way back (the connection dropped before the OK packet): the server
// marked and settled the component, the driver hears of a failed mark.
class LostAnswerEngine : public CQuenvarPrintEngine {
public:
    using CQuenvarPrintEngine::CQuenvarPrintEngine;
    QStringList MarkPrinted(bool printed) override {
        const ObjectIdSet keys = Engine().PrintedComponents();
        CQuenvarPrintEngine::MarkPrinted(printed);
        QStringList lost;
        for (const QString& key : keys) {
            Engine().AddPrintedComponent(key); // still remembered, as after a throw
            lost << key;
        }
        return lost;
    }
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
    // Bitmap files into the test's folder, named as given, at a low
    // resolution; the back-end's maker is dropped at the test's end.
    void UseBitmapFiles(int naming) {
        CPrint& settings = CPrint::Instance();
        settings.OutputType = kOutputBitmapFiles;
        settings.FilenamePathBitmap = out.path();
        settings.FilenameUse = naming;
        settings.BitmapDPI = 20;
        RegisterBitmapPrintTo();
    }
    // Order 8: one page, the subject's of order 7.
    void AddOrderEight() {
        Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID,Paid) VALUES (8,'O8',2,{J},1)");
        Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,Copies) VALUES (80,8,'I80',500,1)");
        Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,TemplateCode,Copies,Status) VALUES "
             "(800,80,700,'PackA',1,1)");
    }
    // The queue "Lab" of the print system of a table (its jobs written to
    // files when asked), until SetPrinterSystem(nullptr).
    std::shared_ptr<fixtures::TablePrinterSystem> UseLabPrinter(bool writeFiles) {
        auto system = std::make_shared<fixtures::TablePrinterSystem>(&printerLog);
        system->queues.insert(QStringLiteral("Lab"), fixtures::Papers({{8.5, 11, 1}}));
        system->files.write = writeFiles;
        SetPrinterSystem(system);
        SetPrinterLookup([](const QString& name) -> std::optional<PrinterQueueInfo> {
            return PrinterQueueInfo{name, QStringLiteral("Lab Printer"), {}};
        });
        return system;
    }
    // The test printer plug-in, alone in a folder of the test's, is the one
    // the print settings list.
    void UseTestPrinterPlugin() {
        const QString built = QStringLiteral(QUENVAR_TEST_PRINTER_PLUGIN);
        ASSERT_TRUE(QFile::copy(built, plugins.filePath(QFileInfo(built).fileName())));
        ProgramProfile(QStringLiteral("Print\\BmpDump"))
                .settings()
                .setValue(QStringLiteral("PluginFolder"), plugins.path());
        ASSERT_EQ(ListPluginComponents().size(), 1);
    }
    void TearDown() override {
        RegisterPrintTo(PrintToClass::Bitmap, nullptr);
        SetPrintEngine(nullptr);
        SetPrintWindow(nullptr);
        PrintPageCache::Release();
        static_cast<PrintSettingsValues&>(CPrint::Instance()) = PrintSettingsValues();
        SearchLists::SetWorkstationFolders(SearchKind::Templates, savedFolders);
    }

    QTemporaryDir profile, templates, out, plugins;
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

    AddOrderEight();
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
    UseLabPrinter(true);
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
    const auto system = UseLabPrinter(false);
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
// killed one left, prints nothing twice and marks nothing without its file;
// its settling, which leaves nothing to print after a kill once named, also
// removes the killed run's private temporary folder. Bitmap files, one a
// page and numbered; one PDF file an order; and the outputs that mark at
// the run's end: a printer's job printed to one file, and a printer
// plug-in's files.
TEST_F(EnginePrintDb, ARunKilledBeforeItsMarkIsSettledByTheNextRun) {
    AddOrderEight();
    UseLabPrinter(true);
    const PrintFileChooser chooser = SetPrintFileChooser(
            [this](const QString&, const QString&, const QString&, const QString&) { return out.filePath("run.prn"); });
    const QScopeGuard restore([&] {
        SetPrintFileChooser(chooser);
        SetPrinterLookup(nullptr);
        SetPrinterSystem(nullptr);
        RegisterPrintTo(PrintToClass::Bitmap, nullptr);
        RegisterPrintTo(PrintToClass::PrinterOne, nullptr);
        qunsetenv("QUENVAR_TEST_PRINTER_FOLDER");
        qunsetenv("QUENVAR_TEST_PRINTER_OUTPUT");
    });
    UseTestPrinterPlugin();
    qputenv("QUENVAR_TEST_PRINTER_FOLDER", out.path().toUtf8());
    qputenv("QUENVAR_TEST_PRINTER_OUTPUT", "10,20,2");
    using Step = KilledPrintEngine::Step;
    struct Case {
        const char* name;
        int output;
        Step step;
        const char* killFor;
        const char* records; // the killed run's
        const char* outputs;
    };
    for (const Case& c :
         {Case{"bitmap files, killed once recorded", kOutputBitmapFiles, Step::Recorded, "708", "1", "*.jpg"},
          Case{"bitmap files, killed once named", kOutputBitmapFiles, Step::Named, "708", "1", "*.jpg"},
          Case{"a PDF an order, killed once recorded", kOutputPdf, Step::Recorded, "800", "1", "*.pdf"},
          Case{"a PDF an order, killed once named", kOutputPdf, Step::Named, "800", "1", "*.pdf"},
          Case{"a printer's job to one file, killed once named", kOutputPrinter, Step::Named, "800", "3", "*.prn"},
          Case{"a plug-in's files, killed once named", kOutputBitmapDump, Step::Named, "800", "3", "*.jpg"}}) {
        SCOPED_TRACE(c.name);
        Exec("UPDATE OrderComponents SET Status=1 WHERE OrderComponentID IN (700,708,800)");
        for (const QString& file : QDir(out.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(out.filePath(file));
        const QString note = out.filePath(QStringLiteral(".private"));
        const auto run = [&](Step killAt) {
            Load("Orders.OrderID IN (7,8)");
            auto engine = std::make_shared<KilledPrintEngine>(quenvar);
            engine->killAt = killAt;
            engine->killFor = QString::fromLatin1(c.killFor);
            engine->privateFolderNote = note;
            SetPrintEngine(engine);
            CPrint& settings = CPrint::Instance();
            settings.OutputType = c.output;
            settings.FilenamePathBitmap = out.path();
            settings.FilenameUse = c.output == kOutputBitmapFiles ? kNameBySequence : kNameByTitle;
            settings.FilenameExt = QStringLiteral("jpg");
            settings.BitmapDPI = 20;
            settings.BatchPrint = c.output == kOutputPdf ? 1 : 0;
            settings.SetPrinter(CPrinterSettings(QStringLiteral("Lab")));
            settings.ToFile = kToOneFile;
            settings.SetDumpPlugin(ListPluginComponents().value(0));
            RegisterBitmapPrintTo();
            RegisterPrinterOutput();
            RegisterBmpDumpPrintTo();
        };
        const QByteArray statuses = "SELECT GROUP_CONCAT(Status ORDER BY OrderComponentID) FROM OrderComponents WHERE "
                                    "OrderComponentID IN (700,708,800)";
        const QStringList outputs{QString::fromLatin1(c.outputs)};
        run(c.step);
        EXPECT_EXIT(PrintDocument(document, false), testing::KilledBySignal(SIGKILL), "");
        const QStringList killedRunFiles = QDir(out.path()).entryList(outputs, QDir::Files);
        EXPECT_EQ(Text("SELECT COUNT(*) FROM OrderComponentFiles WHERE Settled=0"), c.records);
        const QString passing = Text("SELECT GROUP_CONCAT(PassingPath) FROM OrderComponentFiles WHERE Settled=0");

        run(Step::None);
        quenvar->SettlePrintFiles();
        const bool named = c.step == Step::Named;
        EXPECT_EQ(Text("SELECT Status FROM OrderComponents WHERE OrderComponentID=" + QByteArray(c.killFor)),
                  named ? "-1" : "1")
                << "marked when its file has its name, and only then";
        EXPECT_EQ(Text("SELECT COUNT(*) FROM OrderComponentFiles WHERE Settled=0"), "0");
        for (const QString& file : passing.split(',', Qt::SkipEmptyParts))
            EXPECT_FALSE(QFile::exists(file)) << "a passing file the killed run recorded";

        ScopedReportCapture reports;
        PrintDocument(document, false);
        EXPECT_EQ(Texts(reports), "");
        EXPECT_EQ(Text(statuses), "-1,-1,-1");
        const QStringList files = QDir(out.path()).entryList(outputs, QDir::Files);
        const int expected = c.output == kOutputPdf ? 2 : c.output == kOutputPrinter ? 1 : 3;
        EXPECT_EQ(files.size(), expected) << files.join(' ').toStdString();
        for (const QString& file : killedRunFiles)
            EXPECT_TRUE(files.contains(file)) << file.toStdString();
        EXPECT_EQ(Text("SELECT COUNT(*) FROM OrderComponentFiles WHERE Settled=0"), "0");
        QFile noted(note);
        ASSERT_TRUE(noted.open(QIODevice::ReadOnly));
        const QString privateFolder = QString::fromUtf8(noted.readAll());
        EXPECT_FALSE(QFileInfo::exists(privateFolder)) << "the killed run's private folder stays after the rerun";
        QDir(privateFolder).removeRecursively();
    }
}

// A mark whose answer is lost after the server ran it: the run fails at
// that page, the server has the component printed, and its file stays in
// the folder, whole; the next run prints the rest alone.
TEST_F(EnginePrintDb, AMarkWhoseAnswerIsLostLeavesThePrintedPageWithItsFile) {
    Load();
    SetPrintEngine(std::make_shared<LostAnswerEngine>(quenvar));
    UseBitmapFiles(kNameByTitle);
    ScopedReportCapture reports;
    EXPECT_FALSE(PrintDocument(document, false));
    EXPECT_TRUE(Texts(reports).contains("could not be marked")) << Texts(reports).toStdString();
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(Status ORDER BY OrderComponentID) FROM OrderComponents WHERE "
                   "OrderComponentID IN (700,708)"),
              "-1,1");
    const QString recorded = Text("SELECT FilePath FROM OrderComponentFiles WHERE OrderComponentID=700");
    EXPECT_FALSE(QImage(recorded).isNull()) << "the printed component's file: " << recorded.toStdString();
    const QStringList first = QDir(out.path()).entryList(QDir::Files);
    EXPECT_EQ(first, QStringList{QFileInfo(recorded).fileName()});

    Load();
    reports.Clear();
    EXPECT_TRUE(PrintDocument(document, false)) << Texts(reports).toStdString();
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(Status) FROM OrderComponents WHERE OrderComponentID IN (700,708)"), "-1,-1");
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 2);
    EXPECT_FALSE(QImage(recorded).isNull());
}

// A run killed between its files' names and the mark, then the record is
// all that tells: files a hot folder took away whole count as printed (a
// piece left behind stays, never removed), and a folder that is away keeps
// the record until it is back. Nothing is printed twice by the rerun.
TEST_F(EnginePrintDb, AKilledRunsFilesTakenAwayOrInAFolderAwayAreSettledByTheirRecord) {
    Exec("UPDATE OrderComponents SET Copies=2 WHERE OrderComponentID=708");
    enum class After { TakenWhole, OnePieceTaken, FolderAway };
    struct Case {
        const char* name;
        After after;
    };
    for (const Case& c : {Case{"both files taken by a hot folder", After::TakenWhole},
                          Case{"one file of two taken", After::OnePieceTaken},
                          Case{"the folder away over one start", After::FolderAway}}) {
        SCOPED_TRACE(c.name);
        Exec("UPDATE OrderComponents SET Status=1 WHERE OrderComponentID IN (700,708)");
        for (const QString& file : QDir(out.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(out.filePath(file));
        const auto run = [&](KilledPrintEngine::Step killAt) {
            Load();
            auto engine = std::make_shared<KilledPrintEngine>(quenvar);
            engine->killAt = killAt;
            engine->killFor = QStringLiteral("708");
            SetPrintEngine(engine);
            UseBitmapFiles(kNameBySequence);
            CPrint::Instance().ToFileCopies = true;
        };
        run(KilledPrintEngine::Step::Named);
        EXPECT_EXIT(PrintDocument(document, false), testing::KilledBySignal(SIGKILL), "");
        const QStringList pieces =
                Text("SELECT GROUP_CONCAT(FilePath ORDER BY FilePath) FROM OrderComponentFiles WHERE "
                     "OrderComponentID=708 AND Settled=0")
                        .split(',', Qt::SkipEmptyParts);
        ASSERT_EQ(pieces.size(), 2);
        // No sweep of temporaries, this workstation's or another's, takes a
        // file a record names.
        leftovers::RemoveLeftovers(out.path(), leftovers::TemporaryFilePattern());

        const QString away = out.path() + QStringLiteral("-away");
        if (c.after == After::FolderAway) {
            ASSERT_TRUE(QDir().rename(out.path(), away));
            run(KilledPrintEngine::Step::None);
            quenvar->SettlePrintFiles();
            EXPECT_EQ(Text("SELECT Status FROM OrderComponents WHERE OrderComponentID=708"), "1");
            EXPECT_EQ(Text("SELECT COUNT(*) FROM OrderComponentFiles WHERE OrderComponentID=708 AND Settled=0"), "2")
                    << "kept while its folder is away";
            ASSERT_TRUE(QDir().rename(away, out.path()));
        } else {
            for (int n = 0; n < (c.after == After::TakenWhole ? 2 : 1); ++n)
                ASSERT_TRUE(QFile::remove(pieces[n]));
        }
        run(KilledPrintEngine::Step::None);
        quenvar->SettlePrintFiles();
        EXPECT_EQ(Text("SELECT Status FROM OrderComponents WHERE OrderComponentID=708"), "-1");
        if (c.after != After::TakenWhole) {
            EXPECT_FALSE(QImage(pieces[1]).isNull()) << "the piece left behind stays";
        }

        ScopedReportCapture reports;
        PrintDocument(document, false);
        EXPECT_EQ(Texts(reports), "");
        const int left = c.after == After::TakenWhole ? 0 : c.after == After::OnePieceTaken ? 1 : 2;
        EXPECT_EQ(QDir(out.path()).entryList({"*.jpg"}, QDir::Files).size(), 1 + left)
                << QDir(out.path()).entryList({"*.jpg"}, QDir::Files).join(' ').toStdString();
    }
}

// Names by the page's title: every order's first page would be named
// alike. Order 8 printed after order 7 into the same folder takes a free
// name beside order 7's file, which keeps its bytes; printing order 7 again
// replaces its own files, and no other.
TEST_F(EnginePrintDb, ANameFromThePagesTextsReplacesOnlyItsComponentsOwnEarlierPrint) {
    AddOrderEight();
    const auto print = [&](const char* orders) {
        Load(orders);
        UseBitmapFiles(kNameByTitle);
        ScopedReportCapture reports;
        EXPECT_TRUE(PrintDocument(document, false)) << Texts(reports).toStdString();
    };
    // The file each component printed, by its record, and that file's identity.
    const auto printedFiles = [&] {
        QMap<QString, QString> files;
        for (const char* component : {"700", "708", "800"}) {
            const QString path = Text("SELECT FilePath FROM OrderComponentFiles WHERE Settled=1 AND OrderComponentID=" +
                                      QByteArray(component) + " ORDER BY FileID DESC LIMIT 1");
            if (!path.isEmpty())
                files.insert(component, path + '|' + FileIdentity(path));
        }
        return files;
    };
    print("Orders.OrderID=7");
    const QMap<QString, QString> seven = printedFiles();
    ASSERT_EQ(seven.size(), 2);

    print("Orders.OrderID=8");
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 3)
            << QDir(out.path()).entryList().join(' ').toStdString();
    QMap<QString, QString> all = printedFiles();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.value("700"), seven.value("700")) << "order 7's file keeps its bytes";
    EXPECT_EQ(all.value("708"), seven.value("708"));
    const QString eight = all.value("800");
    EXPECT_FALSE(eight.section('|', 1).isEmpty()) << "order 8's page in a file of its own";

    Exec("UPDATE OrderComponents SET Status=1 WHERE OrderComponentID IN (700,708)");
    print("Orders.OrderID=7");
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 3);
    all = printedFiles();
    for (const char* component : {"700", "708"}) {
        EXPECT_EQ(all.value(component).section('|', 0, 0), seven.value(component).section('|', 0, 0))
                << "printed again under its own name";
        EXPECT_NE(all.value(component), seven.value(component)) << "its own earlier print replaced";
    }
    EXPECT_EQ(all.value("800"), eight) << "another order's file is never replaced";
}

// Another workstation's file takes the name a PDF file was recorded under
// before the file is renamed: the file takes the next free name (the next
// number, or the next counter after its owner's name) without a box, the
// other file keeps its bytes, and the record names where the file went,
// whether the run marks it, is killed right after the record was told
// (the settling forgets it and the next run prints it again), or is killed
// once the file has its name (the settling marks it).
TEST_F(EnginePrintDb, APdfWhoseNameAnotherWorkstationTookTakesTheNextFreeNameItsRecordNames) {
    AddOrderEight();
    using Step = KilledPrintEngine::Step;
    struct Case {
        const char* name;
        int naming;
        Step killAt;
    };
    for (const Case& c :
         {Case{"numbered", kNameBySequence, Step::None}, Case{"named after its owner", kNameByTitle, Step::None},
          Case{"numbered, killed once its record was told", kNameBySequence, Step::Retargeted},
          Case{"numbered, killed once named", kNameBySequence, Step::Named}}) {
        SCOPED_TRACE(c.name);
        Exec("UPDATE OrderComponents SET Status=1 WHERE OrderComponentID=800");
        Exec("DELETE FROM OrderComponentFiles");
        for (const QString& file : QDir(out.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(out.filePath(file));
        const auto run = [&](Step killAt, bool nameTaken) {
            Load("Orders.OrderID=8");
            auto engine = std::make_shared<KilledPrintEngine>(quenvar);
            engine->killAt = killAt;
            engine->killFor = QStringLiteral("800");
            engine->nameTakenMeanwhile = nameTaken;
            SetPrintEngine(engine);
            CPrint::Instance().FilenameUse = c.naming;
            CPrint::Instance().FilenameNextNo = 1;
        };
        ScopedReportCapture reports;
        run(c.killAt, true);
        if (c.killAt == Step::None) {
            EXPECT_TRUE(PrintDocument(document, false));
        } else {
            EXPECT_EXIT(PrintDocument(document, false), testing::KilledBySignal(SIGKILL), "");
            EXPECT_EQ(Text("SELECT FilePath FROM OrderComponentFiles WHERE Settled=0"), out.filePath("2.pdf"))
                    << "the record names where the file goes";
            run(Step::None, false);
            quenvar->SettlePrintFiles();
            PrintDocument(document, false); // prints the page again unless the settling marked it
        }
        EXPECT_EQ(Texts(reports), "");

        QStringList files = Files();
        ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
        const QString taken = c.naming == kNameBySequence ? QStringLiteral("1.pdf") : files.first();
        ASSERT_TRUE(files.removeOne(taken));
        const QString own = files.first();
        EXPECT_EQ(own, c.naming == kNameBySequence ? QStringLiteral("2.pdf") : taken.chopped(4) + "2.pdf");
        QFile other(out.filePath(taken));
        ASSERT_TRUE(other.open(QIODevice::ReadOnly));
        EXPECT_EQ(other.readAll(), KilledPrintEngine::kAnotherWorkstations);
        int status = -1;
        RunTool("qpdf", {"--check", out.filePath(own)}, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Text("SELECT Status FROM OrderComponents WHERE OrderComponentID=800"), "-1");
        EXPECT_EQ(Text("SELECT GROUP_CONCAT(FilePath) FROM OrderComponentFiles WHERE OrderComponentID=800"),
                  out.filePath(own))
                << "the record names the file's real path";
        EXPECT_EQ(Text("SELECT COUNT(*) FROM OrderComponentFiles WHERE Settled=0"), "0");
    }
}

// The first record of a print file into a folder sweeps the passing files
// there whose writers ended: those no record names go (a run killed before
// its record), one a record names stays for the settling to judge.
TEST_F(EnginePrintDb, APassingFileStaysWhileARecordNamesIt) {
    Load();
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const auto passingOf = [&](const char* name) {
        return out.filePath(
                QStringLiteral(".%1.quenvar-pass-%2@%3.AbC123").arg(name).arg(ended).arg(leftovers::HostTag()));
    };
    const QString recorded = passingOf("1(1).jpg"), unrecorded = passingOf("2(1).jpg");
    for (const QString& file : {recorded, unrecorded})
        ASSERT_TRUE(WholeFile::Write(out.filePath("written"), "page") && QFile::rename(out.filePath("written"), file));
    // Another workstation's record, which this one never settles.
    Exec(QByteArray("INSERT INTO OrderComponentFiles (OrderComponentID,Writer,FilePath,PassingPath,FileIdentity,"
                    "TookFreeName) VALUES (708,'another workstation','") +
         out.filePath("1(1).jpg").toUtf8() + "','" + recorded.toUtf8() + "','" + FileIdentity(recorded).toUtf8() +
         "',1)");

    const QString page = out.filePath(QStringLiteral(".3(1).jpg.waiting"));
    ASSERT_TRUE(WholeFile::Write(page, "page"));
    quenvar->RecordPrintFiles({QStringLiteral("700")}, {DescribePlacing(page, out.filePath("3(1).jpg"), true)});
    EXPECT_TRUE(QFile::exists(recorded));
    EXPECT_FALSE(QFile::exists(unrecorded));
}

// A run that marks at its end and fails once its files were recorded (the
// plug-in refuses the job's end): nothing is marked, and no record is left
// for a later settling to mark its pages by; the next run prints them.
TEST_F(EnginePrintDb, AFailedRunThatMarksAtItsEndLeavesNoRecordToMarkItsPages) {
    UseTestPrinterPlugin();
    qputenv("QUENVAR_TEST_PRINTER_FOLDER", out.path().toUtf8());
    qputenv("QUENVAR_TEST_PRINTER_OUTPUT", "10,20,2");
    qputenv("QUENVAR_TEST_PRINTER_FAIL", "EndJob");
    const QScopeGuard restore([] {
        for (const char* name :
             {"QUENVAR_TEST_PRINTER_FOLDER", "QUENVAR_TEST_PRINTER_OUTPUT", "QUENVAR_TEST_PRINTER_FAIL"})
            qunsetenv(name);
        RegisterPrintTo(PrintToClass::BmpDump, nullptr);
    });
    const auto print = [&] {
        Load();
        CPrint& settings = CPrint::Instance();
        settings.OutputType = kOutputBitmapDump;
        settings.FilenameUse = kNameByTitle;
        settings.SetDumpPlugin(ListPluginComponents().value(0));
        RegisterBmpDumpPrintTo();
        ScopedReportCapture reports;
        return PrintDocument(document, false);
    };
    const QByteArray statuses = "SELECT GROUP_CONCAT(Status) FROM OrderComponents WHERE OrderComponentID IN (700,708)";
    EXPECT_FALSE(print());
    EXPECT_EQ(QDir(out.path()).entryList({"*.jpg"}, QDir::Files).size(), 2) << "the plug-in took both files";
    EXPECT_EQ(Text("SELECT COUNT(*) FROM OrderComponentFiles"), "0");
    quenvar->SettlePrintFiles();
    EXPECT_EQ(Text(statuses), "1,1");

    qunsetenv("QUENVAR_TEST_PRINTER_FAIL");
    EXPECT_TRUE(print());
    EXPECT_EQ(Text(statuses), "-1,-1");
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
