/*
 * Gathers the numbers that follow a prefix in one folder's file names and answers whether a number
 * is free. A change of folder or prefix reads the folder again; the run's own numbers are kept
 * apart, so they outlive each reading.
 */
#include "print/backends/FileNumbers.h"

#include "platform/Leftovers.h"

#include <QDir>
#include <QDirIterator>

namespace {

// The name a passing file waits to take: its own name without the hidden
// dot and the passing suffix (shortened, where it was, from its end).
QString WaitingName(const QString& passing) {
    const int suffix = passing.lastIndexOf(QLatin1String(".quenvar-pass-"));
    // An index of 0 or 1 would leave no name between the dot and the suffix.
    return suffix > 1 ? passing.mid(1, suffix - 1) : QString();
}

} // namespace

bool FileNumbers::Free(const QString& folder, const QString& prefix, qint64 number) {
    const QString cleaned = QDir::cleanPath(folder);
    if (!m_read || cleaned != m_folder || prefix != m_prefix)
        Read(cleaned, prefix);
    return m_carried.count(number) == 0 && m_used.count(number) == 0;
}

void FileNumbers::Read(const QString& folder, const QString& prefix) {
    m_folder = folder;
    m_prefix = prefix;
    m_read = true;
    m_carried.clear();
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        QString name = entries.fileName();
        if (leftovers::IsPassingName(name))
            name = WaitingName(name);
        if (!name.startsWith(prefix))
            continue;
        int end = prefix.size();
        // isDigit also accepts digits of other scripts, so the bound keeps the run to ASCII.
        while (end < name.size() && name.at(end).isDigit() && name.at(end).unicode() < 128)
            ++end;
        bool read = false;
        const qint64 number = name.mid(prefix.size(), end - prefix.size()).toLongLong(&read);
        // Names without digits, or with more than a qint64 holds, are skipped.
        if (read)
            m_carried.insert(number);
    }
}
