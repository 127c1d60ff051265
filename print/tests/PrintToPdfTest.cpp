// PDF output: pages, copies and cut pieces in one valid file (qpdf, pdfinfo,
// pdfimages), pages and pictures stored once, the file's name, and no file
// left anywhere after an abort, a failed page or a failed write.
#include "base/FileUtils.h"
#include "document/TheDocument.h"
#include "document/images/resources/ImageResourceOps.h"
#include "document/tests/TestBackend.h"
#include "print/PrintAbort.h"
#include "print/backends/PrintToPdf.h"
#include "print/pdf/tests/PdfTestSupport.h"
#include "print/tests/BitmapPages.h"
#include "print/tests/PrintFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using fixtures::DrawnPage;
using fixtures::QuarterPage;

namespace {

// The job "Seasons/Spring.job"; its group images (type -2) carry a stored
// grey profile, its portraits (type -1) the same one.
class NamedJob : public TestBackend {
public:
    // The tests expect names that start with "Spring", so neither the "Seasons/" part nor ".job"
    // may reach the PDF's file name.
    QString GetJobName() override { return QStringLiteral("Seasons/Spring.job"); }
    QByteArray profile;
    // The image type is ignored, so all types get the same answer: 1 until a test fills `profile`,
    // the stored-profile value afterwards.
    int GetColorSpace(int) override { return profile.isEmpty() ? 1 : kColorSpaceStoredProfile; }
    bool WriteColorProfile(ColorProfile::ProfileStream& writer, int) override {
        return !profile.isEmpty() && writer.Write(profile.constData(), profile.size());
    }
};

// Fixture of all tests here: it points the PDF settings at an empty folder of its own and gives
// the job three named owners. Tests print through Run(), then compare the output folder and the
// private temp folder with what they expect.
class PdfOutput : public PrintProfileFixture {
protected:
    void SetUp() override {
        PrintProfileFixture::SetUp();
        ASSERT_TRUE(m_out.isValid());
        backend = std::make_shared<NamedJob>();
        for (const char* id : {"12", "13", "14"}) {
            backend->folders.insert(QString::fromLatin1(id), FolderInfo{});
            backend->folders[QString::fromLatin1(id)].Name = QStringLiteral("Class ") + QString::fromLatin1(id);
        }
        // Replaces the "Class 14" set in the loop with a text that contains a path, for the test
        // of file names.
        backend->folders[QStringLiteral("14")].Name = QStringLiteral("a/../b");
        document = std::make_shared<CTheDocument>(backend);
        CPrint& settings = CPrint::Instance();
        settings.OutputType = kOutputPdf;
        settings.FilenamePathPDF = m_out.path();
        settings.FilenameUse = kNameByTitle;
        // Pixel sizes in the tests follow from this value: a page of 2 x 3 inches becomes 200 x
        // 300 pixels.
        settings.PDF_DPI = 100;
        // Taken before anything is printed, so a difference found later comes from the test's own
        // jobs.
        m_tempBefore = TempFiles();
    }
    void TearDown() override {
        // The flag lives outside the fixture; left set, it would make the next test's Run() fail.
        SetPrintAborted(false);
        PrintProfileFixture::TearDown();
    }

