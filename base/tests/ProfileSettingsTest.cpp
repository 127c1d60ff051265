// The shell's own profile values through a private INI file: the folder
// lists and single folders of "Paths", the saved window placement, and the
// sharpen values in the profile and in their byte form.
#include "base/archive/Archive.h"
#include "base/options/ProfilePaths.h"
#include "base/SearchLists.h"
#include "base/options/SharpenSettings.h"
#include "base/options/WindowPlacement.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ProfileSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_profile.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_profile.path());
    }
    void TearDown() override {
        for (SearchKind kind :
             {SearchKind::Images, SearchKind::Graphics, SearchKind::Backgrounds, SearchKind::Templates})
            SearchLists::SetWorkstationFolders(kind, {});
        SavedPlacement() = WindowPlacement();
    }

    static QSettings Profile() {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"),
                         QStringLiteral("Quenvar"));
    }

    QTemporaryDir m_profile;
};

TEST_F(ProfileSettingsTest, AShorterListLeavesNoPathKeysBeyondItsEnd) {
    {
        QSettings profile = Profile();
        profile.setValue(QStringLiteral("Paths/Designs/Count"), 5);
        for (int i = 1; i <= 5; ++i)
            profile.setValue(QStringLiteral("Paths/Designs/Path%1").arg(i), QStringLiteral("/t/%1").arg(i));
        profile.setValue(QStringLiteral("Paths/Images/Count"), 2);
        profile.setValue(QStringLiteral("Paths/Images/Path2"), QStringLiteral("/img"));
        profile.setValue(QStringLiteral("Paths/Image Masks"), QStringLiteral("/masks"));
    }
    LoadPaths();
    EXPECT_EQ(SearchLists::WorkstationFolders(SearchKind::Templates).size(), 5);
    EXPECT_EQ(SearchLists::WorkstationFolders(SearchKind::Images), (QStringList{QString(), QStringLiteral("/img")}))
            << "a missing path is an empty entry";
    EXPECT_TRUE(SearchLists::WorkstationFolders(SearchKind::Graphics).isEmpty());
    EXPECT_EQ(SingleFolderPath(SingleFolder::ImageMasks), QStringLiteral("/masks"));
    EXPECT_EQ(SingleFolderPath(SingleFolder::DesignFiles), QString());

    SearchLists::SetWorkstationFolders(SearchKind::Templates, {QStringLiteral("/a"), QStringLiteral("/b")});
    SavePaths();
    QSettings profile = Profile();
    profile.beginGroup(QStringLiteral("Paths/Designs"));
    EXPECT_EQ(profile.childKeys(),
              (QStringList{QStringLiteral("Count"), QStringLiteral("Path1"), QStringLiteral("Path2")}));
    EXPECT_EQ(profile.value(QStringLiteral("Count")).toInt(), 2);
    EXPECT_EQ(profile.value(QStringLiteral("Path2")).toString(), QStringLiteral("/b"));
}

TEST_F(ProfileSettingsTest, OnlyAPlacementOfFortyFourBytesIsTaken) {
    WindowPlacement stored;
    stored.length = WindowPlacement::kBytes;
    stored.showCommand = WindowPlacement::kShowMaximized;
    stored.left = 10;
    stored.bottom = 700;
    SavedPlacement() = stored;
    SaveWindowState();
    SavedPlacement() = WindowPlacement();
    LoadWindowState();
    EXPECT_TRUE(SavedPlacement().IsValid());
    EXPECT_EQ(SavedPlacement().ToBytes(), stored.ToBytes());

    for (int size : {0, 43, 45}) {
        Profile().setValue(QStringLiteral("Window State/MainPlacement"), QByteArray(size, '\x01'));
        SavedPlacement() = stored;
        LoadWindowState();
        EXPECT_FALSE(SavedPlacement().IsValid()) << size << " bytes";
    }
}

TEST_F(ProfileSettingsTest, AKernelOtherThanThreeFiveOrSevenLoadsAsThree) {
    for (const auto& [stored, loaded] : {std::pair{4, 3}, {7, 7}, {5, 5}, {0, 3}}) {
        Profile().setValue(QStringLiteral("Print/Sharpen/Kernel"), stored);
        SharpenSettings values;
        LoadSharpenSettings(QStringLiteral("Print"), values);
        EXPECT_EQ(values.Kernel, loaded) << stored;
    }
}

// The bytes as xxd shows them, so the record is read by another tool than
// the one that wrote it.
QString HexOf(const ArchiveMemory& archive, const QTemporaryDir& dir) {
    const QString path = QDir(dir.path()).filePath(QStringLiteral("sharpen.bin"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(reinterpret_cast<const char*>(archive.Data()), archive.Length());
    file.close();
    QProcess xxd;
    xxd.start(QStringLiteral("xxd"), {QStringLiteral("-p"), path});
    if (!xxd.waitForFinished())
        return {};
    return QString::fromLatin1(xxd.readAllStandardOutput()).trimmed();
}

TEST_F(ProfileSettingsTest, SharpenValuesByteFormRoundTripsAndRefusesOtherVersions) {
    ArchiveMemory archive;
    WriteSharpenValues(archive, SharpenSettings{true, 5, 50});
    EXPECT_EQ(HexOf(archive, m_profile), QStringLiteral("2a00010105003200"));
    archive.Seek(0, 0);
    SharpenSettings read;
    ReadSharpenValues(archive, read);
    EXPECT_TRUE(read.On);
    EXPECT_EQ(read.Kernel, 5);
    EXPECT_EQ(read.Strength, 50);

    const auto readBytes = [](std::string bytes) {
        ArchiveMemory data(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        SharpenSettings values;
        ReadSharpenValues(data, values);
    };
    EXPECT_THROW(readBytes(std::string("\x2a\x00\x02\x01\x05\x00\x32\x00", 8)), Archive::BadSchema);
    EXPECT_THROW(readBytes(std::string("\x2b\x00\x01\x01\x05\x00\x32\x00", 8)), Archive::BadSchema);
    EXPECT_THROW(readBytes(std::string("\x2a\x00\x01\x01\x05\x00\x32", 7)), Archive::EndOfFile);
    EXPECT_THROW(readBytes(std::string()), Archive::EndOfFile);
}

} // namespace
