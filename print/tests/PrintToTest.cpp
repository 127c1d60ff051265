// The back-end base: the factory's choice, the job steps, errors shown once,
// file names and backprint texts.
#include "base/errors/ErrorReport.h"
#include "base/Locale.h"
#include "base/options/Options.h"
#include "document/TheDocument.h"
#include "document/tests/TestBackend.h"
#include "print/PrintAbort.h"
#include "print/PrintProgress.h"
#include "print/backends/PrintToFactory.h"
#include "print/tests/PrintFixtures.h"
#include "print/tests/RecordingPrintTo.h"
#include "tests/support/KilledWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <QLocale>

using fixtures::RecordingPrintTo;

namespace {

// The abort flag and the printer lookup belong to the process, not to a back end. TearDown resets
// both, so that an aborted job or a made-up printer does not reach the next test.
class PrintToBase : public PrintProfileFixture {
protected:
    void TearDown() override {
        SetPrintAborted(false);
        SetPrinterLookup(nullptr);
        PrintProfileFixture::TearDown();
    }
    // The recording back ends get a pointer to this list and append their steps to it; back ends
    // made in the same test share it.
    QStringList log;
};

class NamedBackend : public TestBackend {
public:
    explicit NamedBackend(QString name) : jobName(std::move(name)) {}
    QString jobName;
    QString GetJobName() override { return jobName; }
};

// The folder's name contains the job's name, so a text built from it shows which of two documents
// was asked.
std::shared_ptr<CTheDocument> MakeDocument(const QString& jobName) {
    auto backend = std::make_shared<NamedBackend>(jobName);
    backend->folders.insert(QStringLiteral("12"), FolderInfo{});
    backend->folders[QStringLiteral("12")].Name = QStringLiteral("Class 4B of ") + jobName;
    return std::make_shared<CTheDocument>(backend);
}

class ProgressRecorder : public PrintProgress {
public:
    QList<int> percents;
    void SetProgress(int percent) override { percents.append(percent); }
};

} // namespace

// For type 0, ToFile 2 picks the individual class, and so does SendSeparatePages while ToFile is
// 0; ToFile 1 keeps the single job even with separate pages. The "Cutter" printer gets the
// individual class and the file flag whatever the other settings are. Types 1 to 4 ignore printer,
// ToFile and separate pages, and their flag stays false.
TEST_F(PrintToBase, TheFactoryChoosesTheClassAndTheFileFlagFromTheSettings) {
    // Stands in for the system's printer list: a queue is found for whatever name is asked, and
    // "Cutter" alone gets a different second text.
    SetPrinterLookup([](const QString& name) -> std::optional<PrinterQueueInfo> {
        return PrinterQueueInfo{name,
                                name == QLatin1String("Cutter") ? QStringLiteral("Lab Cutter (Z)")
                                                                : QStringLiteral("Office Laser"),
                                {}};
    });
    struct Case {
        int type, toFile;
        bool separate;
        const char* printer;
        const char* backEnd;
        bool printToFile;
    };
    const Case cases[] = {
            {0, 0, false, "Office", "CPrintToPrinterOne", false},
            {0, 1, false, "Office", "CPrintToPrinterOne", true},
            {0, 2, false, "Office", "CPrintToPrinterIndividual", true},
            {0, 0, true, "Office", "CPrintToPrinterIndividual", false},
            {0, 1, true, "Office", "CPrintToPrinterOne", true},
            {0, 0, false, "Cutter", "CPrintToPrinterIndividual", true},
            {0, 1, true, "Cutter", "CPrintToPrinterIndividual", true},
            {1, 2, true, "Cutter", "CPrintToScript", false},
            {2, 0, false, "Office", "CPrintToBitmap", false},
            {3, 0, false, "Office", "CPrintToBmpDump", false},
            {4, 1, false, "Office", "CPrintToPdf", false},
    };
    CPrint& print = CPrint::Instance();
    for (const Case& c : cases) {
        // The settings object is shared by the cases, so a case sets the four values it depends on
        // and inherits nothing from the one before.
        print.OutputType = c.type;
        print.ToFile = c.toFile;
        print.SendSeparatePages = c.separate;
        print.SetPrinter(CPrinterSettings(QString::fromLatin1(c.printer)));
        const PrintToChoice choice = ChoosePrintTo(print);
        EXPECT_EQ(PrintToClassName(choice.backEnd), QString::fromLatin1(c.backEnd))
                << c.type << " " << c.toFile << " " << c.separate << " " << c.printer;
        EXPECT_EQ(choice.printToFile, c.printToFile) << c.type << " " << c.toFile << " " << c.printer;
    }

    print.OutputType = kOutputPdf;
    EXPECT_FALSE(CreatePrintTo(nullptr)) << "no maker registered for the class";
    // Starts as true so that the false checked below must have come from the factory. ToFile is
    // still 1 from the last case, which shows that this class does not take it over.
    bool madeToFile = true;
    RegisterPrintTo(PrintToClass::Pdf, [&](CTheDocument* document, bool toFile) -> std::unique_ptr<CPrintTo> {
        madeToFile = toFile;
        return std::make_unique<RecordingPrintTo>(document, &log);
    });
    EXPECT_TRUE(CreatePrintTo(nullptr));
    EXPECT_FALSE(madeToFile);
    // The maker refers to local variables of this test, so it must not stay registered after they
    // are gone.
    RegisterPrintTo(PrintToClass::Pdf, nullptr);
}

