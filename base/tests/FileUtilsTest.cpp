/*
 * Tests the file helpers against a real file system, mostly inside a QTemporaryDir that cleans up
 * after itself. Paths come with either kind of slash, and a drive letter that is not mapped must
 * fail. Modes, devices and process ids are read through POSIX calls, as the rules about private
 * temporary files and left-over folders depend on them. The last group moves a file on to a full
 * disk and checks the error reported; it is skipped where no such disk or no second file system
 * can be had.
 */
#include "base/FileUtils.h"
#include "base/PathUtils.h"
#include "platform/Leftovers.h"
#include "tests/support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Creates an empty file, or empties one that exists. A failed assertion leaves only this helper,
// and the calling test goes on.
void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Uses lstat so that a symbolic link shows up as a link and not as the file it points to. Gives 0,
// along with a test failure, when the path cannot be read.
mode_t ModeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode;
}

// Follows links, and gives 0 when the path cannot be read.
dev_t DeviceOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : 0;
}

} // namespace

TEST(FileUtilsTest, CreateFolderPathMakesEveryMissingFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both slashes separate and the one at the end adds nothing: this makes a, a/b and a/b/c.
    EXPECT_TRUE(CreateFolderPath(dir.path() + QStringLiteral("/a\\b/c/")));
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral("/a/b/c")).isDir());
    EXPECT_TRUE(CreateFolderPath(dir.path() + QStringLiteral("/a/b"))); // already there

    // A file in the way stops the walk; the folders before it stay.
    Touch(dir.path() + QStringLiteral("/x"));
    EXPECT_FALSE(CreateFolderPath(dir.path() + QStringLiteral("/x/y")));

    EXPECT_FALSE(CreateFolderPath(QStringLiteral("Q:\\unmapped\\folder")));
}

