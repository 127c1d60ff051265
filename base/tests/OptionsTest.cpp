// The options through a real INI profile in a folder of the test's own:
// each key's reading rule, what Save writes (read back by python3's
// configparser, a reader we did not write), and where passwords go.
#include "base/errors/ErrorReport.h"
#include "base/options/Options.h"
#include "base/options/PasswordStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace {

// Gives each test an empty profile folder of its own. The options object is shared by the whole
// process, so it is put back to defaults both before and after a test; otherwise one test's values
// would leak into the next.
class OptionsTest : public testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without
        // its own folder.
        ASSERT_TRUE(m_profile.isValid());
        // The path applies to QSettings objects created from now on, so it has to be set before a
        // test opens the profile or calls Load or Save.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_profile.path());
        GetOptions() = COptions();
    }
    void TearDown() override { GetOptions() = COptions(); }

    // Opens the profile anew on each call. The organisation and application names have to match
    // those the options use, or the tests would look at a different file. A value set through the
    // returned object is written when that object is destroyed.
    static QSettings Profile() {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"),
                         QStringLiteral("Quenvar"));
    }

    // The section "Settings" as python3's configparser reads the file.
    QJsonObject SettingsAsPythonReadsThem() {
        // The parser's defaults would alter the data: interpolation treats percent signs as
        // references, and optionxform turns keys to lower case. Both are switched off so that keys
        // and values arrive as written.
        const QString script = QStringLiteral("import configparser, json, sys\n"
                                              "parser = configparser.ConfigParser(interpolation=None)\n"
                                              "parser.optionxform = str\n"
                                              "parser.read(sys.argv[1], encoding='utf-8')\n"
                                              "print(json.dumps(dict(parser['Settings'])))\n");
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, Profile().fileName()});
        EXPECT_TRUE(python.waitForFinished(30000));
        // A missing Settings section raises an error in the script and shows up here as a non-zero
        // exit code, with python's message.
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
        return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    }

    // Every file below the profile's folder that holds the text.
    QStringList FilesHolding(const QString& text) const {
        QStringList holders;
        // Hidden files and subfolders are included so that a password left in a temporary file is
        // found too.
        QDirIterator files(m_profile.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            // Searches the raw UTF-8 bytes, so the file's format does not matter as long as it
            // stores the text unescaped, as it does the plain ASCII passwords used here.
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
                holders << QFileInfo(file).fileName();
        }
        return holders;
    }

    // Its destructor deletes the folder with all files in it, and each test has its own fixture
    // object.
    QTemporaryDir m_profile;
};

