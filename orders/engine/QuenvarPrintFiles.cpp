// CQuenvar: the records of print files about to take their names, the
// settling of those a run that ended left, the marks of the files printed,
// and the sweep of passing files no record names.
#include "orders/engine/Quenvar.h"

#include "base/FileUtils.h"
#include "base/sql/MultiRowInsert.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/orders/OrderTables.h"
#include "document/orders/OrderTablesReads.h"
#include "platform/FileIdentity.h"
#include "platform/Leftovers.h"
#include "platform/ProcessMark.h"
#include "platform/WholeFile.h"
#include "print/backends/FilePlacing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <optional>
#include <utility>

namespace {

// Who writes this process's files, as the records name it: its
// processes::MarkText, empty where this host cannot tell a process again.
// Asked afresh each time: a forked child is a writer of its own.
QString ThisWriter() {
    return processes::MarkText(processes::ThisProcess());
}

// Whether the writer is a process of this host that runs no more. Another
// host's processes cannot be seen from here: their records are theirs.
bool WriterEnded(const QString& writer) {
    const std::optional<processes::ProcessMark> mark = processes::MarkOfText(writer);
    return mark && processes::StateOf(*mark) == processes::ProcessState::Ended;
}

// What became of a recorded file, read from the folder.
enum class Fate {
    InPlace, // under its name, with its identity
    Passing, // still under its passing name: never renamed
    Left,    // neither, its folder there: renamed, and taken away whole
    Away,    // its folder is not there: cannot be told yet
    Unknown, // an earlier program's record (no passing name), not in place
};

Fate FateOf(const ordertables::ComponentFileRow& file) {
    if (file.identity.isEmpty())
        return Fate::Unknown;
    if (FileIdentity(file.path) == file.identity)
        return Fate::InPlace;
    if (!file.passing.isEmpty() && FileIdentity(file.passing) == file.identity)
        return Fate::Passing;
    if (!FolderOfIdentityReachable(QFileInfo(file.path).path(), file.identity))
        return Fate::Away;
    return file.passing.isEmpty() ? Fate::Unknown : Fate::Left;
}

// What the settling does with a page (a component's files by one writer).
enum class Verdict {
    Keep,       // a folder is away: later
    Mark,       // every file took its name
    Complete,   // some left, others never took their names: name them, mark
    Undo,       // none left, some never took their names: remove, forget
    Unfinished, // the page's later files were never written: forget, the
                // files that took their names left to where they went
};

Verdict VerdictOf(const std::vector<Fate>& fates, bool finished) {
    const auto any = [&](Fate fate) { return std::find(fates.begin(), fates.end(), fate) != fates.end(); };
    if (any(Fate::Away))
        return Verdict::Keep;
    if (!finished)
        return Verdict::Unfinished;
    if (any(Fate::Unknown))
        return Verdict::Undo;
    if (!any(Fate::Passing))
        return Verdict::Mark;
    // A piece of the page left the program: the rest is never removed.
    return any(Fate::Left) ? Verdict::Complete : Verdict::Undo;
}

// The passing files of print runs, swept once an hour a folder.
leftovers::SweepSchedule& PassingSweeps() {
    static leftovers::SweepSchedule schedule;
    return schedule;
}

using FileFates = std::vector<std::pair<const ordertables::ComponentFileRow*, Fate>>;

// Acts on a page's files by its verdict, the records to drop added to
// dropped; whether its component is to be marked printed.
bool SettleFiles(sql::Server& connection, const FileFates& files, std::vector<quint32>& dropped) {
    std::vector<Fate> fates;
    bool finished = true;
    for (const auto& [file, fate] : files) {
        fates.push_back(fate);
        finished = finished && file->pageFiles <= int(files.size());
    }
    const Verdict verdict = VerdictOf(fates, finished);
    switch (verdict) {
    case Verdict::Keep:
        return false;
    case Verdict::Unfinished:
    case Verdict::Undo:
        // What the run never named goes. Undone, so does what it named,
        // unless it replaced an earlier file, as a failed run's files go;
        // unfinished, the page is printed again by the next run, and what it
        // handed on stays where it went.
        for (const auto& [file, fate] : files) {
            if (fate == Fate::Passing)
                QFile::remove(file->passing);
            else if (verdict == Verdict::Undo && fate == Fate::InPlace && file->tookFreeName)
                QFile::remove(file->path);
            dropped.push_back(file->fileId);
        }
        return false;
    case Verdict::Complete:
        for (const auto& [file, fate] : files) {
            if (fate != Fate::Passing)
                continue;
            QString path = file->path;
            const int error = RenameMovingAside(file->passing, path, WholeFile::Placing::KeepExisting, [&] {
                path = FreeNameBeside(path);
                return true;
            });
            if (error != 0)
                return false; // kept: its passing file waits for a later settling
            if (path != file->path)
                ordertables::RetargetComponentFiles(connection, file->writer, file->passing, path);
            WholeFile::SyncFolder(QFileInfo(path).path());
        }
        return true;
    case Verdict::Mark:
        break;
    }
    return true;
}

// Removes the passing files of the folder whose writers ended and that no
// record names (killed before the record, or their record dropped).
void SweepPassingFiles(sql::Server& connection, const QString& folder) {
    try {
        const QStringList names = leftovers::FindLeftovers(folder, leftovers::PassingFilePattern());
        if (names.isEmpty())
            return;
        QStringList paths;
        for (const QString& name : names)
            paths << QDir(folder).absoluteFilePath(name);
        const QSet<QString> recorded = ordertables::ReadRecordedPassingPaths(connection, paths);
        for (int i = 0; i < names.size(); ++i)
            if (!recorded.contains(paths.at(i)))
                leftovers::RemoveLeftover(folder, names.at(i), leftovers::PassingFilePattern());
    } catch (const std::exception&) {
        // Nothing is removed that a record might name: the next sweep.
    }
}

} // namespace

