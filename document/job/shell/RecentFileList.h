#pragma once
// The application's recent-file list: job references (and file names), the
// latest first, at most four (job references compare exactly, file names
// in any letter case), kept in the program's settings under
// "Recent File List" as "File1".."File4".
#include <QStringList>

class QSettings;

class RecentFileList {
public:
    static constexpr int kMaxEntries = 4;

    // settings: where the list lives; null for the program's settings.
    explicit RecentFileList(QSettings* settings = nullptr);

    // Puts the entry first; an equal entry moves rather
    // than repeats, and the oldest beyond four drops out. Saved at once.
    void Add(const QString& entry);
    const QStringList& Entries() const { return m_entries; }

    void Load();
    void Save() const;

private:
    QSettings* m_settings;
    QStringList m_entries;
};

// The list of the running program.
RecentFileList& ApplicationRecentFiles();

// The File menu's text of the entry at index (0 the latest): "&1 " and the
// entry, of which at most 30 characters are shown (the middle left out),
// with any "&" shown as such.
QString RecentFileMenuText(int index, const QString& entry);
