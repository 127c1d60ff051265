/*
 * Runs whole print jobs into a job file and reads the result back to check it. A fixture points
 * the back end at a temporary folder, gives it a fake document and pages with ready images, and
 * replaces the random number so that the file name is known. A test calls Start, then BeginOrder
 * where orders matter, PrintPage for the pages and End; the finished file is then read by a Python
 * script or through the image collection. CPrint, the cutter settings and the NoPreview flag are
 * shared by the whole process, so the fixture sets them up afresh before a test and resets them
 * after it.
 */
#include "OleTools.h"
#include "PrintFixtures.h"

#include "base/errors/ErrorReport.h"
#include "base/SystemUtils.h"
#include "document/TheDocument.h"
#include "document/images/ColorProfileStreams.h"
#include "document/tests/TestBackend.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/Error.h"
#include "imaging/design/Graphics.h"
#include "imaging/design/ImageCollection.h"
#include "imaging/persistence/Persistence.h"
#include "pages/Page.h"
#include "platform/OleDate.h"
#include "print/PrintProgress.h"
#include "print/backends/PrintToScript.h"
#include "print/backends/ScrCutter.h"
#include "templates/file/CompoundFile.h"
#include "templates/file/CompoundStorage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A job with a name, colour spaces by image type and a stored profile.
class ScriptJobBackend : public TestBackend {
public:
    // Read back in full, path included, from the header's "job" entry. Clearing it gives file
    // names with nothing between "@" and "_", such as @_0001.wqd.
    QString jobName = QStringLiteral("C:\\jobs\\Order12.job");
    // Image type to colour space. A type that is not listed reads as 0, because QMap::value
    // answers a default int, and an empty map gives a job without profile records.
    QMap<int, int> spaces;
    QByteArray profile;
    bool profileFails = false;

    QString GetJobName() override { return jobName; }
    int GetColorSpace(int type) override { return spaces.value(type); }
    // With profileFails set the && stops before Write, so the writer receives no bytes at all. The
    // image type is ignored: whichever type asks gets the same profile.
    bool WriteColorProfile(ColorProfile::ProfileStream& writer, int) override {
        return !profileFails && writer.Write(profile.constData(), profile.size());
    }
};

// A page whose final and normal images are ready: a bitmap graphic of its
// size.
class ReadyPage : public CPage {
public:
    // The bitmap has 20 pixels to the inch, so a 4 x 6 page gets 80 x 120. A side of 0 is raised
    // to 1 pixel, which leaves a zero-sized page with a valid picture: when such a page is
    // refused, it is for its size and not for a missing image.
    ReadyPage(CTheDocument* document, double width, double height, bool composite, bool withImages = true)
        : CPage(document), m_width(width), m_height(height), m_composite(composite) {
        // m_image stays null here, so GetImage answers null until a final image is set. That is
        // the page that cannot be drawn.
        if (!withImages)
            return;
        auto bitmap = pmvImage::Dib::make();
        bitmap->create(std::max(1, int(width * 20)), std::max(1, int(height * 20)), 24);
        auto graphic = pmvImage::BitmapGraphic::make();
        graphic->setBitmap(bitmap);
        // GetPageSize already works inside the constructor, as it reads just the width and height
        // set in the initialiser list.
        graphic->setSize(GetPageSize());
        m_image = graphic;
    }
    pmvImage::MeasuredSize GetPageSize() override {
        pmvImage::MeasuredSize size;
        size.units = pmvImage::UnitsInch;
        size.width = m_width;
        size.height = m_height;
        return size;
    }
    // Kind 2 gets the replaced final image if there is one. Other kinds, and kind 2 without a
    // replacement, fall back to the ready bitmap.
    std::shared_ptr<pmvImage::IImage> GetImage(int kind) override { return kind == 2 && m_final ? m_final : m_image; }
    bool IsMultiVersion() override { return m_composite; }
    void SetFinalImage(std::shared_ptr<pmvImage::IImage> image) { m_final = std::move(image); }
    CCutMarks GetCutMarks() override { return marks; }