void CQuenvar::RecordPrintFiles(const QStringList& componentKeys, const std::vector<FilePlacing>& files) {
    const QString writer = ThisWriter();
    std::vector<sql::BatchRow> rows;
    rows.reserve(static_cast<std::size_t>(componentKeys.size()) * files.size());
    QSet<QString> folders;
    for (const FilePlacing& file : files)
        folders.insert(QFileInfo(file.path).absolutePath());
    for (const QString& folder : folders)
        if (PassingSweeps().Due(folder))
            SweepPassingFiles(*m_connection, folder);
    for (const QString& key : componentKeys)
        for (const FilePlacing& file : files) {
            ordertables::ComponentFileRow row;
            row.componentId = key;
            row.writer = writer;
            row.path = QFileInfo(file.path).absoluteFilePath();
            row.passing = QFileInfo(file.passing).absoluteFilePath();
            row.identity = file.identity;
            row.tookFreeName = file.tookFreeName;
            row.pageFiles = file.pageFiles;
            rows.push_back(ordertables::ComponentFileValues(row));
        }
    if (rows.empty())
        return;
    if (!m_printFileRecords) {
        const ordertables::RowsInsert text = ordertables::InsertComponentFiles();
        m_printFileRecords = std::make_unique<sql::MultiRowInsert>(text.head, text.row, text.tail);
    }
    m_printFileRecords->Insert(*m_connection, rows);
}

void CQuenvar::RetargetPrintFile(const FilePlacing& file) {
    ordertables::RetargetComponentFiles(*m_connection, ThisWriter(), QFileInfo(file.passing).absoluteFilePath(),
                                        QFileInfo(file.path).absoluteFilePath());
}

bool CQuenvar::IsEarlierPrintOf(const QString& componentKey, const QString& path) {
    try {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        const QString identity = FileIdentity(absolute);
        bool own = false;
        std::vector<quint32> stale;
        for (const ordertables::ComponentFileRow& row :
             ordertables::ReadSettledComponentFiles(*m_connection, absolute)) {
            if (identity.isEmpty() || row.identity != identity)
                stale.push_back(row.fileId); // the file it marked is gone from the name
            else if (row.componentId == componentKey)
                own = true;
        }
        ordertables::DeleteComponentFiles(*m_connection, stale);
        return own;
    } catch (const std::exception&) {
        return false; // a file whose owner cannot be told keeps its bytes
    }
}

void CQuenvar::ForgetPrintFiles(const QStringList& componentKeys) {
    try {
        ordertables::ForgetComponentFiles(*m_connection, ThisWriter(), componentKeys);
    } catch (const std::exception&) {
        // Left to the next settling.
    }
}

void CQuenvar::SettlePrintFiles() {
    static std::atomic<bool> settledBefore{false};
    try {
        const std::vector<ordertables::ComponentFileRow> rows = ordertables::ReadUnsettledComponentFiles(*m_connection);
        const QString self = ThisWriter();
        bool endedRun = !settledBefore.exchange(true);
        // The files of each component by the run that wrote them, each
        // file's fate read before any is acted on (a job's one file is
        // recorded for each of its components).
        std::map<std::pair<QString, QString>, FileFates> pages;
        for (const ordertables::ComponentFileRow& row : rows) {
            const bool own = !self.isEmpty() && row.writer == self;
            if (!own && !WriterEnded(row.writer))
                continue;
            endedRun = endedRun || !own;
            pages[{row.writer, row.componentId}].emplace_back(&row, FateOf(row));
        }
        std::vector<quint32> dropped;
        for (const auto& [page, files] : pages) {
            if (!SettleFiles(*m_connection, files, dropped))
                continue;
            // Marking settles the component's records: they stay, the marks
            // of the files it printed.
            if (m_tree.components.count(page.second) != 0)
                SetComponentPrinted(page.second, true);
            else
                ordertables::SetComponentStatus(*m_connection, sql::Value::FromText(page.second), ComponentPrinted);
        }
        ordertables::DeleteComponentFiles(*m_connection, dropped);
        if (endedRun)
            RemoveStalePrivateTempFolders(QDir::tempPath());
    } catch (const std::exception&) {
        // Left for the next time (see Quenvar.h).
    }
}