TEST_F(PrintToBase, AJobRunsItsStepsInOrderAndAdvancesTheProgress) {
    const auto document = MakeDocument(QStringLiteral("Spring/School.job"));
    RecordingPrintTo backEnd(document.get(), &log);
    EXPECT_TRUE(backEnd.End(true)) << "no job: nothing to end";
    EXPECT_TRUE(log.isEmpty());

    ProgressRecorder progress;
    fixtures::TestPage first(QStringLiteral("First")), second(QStringLiteral("Second")), third(QStringLiteral("Third"));
    // No name is passed: the job takes the document's, as the first entry of the log shows.
    ASSERT_TRUE(backEnd.StartForDocument(&progress, 3));
    EXPECT_TRUE(backEnd.PrintPage(&first, 2, 0));
    EXPECT_TRUE(backEnd.PrintPage(&second, 1, 1));
    // Set between two pages. The third page still goes through BeginPage and OutputPage, and the
    // abort changes the answer given to EndPage from 1 to 0.
    SetPrintAborted(true);
    EXPECT_TRUE(backEnd.PrintPage(&third, 1, 2)) << "an aborted page ends with EndPage(false), whose answer counts";
    EXPECT_TRUE(backEnd.End(false));
    EXPECT_FALSE(backEnd.IsJobOpen());
    EXPECT_EQ(log,
              QStringList({"BeginJob Spring/School.job", "OpenDocument", "BeginPage First x2 @0", "OutputPage First",
                           "EndPage 1", "BeginPage Second x1 @1", "OutputPage Second", "EndPage 1",
                           "BeginPage Third x1 @2", "OutputPage Third", "EndPage 0", "CloseDocument 0", "EndJob 0"}));
    // One page of three is 100 / 3, cut to 33, and two are 66. The first page's two copies count
    // as one step.
    EXPECT_EQ(progress.percents, QList<int>({33, 66})) << "an aborted page does not move the bar";
    EXPECT_EQ(backEnd.PagesDone(), 2);
}

// OpenDocument fails after BeginJob has run, so Start has to undo the job: EndJob is called with
// 0, and CloseDocument is not, as no document was opened. The End that follows finds no open job,
// answers true and adds nothing to the log.
TEST_F(PrintToBase, AStartThatCannotOpenItsDocumentEndsTheJobItself) {
    RecordingPrintTo backEnd(nullptr, &log);
    backEnd.failing.insert(QStringLiteral("OpenDocument"));
    fixtures::TestPage page(QStringLiteral("P"));
    EXPECT_FALSE(backEnd.Start(QStringLiteral("1001"), nullptr, nullptr, 1));
    EXPECT_FALSE(backEnd.IsJobOpen());
    EXPECT_TRUE(backEnd.End(true));
    EXPECT_EQ(log, QStringList({"BeginJob 1001", "OpenDocument", "EndJob 0"}));
}

