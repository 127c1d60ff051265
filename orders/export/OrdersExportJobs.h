#pragma once
// The jobs of one orders export, each opened once, with the shoot columns of
// what its items photograph: the unique id and display name of a subject,
// family or folder, encoded as the file's two fields. A job's subjects are
// read together when the job opens (finding first which ones the items name
// would take a walk over the whole tree); a family's or folder's columns are
// made the first time an item names it.
#include "orders/export/OrdersExportSubjects.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <map>
#include <memory>
#include <string_view>

class CQuenvar;
class CTheDocument;
struct OrdersExportShoot;
struct QuenvarItemEntry;

// One opened job and the columns made of it so far.
struct OrdersExportJob {
    std::shared_ptr<CTheDocument> document;
    OrdersExportSubjects subjects; // every subject of the job
    // Families and folders by id as items name them; an empty value for one
    // the job does not hold (a held one has at least the delimiter).
    QHash<QString, QByteArray> families;
    QHash<QString, QByteArray> folders;
};

class OrdersExportJobs {
public:
    OrdersExportJobs(CQuenvar& engine, char delimiter);
    ~OrdersExportJobs();
    OrdersExportJobs(const OrdersExportJobs&) = delete;
    OrdersExportJobs& operator=(const OrdersExportJobs&) = delete;

    // The job, opened on its first call; null when it cannot be opened (it
    // is not tried again).
    OrdersExportJob* Open(int jobId);
    // The job that holds what the item photographs, as GetItemTargetJobId
    // finds it: its subject, else its family, else its folder, else its
    // ticket; an item with none of them is of its own job, or of its order's
    // when it names none. Null when there is none or it cannot be opened.
    // The item's own job answers from what it read whether it still holds
    // the target, which it nearly always does; only a target that moved to
    // another job (or a ticket) asks the database, one item at a time.
    OrdersExportJob* JobOf(const QString& itemKey, const QuenvarItemEntry& entry);
    // The item's "Shoot Unique" and "Shoot Identifier" fields: those of its
    // subject, family or folder in the job, both empty when the job does not
    // hold it; other kinds keep what shoot holds (OrdersExportShootOf). The
    // bytes stay until the next call.
    std::string_view ShootFields(OrdersExportJob& job, const QuenvarItemEntry& entry, const OrdersExportShoot& shoot);

private:
    // The family's or folder's fields, made on the first look-up; empty
    // when the job does not hold it.
    const QByteArray& Family(OrdersExportJob& job, const QString& id);
    const QByteArray& Folder(OrdersExportJob& job, const QString& id);
    bool HoldsTarget(OrdersExportJob& job, const QuenvarItemEntry& entry);

    CQuenvar& m_engine;
    char m_delimiter;
    QByteArray m_noShoot;    // two empty fields
    QByteArray m_otherShoot; // the last item's of another kind
    std::map<int, OrdersExportJob> m_jobs;
    // The job of the last item: items of one job mostly follow each other.
    int m_lastJobId = 0;
    OrdersExportJob* m_lastJob = nullptr;
};
