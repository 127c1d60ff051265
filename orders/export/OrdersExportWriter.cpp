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
// order carries.
void ReadShootFromJob(CTheDocument& job, int kind, const QuenvarItemEntry& entry, OrdersExportShoot& shoot) {
    switch (kind) {
    case QuenvarItemSubject: {
        const bool held = job.IsSubject(entry.SubjectID);
        shoot.unique = held ? job.GetSubjectIdValue(entry.SubjectID) : QString();
        shoot.identifier = held ? job.GetSubjectDisplayName(entry.SubjectID) : QString();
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

QString FileFailure(const QString& path, const QString& reason) {
    return QStringLiteral("The orders export file \"%1\" could not be written: %2").arg(path, reason);
}

} // namespace

OrdersExportWriter::OrdersExportWriter(CQuenvar& engine, QIODevice& file, char delimiter)
    : m_engine(engine), m_file(file), m_delimiter(delimiter) {}

OrdersExportWriter::~OrdersExportWriter() = default;

std::shared_ptr<CTheDocument> OrdersExportWriter::JobOf(const QString& itemKey) {
    int jobId = m_engine.GetItemTargetJobId(itemKey);
    // An item that names no job of its own (one still to identify) is of
    // its order's job.
    if (jobId == 0)
        jobId = m_engine.GetOrderJobId(m_engine.GetItemOrderKey(itemKey));
    if (jobId == 0)
        return nullptr;
    return m_engine.OpenJobCached(jobId, &m_jobs);
}

bool OrdersExportWriter::Item(const QString& itemKey) {
    const auto found = m_engine.Tree().items.find(itemKey);
    const std::shared_ptr<CTheDocument> job = found == m_engine.Tree().items.end() ? nullptr : JobOf(itemKey);
    if (!job) {
        m_failedItemKey = itemKey;
        return false;
    }
    const QuenvarItemEntry& entry = found->second;
    const QString orderKey = m_engine.GetItemOrderKey(itemKey);
    OrdersExportShoot shoot = OrdersExportShootOf(entry.Item);
    ReadShootFromJob(*job, entry.Item.Kind, entry, shoot);
    const QByteArray line = FormatOrdersExportLine(m_engine.GetOrder(orderKey), m_engine.GetOrderAddress(orderKey),
                                                   entry.Item, shoot, m_delimiter);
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
