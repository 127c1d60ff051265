/*
 * Finds the job an exported item belongs to and gives the item's shoot as fields already encoded
 * for the line. JobOf comes first, and the job it returns, when not null, is passed to
 * ShootFields. Documents, subjects, families and folders are kept per job, so each is read and
 * encoded once however many items use it. Failures are kept as well: a null document or empty
 * bytes mean that the lookup was made and found nothing.
 */
#include "orders/export/OrdersExportJobs.h"

#include "document/TheDocument.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarItemKind.h"
#include "orders/export/OrdersExportFields_p.h"
#include "orders/export/OrdersExportLine.h"

// The fields of a shoot without names are encoded once, to stand in wherever a target is not
// found.
OrdersExportJobs::OrdersExportJobs(CQuenvar& engine, char delimiter)
    : m_engine(engine), m_delimiter(delimiter), m_noShoot(FormatOrdersExportShoot(QString(), QString(), delimiter)) {}

OrdersExportJobs::~OrdersExportJobs() = default;

OrdersExportJob* OrdersExportJobs::Open(int jobId) {
    // Items of one job often follow each other, and this spares them the map lookup. The pointer
    // is tested first, as the id means nothing before the first call.
    if (m_lastJob && jobId == m_lastJobId)
        return m_lastJob->document ? m_lastJob : nullptr;
    const auto [found, added] = m_jobs.try_emplace(jobId);
    OrdersExportJob& job = found->second;
    if (added) {
        job.document = m_engine.OpenJobCached(jobId, nullptr);
        if (job.document)
            job.subjects.Read(*job.document, m_delimiter);
    }
    m_lastJobId = jobId;
    m_lastJob = &job;
    return job.document ? &job : nullptr;
}

// Empty bytes mean that the id is no family of this job; HoldsTarget and ShootFields both rely on
// that.
const QByteArray& OrdersExportJobs::Family(OrdersExportJob& job, const QString& id) {
    auto found = job.families.find(id);
    if (found == job.families.end()) {
        CTheDocument& document = *job.document;
        found = job.families.insert(
                id, document.IsFamily(id) ? FormatOrdersExportShoot(document.GetFamilyUniqueId(id),
                                                                    document.GetFamilyDisplayName(id), m_delimiter)
                                          : QByteArray());
    }
    return *found;
}

const QByteArray& OrdersExportJobs::Folder(OrdersExportJob& job, const QString& id) {
    auto found = job.folders.find(id);
    if (found == job.folders.end()) {
        CTheDocument& document = *job.document;
        found = job.folders.insert(id, document.IsFolder(id)
                                               ? FormatOrdersExportShoot(document.GetFolderUniqueId(id),
                                                                         document.GetFolderDisplayName(id), m_delimiter)
                                               : QByteArray());
    }
    return *found;
}

// The first id that is filled decides. An entry without any target is content with its own job.
bool OrdersExportJobs::HoldsTarget(OrdersExportJob& job, const QuenvarItemEntry& entry) {
    if (!entry.SubjectID.isEmpty())
        return job.subjects.Find(entry.SubjectID).has_value();
    if (!entry.FamilyID.isEmpty())
        return !Family(job, entry.FamilyID).isEmpty();
    if (!entry.FolderID.isEmpty())
        return !Folder(job, entry.FolderID).isEmpty();
    // A ticket's job is left to the database.
    return entry.TicketID.isEmpty();
}

OrdersExportJob* OrdersExportJobs::JobOf(const QString& itemKey, const QuenvarItemEntry& entry) {
    if (entry.JobID != 0) {
        OrdersExportJob* own = Open(entry.JobID);
        if (own && HoldsTarget(*own, entry))
            return own;
    }
    // Reached when the entry names no job, or its job does not open or lacks the target. The
    // item's target is asked before the order, and 0 means no job.
    int jobId = m_engine.GetItemTargetJobId(itemKey);
    if (jobId == 0)
        jobId = m_engine.GetOrderJobId(m_engine.GetItemOrderKey(itemKey));
    return jobId == 0 ? nullptr : Open(jobId);
}

// The view points into kept bytes. For the default kinds that is one shared buffer, so it must be
// used before the next call overwrites it.
std::string_view OrdersExportJobs::ShootFields(OrdersExportJob& job, const QuenvarItemEntry& entry,
                                               const OrdersExportShoot& shoot) {
    const QByteArray* fields = nullptr;
    switch (entry.Item.Kind) {
    case QuenvarItemSubject: {
        const std::optional<std::string_view> subject = job.subjects.Find(entry.SubjectID);
        return subject ? *subject : BytesView(m_noShoot);
    }
    case QuenvarItemFamily:
        fields = &Family(job, entry.FamilyID);
        break;
    case QuenvarItemFolder:
        fields = &Folder(job, entry.FolderID);
        break;
    default:
        m_otherShoot.resize(0);
        AppendOrdersExportShoot(m_otherShoot, shoot.unique, shoot.identifier, m_delimiter);
        return BytesView(m_otherShoot);
    }
    // A target that is not found still gives the fields of an empty shoot, so the later columns do
    // not shift.
    return BytesView(fields->isEmpty() ? m_noShoot : *fields);
}
