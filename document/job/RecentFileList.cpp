/*
 * Keeps a most-recent-first list of entries in memory and mirrors it to numbered keys of the
 * settings. The list is loaded on construction and written back whenever a non-empty entry is
 * added; when no settings object was given, Load and Save each open a default QSettings for the
 * duration of the call.
 */
#include "document/job/RecentFileList.h"

#include <QSettings>

#include <memory>

namespace {

const char kSection[] = "Recent File List";

QString EntryKey(int index) {
    return QStringLiteral("File%1").arg(index + 1);
}

} // namespace

RecentFileList::RecentFileList(QSettings* settings) : m_settings(settings) {
    Load();
}

void RecentFileList::Add(const QString& entry) {
    if (entry.isEmpty())
        return;
    // Runs backwards so that a removal does not shift the positions still to be visited.
    for (int i = m_entries.size() - 1; i >= 0; --i) {
        if (m_entries.at(i).compare(entry, Qt::CaseInsensitive) == 0)
            m_entries.removeAt(i);
    }
    m_entries.prepend(entry);
    while (m_entries.size() > kMaxEntries)
        m_entries.removeLast();
    Save();
}

void RecentFileList::Load() {
    std::unique_ptr<QSettings> own;
    QSettings* settings = m_settings;
    if (!settings) {
        own = std::make_unique<QSettings>();
        settings = own.get();
    }
    m_entries.clear();
    settings->beginGroup(QLatin1String(kSection));
    for (int i = 0; i < kMaxEntries; ++i) {
        const QString entry = settings->value(EntryKey(i)).toString();
        // Gaps close up: File1 and File3 alone load as two adjacent entries.
        if (!entry.isEmpty())
            m_entries.append(entry);
    }
    settings->endGroup();
}

void RecentFileList::Save() const {
    std::unique_ptr<QSettings> own;
    QSettings* settings = m_settings;
    if (!settings) {
        own = std::make_unique<QSettings>();
        settings = own.get();
    }
    settings->beginGroup(QLatin1String(kSection));
    // Covers unused slots too, so that a shorter list leaves no old keys behind.
    for (int i = 0; i < kMaxEntries; ++i) {
        if (i < m_entries.size())
            settings->setValue(EntryKey(i), m_entries.at(i));
        else
            settings->remove(EntryKey(i));
    }
    settings->endGroup();
}

RecentFileList& ApplicationRecentFiles() {
    static RecentFileList list;
    return list;
}