    // One document of the pages through a new back-end; ok: whether the
    // run ended well.
    bool Run(const std::vector<std::pair<DrawnPage*, int>>& pages) {
        CPrintToPdf backEnd(document.get());
        CBlankInfoSource job;
        // When Start() fails, neither PrintPage() nor End() is called, and the reason has to be
        // read here.
        if (!backEnd.Start(QStringLiteral("Run"), nullptr, &job, int(pages.size()))) {
            lastError = backEnd.GetErrorText();
            return false;
        }
        // Once a page fails, the `&&` below skips the remaining ones.
        bool ok = true;
        for (const auto& page : pages)
            ok = ok && backEnd.PrintPage(page.first, page.second, -1);
        // End() is called after a failed page too, with false, so that the back-end can drop what
        // it has begun. It can also fail by itself, for example when the finished file cannot be
        // moved, so its result counts and the error text is read only afterwards.
        const bool ended = backEnd.End(ok && !IsPrintAborted());
        lastError = backEnd.GetErrorText();
        return ok && ended;
    }
    QString Out(const QString& name) const { return m_out.filePath(name); }
    // Lists plain files in name order, so folders do not show up and need their own check. "Spring
    // (Class 12).pdf" comes before "Spring (Class 12)2.pdf" because "." sorts before "2".
    QStringList Files() const { return QDir(m_out.path()).entryList(QDir::Files, QDir::Name); }
    static QStringList TempFiles() { return QDir(GetPrivateTempFolder()).entryList(QDir::Files, QDir::Name); }
    void ExpectNoTemporaryFileLeft() { EXPECT_EQ(TempFiles(), m_tempBefore); }
    // Looks at the fixture's own output folder, even when a test has pointed FilenamePathPDF
    // elsewhere.
    void ExpectNothingLeft() {
        EXPECT_EQ(Files(), QStringList());
        ExpectNoTemporaryFileLeft();
    }
    // The id is looked up in the back-end's folders, whose name then appears in brackets in the
    // file name: "12" gives "(Class 12)".
    void OwnedBy(DrawnPage& page, const char* folder) {
        page.page.owner = ObjectRef(ObjectKindFolder, QString::fromLatin1(folder));
    }

