#pragma once
// The program's version strings ("ProductName", "ProductVersion",
// "FileVersion", "FileDescription", "CompanyName", "LegalCopyright"), shown
// by the splash window. They are compiled into the program.
#include <QString>

class VersionInfo {
public:
    // Loads the version block of the program file (empty: this program);
    // false when the file does not exist.
    bool Load(const QString& file = QString());
    // The entry's text; empty for an absent entry or before a Load.
    QString GetString(const QString& name) const;

private:
    bool m_loaded = false;
};
