#pragma once
// Keeps a test process out of the user's home: the configuration and data
// folders that Qt (QSettings, QStandardPaths, the file dialog's history) and
// every child process derive from XDG_CONFIG_HOME and XDG_DATA_HOME point
// into a temporary folder that lives as long as this object, and the
// application carries the program's organisation and application names, so
// a QSettings() made without names lands where the program's would.
//
// Make it first in main(), before the application object and before any
// QSettings: Qt reads these folders once per process.

#include <QTemporaryDir>

class PrivateUserFolders {
public:
    PrivateUserFolders();
    // Called once the application object exists.
    static void NameApplication();
    QString Path() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
};
