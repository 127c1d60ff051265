/*
 * Answers version strings from a compiled-in table by exact, case-sensitive name. Load checks only
 * that the named file exists and does not read it; GetString answers with text only while the
 * latest Load succeeded, so a later failure empties the answers again.
 */
#include "document/job/shell/VersionInfo.h"

#include <QFileInfo>

namespace {

struct Entry {
    const char* name;
    const char* text;
};

const Entry kEntries[] = {
        {"CompanyName", "Brevamont"}, {"FileDescription", "Quenvar production workstation"},
        {"FileVersion", "0.1.0"},     {"LegalCopyright", "Copyright (C) Brevamont"},
        {"ProductName", "Quenvar"},   {"ProductVersion", "0.1.0"},
};

} // namespace

bool VersionInfo::Load(const QString& file) {
    m_loaded = file.isEmpty() || QFileInfo::exists(file);
    return m_loaded;
}

QString VersionInfo::GetString(const QString& name) const {
    if (!m_loaded)
        return QString();
    for (const Entry& entry : kEntries) {
        if (name == QLatin1String(entry.name))
            return QString::fromLatin1(entry.text);
    }
    return QString();
}