    // Shared with the document, so a test can still change the back-end, such as its profile,
    // after SetUp().
    std::shared_ptr<NamedJob> backend;
    std::shared_ptr<CTheDocument> document;
    QString lastError;

private:
    QTemporaryDir m_out;
    QStringList m_tempBefore;
};

QString RunPdfTool(const QString& program, const QStringList& args) {
    const pdftest::ToolResult result = pdftest::RunTool(program, args);
    // EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value; the
    // output is returned even when the tool failed.
    EXPECT_EQ(result.exitCode, 0) << program.toStdString() << ": " << result.err.toStdString();
    return QString::fromUtf8(result.out);
}

TEST_F(PdfOutput, PagesCopiesAndPiecesMakeOneValidFile) {
    DrawnPage single(QStringLiteral("A"), QuarterPage(2, 3));
    DrawnPage copied(QStringLiteral("B"), QuarterPage(2, 3, 0xFF0000));
    DrawnPage cut(QStringLiteral("C"), QuarterPage(3.5, 5, 0x00FF00));
    CCutMarks marks;
    marks.marks = {CutMark{2.0, true, false}};
    cut.page.cutMarks = marks;
    // Same drawing as A under another title, so it should reuse A's rendering and its stored
    // image.
    DrawnPage again(QStringLiteral("D"), QuarterPage(2, 3));
    for (DrawnPage* page : {&single, &copied, &cut, &again})
        OwnedBy(*page, "12");
    QList<QByteArray> handedOver; // the JPEG bytes given to the writer
    const PdfJpegObserver previous =
            SetPdfJpegObserver([&handedOver](const QByteArray& jpeg) { handedOver.append(jpeg); });
    const bool ran = Run({{&single, 1}, {&copied, 3}, {&cut, 1}, {&again, 1}});
    // Put back before the ASSERT below, which may leave the test: the observer refers to the local
    // `handedOver` and must not outlive it.
    SetPdfJpegObserver(previous);
    ASSERT_TRUE(ran) << lastError.toStdString();
    EXPECT_EQ(single.page.renders + again.page.renders, 1) << "the same pixels render once";

    ASSERT_EQ(Files(), QStringList({"Spring (Class 12).pdf"}));
    const QString file = Out(QStringLiteral("Spring (Class 12).pdf"));
    pdftest::ExpectValidPdf(file);
    // pdfinfo lists the size of each page only when given a range; the range goes one past the
    // seven pages expected.
    const QString info = RunPdfTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                                QStringLiteral("-l"), QStringLiteral("8"), file});
    // 1 for A, 3 for B, 2 for the pieces of C and 1 for D.
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           7"))) << info.toStdString();
    // A, B three times, the two pieces of C (cut at 2 in), D.
    const QStringList sizes = {"144 x 216", "144 x 216", "144 x 216", "144 x 216",
                               "144 x 360", "108 x 360", "144 x 216"};
    // The page number is padded to four places, as pdfinfo prints it; the list counts from 0, the
    // pages from 1.
    for (int page = 1; page <= 7; ++page)
        EXPECT_TRUE(info.contains(QStringLiteral("Page %1 size:  %2 pts").arg(page, 4).arg(sizes[page - 1])))
                << page << info.toStdString();

    // One image each for A (and D), B, and the two pieces of C.
    const QStringList images = RunPdfTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file})
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first two lines are the table's heading and rule. ASSERT, because the lines are indexed
    // below.
    ASSERT_EQ(images.size(), 2 + 7) << "a line per drawing";
    // Column 10, counted from 0, is the number of the image object. Drawings that share an image
    // repeat it, so the set's size is the number of images stored.
    QSet<QString> objects;
    for (const QString& line : images.mid(2))
        objects.insert(line.simplified().section(QLatin1Char(' '), 10, 10));
    EXPECT_EQ(objects.size(), 4);
    EXPECT_TRUE(images[2].contains(QStringLiteral(" 200   300 "))) << images[2].toStdString();

    // The extracted picture is the JPEG we handed over, byte for byte: the
    // page at the PDF resolution.
    QTemporaryDir extracted;
    // With -j a JPEG stream is written out as it stands, not decoded and encoded again, which
    // makes the byte comparison below possible.
    RunPdfTool(QStringLiteral("pdfimages"), {QStringLiteral("-j"), QStringLiteral("-f"), QStringLiteral("1"),
                                             QStringLiteral("-l"), QStringLiteral("1"), file, extracted.filePath("p")});
    ASSERT_EQ(handedOver.size(), 4) << "A (and D), B and the two pieces of C";
    QFile extractedFile(extracted.filePath(QStringLiteral("p-000.jpg")));
    ASSERT_TRUE(extractedFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(extractedFile.readAll() == handedOver[0]) << "byte-identical to what the back-end handed over";
    const QImage first(extracted.filePath(QStringLiteral("p-000.jpg")));
    ASSERT_EQ(first.size(), QSize(200, 300));
    // The middle of the upper left quarter of 200 x 300 pixels, far from the quarters' edges; the
    // loose limits leave room for JPEG loss.
    EXPECT_GT(qRed(first.pixel(50, 75)), 200);
    EXPECT_LT(qGreen(first.pixel(50, 75)), 60);
    ExpectNoTemporaryFileLeft();
}

// With reuse of renderings switched off, the image can be shared only because the two results are
// equal.
TEST_F(PdfOutput, PixelIdenticalPagesShareOneImage) {
    DrawnPage a(QStringLiteral("A"), QuarterPage(2, 3));
    DrawnPage b(QStringLiteral("B"), QuarterPage(2, 3));
    CPrint::Instance().ToFileRerender = true; // no render key: both render
    ASSERT_TRUE(Run({{&a, 1}, {&b, 1}}));
    EXPECT_EQ(a.page.renders + b.page.renders, 2);
    // No owner is set, so the name is taken from the folder; value(0) gives an empty string
    // instead of failing when there is no file.
    const QString file = Out(Files().value(0));
    const QStringList images = RunPdfTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file})
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(images.size(), 4);
    EXPECT_EQ(images[2].simplified().section(QLatin1Char(' '), 10, 10),
              images[3].simplified().section(QLatin1Char(' '), 10, 10));
}

