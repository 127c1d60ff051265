#pragma once
// The program's profile (the INI file of organisation "Brevamont",
// application "Quenvar"), opened at one of its sections.
#include <QSettings>
#include <QString>

class ProgramProfile {
public:
    // "\" and "/" both separate the groups of a section ("Print\Printer").
    explicit ProgramProfile(const QString& section);
    QSettings& settings() { return m_settings; }

private:
    QSettings m_settings;
};