TEST_F(OptionsTest, EachKeyIsReadByItsRule) {
    // One row is one key, its stored text and a check of the loaded result. Unusable text falls
    // back to a value of the key's own: width 0, abc and -3 give 11.0, a filter of 5 or -1 gives
    // 0, a queue of x gives 1. The score threshold is stored in percent, so 75 loads as 0.75.
    const struct {
        const char* key;
        const char* stored;
        std::function<bool(const COptions&)> holds;
    } cases[] = {
            {"ViewSizeWidth", "0", [](const COptions& o) { return o.ViewSizeWidth == 11.0; }},
            {"ViewSizeWidth", "abc", [](const COptions& o) { return o.ViewSizeWidth == 11.0; }},
            {"ViewSizeWidth", "-3", [](const COptions& o) { return o.ViewSizeWidth == 11.0; }},
            {"ViewSizeWidth", "8.5", [](const COptions& o) { return o.ViewSizeWidth == 8.5; }},
            {"OrdersFilter", "5", [](const COptions& o) { return o.OrdersFilter == 0; }},
            {"OrdersFilter", "-1", [](const COptions& o) { return o.OrdersFilter == 0; }},
            {"OrdersFilter", "4", [](const COptions& o) { return o.OrdersFilter == 4; }},
            {"OrdersQueue", "x", [](const COptions& o) { return o.OrdersQueue == 1; }},
            {"ImagesCorrect3", "13", [](const COptions& o) { return o.ImagesCorrect3 == 0; }},
            {"QueueResetCopies", "0", [](const COptions& o) { return !o.QueueResetCopies; }},
            {"PrimaryIsFirst", "true", [](const COptions& o) { return o.PrimaryIsFirst; }},
            {"PrintSectionChar", "~x", [](const COptions& o) { return o.PrintSectionChar == QLatin1Char('~'); }},
            {"FaceCaptureScoreThreshold", "75", [](const COptions& o) { return o.FaceCaptureScoreThreshold == 0.75; }},
            {"DetailsColumns", "3,1;25,1;3,0;x;7,0",
             [](const COptions& o) {
                 // Of the five entries two survive: column 25 and the malformed x are dropped, and
                 // the second entry for column 3 does not override the first, which said true.
                 return o.DetailsColumns == (QMap<int, bool>{{3, true}, {7, false}});
             }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        {
            // The inner scope matters: QSettings writes its pending changes when destroyed, which
            // happens before Load.
            QSettings profile = Profile();
            // Removes the previous row's key, so each row loads a profile with a single key.
            profile.clear();
            profile.setValue(QStringLiteral("Settings/") + QLatin1String(c.key), QString::fromLatin1(c.stored));
        }
        COptions options;
        options.Load();
        EXPECT_TRUE(c.holds(options));
    }
}

TEST_F(OptionsTest, SaveWritesEachKeyByItsRule) {
    COptions& options = GetOptions();
    options.ViewSizeWidth = 8.26;
    // A zero here is not stored, so the next start reads 6 for it, as checked at the end.
    options.ImagesCorrect3 = 0;
    options.SqlHost.clear();
    options.YxoPortalUrl = QStringLiteral("https://portal.example");
    options.DetailsColumns = {{3, true}, {7, false}};
    options.SetImagePreviewSize(COptions::kIndividualImageType, 300);
    options.SetImagePreviewSize(5, 77); // a run-time size: never stored
    options.FileOnNew = true;
    options.GroupBy = 2;
    options.Save();

    const QJsonObject settings = SettingsAsPythonReadsThem();
    EXPECT_EQ(settings.value("ViewSizeWidth").toString(), "8.26");
    EXPECT_EQ(settings.value("ImagesCorrect4").toString(), "1");
    // ImagesCorrect4, which the test left alone, is stored as 1 while the zero of ImagesCorrect3
    // leaves no key.
    EXPECT_FALSE(settings.contains("ImagesCorrect3"));
    // QSettings writes the slash of a nested key as a backslash in an INI file, so
    // Settings/SQL/Host would appear as SQL\Host in the section Settings.
    EXPECT_FALSE(settings.contains("SQL\\Host"));
    EXPECT_EQ(settings.value("SQL\\DbName").toString(), "brevamont");
    EXPECT_EQ(settings.value("YxoPortalUrl").toString(), "https://portal.example");
    EXPECT_EQ(settings.value("DetailsColumns").toString(), "\"3,1;7,0\""); // QSettings quotes , and ;
    EXPECT_EQ(settings.value("ImagePreviewSizeIndividual").toString(), "300");
    EXPECT_FALSE(settings.contains("ImagePreviewSizeGroup"));
    EXPECT_FALSE(settings.contains("FileOnNew"));
    EXPECT_FALSE(settings.contains("GroupBy")); // in its own section
    EXPECT_EQ(Profile().value(QStringLiteral("Queue Statistics/GroupBy")).toInt(), 2);

    // The next start reads the default of a key that was not stored.
    COptions next;
    // Loads into a fresh object, so what it holds can come from nowhere but the file or the
    // defaults.
    next.Load();
    EXPECT_EQ(next.ImagesCorrect3, 6);
    EXPECT_EQ(next.ViewSizeWidth, 8.26);
    EXPECT_EQ(next.GetImagePreviewSize(COptions::kIndividualImageType), 300);
    // The size of type 5 lived in the first object alone and reads as 0 here.
    EXPECT_EQ(next.GetImagePreviewSize(5), 0);
    EXPECT_EQ(next.DetailsColumns, options.DetailsColumns);
}

TEST_F(OptionsTest, PasswordsReachTheDiskOnlyWhenRememberedAndOnlyTheirOwnFile) {
    const QString database = QStringLiteral("db-secret-41");
    const QString portal = QStringLiteral("portal-secret-42");
    COptions& options = GetOptions();
    options.SqlHost = QStringLiteral("db1");
    options.SqlPassword = database;
    options.YxoPortalPassword = portal;

    // Remembering is still off at this point, so this Save must write neither password, although
    // both are set.
    options.Save();
    EXPECT_TRUE(FilesHolding(database).isEmpty());
    EXPECT_TRUE(FilesHolding(portal).isEmpty());

    // An older file, readable by others, is replaced by one of the user's alone.
    const QString storePath = PasswordStore::Program().Path();
    {
        QFile old(storePath);
        // The folder exists by now because the Save above wrote the profile, and the store lies
        // beside it.
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("{}");
        // Sets mode 0644. If Save wrote into the existing file instead of replacing it, these
        // permissions would survive and the check for 0600 would fail.
        old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                           QFileDevice::ReadOther);
    }
    options.RememberPasswords = true;
    options.Save();
    const QString storeName = QFileInfo(storePath).fileName();
    // The list must hold exactly the store's name, so the password is in that file and has not
    // reached the profile as well.
    EXPECT_EQ(FilesHolding(database), QStringList{storeName});
    EXPECT_EQ(FilesHolding(portal), QStringList{storeName});
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(storePath).constData(), &status), 0);
    // The mask strips the file type bits and leaves the permissions; 0600 is read and write for
    // the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // No temporary file is left beside it.
    EXPECT_EQ(QFileInfo(storePath).dir().entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{storeName, QFileInfo(Profile().fileName()).fileName()}));

    COptions next;
    next.Load();
    EXPECT_TRUE(next.RememberPasswords);
    EXPECT_EQ(next.SqlPassword, database);
    EXPECT_EQ(next.YxoPortalPassword, portal);

    // A socket login has no database password: the portal's is kept all the same.
    next.SqlPassword.clear();
    next.Save();
    COptions third;
    third.Load();
    // One empty password must not switch remembering off for the other.
    EXPECT_TRUE(third.RememberPasswords);
    EXPECT_TRUE(third.SqlPassword.isEmpty());
    EXPECT_EQ(third.YxoPortalPassword, portal);

    // Remembering switched off takes them off the disk.
    third.RememberPasswords = false;
    third.Save();
    // The store file itself has to go, not just its contents.
    EXPECT_FALSE(QFile::exists(storePath));
    EXPECT_TRUE(FilesHolding(portal).isEmpty());
}

