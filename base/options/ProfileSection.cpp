/*
 * Wraps QSettings so that callers name a section once and then use bare keys. The constructor
 * enters the section's group, and the later reads, writes and removals apply inside it. Numbers go
 * in as text and are parsed again on reading, with a fallback when that fails. BesideProfile uses
 * the same settings just to learn where the profile lies.
 */
#include "base/options/ProfileSection.h"

#include <QDir>
#include <QFileInfo>
#include <QVariant>

ProfileSection::ProfileSection(const QString& section)
    : m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"), QStringLiteral("Quenvar")) {
    QString group = section;
    // QSettings nests groups by "/", so "Print\Printer" becomes "Print/Printer". An empty section
    // enters no group and works on the profile's top level.
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!group.isEmpty())
        m_settings.beginGroup(group);
}

bool ProfileSection::Contains(const QString& key) const {
    return m_settings.contains(key);
}

int ProfileSection::Int(const QString& key, int fallback) const {
    const QVariant value = m_settings.value(key);
    if (!value.isValid())
        return fallback;
    // Parsed from text whatever type the value has: " 12 " gives 12, while "3.5" or a number too
    // large for int ends at the fallback.
    const QString text = value.toString().trimmed();
    bool ok = false;
    const int number = text.toInt(&ok);
    if (ok)
        return number;
    // What Qt itself writes for a bool.
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return 1;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return 0;
    return fallback;
}

QString ProfileSection::Text(const QString& key, const QString& fallback) const {
    const QVariant value = m_settings.value(key);
    if (!value.isValid())
        return fallback;
    // A text with commas written without quotes reads back as a list.
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

QByteArray ProfileSection::Bytes(const QString& key) const {
    return m_settings.value(key).toByteArray();
}

// Stored as text because QSettings may hand back the type it was given within this process, and
// CRegKeyHandle answers ERROR_INVALID_DATA for a value that is not a QString.
void ProfileSection::SetInt(const QString& key, int value) {
    m_settings.setValue(key, QString::number(value));
}

void ProfileSection::SetText(const QString& key, const QString& value) {
    m_settings.setValue(key, value);
}

void ProfileSection::SetBytes(const QString& key, const QByteArray& value) {
    m_settings.setValue(key, value);
}

// QSettings also removes keys nested below this name, and an empty key clears the whole section.
void ProfileSection::Remove(const QString& key) {
    m_settings.remove(key);
}

bool ProfileSection::Flush() {
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}

QString BesideProfile(const QString& suffix) {
    const QSettings profile(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"),
                            QStringLiteral("Quenvar"));
    // completeBaseName drops just the last extension, so "Quenvar.ini" gives "Quenvar" before the
    // suffix is added.
    const QFileInfo ini(profile.fileName());
    return ini.absoluteDir().filePath(ini.completeBaseName() + suffix);
}
