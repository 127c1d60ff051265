/*
 * Checks the path helpers on Windows paths as they are stored and on local ones, with both kinds
 * of separator and mixtures of the two. The pure text functions run from tables of input and
 * expected output. Mapping a Windows prefix to a local folder uses a table shared by the whole
 * process, so the tests that replace it save the old one first and put it back at the end. The
 * lookup of existing files runs on a real temporary folder, and the table's storage on a
 * redirected settings folder.
 */
#include "base/PathUtils.h"
#include "tests/support/PrintQString.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Both texts are UTF-8 and are converted when the row is checked.
struct PathCase {
    const char* path;
    const char* expected;
};

// Takes a plain function pointer, so it serves the helpers that turn one path into one text. A
// failing row is reported with its path and the other rows still run.
void CheckTable(QString (*function)(const QString&), std::initializer_list<PathCase> cases) {
    for (const PathCase& c : cases)
        EXPECT_EQ(function(QString::fromUtf8(c.path)), QString::fromUtf8(c.expected)) << c.path;
}

} // namespace

TEST(PathUtilsTest, SplitsStoredWindowsAndLocalPaths) {
    CheckTable(GetFileName, {{"C:\\dir\\photo.jpg", "photo.jpg"},
                             {"/srv/a/b.png", "b.png"},
                             {"C:file", "file"},
                             {"dir\\", "dir\\"}, // the final separator is not searched
                             {"a/b\\c", "c"},
                             {"x:y:z", "y:z"}, // only a leading drive colon separates
                             {"file", "file"},
                             {"", ""}});
    // The separator is cut off along with the name. A final separator does count here, unlike in
    // GetFileName: a\b/ gives a\b. In ab:c the colon is not in the drive position, so there is no
    // folder.
    CheckTable(GetFolderPart,
               {{"C:\\file", "C:"}, {"file", ""}, {"/srv/a/b.png", "/srv/a"}, {"a\\b/", "a\\b"}, {"ab:c", ""}});
    // A dot in a folder name is not an extension, and of several dots in the name the last one
    // decides. Upper and lower case are kept.
    CheckTable(GetFileExtension,
               {{"C:\\dir.x\\file", ""}, {"photo.JPG", ".JPG"}, {"/a/b.tar.gz", ".gz"}, {"noext", ""}});
    CheckTable(
            GetFileBaseName,
            {{"C:\\a.b\\file", "file"}, {"C:\\dir\\photo.jpg", "photo"}, {"photo.tar.gz", "photo.tar"}, {"/x/y", "y"}});
}

TEST(PathUtilsTest, SplitFileNameKeepsTheSeparatorWithThePath) {
    QString path = QStringLiteral("/srv/jobs\\img.jpg");
    QString name;
    // The first argument is both input and output: it shrinks to the folder with its separator, so
    // path and name joined give the original text again.
    SplitFileName(path, name);
    EXPECT_EQ(path, QStringLiteral("/srv/jobs\\"));
    EXPECT_EQ(name, QStringLiteral("img.jpg"));

    path = QStringLiteral("img.jpg");
    SplitFileName(path, name);
    EXPECT_EQ(path, QString());
    EXPECT_EQ(name, QStringLiteral("img.jpg"));
}

TEST(PathUtilsTest, SeparatorsAreWrittenAsSlash) {
    // The empty path stays empty, since a slash added to it would name the root. A backslash at
    // the end already counts as a separator.
    CheckTable(AddTrailingSeparator, {{"", ""}, {"/a", "/a/"}, {"/a/", "/a/"}, {"C:\\a\\", "C:\\a\\"}});
    // One call removes one separator: a// becomes a/.
    CheckTable(RemoveTrailingSeparator, {{"/a/", "/a"}, {"a\\", "a"}, {"a//", "a/"}, {"a", "a"}});

    struct {
        const char* folder;
        const char* name;
        const char* expected;
    } cases[] = {
            {"C:\\dir\\", "\\name", "C:\\dir\\name"},
            {"C:\\dir", "name", "C:\\dir/name"},
            {"C:", "name", "C:name"},
            {"/srv", "/name", "/srv/name"},
            {"/srv/", "name", "/srv/name"},
            {"", "name", "name"},
            {"/srv", "", "/srv"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CombinePath(QString::fromUtf8(c.folder), QString::fromUtf8(c.name)), QString::fromUtf8(c.expected))
                << c.folder << " + " << c.name;
    }
}

TEST(PathUtilsTest, MakeValidFileNameReplacesAndRefusesClimbing) {
    // Each forbidden character becomes one underscore, so nine of them give nine. Two dots in a
    // row are not repaired but refuse the whole name, even in a..b, and the caller gets an empty
    // text. A single leading dot is allowed.
    CheckTable(MakeValidFileName, {{"a:b?c", "a_b_c"},
                                   {"\"\\/:|><?*", "_________"},
                                   {"Smith, Anna", "Smith, Anna"},
                                   {"..", ""},
                                   {"../../etc/passwd", ""},
                                   {"a..b", ""},
                                   {".", ""},
                                   {".hidden", ".hidden"}});
}