// Load takes the two old profile keys and turns remembering on by itself, since their presence
// shows that the passwords were being kept. The Save that follows writes them to the store and
// removes them from the profile.
TEST_F(OptionsTest, PasswordsAnEarlierProgramLeftInTheProfileMoveToTheirOwnFile) {
    {
        QSettings profile = Profile();
        profile.setValue(QStringLiteral("Settings/SQL/Password"), QStringLiteral("old-db-7"));
        profile.setValue(QStringLiteral("Settings/YxoPortalPassword"), QStringLiteral("old-portal-8"));
    }
    COptions& options = GetOptions();
    options.Load();
    EXPECT_TRUE(options.RememberPasswords);
    EXPECT_EQ(options.SqlPassword, "old-db-7");
    options.Save();
    // Takes the part after the last slash, because FilesHolding reports bare file names.
    const QString storeName = PasswordStore::Program().Path().section(QLatin1Char('/'), -1);
    EXPECT_EQ(FilesHolding(QStringLiteral("old-db-7")), QStringList{storeName});
    EXPECT_EQ(FilesHolding(QStringLiteral("old-portal-8")), QStringList{storeName});
    EXPECT_FALSE(Profile().contains(QStringLiteral("Settings/SQL/Password")));
}

// Each start saves the connection that worked. When the profile and the
// store hold it already the files stay untouched (same inode: no synced
// rewrite); any difference is still written.
TEST_F(OptionsTest, SavingAnUnchangedConnectionRewritesNothingAndEachChangeIsWritten) {
    // A file that cannot be found gives 0, so a store that disappears counts as changed just like
    // one that was replaced.
    const auto inode = [](const QString& path) {
        struct stat status {};
        return stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : ino_t(0);
    };
    const QString ini = Profile().fileName();
    const QString store = PasswordStore::Program().Path();
    // The two flags say which file SaveConnection must rewrite. Host, user and database name
    // belong to the profile, password and remembering to the store. In the last row the store is
    // already right and just the old key has to leave the profile.
    const struct {
        const char* change;
        std::function<void(COptions&)> apply;
        bool profileWritten;
        bool storeWritten;
    } cases[] = {
            {"nothing", [](COptions&) {}, false, false},
            {"host", [](COptions& o) { o.SqlHost = QStringLiteral("db2:3307"); }, true, false},
            {"user", [](COptions& o) { o.SqlUsername = QStringLiteral("night"); }, true, false},
            {"database emptied", [](COptions& o) { o.SqlDbName.clear(); }, true, false},
            {"password", [](COptions& o) { o.SqlPassword = QStringLiteral("pw-2"); }, false, true},
            {"remembering off", [](COptions& o) { o.RememberPasswords = false; }, false, true},
            {"an earlier program's password key",
             [](COptions&) { Profile().setValue(QStringLiteral("Settings/SQL/Password"), QStringLiteral("old")); },
             true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        COptions options;
        options.SqlHost = QStringLiteral("db1, east"); // a comma: stored quoted
        options.SqlUsername = QStringLiteral("lab");
        options.SqlDbName = QStringLiteral("prod");
        options.SqlPassword = QStringLiteral("pw-1");
        options.RememberPasswords = true;
        // A full Save brings both files to the same state for each row, so the change applied next
        // is the sole difference SaveConnection can find.
        options.Save();
        c.apply(options);

        // Taken after the change, which may itself write the profile: a
        // rewrite's temporary file is made while the file it replaces still
        // holds its inode, so only then does a new inode mean a rewrite. An
        // inode freed by an earlier write may be handed out again.
        const ino_t iniBefore = inode(ini);
        const ino_t storeBefore = inode(store);
        options.SaveConnection();
        // Compares two booleans: whether the inode changed and whether it should have.
        EXPECT_EQ(inode(ini) != iniBefore, c.profileWritten);
        EXPECT_EQ(inode(store) != storeBefore, c.storeWritten);

        // Untouched files prove little alone; loading again shows that the connection on disk is
        // the one in the options.
        COptions read;
        read.Load();
        EXPECT_EQ(read.SqlHost, options.SqlHost);
        EXPECT_EQ(read.SqlUsername, options.SqlUsername);
        // An emptied database name does not read back empty: the default takes its place.
        EXPECT_EQ(read.SqlDbName, options.SqlDbName.isEmpty() ? QStringLiteral("brevamont") : options.SqlDbName);
        // With remembering off the password stays in the options object but must not come back
        // from disk.
        EXPECT_EQ(read.SqlPassword, options.RememberPasswords ? options.SqlPassword : QString());
        EXPECT_FALSE(Profile().contains(QStringLiteral("Settings/SQL/Password")));
    }
}

TEST_F(OptionsTest, AStoreThatCannotBeWrittenIsReportedAndKeepsNothing) {
    ScopedReportCapture reports;
    // The store's path runs through a regular file created below, so its folder cannot be made.
    // Unlike a write-protected folder, this also fails for a privileged user.
    PasswordStore store(m_profile.filePath(QStringLiteral("no-such-folder-file/x/passwords.json")));
    // A file where the store's folder should be.
    QFile blocker(m_profile.filePath(QStringLiteral("no-such-folder-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    // The error text must name the file so that the user can act on it, and must not contain the
    // password, since such texts get shown or logged.
    EXPECT_FALSE(store.Write({QStringLiteral("s3cret"), QString()}, error));
    EXPECT_TRUE(error.contains(store.Path()));
    EXPECT_FALSE(error.contains(QStringLiteral("s3cret")));
    // Reading a store that does not exist yields empty passwords, not a failure.
    EXPECT_TRUE(store.Read().IsEmpty());
}

} // namespace