    CCutMarks marks;

private:
    double m_width, m_height;
    bool m_composite;
    std::shared_ptr<pmvImage::IImage> m_image;
    std::shared_ptr<pmvImage::IImage> m_final;
};

// A final picture whose saving fails, as a full disk or a damaged design
// would make it.
class UnsavableGraphic : public pmvImage::BitmapGraphic {
public:
    // The failure sits in the saving, not in GetImage, so the page hands over a picture that looks
    // good and the error comes up when that picture is stored.
    void saveFields(pmvImage::DocumentWriter&) const override {
        pmvImage::fail(E_FAIL, QStringLiteral("save"), QStringLiteral("The picture cannot be saved"));
    }
};

// Holds its page by shared pointer but borrows the document, which must live longer. Tests often
// pass a temporary of this class straight to PrintPage; it is gone when that statement ends, so
// work put off until later cannot count on the pointers it handed out.
class ReadyPrintable : public PrintablePage {
public:
    ReadyPrintable(CTheDocument* document, std::shared_ptr<ReadyPage> page, QString caption)
        : m_document(document), m_page(std::move(page)), m_caption(std::move(caption)) {}
    CTheDocument* GetDocument() override { return m_document; }
    CPage* GetPage() override { return m_page.get(); }
    pmvImage::MeasuredSize GetPageSize() override { return m_page->GetPageSize(); }
    QString GetCaption() override { return m_caption; }
    // Gives the concrete type, so that a test can change the cut marks or the final image before
    // it prints the page.
    ReadyPage& Page() { return *m_page; }

private:
    CTheDocument* m_document;
    std::shared_ptr<ReadyPage> m_page;
    QString m_caption;
};

class OrderLines : public CInfoSource {
public:
    explicit OrderLines(QString name) : m_name(std::move(name)) {}
    // Answers "name" alone. For another field it returns false and leaves the result untouched.
    bool GetValue(const QString*, const QString& field, int, VARIANT& result, int) override {
        if (field != QLatin1String("name"))
            return false;
        result = VARIANT::FromBstr(m_name);
        return true;
    }

private:
    QString m_name;
};

// The script prints the job file as JSON. Output that does not parse gives an empty object, whose
// missing entries read as 0 or as empty text, so a failed read shows up as wrong values in the
// expectations and not as an error from here.
QJsonObject ReadJobFile(const QString& path) {
    const QString output = oletest::run(QStringLiteral("/usr/bin/python3"),
                                        {QStringLiteral(QUENVAR_SOURCE_DIR "/print/tests/print_job_read.py"), path});
    return QJsonDocument::fromJson(output.toUtf8()).object();
}