TEST_F(PdfOutput, FilesAreNamedAfterTheJobAndTheirOwnerOrNumbered) {
    DrawnPage page(QStringLiteral("A"), QuarterPage(1, 1));
    OwnedBy(page, "12");
    ASSERT_TRUE(Run({{&page, 1}}));
    // The same job and owner again: the first file stays and the second gets a 2 after the
    // bracket.
    ASSERT_TRUE(Run({{&page, 1}}));
    EXPECT_EQ(Files(), QStringList({"Spring (Class 12).pdf", "Spring (Class 12)2.pdf"}));

    // Two owners: the job's name, "_" and four random digits.
    DrawnPage other(QStringLiteral("B"), QuarterPage(1, 1, 0xFF0000));
    OwnedBy(other, "13");
    ASSERT_TRUE(Run({{&page, 1}, {&other, 1}}));
    const QStringList random = Files().filter(QRegularExpression(QStringLiteral("^Spring_[0-9]{4}\\.pdf$")));
    EXPECT_EQ(random.size(), 1) << Files().join(QLatin1Char(' ')).toStdString();

    // An owner's text cannot lead out of the folder.
    DrawnPage climbing(QStringLiteral("C"), QuarterPage(1, 1));
    OwnedBy(climbing, "14");
    ASSERT_TRUE(Run({{&climbing, 1}}));
    // (A name that could climb out of the folder is dropped whole.)
    EXPECT_TRUE(Files().contains(QStringLiteral("Spring ().pdf"))) << Files().join(QLatin1Char(' ')).toStdString();
    // Had the slashes in "a/../b" been followed, a folder could have appeared here.
    EXPECT_EQ(QDir(Out(QString())).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());

    // Sequential numbers skip the names that exist and use them up.
    CPrint& settings = CPrint::Instance();
    settings.FilenameUse = kNameBySequence;
    // 7 and 8 are taken, so the job writes 9.pdf and leaves 10 as the next number.
    settings.FilenameNextNo = 7;
    ASSERT_TRUE(pdftest::WriteFile(Out(QStringLiteral("7.pdf")), "seven"));
    ASSERT_TRUE(pdftest::WriteFile(Out(QStringLiteral("8.pdf")), "eight"));
    ASSERT_TRUE(Run({{&page, 1}}));
    EXPECT_TRUE(QFile::exists(Out(QStringLiteral("9.pdf"))));
    EXPECT_EQ(settings.FilenameNextNo, 10);
    EXPECT_EQ(pdftest::ReadFile(Out(QStringLiteral("7.pdf"))), QByteArray("seven"));
}

TEST_F(PdfOutput, AFolderWithEveryNameTakenFailsAndReplacesNothing) {
    QTemporaryDir full;
    CPrint::Instance().FilenamePathPDF = full.path();
    // Counter 1 stands for the name without a number, then come 2 to 10000, in the pattern the
    // back-end uses for repeated names.
    for (int counter = 1; counter <= 10000; ++counter)
        ASSERT_TRUE(pdftest::WriteFile(full.filePath(QStringLiteral("Spring (Class 12)%1.pdf")
                                                             .arg(counter > 1 ? QString::number(counter) : QString())),
                                       "taken"));
    DrawnPage page(QStringLiteral("A"), QuarterPage(1, 1));
    OwnedBy(page, "12");
    EXPECT_FALSE(Run({{&page, 1}}));
    EXPECT_TRUE(lastError.contains(QStringLiteral("taken"))) << lastError.toStdString();
    EXPECT_EQ(pdftest::ReadFile(full.filePath(QStringLiteral("Spring (Class 12)10000.pdf"))), QByteArray("taken"));
    // Together with the unchanged last file, the count shows that no further name was tried
    // successfully.
    EXPECT_EQ(QDir(full.path()).entryList(QDir::Files).size(), 10000);
    ExpectNoTemporaryFileLeft();
}

