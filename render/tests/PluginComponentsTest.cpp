// Printer plug-ins: the test plug-in listed by its metadata, its text read
// and set, its settings kept under the class id it reports (not the one it
// is registered under) and read back; a link leading out of the folder is
// never loaded.
#include "render/PluginComponents.h"

#include "SettingsFixture.h"
#include "render/colour/ProgramProfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kFolder = QStringLiteral(QUENVAR_TEST_PLUGIN_FOLDER);
const QUuid kRegistered("{3C9D2B71-0E4A-4F6B-A5D8-2B7C19E0F4A6}");
const QString kReportedSection = QStringLiteral("Print\\BmpDump\\{6A1F0C2E-9B3D-4E57-8C21-5D0E7B4A9F13}");

void UseFolder(const QString& folder) {
    ProgramProfile(QStringLiteral("Print\\BmpDump")).settings().setValue(QStringLiteral("PluginFolder"), folder);
}

class PluginComponentsTest : public SettingsFixture {};

TEST_F(PluginComponentsTest, ListedByNameWithTextAndSettingsUnderTheReportedClassId) {
    UseFolder(kFolder);
    const QList<ComComponent> listed = ListPluginComponents();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].name, QStringLiteral("Test Photo Printer"));
    EXPECT_EQ(listed[0].progId, QStringLiteral("QuenvarTest.BmpDump.1"));
    EXPECT_EQ(listed[0].classId, kRegistered);

    ComComponent component;
    component.Load(kRegistered);
    EXPECT_TRUE(component.filled);
    EXPECT_EQ(component.name, QStringLiteral("Test Photo Printer"));
    EXPECT_EQ(component.GetStringProperty(), QString());

    component.PutStringProperty(QStringLiteral("Lab 3"));
    component.PutStringProperty(QStringLiteral("Lab 4")); // the same key again
    ProgramProfile reported(kReportedSection);
    EXPECT_EQ(reported.settings().value(QStringLiteral("Text")).toString(), QStringLiteral("Lab 4"));
    EXPECT_EQ(reported.settings().value(QStringLiteral("Copies")).toUInt(), 3u);
    EXPECT_TRUE(ProgramProfile(QStringLiteral("Print\\BmpDump\\") + kRegistered.toString().toUpper())
                        .settings()
                        .allKeys()
                        .isEmpty());

    // Read back from the profile, not from the plug-in's memory.
    reported.settings().setValue(QStringLiteral("Text"), QStringLiteral("Edited elsewhere"));
    reported.settings().sync();
    EXPECT_EQ(component.GetStringProperty(), QStringLiteral("Edited elsewhere"));

    ComComponent unknown;
    unknown.Load(QUuid("{00000000-0000-0000-0000-000000000001}"));
    EXPECT_TRUE(unknown.filled);
    EXPECT_TRUE(unknown.name.isEmpty() && unknown.progId.isEmpty());
    EXPECT_EQ(unknown.GetStringProperty(), QString());
    EXPECT_FALSE(PersistComponentSettings(BmpDumpSection(), nullptr, true));
}

TEST_F(PluginComponentsTest, ALinkLeadingOutOfTheFolderIsNeverLoaded) {
    const QStringList files = QDir(kFolder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QTemporaryDir other;
    ASSERT_TRUE(QFile::link(QDir(kFolder).filePath(files[0]), other.filePath(files[0])));
    UseFolder(other.path());
    EXPECT_TRUE(ListPluginComponents().isEmpty());
    ComComponent component;
    component.Load(kRegistered);
    EXPECT_TRUE(component.path.isEmpty());
    component.path = other.filePath(files[0]);
    component.classId = kRegistered;
    EXPECT_EQ(CreatePluginObject(component), nullptr);
}

// A folder given relatively (never resolved against the working directory,
// even when the plug-in lies there), a folder or a file others may write to:
// nothing is listed or loaded, and loading says why.
TEST_F(PluginComponentsTest, UntrustedFoldersAndFilesAreNeverLoaded) {
    const QString file = QDir(kFolder).entryList(QDir::Files)[0];
    QTemporaryDir copy;
    ASSERT_TRUE(QFile::copy(QDir(kFolder).filePath(file), copy.filePath(file)));
    UseFolder(copy.path());
    ASSERT_EQ(ListPluginComponents().size(), 1);
    const ComComponent listed = ListPluginComponents()[0];

    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(copy.path()));
    UseFolder(QStringLiteral("."));
    EXPECT_TRUE(ListPluginComponents().isEmpty());
    QString error;
    EXPECT_EQ(CreatePluginObject(listed, &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("not an absolute path"))) << error.toStdString();
    QDir::setCurrent(working);

    UseFolder(copy.path());
    const auto mode = QFile::permissions(copy.path());
    ASSERT_TRUE(QFile::setPermissions(copy.path(), mode | QFileDevice::WriteGroup));
    EXPECT_TRUE(ListPluginComponents().isEmpty());
    EXPECT_EQ(CreatePluginObject(listed, &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("may be changed by other users"))) << error.toStdString();
    ASSERT_TRUE(QFile::setPermissions(copy.path(), mode));

    const QString library = copy.filePath(file);
    ASSERT_TRUE(QFile::setPermissions(library, QFile::permissions(library) | QFileDevice::WriteOther));
    EXPECT_TRUE(ListPluginComponents().isEmpty());
    EXPECT_EQ(CreatePluginObject(listed, &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("others"))) << error.toStdString();
}

} // namespace
