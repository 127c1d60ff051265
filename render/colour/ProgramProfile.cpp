#include "render/colour/ProgramProfile.h"

ProgramProfile::ProgramProfile(const QString& section)
    : m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"), QStringLiteral("Quenvar")) {
    QString group = section;
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!group.isEmpty())
        m_settings.beginGroup(group);
}
