/*
 * Keeps the recent entries in memory and mirrors them to settings. The constructor loads the list,
 * and each Add of a non-empty entry reorders it and writes all the slots back. RecentFileMenuText
 * only formats an entry and leaves the list alone.
 */
#include "document/job/shell/RecentFileList.h"

#include <QSettings>

#include <memory>

namespace {

const char kSection[] = "Recent File List";

const QString kJobReferencePrefix = QStringLiteral("SQL:");
constexpr int kDisplayLength = 30;

// Job references name jobs by their keys, which differ by letter case; file
// names compare as the file system's names do on other systems.
bool SameEntry(const QString& listed, const QString& entry) {
    // The entry being added decides how the comparison is made, not the listed one.
    const Qt::CaseSensitivity sensitivity =
            entry.startsWith(kJobReferencePrefix) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    return listed.compare(entry, sensitivity) == 0;
}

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
    // Runs backwards so that a removal does not shift the indexes still to be visited.
    for (int i = m_entries.size() - 1; i >= 0; --i) {
        if (SameEntry(m_entries.at(i), entry))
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
    // A default QSettings takes its location from the application's organisation and name, which
    // must be set before this runs.
    if (!settings) {
        own = std::make_unique<QSettings>();
        settings = own.get();
    }
    m_entries.clear();
    settings->beginGroup(QLatin1String(kSection));
    for (int i = 0; i < kMaxEntries; ++i) {
        const QString entry = settings->value(EntryKey(i)).toString();
        // Empty slots are skipped, so with only File1 and File3 stored the list has two adjacent
        // entries.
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
    for (int i = 0; i < kMaxEntries; ++i) {
        // Slots past the end are removed; otherwise a shorter list would leave old entries to be
        // loaded again.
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

QString RecentFileMenuText(int index, const QString& entry) {
    QString shown = entry;
    if (shown.size() > kDisplayLength) {
        // The start names the job, the end its key: both stay.
        const QString gap = QStringLiteral("...");
        // 30 less the 3 dots keeps 27 characters: 14 from the start and 13 from the end.
        const int kept = kDisplayLength - gap.size();
        shown = shown.left(kept - kept / 2) + gap + shown.right(kept / 2);
    }
    // Doubled after the shortening, so the extra characters do not count towards the 30 and no
    // pair is cut apart.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QLatin1Char('&') + QString::number(index + 1) + QLatin1Char(' ') + shown;
}