class PrintJobFile : public PrintProfileFixture {
protected:
    void SetUp() override {
        PrintProfileFixture::SetUp();
        ASSERT_TRUE(m_out.isValid());
        ASSERT_TRUE(m_system.isValid());
        // Sends system-wide settings to a folder made new for this test. It must come before
        // ReloadNoPreview, so that the flag is taken from there and neither from the machine nor
        // from an earlier test.
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_system.path());
        CPrintToScript::ReloadNoPreview();
        RegisterPrintJobFileOutput();
        TheScrCutterSettings() = ScrCutterSettings();
        CPrint::Instance().FilenamePathWQD = Folder();
        // Read back as the "align" value of the page record.
        CPrint::Instance().Align = 2;
    }
    void TearDown() override {
        CPrintToScript::ReloadNoPreview();
        CPrint::Instance().Save(); // drops the cutter
        TheScrCutterSettings() = ScrCutterSettings();
        PrintProfileFixture::TearDown();
    }
    // A subfolder that nobody creates in SetUp. Apart from the test that fills it beforehand, the
    // job itself has to make it.
    QString Folder() const { return m_out.path() + QStringLiteral("/jobs"); }
    // Hidden files are listed too, so a temporary file left behind by a job counts as a leftover.
    QStringList FilesInFolder() const {
        return QDir(Folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    std::shared_ptr<ReadyPrintable> Page(double width, double height, bool composite = false,
                                         const QString& caption = QStringLiteral("page")) {
        return std::make_shared<ReadyPrintable>(
                &document, std::make_shared<ReadyPage>(&document, width, height, composite), caption);
    }
    std::unique_ptr<CPrintToScript> Output() {
        auto out = std::make_unique<CPrintToScript>(&document);
        // With 42 the file name ends in _0042, unless that name is already taken.
        out->SetRandomSource([](int) { return 42; });
        return out;
    }

    // Must stay above document, whose initialiser uses it: members are initialised in the order of
    // their declaration.
    std::shared_ptr<ScriptJobBackend> backend = std::make_shared<ScriptJobBackend>();
    CTheDocument document{backend};
    CBlankInfoSource blank;
    ScopedReportCapture reports;

private:
    QTemporaryDir m_out;
    QTemporaryDir m_system;
};

std::shared_ptr<pmvImage::Dib> PreviewOf(const QString& path, const QString& name) {
    auto file = cfile::CompoundFile::open(path, cfile::OpenMode::Read);
    auto images = pmvImage::ImageCollection::make();
    images->attach(*file->root().openStorage(QStringLiteral("@Images")));
    // Tells a picture stored without a preview from a picture that is not there. Callers expecting
    // a null preview rely on this check to know that the image itself was written.
    EXPECT_TRUE(images->get(name) != nullptr);
    return images->preview(name);
}

} // namespace