TEST(FileUtilsTest, ExeFolderHasNoTrailingSeparator) {
    const QString folder = GetExeFolder();
    EXPECT_FALSE(folder.isEmpty());
    EXPECT_FALSE(folder.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(FileUtilsTest, MakeFullPathResolvesDots) {
    QString path = QStringLiteral("/srv/a/../b/./c");
    EXPECT_TRUE(MakeFullPath(path));
    EXPECT_EQ(path, QStringLiteral("/srv/b/c"));

    path = QStringLiteral("rel\\x");
    EXPECT_TRUE(MakeFullPath(path));
    // A relative path is taken from the current folder, with its backslash turned round.
    EXPECT_EQ(path, QDir::currentPath() + QStringLiteral("/rel/x"));

    path = QStringLiteral("Q:\\unmapped");
    EXPECT_FALSE(MakeFullPath(path));
    // On failure the caller's path is left as it was.
    EXPECT_EQ(path, QStringLiteral("Q:\\unmapped"));
}

TEST(FileUtilsTest, TemporaryFilesArePrivateAndCreatedExclusively) {
    const QString folder = GetPrivateTempFolder();
    ASSERT_FALSE(folder.isEmpty());
    // The mask 07777 takes in the set-id and sticky bits as well, so only a plain 0700 passes.
    EXPECT_EQ(ModeOf(folder) & 07777, mode_t(0700));
    EXPECT_TRUE(S_ISDIR(ModeOf(folder)));

    QSet<QString> names;
    for (int i = 0; i < 3; ++i) {
        QString name;
        // An empty folder stands for the private one. The name comes back in the last argument.
        ASSERT_TRUE(MakeTempFileName(QString(), QStringLiteral("~qj"), 0, name));
        ASSERT_FALSE(name.isEmpty());
        EXPECT_EQ(GetFolderPart(name), folder);
        EXPECT_TRUE(GetFileName(name).startsWith(QStringLiteral("~qj")));
        const mode_t mode = ModeOf(name);
        EXPECT_TRUE(S_ISREG(mode)); // a real file, not a link
        EXPECT_EQ(mode & 07777, mode_t(0600));
        EXPECT_EQ(QFileInfo(name).size(), 0);
        names.insert(name);
    }
    // The set drops duplicates, so 3 means that three calls with the same prefix gave three
    // different files.
    EXPECT_EQ(names.size(), 3);

    // A named folder is used as given; a prefix cannot point elsewhere.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With the prefix taken literally, "../ICM" would put the file one folder up.
    const QString inDir = MakeTempFileName(dir.path(), QStringLiteral("../ICM"));
    ASSERT_FALSE(inDir.isEmpty());
    EXPECT_EQ(GetFolderPart(inDir), dir.path());

    // A folder that cannot hold the file: true, but no name.
    QString name = QStringLiteral("old");
    EXPECT_TRUE(MakeTempFileName(dir.path() + QStringLiteral("/missing"), QStringLiteral("~qj"), 0, name));
    // The return value alone does not tell success: callers must look at the name, which is
    // emptied even if it held something before.
    EXPECT_TRUE(name.isEmpty());
}

// A killed run's private folder stays with what it held; the next run's
// first use removes it, but not the folder of a run still going nor
// anything not named as ours.
TEST(FileUtilsTest, PrivateFoldersOfRunsThatEndedAreRemoved) {
    const QString own = GetFileName(GetPrivateTempFolder());
    EXPECT_TRUE(own.startsWith(QStringLiteral("quenvar-%1.").arg(leftovers::ProcessTag()))) << own.toStdString();

    QTemporaryDir parent;
    // Yields the id of a process that has surely ended. The child leaves through _exit so as not
    // to run the test program's own exit handlers, and waitpid collects it, since an uncollected
    // child still holds its id.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const QDir dir(parent.path());
    const QString stale = QStringLiteral("quenvar-%1.AbC123").arg(ended);
    // Near misses that must stay: this run's own name, a folder of a process still alive, a name
    // without the dot and suffix, and one with a word where the process id belongs.
    const QStringList kept = {own, QStringLiteral("quenvar-%1.XyZ789").arg(::getpid()),
                              QStringLiteral("quenvar-%1").arg(ended), QStringLiteral("quenvar-cups.AbC123")};
    // A folder and a file inside it make sure that the removal goes all the way down.
    ASSERT_TRUE(dir.mkpath(stale + QStringLiteral("/inner")));
    Touch(dir.filePath(stale + QStringLiteral("/inner/~qjAbC123.tmp")));
    for (const QString& name : kept)
        ASSERT_TRUE(dir.mkdir(name));

    EXPECT_EQ(RemoveStalePrivateTempFolders(parent.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(stale)));
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
    // The same clean-up on the real temporary folder, where this run's own folder lies.
    RemoveStalePrivateTempFolders(QDir::tempPath());
    EXPECT_TRUE(QFileInfo::exists(GetPrivateTempFolder())) << "this run's own folder stays";
}

TEST(FileUtilsTest, FileFinderListsPlainFilesMatchingWithoutCase) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Touch(dir.path() + QStringLiteral("/a.jpg"));
    Touch(dir.path() + QStringLiteral("/B.JPG"));
    Touch(dir.path() + QStringLiteral("/c.png"));
    Touch(dir.path() + QStringLiteral("/.hidden.jpg"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.jpg")));

    // The pattern may follow a backslash.
    FileFinder finder(dir.path() + QStringLiteral("\\*.jpg"));
    QStringList found;
    for (QString name = finder.First(); !name.isEmpty(); name = finder.Next())
        found << name;
    // Sorted because a folder lists its files in no fixed order. Capitals come first, so B.JPG
    // stands before a.jpg.
    found.sort();
    // Two of the five entries remain: c.png does not match, .hidden.jpg is hidden and folder.jpg
    // is a folder.
    EXPECT_EQ(found, (QStringList{QStringLiteral("B.JPG"), QStringLiteral("a.jpg")}));
    // Asking again after the end still gives an empty name.
    EXPECT_EQ(finder.Next(), QString());

    FileFinder none(dir.path() + QStringLiteral("/nothere/*.jpg"));
    EXPECT_EQ(none.First(), QString());
}

TEST(FileUtilsTest, MoveFileWithoutReplacingNeverTakesAnExistingName) {
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("made.pdf"));
    const QString to = dir.filePath(QStringLiteral("4.pdf"));
    Touch(from);
    Touch(to);
    EXPECT_FALSE(MoveFileWithoutReplacing(from, to));
    // The cause is left in errno, so it has to be read before another call can change it.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(QFile::exists(from));
    QFile::remove(to);
    EXPECT_TRUE(MoveFileWithoutReplacing(from, to));
    EXPECT_FALSE(QFile::exists(from));
    EXPECT_TRUE(QFile::exists(to));
}

class MoveToFullDiskTest : public testing::TestWithParam<FullDisk::Kind> {};

// Across file systems the move copies; when the copy fails on a full disk,
// the cause reported is the copy's, not that of the clean-up after it.
TEST_P(MoveToFullDiskTest, ACrossDeviceMoveReportsTheCopysCause) {
    // The parameter chooses how the full disk is made: mounted or injected.
    FullDisk full(GetParam());
    if (!full.IsReady())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // The injected disk is a folder of the temporary folder: the PDF comes
    // from shared memory, another file system, so the move must copy.
    QTemporaryDir source(GetParam() == FullDisk::Kind::Injected ? QStringLiteral("/dev/shm/quenvar-XXXXXX")
                                                                : QDir::tempPath() + QStringLiteral("/quenvar-XXXXXX"));
    // On one file system a rename would do, nothing would be copied, and the full disk would never
    // be felt. Two paths that cannot be read also compare equal and skip the test.
    if (!source.isValid() || DeviceOf(source.path()) == DeviceOf(full.Path()))
        GTEST_SKIP() << "no second file system to move from";
    const QString from = source.filePath(QStringLiteral("made.pdf"));
    QFile made(from);
    // The file needs real content, as an empty one could be copied even to a full disk. The flush
    // makes sure the bytes are written before the move.
    ASSERT_TRUE(made.open(QIODevice::WriteOnly) && made.write(QByteArray(5000, 'p')) == 5000 && made.flush());
    made.close();
    const QString to = QDir(full.Path()).filePath(QStringLiteral("4.pdf"));

    EXPECT_FALSE(MoveFileWithoutReplacing(from, to));
    // Removing the partial copy may set errno again; the value from the failed copy must survive
    // that.
    EXPECT_EQ(errno, ENOSPC) << strerror(errno);
    // No partial file may stay at the target, and the source below must still be there, so the
    // move can be tried again.
    EXPECT_TRUE(full.Entries().isEmpty()) << full.Entries().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QFile::exists(from));
}

INSTANTIATE_TEST_SUITE_P(Disks, MoveToFullDiskTest, testing::Values(FullDisk::Kind::Mounted, FullDisk::Kind::Injected),
                         [](const testing::TestParamInfo<FullDisk::Kind>& info) { return FullDisk::Name(info.param); });
