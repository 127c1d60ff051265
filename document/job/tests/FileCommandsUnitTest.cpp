// The File commands over a stand-in back-end: update rules, retitling, the
// recent-file list and the version strings.
#include "base/CommandPrompts.h"
#include "document/job/shell/FileCommands.h"
#include "document/job/shell/FrameTitle.h"
#include "document/job/shell/RecentFileList.h"
#include "document/TheDocument.h"
#include "document/job/shell/VersionInfo.h"
#include "document/tests/TestBackend.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace {

// Back-end for the command tests: it notes how often and with which option bits a job was opened,
// and leaves the opening itself to TestBackend. Its title follows jobOpen and is "Spring"
// whichever reference was opened.
class FileBackend : public TestBackend {
public:
    using TestBackend::TestBackend;
    int openCalls = 0;
    bool CanChangeJob() override { return true; }
    QString GetJobTitle() override { return jobOpen ? QStringLiteral("Spring") : QString(); }
    bool OpenJobReference(const QString& reference, int bits) override {
        // Counted before the base call, so an opening that TestBackend refuses would count as
        // well.
        ++openCalls;
        lastBits = bits;
        return TestBackend::OpenJobReference(reference, bits);
    }
    int lastBits = 0;
};

// Joins a document, its back-end and a registered main frame. The member order matters: backend
// has to be constructed before document, which takes it in the initialiser list.
class FileCommandsTest : public ::testing::Test {
protected:
    FileCommandsTest() : backend(std::make_shared<FileBackend>(nullptr, 1)), document(backend) {
        SetFrameBaseTitle(&frame, QStringLiteral("Quenvar: lab"));
        SetMainFrame(&frame);
    }
    // The destructor body runs before the members are destroyed, so the program-wide record lets
    // go of the frame while it still exists and no later test sees it.
    ~FileCommandsTest() override { SetMainFrame(nullptr); }

    QWidget frame;
    std::shared_ptr<FileBackend> backend;
    CTheDocument document;
};

// Asks for the enabled state of each command with and without an open job. Only the back-end's
// jobOpen flag is switched in between, so the document has to consult the back-end at each query.
TEST_F(FileCommandsTest, UpdateRules) {
    struct Case {
        int id;
        bool withJob;
        bool withoutJob;
    };
    // The first flag is the state expected with a job, the second without: New and Open are
    // enabled in both, Close only with a job, and the three save commands in neither.
    const Case cases[] = {
            {ID_FILE_NEW, true, true},
            {ID_FILE_OPEN, true, true},
            {ID_NEW_SQL_JOB, true, true},
            {ID_OPEN_SQL_JOB, true, true},
            {ID_FILE_CLOSE, true, false},
            {ID_FILE_SAVE, false, false},
            {ID_FILE_SAVE_AS, false, false},
            {ID_FILE_CLOSE_COMPACT, false, false},
            {ID_FILE_DELETE, true, false},
            {32828, true, false},
            {32843, true, false},
    };
    for (const Case& c : cases) {
        backend->jobOpen = true;
        EXPECT_EQ(document.Commands().Query(c.id).enabled, c.withJob) << c.id;
        backend->jobOpen = false;
        EXPECT_EQ(document.Commands().Query(c.id).enabled, c.withoutJob) << c.id;
    }
    // Delete is enabled with a job but does nothing.
    backend->jobOpen = true;
    EXPECT_TRUE(document.Commands().Execute(ID_FILE_DELETE));
    EXPECT_TRUE(backend->jobOpen);
    EXPECT_EQ(PromptOf(ID_FILE_CLOSE).statusText, "Close the current job/file");
    EXPECT_EQ(PromptOf(ID_FILE_CLOSE).toolTip, "Close");
}

// The title starts with the job's name in it, so the last check can only hold if closing really
// rewrote it.
TEST_F(FileCommandsTest, CloseLeavesTheBaseTitle) {
    frame.setWindowTitle("Quenvar: lab - Spring");
    EXPECT_TRUE(document.Commands().Execute(ID_FILE_CLOSE));
    EXPECT_EQ(backend->closeCalls, 1);
    EXPECT_EQ(frame.windowTitle(), "Quenvar: lab");
}

