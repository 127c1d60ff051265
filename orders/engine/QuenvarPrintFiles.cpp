// CQuenvar: the records of print files about to take their names, and the
// settling of those a run that ended left.
#include "orders/engine/Quenvar.h"

#include "base/sql/MultiRowInsert.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/orders/OrderTables.h"
#include "document/orders/OrderTablesReads.h"
#include "platform/FileIdentity.h"
#include "platform/ProcessMark.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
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

// Whether the recorded file is the one under its name now.
bool IsInPlace(const ordertables::ComponentFileRow& file) {
    return !file.identity.isEmpty() && FileIdentity(file.path) == file.identity;
}

} // namespace

void CQuenvar::RecordPrintFiles(const QStringList& componentKeys, const std::vector<FilePlacing>& files) {
    const QString writer = ThisWriter();
    std::vector<sql::BatchRow> rows;
    rows.reserve(static_cast<std::size_t>(componentKeys.size()) * files.size());
    for (const QString& key : componentKeys)
        for (const FilePlacing& file : files) {
            ordertables::ComponentFileRow row;
            row.componentId = key;
            row.writer = writer;
            row.path = QFileInfo(file.path).absoluteFilePath();
            row.identity = file.identity;
            row.tookFreeName = file.tookFreeName;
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

void CQuenvar::SettlePrintFiles() {
    try {
        const std::vector<ordertables::ComponentFileRow> rows = ordertables::ReadComponentFiles(*m_connection);
        const QString self = ThisWriter();
        std::vector<quint32> settled;
        // The files of each component by the run that wrote them.
        std::map<std::pair<QString, QString>, std::vector<const ordertables::ComponentFileRow*>> pages;
        for (const ordertables::ComponentFileRow& row : rows) {
            if (row.settled)
                settled.push_back(row.fileId);
            else if ((!self.isEmpty() && row.writer == self) || WriterEnded(row.writer))
                pages[{row.writer, row.componentId}].push_back(&row);
        }
        for (const auto& [page, files] : pages) {
            if (std::all_of(files.begin(), files.end(), [](const auto* file) { return IsInPlace(*file); })) {
                // Marking settles the component's records; they go below.
                if (m_tree.components.count(page.second) != 0)
                    SetComponentPrinted(page.second, true);
                else
                    ordertables::SetComponentStatus(*m_connection, sql::Value::FromText(page.second), ComponentPrinted);
            } else {
                // Not whole: what the run named of it goes, unless it
                // replaced an earlier file, as a failed run's files go.
                for (const auto* file : files)
                    if (file->tookFreeName && IsInPlace(*file))
                        QFile::remove(file->path);
            }
            for (const auto* file : files)
                settled.push_back(file->fileId);
        }
        ordertables::DeleteComponentFiles(*m_connection, settled);
    } catch (const std::exception&) {
        // Left for the next time (see Quenvar.h).
    }
}