// The file as the Part's tables read it: header, page records, images with
// previews; gsf opens it; nothing else is left in the folder.
TEST_F(PrintJobFile, HeaderPagesAndImagesReadBack) {
    auto out = Output();
    struct FileLine : PrintProgress {
        QString file;
        void SetFileText(const QString& path) override { file = path; }
    } progress;
    ASSERT_TRUE(out->Start(QStringLiteral("Order12"), &progress, &blank, 2));
    // Kept in a variable because its cut marks are changed before printing; the second page needs
    // no change and is passed as a temporary.
    auto package = Page(4, 6, false, QStringLiteral("Smith 4x6"));
    package->Page().marks.alongHorizontal = false;
    package->Page().marks.marks = {{2.0, true, false}};
    // The arguments after the page are the copies and the page's index: 2 and 0 come back as
    // "copies" 2 and the name "Page0".
    ASSERT_TRUE(out->PrintPage(package.get(), 2, 0));
    ASSERT_TRUE(out->PrintPage(Page(8, 10, true, QStringLiteral("Class \u00e9t\u00e9")).get(), 1, 1));
    ASSERT_TRUE(out->End(true));

    // "@", the name given to Start, "_" and the number padded to four digits: 42 becomes 0042.
    const QString path = Folder() + QStringLiteral("/@Order12_0042.wqd");
    EXPECT_EQ(path, out->GetPath());
    EXPECT_EQ(path, progress.file) << "the progress names the file from the start";
    EXPECT_EQ(QStringList{"@Order12_0042.wqd"}, FilesInFolder());
    const QJsonObject file = ReadJobFile(path);
    const QJsonArray elements = file["elements"].toArray();
    for (const char* name : {"@Header", "@Images", "@Bitmaps"})
        EXPECT_TRUE(elements.contains(QString::fromLatin1(name))) << name;
    // The cutter is off in this test. CutterRecordsOfTwoOrders covers the job that has this
    // element.
    EXPECT_FALSE(elements.contains(QStringLiteral("@Cutter")));
    EXPECT_TRUE(oletest::gsfListNames(path).contains(QStringLiteral("@Header")));

    const QJsonObject header = file["header"].toObject();
    EXPECT_EQ("@qjx@", header["magic"].toString());
    EXPECT_EQ("<print>", header["kind"].toString());
    // The version of a job without colour profiles. ColourProfilesOfTheImageTypes shows it rise to
    // 1024 once there are some.
    EXPECT_EQ(512, header["version"].toInt());
    EXPECT_TRUE(header["check_ok"].toBool());
    // A GUID in braces: 32 hex digits, 4 hyphens and 2 braces make 38 characters.
    EXPECT_EQ(38, header["guid"].toString().size());
    EXPECT_EQ(GetUserNameText(), header["user"].toString());
    EXPECT_EQ(GetComputerNameText(), header["computer"].toString());
    DATE now = 0;
    const QDateTime local = QDateTime::currentDateTime();
    OleDateFromParts(local.date().year(), local.date().month(), local.date().day(), local.time().hour(),
                     local.time().minute(), local.time().second(), &now);
    // An OLE date counts in days, so 60.0 / 86400 allows one minute between the job's clock
    // reading and this one. Both are in local time.
    EXPECT_NEAR(now, header["created"].toDouble(), 60.0 / 86400);
    EXPECT_EQ(ErrorReporter::ApplicationTitle(), header["application"].toString());
    EXPECT_EQ(backend->jobName, header["job"].toString());
    EXPECT_EQ(2, header["page_count"].toInt());

    const QJsonArray pages = header["pages"].toArray();
    ASSERT_EQ(2, pages.size());
    const QJsonObject first = pages[0].toObject();
    EXPECT_EQ(512, first["kind"].toInt());
    EXPECT_EQ(0, first["composite"].toInt());
    EXPECT_EQ("Smith 4x6", first["caption"].toString());
    EXPECT_EQ("Page0", first["name"].toString());
    EXPECT_EQ(2, first["copies"].toInt());
    EXPECT_EQ(4.0, first["width"].toDouble());
    EXPECT_EQ(6.0, first["height"].toDouble());
    const QJsonObject marks = first["cut_marks"].toObject();
    EXPECT_EQ(0, marks["axis"].toInt());
    EXPECT_EQ(3, marks["units"].toInt());
    // The mark set above as {2.0, true, false} comes back as its position and the number 1.
    EXPECT_EQ(QJsonArray({QJsonArray({2.0, 1})}), marks["marks"].toArray());
    EXPECT_EQ(2, first["align"].toInt());
    EXPECT_EQ(0, first["variant_type"].toInt());
    const QJsonObject second = pages[1].toObject();
    // The composite page has kind 768 where the plain one has 512, so the kind and the "composite"
    // entry must change together.
    EXPECT_EQ(768, second["kind"].toInt());
    EXPECT_EQ(1, second["composite"].toInt());
    EXPECT_EQ(QStringLiteral("Class \u00e9t\u00e9"), second["caption"].toString());
    EXPECT_EQ("Page1", second["name"].toString());

    const auto preview = PreviewOf(path, QStringLiteral("Page0"));
    ASSERT_NE(nullptr, preview);
    // The longer side becomes 512 and the other follows the page's shape: 512 * 4 / 6 = 341.33,
    // cut to 341. The picture itself has just 80 x 120 pixels, so the size comes from the page and
    // not from the bitmap.
    EXPECT_EQ(QSize(341, 512), preview->image().size());
    EXPECT_EQ(0, reports.Count());
}

