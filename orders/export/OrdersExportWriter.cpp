#include "orders/export/OrdersExportWriter.h"

#include "document/TheDocument.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarItemKind.h"
#include "orders/export/OrdersExportLine.h"

#include <QFile>
#include <QFileDevice>

namespace {

// The unique id and display name of the item's subject, family or folder,
// both empty when the job does not hold it; other kinds keep the name the
// order carries. Subjects come from the job's values read at once.
void ReadShootFromJob(CTheDocument& job, const QHash<QString, DetailsValues>& subjects, int kind,
                      const QuenvarItemEntry& entry, OrdersExportShoot& shoot) {
    switch (kind) {
    case QuenvarItemSubject: {
        const auto found = entry.SubjectID.isEmpty() ? subjects.end() : subjects.find(entry.SubjectID);
        const bool held = found != subjects.end();
        shoot.unique = held ? job.GetSubjectIdValueOf(*found) : QString();
        shoot.identifier = held ? job.GetSubjectDisplayNameOf(entry.SubjectID, *found) : QString();
        break;
    }
    case QuenvarItemFamily: {
        const bool held = job.IsFamily(entry.FamilyID);
        shoot.unique = held ? job.GetFamilyUniqueId(entry.FamilyID) : QString();
        shoot.identifier = held ? job.GetFamilyDisplayName(entry.FamilyID) : QString();
        break;
    }
    case QuenvarItemFolder: {
        const bool held = job.IsFolder(entry.FolderID);
        shoot.unique = held ? job.GetFolderUniqueId(entry.FolderID) : QString();
        shoot.identifier = held ? job.GetFolderDisplayName(entry.FolderID) : QString();
        break;
    }
    default:
        break;
    }
}

// Whether the job holds what the item photographs, as GetItemTargetJobId
// would find it: its subject, else its family, else its folder; an item
// with none of them (a job or an item to identify) is of its own job. A
// ticket's job is left to the database.
bool HoldsTarget(CTheDocument& job, const QHash<QString, DetailsValues>& subjects, const QuenvarItemEntry& entry) {
    if (!entry.SubjectID.isEmpty())
        return subjects.contains(entry.SubjectID);
    if (!entry.FamilyID.isEmpty())
        return job.IsFamily(entry.FamilyID);
    if (!entry.FolderID.isEmpty())
        return job.IsFolder(entry.FolderID);
    return entry.TicketID.isEmpty();
}

QString FileFailure(const QString& path, const QString& reason) {
    return QStringLiteral("The orders export file \"%1\" could not be written: %2").arg(path, reason);
}

} // namespace

OrdersExportWriter::OrdersExportWriter(CQuenvar& engine, QIODevice& file, char delimiter)
    : m_engine(engine), m_file(file), m_delimiter(delimiter), m_locale(QLocale::system()) {}

OrdersExportWriter::~OrdersExportWriter() = default;

const OrdersExportWriter::OpenJob* OrdersExportWriter::Job(int jobId) {
    auto found = m_jobs.find(jobId);
    if (found == m_jobs.end()) {
        OpenJob job;
        job.document = m_engine.OpenJobCached(jobId, nullptr);
        // One read of every subject's values instead of one per item.
        if (job.document)
            job.subjects = job.document->GetJobSubjectDetails();
        found = m_jobs.emplace(jobId, std::move(job)).first;
    }
    return found->second.document ? &found->second : nullptr;
}

const OrdersExportWriter::OpenJob* OrdersExportWriter::JobOf(const QString& itemKey, const QuenvarItemEntry& entry) {
    // The item's own job, once opened, answers from the values it read
    // whether it still holds the item's target, which it nearly always
    // does; only an item whose target moved to another job (or a ticket)
    // asks the database, one item at a time.
    if (entry.JobID != 0) {
        const OpenJob* own = Job(entry.JobID);
        if (own && HoldsTarget(*own->document, own->subjects, entry))
            return own;
    }
    int jobId = m_engine.GetItemTargetJobId(itemKey);
    // An item that names no job of its own (one still to identify) is of
    // its order's job.
    if (jobId == 0)
        jobId = m_engine.GetOrderJobId(m_engine.GetItemOrderKey(itemKey));
    if (jobId == 0)
        return nullptr;
    return Job(jobId);
}

bool OrdersExportWriter::Item(const QString& itemKey) {
    const QuenvarOrderTree& tree = m_engine.Tree();
    const auto found = tree.items.find(itemKey);
    const auto order = found == tree.items.end() ? tree.orders.end() : tree.orders.find(found->second.OrderKey);
    const OpenJob* job = order == tree.orders.end() ? nullptr : JobOf(itemKey, found->second);
    if (!job) {
        m_failedItemKey = itemKey;
        return false;
    }
    const QuenvarItemEntry& entry = found->second;
    OrdersExportShoot shoot = OrdersExportShootOf(entry.Item);
    ReadShootFromJob(*job->document, job->subjects, entry.Item.Kind, entry, shoot);
    const QByteArray line = FormatOrdersExportLine(order->second.Order, order->second.Address, entry.Item, shoot,
                                                   m_delimiter, m_locale);
    if (m_file.write(line) != line.size()) {
        m_writeError = m_file.errorString();
        return false;
    }
    return true;
}

OrdersExportResult ExportOrders(CQuenvar& engine, const QString& path, char delimiter) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {OrdersExportStatus::FileFailed, FileFailure(path, file.errorString())};
    const QByteArray header = FormatOrdersExportHeader(delimiter);
    OrdersExportWriter writer(engine, file, delimiter);
    QString writeError;
    if (file.write(header) != header.size())
        writeError = file.errorString();
    else if (!engine.EnumItems(writer, QString()))
        writeError = writer.WriteError();
    // The lines before a job that could not be opened stay: flush them too.
    if (writeError.isEmpty() && !file.flush())
        writeError = file.errorString();
    file.close();
    if (writeError.isEmpty() && file.error() != QFileDevice::NoError)
        writeError = file.errorString();
    if (!writeError.isEmpty())
        return {OrdersExportStatus::FileFailed, FileFailure(path, writeError)};
    if (!writer.FailedItemKey().isEmpty())
        return {OrdersExportStatus::JobNotOpened,
                QStringLiteral("Export aborted because of a problem opening job for order item #%1")
                        .arg(writer.FailedItemKey())};
    return {};
}
