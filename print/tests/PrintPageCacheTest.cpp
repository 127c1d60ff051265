// The page cache: least recently used out at its limit, off at 0, keys
// under their prefix, private 0600 files, all gone at release.
#include "base/FileUtils.h"
#include "print/PrintPageCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Key(char c) {
    return QByteArray(16, c);
}

} // namespace

TEST(PrintPageCache, KeysReadAsGuidTextsAndOrderByTheirWords) {
    const QByteArray key = QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10");
    EXPECT_EQ(PageKeyText(key), QStringLiteral("04030201-0605-0807-090A-0B0C0D0E0F10"));
    // The first word compares as a little-endian 32-bit number, unsigned.
    EXPECT_TRUE(ComparePageKeys(QByteArray::fromHex("ff000000") + QByteArray(12, 0),
                                QByteArray::fromHex("00010000") + QByteArray(12, 0)));
    EXPECT_TRUE(ComparePageKeys(QByteArray(15, 0) + '\x01', QByteArray(15, 0) + '\xff'));
    EXPECT_FALSE(ComparePageKeys(Key(1), Key(1)));
}

TEST(PrintPageCache, TheLeastRecentlyUsedPageGoesFirst) {
    PrintPageCache cache(2);
    const QString a = cache.NewFile(Key('A'));
    const QString b = cache.NewFile(Key('B'));
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_EQ(cache.GetFile(Key('A')), a);
    const QString c = cache.NewFile(Key('C'));
    EXPECT_TRUE(cache.Contains(Key('A')));
    EXPECT_FALSE(cache.Contains(Key('B')));
    EXPECT_TRUE(cache.Contains(Key('C')));
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(b)) << "the evicted page's file is deleted";
    EXPECT_TRUE(QFile::exists(c));
    EXPECT_EQ(cache.Total(), 2);

    // The same key again replaces the older file.
    const QString again = cache.NewFile(Key('C'));
    EXPECT_NE(again, c);
    EXPECT_FALSE(QFile::exists(c));
    EXPECT_EQ(cache.GetFile(Key('C')), again);

    EXPECT_TRUE(cache.Remove(Key('A')));
    EXPECT_FALSE(cache.Remove(Key('A')));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(cache.GetFile(Key('A')).isEmpty());
}

TEST(PrintPageCache, OneKeyUnderTwoPrefixesIsTwoEntries) {
    PrintPageCache cache(10);
    cache.SetKeyPrefix(Key(1));
    const QString first = cache.NewFile(Key('A'));
    cache.SetKeyPrefix(Key(2));
    EXPECT_FALSE(cache.Contains(Key('A')));
    const QString second = cache.NewFile(Key('A'));
    EXPECT_NE(first, second);
    EXPECT_EQ(cache.Total(), 2);
    cache.SetKeyPrefix(Key(1));
    EXPECT_EQ(cache.GetFile(Key('A')), first);
}

// The files are made fresh in the process's private folder, never under a
// name someone else could plant first, and are gone when the cache is
// released.
TEST(PrintPageCache, FilesArePrivateAndGoAtRelease) {
    QTemporaryDir profile;
    QCoreApplication::setOrganizationName(QStringLiteral("Brevamont"));
    QCoreApplication::setApplicationName(QStringLiteral("Quenvar"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, profile.path());

    QSettings().setValue(QStringLiteral("Print/PageCacheSize"), 0);
    PrintPageCache::Release();
    EXPECT_EQ(PrintPageCache::Instance().Limit(), 0);
    const QStringList before = QDir(GetPrivateTempFolder()).entryList(QDir::Files);
    EXPECT_TRUE(PrintPageCache::Instance().NewFile(Key('A')).isEmpty());
    EXPECT_EQ(QDir(GetPrivateTempFolder()).entryList(QDir::Files), before) << "size 0 creates nothing";

    QSettings().remove(QStringLiteral("Print/PageCacheSize"));
    PrintPageCache::Release();
    EXPECT_EQ(PrintPageCache::Instance().Limit(), PrintPageCache::kDefaultLimit);
    const QString file = PrintPageCache::Instance().NewFile(Key('A'));
    ASSERT_FALSE(file.isEmpty());
    const QFileInfo info(file);
    EXPECT_EQ(info.absolutePath(), QFileInfo(GetPrivateTempFolder()).absoluteFilePath());
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("~qj")));
    // Owner, group and others as a mode: 0600 and 0700.
    const auto mode = [](const QFileInfo& i) { return int(i.permissions() & 0x0777); };
    EXPECT_EQ(mode(info), 0x0600);
    EXPECT_EQ(mode(QFileInfo(GetPrivateTempFolder())), 0x0700);

    PrintPageCache::Release();
    EXPECT_FALSE(QFile::exists(file));
}