// A single colour space, whether set for type -1 or -2, is stored as one record of type 0. With
// both set, two records keep their own types, -2 first. Code -2 is the one that carries the
// profile's bytes; 3 and 4 are stored as bare codes.
TEST_F(PrintJobFile, ColourProfilesOfTheImageTypes) {
    // The length is given because the first byte is zero: without it the array would end there and
    // be empty. It is 2 bytes, 13 characters and 1 byte, 16 together.
    const QByteArray icc("\x00\x01profile bytes\xff", 16);
    const struct {
        QMap<int, int> spaces;
        int version;
        const char* profiles;
    } cases[] = {
            {{}, 512, "[]"},
            {{{-1, 3}}, 1024, R"([{"type":0,"code":3}])"},
            {{{-2, -2}}, 1024, R"([{"type":0,"code":-2,"bytes":"000170726f66696c65206279746573ff"}])"},
            {{{-2, 4}, {-1, -2}},
             1024,
             R"([{"type":-2,"code":4},{"type":-1,"code":-2,"bytes":"000170726f66696c65206279746573ff"}])"},
    };
    int number = 0;
    for (const auto& c : cases) {
        backend->spaces = c.spaces;
        backend->profile = icc;
        auto out = Output();
        const int n = ++number;
        // Takes the place of the fixture's 42, so that the four jobs in the same folder get the
        // numbers 1 to 4.
        out->SetRandomSource([n](int) { return n; });
        ASSERT_TRUE(out->Start(QString(), nullptr, &blank, 0));
        // A job without pages is still a valid job: it ends well and its file has a page count of
        // 0.
        ASSERT_TRUE(out->End(true));
        const QJsonObject header = ReadJobFile(out->GetPath())["header"].toObject();
        EXPECT_EQ(c.version, header["version"].toInt());
        // Both sides are compared as parsed JSON, so spacing and the order of keys do not matter.
        EXPECT_EQ(QJsonDocument::fromJson(c.profiles).array(), header["profiles"].toArray())
                << QJsonDocument(header["profiles"].toArray()).toJson().constData();
        EXPECT_EQ(0, header["page_count"].toInt());
    }
}

// "NoPreview" 1 and pages under a third of a square inch give no preview;
// both jobs succeed.
TEST_F(PrintJobFile, PagesWithoutPreview) {
    int width = 0, height = 0;
    EXPECT_TRUE(CPrintToScript::PreviewSize(4, 6, width, height));
    EXPECT_EQ(341, width);
    EXPECT_EQ(512, height);
    // 0.3 x 0.3 is 0.09 square inches, well under the limit of a third.
    EXPECT_FALSE(CPrintToScript::PreviewSize(0.3f, 0.3f, width, height));

    auto tiny = Output();
    ASSERT_TRUE(tiny->Start(QString(), nullptr, &blank, 1));
    ASSERT_TRUE(tiny->PrintPage(Page(0.3, 0.3).get(), 1, 0));
    ASSERT_TRUE(tiny->End(true));
    EXPECT_EQ(nullptr, PreviewOf(tiny->GetPath(), QStringLiteral("Page0")));

    // The settings object is a temporary: it is destroyed at the end of this statement, which
    // writes the value to its file. The reload below then finds it there.
    QSettings(QSettings::IniFormat, QSettings::SystemScope, "Brevamont", "Quenvar")
            .setValue("PrintJobFlags/NoPreview", 1);
    CPrintToScript::ReloadNoPreview();
    auto flagged = Output();
    flagged->SetRandomSource([](int) { return 7; });
    ASSERT_TRUE(flagged->Start(QString(), nullptr, &blank, 1));
    // A page of this size does get a preview in HeaderPagesAndImagesReadBack, so its absence here
    // is due to the flag.
    ASSERT_TRUE(flagged->PrintPage(Page(4, 6).get(), 1, 0));
    ASSERT_TRUE(flagged->End(true));
    EXPECT_EQ(nullptr, PreviewOf(flagged->GetPath(), QStringLiteral("Page0")));
}