TEST(PathUtilsTest, AbsolutePathsIncludeStoredWindowsForms) {
    // A letter and a colon are enough for the Windows form, with or without a separator behind
    // them; a digit before the colon is not a drive. Each row of the Windows form is also
    // absolute.
    struct {
        const char* path;
        bool absolute;
        bool windows;
    } cases[] = {
            {"/srv/x", true, false},
            {"P:\\jobs", true, true},
            {"p:/jobs", true, true},
            {"C:name", true, true},
            {"\\\\server\\share\\a", true, true},
            {"jobs\\a", false, false},
            {"", false, false},
            {"1:\\x", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsAbsolutePath(QString::fromUtf8(c.path)), c.absolute) << c.path;
        EXPECT_EQ(IsWindowsAbsolutePath(QString::fromUtf8(c.path)), c.windows) << c.path;
    }
}

TEST(PathUtilsTest, WindowsPrefixesMapThroughTheTable) {
    const QList<PathPrefix> saved = GetPathPrefixMap();
    // The prefixes mix separators and final slashes on purpose, as the match must not depend on
    // them. The deeper share comes after the shorter one, so a search that took the first hit
    // would pick the wrong target.
    SetPathPrefixMap({{QStringLiteral("P:\\"), QStringLiteral("/srv/photos/")},
                      {QStringLiteral("\\\\lab\\share"), QStringLiteral("/mnt/lab")},
                      {QStringLiteral("//lab/share/deep"), QStringLiteral("/mnt/deep")}});
    // Letter case in the prefix is ignored, but the rest of the path keeps its own. A Windows path
    // without a mapping gives an empty text, while relative and local paths just get their
    // backslashes turned.
    CheckTable(ToLocalPath, {{"P:\\jobs\\a.jpg", "/srv/photos/jobs/a.jpg"},
                             {"p:/jobs/a.jpg", "/srv/photos/jobs/a.jpg"},
                             {"P:", "/srv/photos/"},
                             {"\\\\LAB\\Share\\x\\y.png", "/mnt/lab/x/y.png"},
                             {"\\\\lab\\share\\deep\\z", "/mnt/deep/z"}, // longest prefix
                             {"\\\\lab\\shared\\z", ""},                 // a share ends at a separator
                             {"Q:\\jobs\\a.jpg", ""},                    // unmapped: not found
                             {"jobs\\a.jpg", "jobs/a.jpg"},
                             {"/srv/x\\y", "/srv/x/y"}});
    SetPathPrefixMap(saved);
}

TEST(PathUtilsTest, ResolveExistingPathMatchesCaseInsensitivelyPerComponent) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Job 1/Images")));
    QFile file(dir.path() + QStringLiteral("/Job 1/Images/IMG_0001.JPG"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A second file whose name differs in case alone, so the test needs a case-sensitive file
    // system.
    QFile exact(dir.path() + QStringLiteral("/Job 1/Images/img_0001.jpg"));
    ASSERT_TRUE(exact.open(QIODevice::WriteOnly));
    exact.close();

    const QString root = dir.path();
    // Img_0001.Jpg equals neither file exactly and matches both when case is ignored; the expected
    // one is the first in byte order.
    EXPECT_EQ(ResolveExistingPath(root + QStringLiteral("/job 1/images/Img_0001.Jpg")),
              root + QStringLiteral("/Job 1/Images/IMG_0001.JPG"));
    // The exact name wins over a case-insensitive one.
    EXPECT_EQ(ResolveExistingPath(root + QStringLiteral("/JOB 1\\IMAGES\\img_0001.jpg")),
              root + QStringLiteral("/Job 1/Images/img_0001.jpg"));
    EXPECT_EQ(ResolveExistingPath(root + QStringLiteral("/Job 1/Images/missing.jpg")), QString());

    const QList<PathPrefix> saved = GetPathPrefixMap();
    SetPathPrefixMap({{QStringLiteral("P:"), root}});
    // The prefix is mapped first, then each component below the target is matched without regard
    // to case.
    EXPECT_EQ(ResolveExistingPath(QStringLiteral("p:\\JOB 1\\images\\img_0001.JPG")),
              root + QStringLiteral("/Job 1/Images/IMG_0001.JPG"));
    EXPECT_EQ(ResolveExistingPath(QStringLiteral("Q:\\Job 1")), QString());
    SetPathPrefixMap(saved);
}

TEST(PathUtilsTest, PrefixTableIsKeptInTheSettings) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // Redirected before anything is saved, so the test does not write to the user's real settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    const QList<PathPrefix> saved = GetPathPrefixMap();

    SavePathPrefixMap({{QStringLiteral("P:"), QStringLiteral("/srv/photos")},
                       {QStringLiteral("\\\\lab\\share"), QStringLiteral("/mnt/lab")}});
    // Empties the table in memory, so the entries found after the reload must have come from the
    // settings.
    SetPathPrefixMap({});
    ReloadPathPrefixMap();
    const QList<PathPrefix> map = GetPathPrefixMap();
    // ASSERT, because at() below needs both entries to exist.
    ASSERT_EQ(map.size(), 2);
    EXPECT_EQ(map.at(0).prefix, QStringLiteral("P:"));
    EXPECT_EQ(map.at(1).prefix, QStringLiteral("\\\\lab\\share"));
    EXPECT_EQ(map.at(1).target, QStringLiteral("/mnt/lab"));
    // The reloaded table is also the one that the mapping uses.
    EXPECT_EQ(ToLocalPath(QStringLiteral("\\\\lab\\share\\a")), QStringLiteral("/mnt/lab/a"));

    SetPathPrefixMap(saved);
    // QSettings offers no way to ask for the former path, so the usual folder for user settings is
    // set again.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}