TEST_F(PdfOutput, AnAbortOrAFailedPageLeavesNoFile) {
    // A page that cannot be drawn.
    DrawnPage good(QStringLiteral("A"), QuarterPage(1, 1));
    DrawnPage broken(QStringLiteral("B"), QuarterPage(1, 1, 0xFF0000));
    broken.page.throwOnRender = true;
    // The good page goes first, so the document already has content when the second one fails.
    EXPECT_FALSE(Run({{&good, 1}, {&broken, 1}}));
    EXPECT_EQ(lastError, QStringLiteral("The page's template is damaged"));
    ExpectNothingLeft();

    // The operator's Abort.
    SetPrintAborted(true);
    EXPECT_FALSE(Run({{&good, 1}}));
    SetPrintAborted(false);
    ExpectNothingLeft();

    // A name taken by a folder is skipped, never replaced.
    ASSERT_TRUE(QDir(Out(QString())).mkdir(QStringLiteral("Spring (Class 12).pdf")));
    OwnedBy(good, "12");
    ASSERT_TRUE(Run({{&good, 1}}));
    EXPECT_EQ(Files(), QStringList({"Spring (Class 12)2.pdf"}));
    ExpectNoTemporaryFileLeft();
}

// The output folder goes while the document is written: the finished file
// cannot be moved in, the job fails with the reason and nothing stays.
TEST_F(PdfOutput, AFileThatCannotBeMovedInFailsTheJobAndLeavesNothing) {
    const QString folder = Out(QStringLiteral("gone"));
    CPrint::Instance().FilenamePathPDF = folder;
    DrawnPage page(QStringLiteral("A"), QuarterPage(1, 1));
    // Runs while the page is being rendered, thus after Start() has accepted the folder and before
    // End() delivers the file.
    page.page.beforeRender = [&] { QDir(folder).removeRecursively(); };
    EXPECT_FALSE(Run({{&page, 1}}));
    EXPECT_TRUE(lastError.contains(QStringLiteral("Cannot move the PDF file"))) << lastError.toStdString();
    // The folder must not be made anew for the move; Files() would not show it, hence the separate
    // check.
    EXPECT_FALSE(QFileInfo::exists(folder));
    ExpectNothingLeft();
}

TEST_F(PdfOutput, StoredJobProfilesAreWrittenOnceWithTheirComponents) {
    backend->profile = pdftest::ReadFile(QStringLiteral("/usr/share/color/icc/Gray.icc"));
    ASSERT_FALSE(backend->profile.isEmpty());
    DrawnPage page(QStringLiteral("A"), QuarterPage(1, 1));
    ASSERT_TRUE(Run({{&page, 1}}));
    const QString file = Out(Files().value(0));
    pdftest::ExpectValidPdf(file);
    const QByteArray pdf = pdftest::ReadFile(file);
    // Counts in the raw bytes of the file, so it relies on the colour space entries not being
    // packed into compressed objects.
    EXPECT_EQ(pdf.count("/ICCBased"), 1) << "two image types, one profile";
    EXPECT_TRUE(pdf.contains("/N 1")) << "a grey profile has one component";
}

TEST_F(PdfOutput, AFolderThatCannotBeMadeStopsTheJob) {
    // A plain file where a parent folder is needed: "file/sub" cannot be created, whatever the
    // user's permissions.
    const QString blocker = Out(QStringLiteral("file"));
    ASSERT_TRUE(pdftest::WriteFile(blocker, "x"));
    CPrint::Instance().FilenamePathPDF = blocker + QStringLiteral("/sub");
    DrawnPage page(QStringLiteral("A"), QuarterPage(1, 1));
    EXPECT_FALSE(Run({{&page, 1}}));
    EXPECT_EQ(lastError, QStringLiteral("Unable to create directory ") + blocker + QStringLiteral("/sub"));
    // The failure comes from Start(), before a page is touched.
    EXPECT_EQ(page.page.renders, 0);
}

} // namespace