TEST_F(PrintJobFile, NamesAreFreeAndTheSearchEnds) {
    backend->jobName.clear();
    // Opening a file does not create its folder, so the folder has to be there before the name can
    // be taken.
    QDir().mkpath(Folder());
    QFile(Folder() + "/@_0042.wqd").open(QIODevice::WriteOnly);
    auto out = Output(); // 42 is taken: every number in turn, from 1
    ASSERT_TRUE(out->Start(QString(), nullptr, &blank, 0));
    ASSERT_TRUE(out->End(true));
    // The search does not go on from 42 to 43 but starts over at 1.
    EXPECT_EQ(Folder() + "/@_0001.wqd", out->GetPath());

    // Takes the whole range from 0001 to 9999. The two files already there are inside it and are
    // merely emptied, so the folder then holds exactly 9999 files.
    for (int n = 1; n <= 9999; ++n)
        QFile(Folder() + QStringLiteral("/@_%1.wqd").arg(n, 4, 10, QLatin1Char('0'))).open(QIODevice::WriteOnly);
    auto full = Output();
    EXPECT_FALSE(full->Start(QString(), nullptr, &blank, 0));
    EXPECT_TRUE(full->GetErrorText().contains(Folder())) << full->GetErrorText().toStdString();
    // Still the same count: the refused start added no file, not even a temporary one.
    EXPECT_EQ(9999, FilesInFolder().size());
}

// A job that fails while it starts, on a page, or at its end leaves no
// file, temporary or final, and answers false.
TEST_F(PrintJobFile, AFailedJobLeavesNoFile) {
    // Code -2 makes Start ask for the profile's bytes, which is the call that profileFails
    // refuses.
    backend->spaces = {{-2, -2}};
    backend->profileFails = true; // the start fails after the file was made
    auto start = Output();
    EXPECT_FALSE(start->Start(QString(), nullptr, &blank, 1));
    EXPECT_TRUE(FilesInFolder().isEmpty()) << FilesInFolder().join(' ').toStdString();
    // Start has reported the failure by itself; End was not called.
    EXPECT_EQ(1, reports.Count());

    // profileFails stays true for the rest of the test. With no colour space set no profile is
    // asked for, so the later jobs start well.
    backend->spaces.clear();
    auto page = Output();
    ASSERT_TRUE(page->Start(QString(), nullptr, &blank, 2));
    // A good page first, so that the failing one hits a job that already has content to throw
    // away.
    ASSERT_TRUE(page->PrintPage(Page(4, 6).get(), 1, 0));
    auto empty = std::make_shared<ReadyPrintable>(&document, std::make_shared<ReadyPage>(&document, 4, 6, false, false),
                                                  QStringLiteral("empty"));
    EXPECT_FALSE(page->PrintPage(empty.get(), 1, 1));
    EXPECT_FALSE(page->End(false));
    EXPECT_TRUE(FilesInFolder().isEmpty());

    auto zero = Output();
    ASSERT_TRUE(zero->Start(QString(), nullptr, &blank, 1));
    // The picture exists, one pixel wide, so it is the width of 0 that fails the page.
    EXPECT_FALSE(zero->PrintPage(Page(0, 6).get(), 1, 0));
    EXPECT_FALSE(zero->End(false));

    // Pages are packed and stored while the next ones are drawn: a failure
    // there still fails the job, whether the page is the last, or followed
    // by more pages than wait to be stored.
    for (const int pages : {1, 2, CPrintToScript::kPagesWaitingToBeStored + 3}) {
        auto unsavable = Page(4, 6);
        unsavable->Page().SetFinalImage(std::make_shared<UnsavableGraphic>());
        auto late = Output();
        ASSERT_TRUE(late->Start(QString(), nullptr, &blank, pages));
        // Not asserted: the picture is stored while the job goes on, so the failure may show in
        // this call, in a later page or at End.
        bool printed = late->PrintPage(unsavable.get(), 1, 0);
        for (int i = 1; i < pages && printed; ++i)
            printed = late->PrintPage(Page(4, 6).get(), 1, i);
        // With this many pages some call has to find the queue full and learn of the failure.
        // Shorter jobs may hear of it at End at the earliest.
        if (pages > CPrintToScript::kPagesWaitingToBeStored + 1) {
            EXPECT_FALSE(printed) << "the failure stops the run before its end";
        }
        const bool kept = late->End(printed);
        // One of the two must be false, whichever came to know of the failure. With one page, for
        // example, PrintPage may answer true, and then End has to answer false.
        EXPECT_FALSE(printed && kept) << pages;
        EXPECT_TRUE(FilesInFolder().isEmpty()) << pages;
    }

    auto dropped = Output();
    ASSERT_TRUE(dropped->Start(QString(), nullptr, &blank, 1));
    ASSERT_TRUE(dropped->PrintPage(Page(4, 6).get(), 1, 0));
    // Destroying the back end must clean up just as End(false) does.
    dropped.reset(); // never ended
    EXPECT_TRUE(FilesInFolder().isEmpty());

    // The name is taken while the job runs: the job fails at its end, the
    // other file stays as it was.
    auto late = Output();
    ASSERT_TRUE(late->Start(QString(), nullptr, &blank, 1));
    ASSERT_TRUE(late->PrintPage(Page(4, 6).get(), 1, 0));
    {
        // The final name is free while the job runs, so it can be taken here. The inner scope
        // closes the file, which writes "other" to disk before End looks at it.
        QFile other(late->GetPath());
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("other");
    }
    // Earlier failures in this test have left their reports; without this the count below would
    // include them.
    reports.Clear();
    EXPECT_FALSE(late->End(true));
    EXPECT_EQ(1, reports.Count());
    // The one file left is the other one, so the job's temporary file is gone as well.
    EXPECT_EQ(QStringList{QFileInfo(late->GetPath()).fileName()}, FilesInFolder());
    QFile other(late->GetPath());
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("other"), other.readAll());
}

