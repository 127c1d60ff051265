/*
 * Checks that a file is written, moved or copied whole or not at all: a success leaves the new
 * content, a failure leaves the target as it was. The tests work in fresh temporary folders and
 * compare the target's bytes, the folder's listing, and errno with the failure text. Failures come
 * from an injected step, a full disk or /dev/full. The permission tests also set the umask, which
 * belongs to the whole process, so they put the former one back.
 */
#include "platform/WholeFile.h"
#include "tests/support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

// A missing or unreadable file reads as empty, so a match with non-empty bytes also proves that
// the file is there.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden and system entries count too, so a leftover temporary with a leading dot would show.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Arms a failure for one scope. The destructor disarms it even when an assertion leaves the scope
// early, so no later write meets it.
class Injected {
public:
    Injected(WholeFile::Step step, int error) { WholeFile::InjectFailure(step, error); }
    ~Injected() { WholeFile::ClearInjectedFailure(); }
};

} // namespace

TEST(WholeFileTest, CommitReplacesTheTargetWholeAndLeavesNothingElse) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.jpg"));
    ASSERT_TRUE(WholeFile::Write(path, "old"));
    WholeFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("new "), 4);
    EXPECT_EQ(Read(path), QByteArray("old")) << "the target changes only at the commit";
    ASSERT_EQ(file.write("bytes"), 5);
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Read(path), QByteArray("new bytes"));
    // A single entry shows that the commit left no temporary beside the target.
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("page.jpg")});
}

TEST(WholeFileTest, AFileDroppedWithoutCommitLeavesNoTrace) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.jpg"));
    {
        // The block ends the object's life before the folder is listed. The target never existed,
        // so the folder must be wholly empty.
        WholeFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("half"), 4);
    }
    EXPECT_TRUE(Entries(dir.path()).isEmpty());
}

// Each step that can fail on a full or failing disk: the target keeps its old
// content, no temporary file stays, and the cause is the step's own.
TEST(WholeFileTest, AFailureAtAnyStepLeavesTheTargetAsItWas) {
    // Each step has an error code of its own, so a cause taken from another step would not match.
    const struct {
        WholeFile::Step step;
        int error;
    } cases[] = {
            {WholeFile::Step::Create, EACCES}, {WholeFile::Step::Write, ENOSPC}, {WholeFile::Step::Sync, EIO},
            {WholeFile::Step::Close, EDQUOT},  {WholeFile::Step::Rename, EXDEV},
    };
    for (const auto& c : cases) {
        // All cases share the same assertion lines; the trace tells which step failed.
        SCOPED_TRACE(static_cast<int>(c.step));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cutter.txt"));
        ASSERT_TRUE(WholeFile::Write(path, "old"));
        QString failure;
        {
            // The failure is armed only after the old content is written, and disarmed before the
            // target is read and the folder listed.
            Injected injected(c.step, c.error);
            EXPECT_FALSE(WholeFile::Write(path, "new", &failure));
            // Read straight after the write, so errno must survive whatever cleaning up the failed
            // write does.
            EXPECT_EQ(errno, c.error);
        }
        // Built with strerror from the same code, so the expected text follows the system's own
        // wording, such as "No space left on device" for ENOSPC.
        EXPECT_EQ(failure, QStringLiteral("Cannot write %1: %2").arg(path, QString::fromLocal8Bit(strerror(c.error))));
        EXPECT_EQ(Read(path), QByteArray("old"));
        EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("cutter.txt")});
    }
}

TEST(WholeFileTest, KeepExistingRefusesATakenName) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("4.pdf"));
    // The name is still free here, so KeepExisting lets the first write through; only the second
    // one finds it taken.
    ASSERT_TRUE(WholeFile::Write(path, "first", nullptr, WholeFile::Placing::KeepExisting));
    EXPECT_FALSE(WholeFile::Write(path, "second", nullptr, WholeFile::Placing::KeepExisting));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(Read(path), QByteArray("first"));
    // The refused write must not leave a temporary behind either.
    EXPECT_EQ(Entries(dir.path()).size(), 1);
}

TEST(WholeFileTest, ANewFileGetsTheUsualPermissionsAndAReplacedOneKeepsItsOwn) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hot.jpg"));
    // A fixed mask makes the expected mode independent of the environment: 0666 without 022 is
    // 0644.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(WholeFile::Write(path, "x"));
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask 0777 drops the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0644u) << "a printer's spooler under another account reads it";

    // Under a mask of 022 a new file would get 0644, so 0600 after the second write comes from the
    // file it replaced.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    ASSERT_TRUE(WholeFile::Write(path, "y"));
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "a replaced file keeps its permissions";
}