// A code with a known system text gives "Print Error: " and that text. S_OK and the unknown
// 0x80040201 have none to add and give the bare "Print Error".
TEST_F(PrintToBase, TheFirstErrorIsShownOnceWithItsSystemText) {
    struct Case {
        HRESULT code;
        const char* message;
    };
    const Case cases[] = {
            {STG_E_PATHNOTFOUND, "Print Error: The system cannot find the path specified."},
            {CO_E_NOTINITIALIZED, "Print Error: CoInitialize has not been called."},
            {static_cast<HRESULT>(0x80040201u), "Print Error"},
            {S_OK, "Print Error"},
            {HRESULT_FROM_WIN32(112), "Print Error: There is not enough space on the disk."},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that the count starts at 0.
        ScopedReportCapture reports;
        RecordingPrintTo backEnd(nullptr, &log);
        // SetError answers false itself, so a failing step can return its result directly.
        EXPECT_FALSE(backEnd.SetError(c.code, false));
        // The first error is normally the cause and later ones its consequences, so this text must
        // not replace the one already set.
        EXPECT_FALSE(backEnd.SetError(E_FAIL, QStringLiteral("A later error"), false));
        backEnd.ReportError();
        backEnd.ReportError();
        ASSERT_EQ(reports.Count(), 1) << std::hex << c.code;
        EXPECT_EQ(reports.Reports()[0].text, QString::fromLatin1(c.message)) << std::hex << c.code;
        EXPECT_EQ(reports.Reports()[0].icon, ReportIcon::Error);
    }
    {
        // A write that failed for want of room says so.
        ScopedReportCapture reports;
        RecordingPrintTo full(nullptr, &log);
        // Set right before the call that reads it, because library calls in between may change
        // errno. ENOSPC gives the same text as the Win32 code 112 above.
        errno = ENOSPC;
        EXPECT_FALSE(full.SetLastError());
        full.ReportError();
        ASSERT_EQ(reports.Count(), 1);
        EXPECT_EQ(reports.Reports()[0].text, QStringLiteral("Print Error: There is not enough space on the disk."));
    }
    ScopedReportCapture reports;
    RecordingPrintTo shown(nullptr, &log);
    // The last argument says that the user has already seen the error, so ReportError stays
    // silent. The count of 1 below is therefore the other back end's report.
    shown.SetError(E_FAIL, QStringLiteral("Already told"), true);
    shown.ReportError();
    RecordingPrintTo texted(nullptr, &log);
    // A text of its own is shown as it is, without "Print Error" in front.
    texted.SetError(E_FAIL, QStringLiteral("The plug-in refused the page"), false);
    texted.ReportError();
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_EQ(reports.Reports()[0].text, QStringLiteral("The plug-in refused the page"));
}

TEST_F(PrintToBase, FileNamesFollowTheSettingsAndStayDistinct) {
    CPrint& print = CPrint::Instance();
    RecordingPrintTo backEnd(nullptr, &log);
    fixtures::TestPage page(QStringLiteral("Package A"));
    print.FilenamePre = QStringLiteral("A");
    print.FilenameUse = kNameBySequence;
    print.FilenameNextNo = 7;
    print.FilenamePost = QStringLiteral("_x");
    print.FilenameExt = QStringLiteral("jpg");
    // Prefix, sequence number, suffix and extension: "A", 7, "_x", ".jpg". The page index 3 is not
    // used in this mode.
    EXPECT_EQ(backEnd.MakeFileName(&page, 0, 3, -1), QStringLiteral("A7_x.jpg"));
    // The same request gives a new name although no file was written, so the names given out are
    // remembered and a repeat gets #2, then #3. FilenameNextNo itself does not move on.
    EXPECT_EQ(backEnd.MakeFileName(&page, 0, 3, -1), QStringLiteral("A7_x#2.jpg"));
    EXPECT_EQ(backEnd.MakeFileName(&page, 0, 3, -1), QStringLiteral("A7_x#3.jpg"));

    print.FilenamePre.clear();
    print.FilenamePost.clear();
    print.FilenameExt.clear();
    print.FilenameUse = kNameByImageTag;
    page.imageTag = QStringLiteral("a/b:c");
    // "/" and ":" become "_". Then come the page index 0 counted from 1 as #1, the last argument 1
    // counted from 1 as ^2, and the 2 as it is in brackets. A 0 there leaves the brackets out, and
    // -1 leaves out the ^ part.
    EXPECT_EQ(backEnd.MakeFileName(&page, 2, 0, 1), QStringLiteral("a_b_c#1^2(2)"));
    page.imageTag = QStringLiteral("..");
    EXPECT_EQ(backEnd.MakeFileName(&page, 0, 0, -1), QStringLiteral("#1")) << "a name that climbs is dropped";

    print.FilenameUse = kNameByDescription;
    print.FilenameExt = QStringLiteral("tif");
    print.OutputType = kOutputBitmapFiles;
    print.SetOutputPath(QStringLiteral("/srv/out"));
    // The output folder is put before the name, and the page index 4 appears as #5.
    EXPECT_EQ(backEnd.MakeFilePath(&page, 0, 4, -1), QStringLiteral("/srv/out/Package A#5.tif"));
    // A caption shows less than a file name: just the last argument, 2 counted from 1 as ^3.
    EXPECT_EQ(backEnd.GetPageCaption(&page, 1, 4, 2), QStringLiteral("Package A ^3"));
}

