// The key reader over the program's profile and the imaging classes' names.
#include "base/options/RegKeyHandle.h"

#include "imaging/design/Composite.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString ReadValue(const RegKey& root, const QString& key, const QString* name, std::int32_t& result) {
    CRegKeyHandle handle;
    result = handle.Open(root, key);
    QString text = QStringLiteral("untouched");
    if (result == ERROR_SUCCESS)
        result = handle.QueryString(name, text);
    return text;
}

TEST(RegKeyHandle, ClassKeysNameTheImagingClasses) {
    const QString id = pmvImage::Composite::ClassId.toString(QUuid::WithBraces).toLower(); // any case
    const struct {
        QString key;
        std::int32_t result;
        const char* text;
    } cases[] = {
            {QStringLiteral("CLSID\\") + id, ERROR_SUCCESS, "Composite"},
            {QStringLiteral("clsid\\") + id + QStringLiteral("\\ProgID"), ERROR_SUCCESS, "pmvImage.Composite"},
            {QStringLiteral("pmvImage.Composite"), ERROR_SUCCESS, "Composite"},
            {QStringLiteral("CLSID\\{00000000-0000-0000-0000-000000000001}"), ERROR_FILE_NOT_FOUND, "untouched"},
            {QStringLiteral("CLSID\\") + id + QStringLiteral("\\Other"), ERROR_FILE_NOT_FOUND, "untouched"},
            {QStringLiteral("No.Such.Class"), ERROR_FILE_NOT_FOUND, "untouched"},
    };
    for (const auto& c : cases) {
        std::int32_t result = -1;
        EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, c.key, nullptr, result), QString::fromLatin1(c.text))
                << c.key.toStdString();
        EXPECT_EQ(result, c.result) << c.key.toStdString();
    }
    std::int32_t result = -1;
    const QString named = QStringLiteral("Name");
    ReadValue(HKEY_CLASSES_ROOT, QStringLiteral("pmvImage.Composite"), &named, result);
    EXPECT_EQ(result, ERROR_FILE_NOT_FOUND);
}

TEST(RegKeyHandle, ProfileKeysReadTextValuesOnly) {
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    const QString longText(300, QLatin1Char('x'));
    {
        QSettings profile(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"),
                          QStringLiteral("Quenvar"));
        profile.setValue(QStringLiteral("Print/BmpDump/Folder"), QStringLiteral("/srv/dump"));
        profile.setValue(QStringLiteral("Print/BmpDump/Long"), longText);
        profile.setValue(QStringLiteral("Print/BmpDump/Blob"), QByteArray("\x01\x02", 2));
    }
    const QString key = QStringLiteral("Software\\Brevamont\\Quenvar\\print\\BmpDump");
    const struct {
        const char* name;
        std::int32_t result;
        QString text;
    } cases[] = {
            {"Folder", ERROR_SUCCESS, QStringLiteral("/srv/dump")},
            {"folder", ERROR_SUCCESS, QStringLiteral("/srv/dump")},
            {"Long", ERROR_SUCCESS, longText},
            {"Blob", ERROR_INVALID_DATA, QStringLiteral("untouched")},
            {"Missing", ERROR_FILE_NOT_FOUND, QStringLiteral("untouched")},
    };
    for (const auto& c : cases) {
        std::int32_t result = -1;
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, key, &name, result), c.text) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
    }
    // The keys on the way to the profile open; a missing section does not.
    CRegKeyHandle handle;
    EXPECT_EQ(handle.Open(HKEY_CURRENT_USER, QStringLiteral("Software\\Brevamont")), ERROR_SUCCESS);
    EXPECT_EQ(handle.Open(handle.Key(), QStringLiteral("Quenvar\\Print")), ERROR_SUCCESS);
    EXPECT_EQ(handle.Open(HKEY_CURRENT_USER, QStringLiteral("Software\\Other")), ERROR_FILE_NOT_FOUND);
    // A holder whose new open fails holds nothing.
    EXPECT_EQ(handle.Open(HKEY_CURRENT_USER, key), ERROR_SUCCESS);
    EXPECT_EQ(handle.Open(HKEY_CURRENT_USER, key + QStringLiteral("\\Missing")), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(handle.IsOpen());
    QString text = QStringLiteral("kept");
    const QString name = QStringLiteral("Folder");
    EXPECT_EQ(handle.QueryString(&name, text), ERROR_INVALID_HANDLE);
    EXPECT_EQ(text, QStringLiteral("kept"));
}

} // namespace