// A file made private elsewhere (a temporary of mode 0600) and moved in is
// an output like any written one.
TEST(WholeFileTest, AMovedFileGetsTheModeAWrittenOneWould) {
    QTemporaryDir dir;
    // A failed stat gives 0, which equals none of the modes expected below.
    const auto modeOf = [](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : 0u;
    };
    // The chmod makes the file private whatever the mask in force. The checks are EXPECT because
    // ASSERT needs a function that returns void.
    const auto privateFile = [&](const QString& name) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(WholeFile::Write(path, "pdf"));
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
        return path;
    };
    // The expected modes are 0644 for 022, 0600 for 077 and 0664 for 002.
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
        SCOPED_TRACE(mask);
        // The mask is printed in decimal, giving 18.pdf, 63.pdf and 2.pdf: a free name in each
        // round, as KeepExisting requires.
        const QString target = dir.filePath(QStringLiteral("%1.pdf").arg(mask));
        // The former mask returns before the assertion on the result, so a failed move cannot
        // leave the changed one in force.
        const mode_t old = ::umask(mask);
        const bool moved = WholeFile::Move(privateFile(QStringLiteral("~qj.tmp")), target, nullptr,
                                           WholeFile::Placing::KeepExisting);
        ::umask(old);
        ASSERT_TRUE(moved);
        EXPECT_EQ(modeOf(target), 0666 & ~mask);
    }
    const QString replaced = dir.filePath(QStringLiteral("kept.pdf"));
    ASSERT_TRUE(WholeFile::Write(replaced, "old"));
    // 0640 is neither the source's 0600 nor a mode that the three masks above give, so it can be
    // told apart from both.
    ASSERT_EQ(::chmod(QFile::encodeName(replaced).constData(), 0640), 0);
    ASSERT_TRUE(WholeFile::Move(privateFile(QStringLiteral("~qj.tmp")), replaced));
    EXPECT_EQ(modeOf(replaced), 0640u) << "a replaced file keeps its permissions";
}

class WholeFileFullDiskTest : public testing::TestWithParam<FullDisk::Kind> {};

// A file smaller than any buffer fails at once on a full disk, the copy of
// a file across file systems too, and the first cause is the one reported.
TEST_P(WholeFileFullDiskTest, WritesAndCopiesFailWithTheSystemsCause) {
    // The source lies in a folder of its own and is written before the full disk is set up, so
    // only the target can run out of space.
    QTemporaryDir source;
    const QString from = source.filePath(QStringLiteral("made.pdf"));
    ASSERT_TRUE(WholeFile::Write(from, QByteArray(100, 'p')));

    FullDisk full(GetParam());
    // Where mounting is not possible the case is skipped, not failed.
    if (!full.IsReady())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString target = QDir(full.Path()).filePath(QStringLiteral("4.pdf"));
    const QString cause = QString::fromLocal8Bit(strerror(ENOSPC));

    QString failure;
    EXPECT_FALSE(WholeFile::Write(target, QByteArray(100, 'x'), &failure));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(failure, QStringLiteral("Cannot write %1: %2").arg(target, cause));
    // A failed copy names the target, not the source, because it is the writing that failed.
    EXPECT_FALSE(WholeFile::Copy(from, target, &failure));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(failure, QStringLiteral("Cannot write %1: %2").arg(target, cause));
    EXPECT_TRUE(full.Entries().isEmpty()) << full.Entries().join(QLatin1Char(' ')).toStdString();
    // The source must outlive a copy that failed.
    EXPECT_TRUE(QFile::exists(from));
}

// The last argument names each case after its kind instead of its index.
INSTANTIATE_TEST_SUITE_P(Disks, WholeFileFullDiskTest,
                         testing::Values(FullDisk::Kind::Mounted, FullDisk::Kind::Injected),
                         [](const testing::TestParamInfo<FullDisk::Kind>& info) { return FullDisk::Name(info.param); });

// A link at the target stays a link to the new content; a device there is
// written in place and never replaced by a file.
TEST(WholeFileTest, LinksStayAndDevicesAreWrittenInPlace) {
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.txt"));
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(WholeFile::Write(real, "old"));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(WholeFile::Write(link, "new"));
    // A rename over the link itself would turn it into a plain file and leave real.txt with "old";
    // the two checks rule out both.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Read(real), QByteArray("new"));

    EXPECT_TRUE(WholeFile::Write(QStringLiteral("/dev/null"), "gone"));
    QString failure;
    // On Linux /dev/full answers each write with ENOSPC, which gives a real failure without
    // filling a disk.
    EXPECT_FALSE(WholeFile::Write(QStringLiteral("/dev/full"), "x", &failure));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_TRUE(failure.contains(QStringLiteral("/dev/full"))) << failure.toStdString();
    // Still a character device after the failed write, so no regular file was put in its place.
    struct stat info {};
    ASSERT_EQ(::stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}