// The open job's reference in other letter case counts as the same job: the document is returned
// and nothing is closed or opened. Another reference closes the old job once and opens the new one
// once.
TEST_F(FileCommandsTest, OpenDocumentFileKeepsTheSameJob) {
    backend->jobPathName = "SQL:Spring:ABCD2345";
    EXPECT_EQ(document.OpenDocumentFile("sql:spring:abcd2345"), &document);
    EXPECT_EQ(backend->closeCalls, 0);
    EXPECT_EQ(backend->openCalls, 0);

    EXPECT_EQ(document.OpenDocumentFile("SQL:Autumn:WXYZ2345"), &document);
    EXPECT_EQ(backend->closeCalls, 1);
    EXPECT_EQ(backend->openCalls, 1);
    EXPECT_EQ(backend->lastBits, kDocumentOpenJobBits);
    // Reads "Spring" after opening Autumn because the title comes from the back-end's GetJobTitle,
    // not from the reference.
    EXPECT_EQ(frame.windowTitle(), "Quenvar: lab - Spring");

    // A text that names no job gives a null document.
    EXPECT_EQ(document.OpenDocumentFile("/home/lab/not-a-job.txt"), nullptr);
}

TEST(RecentFileListTest, KeepsFourLatestFirst) {
    QTemporaryDir dir;
    // An INI file in a temporary folder keeps the test away from the user's own list.
    QSettings settings(dir.filePath("recent.ini"), QSettings::IniFormat);
    RecentFileList list(&settings);
    for (const char* entry : {"SQL:A:AAAAAAAA", "SQL:B:BBBBBBBB", "SQL:C:CCCCCCCC", "SQL:D:DDDDDDDD", "SQL:E:EEEEEEEE"})
        list.Add(entry);
    // Five were added, so the first one, A, has dropped out.
    EXPECT_EQ(list.Entries(), QStringList({"SQL:E:EEEEEEEE", "SQL:D:DDDDDDDD", "SQL:C:CCCCCCCC", "SQL:B:BBBBBBBB"}));
    list.Add("SQL:C:CCCCCCCC"); // the third moves up
    EXPECT_EQ(list.Entries(), QStringList({"SQL:C:CCCCCCCC", "SQL:E:EEEEEEEE", "SQL:D:DDDDDDDD", "SQL:B:BBBBBBBB"}));
    list.Add("SQL:C:CCCCCCCc"); // another job's key, not a new spelling of it
    EXPECT_EQ(list.Entries(), QStringList({"SQL:C:CCCCCCCc", "SQL:C:CCCCCCCC", "SQL:E:EEEEEEEE", "SQL:D:DDDDDDDD"}));
    // From c, C, E, D: adding D and then E moves each to the front, giving E, D, c, C. The first
    // notes file pushes C out, and the second spelling takes the place of the first.
    list.Add("SQL:D:DDDDDDDD");
    list.Add("SQL:E:EEEEEEEE");
    list.Add("/home/lab/Notes.TXT");
    list.Add("/home/lab/notes.txt"); // a file name moves, in its new spelling
    EXPECT_EQ(list.Entries(),
              QStringList({"/home/lab/notes.txt", "SQL:E:EEEEEEEE", "SQL:D:DDDDDDDD", "SQL:C:CCCCCCCc"}));

    EXPECT_EQ(settings.value("Recent File List/File1").toString(), "/home/lab/notes.txt");
    EXPECT_EQ(settings.value("Recent File List/File4").toString(), "SQL:C:CCCCCCCc");
    EXPECT_FALSE(settings.contains("Recent File List/File5"));
    // A second list over the same settings loads what the first one saved, in the same order.
    EXPECT_EQ(RecentFileList(&settings).Entries(), list.Entries());
}

// The second case is cut to "SQL:Riverside " (14 characters), three dots and " 2024:RIVER24" (13).
// The third has 22 characters and stays whole, with its "&" doubled.
TEST(RecentFileListTest, MenuTextsShowThirtyCharactersAtMost) {
    const struct {
        int index;
        const char* entry;
        const char* text;
    } cases[] = {
            {0, "SQL:Spring:SPRING23", "&1 SQL:Spring:SPRING23"},
            {3, "SQL:Riverside Elementary Fall 2024:RIVER24", "&4 SQL:Riverside ... 2024:RIVER24"},
            {1, "SQL:Smith & Sons:SMITH", "&2 SQL:Smith && Sons:SMITH"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecentFileMenuText(c.index, QString::fromUtf8(c.entry)), QString::fromUtf8(c.text)) << c.entry;
}

TEST(VersionInfoTest, CompiledInStrings) {
    VersionInfo info;
    EXPECT_TRUE(info.GetString("ProductName").isEmpty()); // not loaded
    // An ASSERT, because the lookups below mean nothing when the load has failed.
    ASSERT_TRUE(info.Load());
    EXPECT_EQ(info.GetString("ProductName"), "Quenvar");
    EXPECT_TRUE(info.GetString("NoSuchEntry").isEmpty());
    EXPECT_FALSE(info.Load("/no/such/file"));
}

} // namespace
