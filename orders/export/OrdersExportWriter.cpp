#include "orders/export/OrdersExportWriter.h"

#include "document/TheDocument.h"
#include "document/subjects/SubjectOps.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarItemKind.h"

#include <QFile>
#include <QFileDevice>

namespace {

// Lines reach the file in writes of about this many bytes.
constexpr int kWriteSize = 1 << 20;

QString FileFailure(const QString& path, const QString& reason) {
    return QStringLiteral("The orders export file \"%1\" could not be written: %2").arg(path, reason);
}

} // namespace

OrdersExportWriter::OrdersExportWriter(CQuenvar& engine, QIODevice& file, char delimiter)
    : m_engine(engine), m_file(file), m_delimiter(delimiter), m_locale(QLocale::system()) {
    m_buffer.reserve(kWriteSize + kWriteSize / 4);
}

OrdersExportWriter::~OrdersExportWriter() = default;

const OrdersExportWriter::OpenJob* OrdersExportWriter::Job(int jobId) {
    OpenJob& job = m_jobs[jobId];
    if (!job.opened) {
        job.opened = true;
        job.document = m_engine.OpenJobCached(jobId, nullptr);
        // One read of the job's subjects, each kept with its two shoot
        // columns encoded (finding first which ones items name would take a
        // walk over the whole tree).
        if (job.document) {
            CTheDocument& document = *job.document;
            document.Backend().Subjects().ForEachJobSubjectDetails([&](const QString& id, const DetailsValues& values) {
                job.subjects.insert(id,
                                    FormatOrdersExportShoot(document.GetSubjectIdValueOf(values),
                                                            document.GetSubjectDisplayNameOf(id, values), m_delimiter));
            });
        }
    }
    return job.document ? &job : nullptr;
}

// Whether the job holds what the item photographs, as GetItemTargetJobId
// would find it: its subject, else its family, else its folder; an item
// with none of them (a job or an item to identify) is of its own job. A
// ticket's job is left to the database.
bool OrdersExportWriter::HoldsTarget(const OpenJob& job, const QuenvarItemEntry& entry) const {
    if (!entry.SubjectID.isEmpty())
        return job.subjects.contains(entry.SubjectID);
    if (!entry.FamilyID.isEmpty())
        return job.document->IsFamily(entry.FamilyID);
    if (!entry.FolderID.isEmpty())
        return job.document->IsFolder(entry.FolderID);
    return entry.TicketID.isEmpty();
}

const OrdersExportWriter::OpenJob* OrdersExportWriter::JobOf(const QString& itemKey, const QuenvarItemEntry& entry) {
    // The item's own job, once opened, answers from the values it read
    // whether it still holds the item's target, which it nearly always
    // does; only an item whose target moved to another job (or a ticket)
    // asks the database, one item at a time.
    if (entry.JobID != 0) {
        const OpenJob* own = Job(entry.JobID);
        if (own && HoldsTarget(*own, entry))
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

// The unique id and display name of the item's subject, family or folder,
// both empty when the job does not hold it; other kinds keep what shoot
// holds (the name the order carries).
QByteArray OrdersExportWriter::ShootFields(const OpenJob& job, const QuenvarItemEntry& entry,
                                           OrdersExportShoot shoot) const {
    CTheDocument& document = *job.document;
    switch (entry.Item.Kind) {
    case QuenvarItemSubject: {
        const auto subject = entry.SubjectID.isEmpty() ? job.subjects.end() : job.subjects.find(entry.SubjectID);
        if (subject != job.subjects.end())
            return *subject;
        shoot.unique.clear();
        shoot.identifier.clear();
        break;
    }
    case QuenvarItemFamily: {
        const bool held = document.IsFamily(entry.FamilyID);
        shoot.unique = held ? document.GetFamilyUniqueId(entry.FamilyID) : QString();
        shoot.identifier = held ? document.GetFamilyDisplayName(entry.FamilyID) : QString();
        break;
    }
    case QuenvarItemFolder: {
        const bool held = document.IsFolder(entry.FolderID);
        shoot.unique = held ? document.GetFolderUniqueId(entry.FolderID) : QString();
        shoot.identifier = held ? document.GetFolderDisplayName(entry.FolderID) : QString();
        break;
    }
    default:
        break;
    }
    return FormatOrdersExportShoot(shoot.unique, shoot.identifier, m_delimiter);
}

const OrdersExportOrderFields& OrdersExportWriter::OrderFields(const QuenvarOrderEntry& order) {
    if (m_order != &order) {
        m_orderFields = FormatOrdersExportOrder(order.Order, order.Address, m_delimiter, m_locale);
        m_order = &order;
    }
    return m_orderFields;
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
    const OrdersExportShoot shoot = OrdersExportShootOf(entry.Item);
    AppendOrdersExportLine(m_buffer, OrderFields(order->second), entry.Item, shoot.type,
                           ShootFields(*job, entry, shoot), m_delimiter);
    return m_buffer.size() < kWriteSize || WriteOut();
}

bool OrdersExportWriter::WriteOut() {
    if (m_file.write(m_buffer) != m_buffer.size()) {
        m_writeError = m_file.errorString();
        return false;
    }
    m_buffer.resize(0); // keeps its reserved capacity
    return true;
}

bool OrdersExportWriter::Finish() {
    return m_buffer.isEmpty() || WriteOut();
}

OrdersExportResult ExportOrders(CQuenvar& engine, const QString& path, char delimiter) {
    QFile file(path);
    // The writer gathers the lines itself.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return {OrdersExportStatus::FileFailed, FileFailure(path, file.errorString())};
    const QByteArray header = FormatOrdersExportHeader(delimiter);
    OrdersExportWriter writer(engine, file, delimiter);
    QString writeError;
    if (file.write(header) != header.size())
        writeError = file.errorString();
    else if (!engine.EnumItems(writer, QString()) && !writer.WriteError().isEmpty())
        writeError = writer.WriteError();
    // The lines before a job that could not be opened stay: write them too.
    else if (!writer.Finish())
        writeError = writer.WriteError();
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