// With the cutter on, the batch header page is page record 0 and every
// order adds its record.
TEST_F(PrintJobFile, CutterRecordsOfTwoOrders) {
    CPrint::Instance().PrintCutter = true;
    // The template for an order's lines: @name is filled from the order's info source and the tabs
    // are kept.
    Write({{"Print/Cutter/SCR/Lines", QStringLiteral("@name\t\t\t")}});
    auto out = Output();
    ASSERT_TRUE(out->Start(QString(), nullptr, &blank, 5));
    OrderLines first(QStringLiteral("Smith, Ann")), second(QStringLiteral("Jones\r\nBob"));
    // Must come before the order's pages, since the order records the next free page record as its
    // first page.
    ASSERT_TRUE(out->BeginOrder(&first));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(out->PrintPage(Page(4, 6).get(), 1, i));
    ASSERT_TRUE(out->BeginOrder(&second));
    // The index starts again at 0 for the second order. Its first page is still record 4, so
    // records are counted over the whole job and not taken from this index.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(out->PrintPage(Page(4, 6).get(), 1, i));
    ASSERT_TRUE(out->End(true));

    const QJsonObject file = ReadJobFile(out->GetPath());
    const QJsonObject header = file["header"].toObject();
    // One header page, three pages and two pages. Start was told 5, so the header page is added on
    // top of the announced number.
    EXPECT_EQ(6, header["page_count"].toInt());
    EXPECT_EQ("Cutter batch 32767", header["pages"].toArray()[0].toObject()["caption"].toString());
    const QJsonObject cutter = file["cutter"].toObject();
    EXPECT_EQ("SCR", cutter["name"].toString());
    EXPECT_EQ(QStringLiteral("other-side=0|header-width=5|path=|batch=32767"), cutter["description"].toString());
    EXPECT_EQ(2, cutter["order_count"].toInt());
    const QJsonArray orders = cutter["orders"].toArray();
    ASSERT_EQ(2, orders.size());
    EXPECT_EQ(1, orders[0].toObject()["first_page"].toInt());
    // The order's running number and a tab come before the template's text. The comma in the name
    // is replaced by "_" and the space stays.
    EXPECT_EQ("1\tSmith_ Ann\t\t\t", orders[0].toObject()["lines"].toString());
    // Record 0 is the header page and 1 to 3 belong to the first order.
    EXPECT_EQ(4, orders[1].toObject()["first_page"].toInt());
    // Carriage return and line feed are replaced one by one, hence two underscores. A line break
    // left in the name would split the order's line.
    EXPECT_EQ("2\tJones__Bob\t\t\t", orders[1].toObject()["lines"].toString());
}