TEST_F(PrintToBase, DescriptionsAndBackprintsNameThePagesOwnJob) {
    // Two documents with different job names: the back end is given one and the page belongs to
    // the other, so a text taken from the wrong one is noticed.
    const auto command = MakeDocument(QStringLiteral("Command/Open.job"));
    const auto own = MakeDocument(QStringLiteral("Seasons/Spring School.job"));
    RecordingPrintTo backEnd(command.get(), &log);
    fixtures::TestPage page(QStringLiteral("Composite"), own.get());
    page.owner = ObjectRef(ObjectKindFolder, QStringLiteral("12"));
    // A page with versions, none of them selected, has its owner added in brackets. Once a version
    // is selected the plain name is enough.
    page.versions = true;
    page.title = QStringLiteral("T-1");
    page.typeText = QStringLiteral("[composite]");
    page.imageNumber = QStringLiteral("0042");
    page.fields.insert(QStringLiteral("subject"), QStringLiteral("Ann Lee"));
    page.fields.insert(QStringLiteral("folder:name"), QStringLiteral("4B"));
    // @page is answered by the back end itself. If the page were asked first, this text would turn
    // up in the default backprint below.
    page.fields.insert(QStringLiteral("page"), QStringLiteral("never asked"));
    EXPECT_EQ(backEnd.GetPageDescription(&page), QStringLiteral("Composite [Class 4B of Seasons/Spring School.job]"));
    page.versionSelected = true;
    EXPECT_EQ(backEnd.GetPageDescription(&page), QStringLiteral("Composite"));

    CPrint& print = CPrint::Instance();
    EXPECT_EQ(backEnd.GetBackprintText(&page), QStringLiteral("Composite")) << "the default is @page";
    print.BackprintText = QStringLiteral("@jobname|@owner|@unique|@product|@objectnumber|@subject|@folder:name|@none.");
    // The job name loses its folder and its extension, while the owner keeps the full name.
    // @subject and @folder:name come from the page's fields. @none is known to nobody and becomes
    // empty, and the full stop after it is kept as plain text.
    EXPECT_EQ(backEnd.GetBackprintText(&page),
              QStringLiteral("Spring School|Class 4B of Seasons/Spring School.job|T-1|[composite]|0042|Ann Lee|4B|."));
    // An emptied setting means no backprint; it does not bring the default back.
    print.BackprintText.clear();
    EXPECT_TRUE(backEnd.GetBackprintText(&page).isEmpty());

    // The page has no image tag, so the back end's own answer for @objecttag is empty and the
    // page's field is used instead.
    page.fields.insert(QStringLiteral("objecttag"), QStringLiteral("from the page"));
    print.BackprintText = QStringLiteral("@objecttag");
    EXPECT_EQ(backEnd.GetBackprintText(&page), QStringLiteral("from the page")) << "an empty own text asks the page";
}

TEST_F(PrintToBase, BackprintDatesAndTimesFollowTheLocale) {
    // Keeps the default locale as it was, to be put back at the end.
    const QLocale previous;
    RecordingPrintTo backEnd(nullptr, &log);
    fixtures::TestPage page(QStringLiteral("P"));
    CPrint::Instance().BackprintText = QStringLiteral("@date @time");
    for (const char* name : {"en_US", "de_DE"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        // The formats are cached, so a changed default locale takes effect after this reset; the
        // same holds when the old locale is restored below.
        ResetLocaleCache();
        // The clock may pass to the next minute or day while the text is made. Taking the time
        // before and after and accepting either keeps the test steady.
        const QDateTime before = QDateTime::currentDateTime();
        const QString text = backEnd.GetBackprintText(&page);
        const QDateTime after = QDateTime::currentDateTime();
        const QStringList expected = {FormatShortDate(before) + QLatin1Char(' ') + FormatTime(before),
                                      FormatShortDate(after) + QLatin1Char(' ') + FormatTime(after)};
        EXPECT_TRUE(expected.contains(text)) << name << ": " << text.toStdString();
        // Compares the start of the date with Qt's own short format, because the check above uses
        // the same helpers as the code under test and would not notice if they ignored the locale.
        EXPECT_TRUE(text.startsWith(QLocale().toString(before.date(), QLocale::ShortFormat).left(2)) ||
                    text.startsWith(QLocale().toString(after.date(), QLocale::ShortFormat).left(2)))
                << name << ": " << text.toStdString();
    }
    QLocale::setDefault(previous);
    ResetLocaleCache();
}

// A writer killed while it writes a page file under its passing name leaves
// that one hidden file, with one passing suffix: the passing name is written
// in place, not through a temporary of its own beside it.
TEST_F(PrintToBase, AKilledWritersPassingFileCarriesOnePassingSuffix) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The name already has brackets and a number of its own, as file names for copies do; the
    // passing name is built from the full path.
    const QString passing = CPrintTo::PassingName(dir.filePath(QStringLiteral("13(1).jpg")));
    ASSERT_TRUE(testsupport::KillWriterBeforeCommit(passing));
    // The passing file is hidden, so a listing without the Hidden filter would come back empty.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().count(QStringLiteral("quenvar-")), 1) << left.first().toStdString();
    // An exact match: the writer used the name it was given and did not derive another one from
    // it.
    EXPECT_EQ(left.first(), QFileInfo(passing).fileName());
}
