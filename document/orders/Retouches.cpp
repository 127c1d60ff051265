// The retouch work list: rows of ordered retouch products, the order-less
// row that marks a subject, family or folder as awaiting retouching, taking
// a row with a lock code and giving it back, and the cached awaiting flag.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/families/FamilyEvents.h"
#include "document/folders/FolderEvents.h"
#include "document/orders/OrderEvents.h"
#include "document/sql/RowReader.h"
#include "document/orders/OrderStore.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/sql/TheDocumentSQLHelpers.h"
#include "document/subjects/SubjectEvents.h"
#include "document/orders/OrderTables.h"
#include "document/orders/OrderTablesReads.h"

#include <stdexcept>

using storesql::BindAll;
using storesql::IdOrNull;

namespace {

bool IsRetouchEntity(const ObjectRef& object) {
    return object.kind == ObjectKindSubject || object.kind == ObjectKindFamily || object.kind == ObjectKindFolder;
}

// The parameters (SubjectID, FamilyID, FolderID) naming the entity; the two
// columns of the other kinds bind as NULL.
void BindEntity(sql::PreparedStmt& statement, const ObjectRef& object) {
    BindAll(statement, {IdOrNull(object.KeyIf(ObjectKindSubject)), IdOrNull(object.KeyIf(ObjectKindFamily)),
                        IdOrNull(object.KeyIf(ObjectKindFolder))});
}

// The columns of the work-list statement, in order.
enum RetouchColumn {
    ColRetouchID,
    ColRetouchDate,
    ColOrderKey,
    ColProductKey,
    ColImageID, // then SubjectID, FamilyID, FolderID
    ColStatus = ColImageID + 4,
    ColLockedAt,
    ColLockedBy,
    ColCompletedAt,
    ColCompletedBy,
    ColOrderJobID, // then the JobID of the image, subject, family and folder
};

const int kJobScopeParameters = 5;

// The work-list statement for the flags. Only the flags shape the text; the
// open job's id is a parameter (five of them) unless every job is listed.
QByteArray RetouchesStatement(int flags) {
    QByteArray text = ordertables::RetouchRowsPrefix();
    text += (flags & RetouchListEveryJob) ? "TRUE" : "(o.JobID=? OR i.JobID=? OR s.JobID=? OR f.JobID=? OR g.JobID=?)";
    if (flags & (RetouchListOpen | RetouchListLocked | RetouchListDone | RetouchListSelectable)) {
        text += " AND (FALSE";
        if (flags & RetouchListOpen)
            text += " OR Status=" + SqlCode(RetouchOpen);
        if (flags & RetouchListLocked)
            text += " OR Status=" + SqlCode(RetouchLocked);
        if (flags & RetouchListSelectable)
            text += " OR Status=" + SqlCode(RetouchSelectable);
        if (flags & RetouchListDone)
            text += " OR Status=" + SqlCode(RetouchDone);
        text += ")";
    }
    if (flags & RetouchListOrdered)
        text += " AND OrderID IS NOT NULL";
    // Products share the column name: the row's own product is meant.
    if (flags & RetouchListProducts)
        text += " AND r.ProductID IS NOT NULL";
    text += " ORDER BY RetouchDate,RetouchID";
    return text;
}

// The row's entity (image, subject, family, folder: the first one set) and
// its job; the order's job when it has none.
void ReadEntity(RowReader& row, RetouchRecord& record) {
    static const int kinds[] = {ObjectKindImage, ObjectKindSubject, ObjectKindFamily, ObjectKindFolder};
    for (int i = 0; i < 4; ++i) {
        if (!row.IsNull(ColImageID + i)) {
            record.Object = ObjectRef(kinds[i], row.Id(ColImageID + i));
            record.JobID = row.Int(ColOrderJobID + 1 + i);
            return;
        }
    }
    record.JobID = row.Int(ColOrderJobID);
}

} // namespace

void OrderStore::AddRetouchesFromOrders() {
    ProcessOrdersBeginEvent begin;
    FireEvent(begin);
    try {
        auto insert = m_statements->Prepare(ordertables::InsertJobRetouches());
        insert->BindValue(0, sql::Value(JobId()));
        insert->Execute();
    } catch (...) {
        ProcessOrdersEndEvent end;
        FireEvent(end);
        throw;
    }
    ProcessOrdersEndEvent end;
    FireEvent(end);
}

QList<RetouchRecord> OrderStore::GetRetouches(int flags) {
    auto select = m_statements->Prepare(RetouchesStatement(flags));
    if (!(flags & RetouchListEveryJob)) {
        for (int i = 0; i < kJobScopeParameters; ++i)
            select->BindValue(i, sql::Value(JobId()));
    }
    auto result = select->Execute();
    RowReader row(*result);
    QList<RetouchRecord> retouches;
    while (result->Next()) {
        RetouchRecord record;
        ReadEntity(row, record);
        if (record.Object.kind == ObjectKindNone && row.IsNull(ColOrderKey))
            continue; // neither an entity nor an order: nobody's work
        record.RetouchID = row.Id(ColRetouchID);
        record.RetouchDate = row.DateTime(ColRetouchDate);
        record.OrderKey = row.Text(ColOrderKey);
        record.ProductKey = row.Text(ColProductKey);
        record.Status = row.Int(ColStatus);
        record.LockedAt = row.DateTime(ColLockedAt);
        record.LockedBy = row.Text(ColLockedBy);
        record.CompletedAt = row.DateTime(ColCompletedAt);
        record.CompletedBy = row.Text(ColCompletedBy);
        retouches.append(record);
    }
    return retouches;
}

QString OrderStore::LockRetouch(const QString& retouchId, const QString& lockedBy, bool force) {
    const QString lockCode = MakeRandomCode();
    // Of two workstations taking the same open row, the server lets only one
    // change it.
    auto lock = m_statements->Prepare(ordertables::LockRetouch(force));
    BindAll(*lock, {sql::Value::FromText(lockedBy), sql::Value::FromText(lockCode), IdOrNull(retouchId)});
    return lock->Execute()->RowsAffected() > 0 ? lockCode : QString();
}

bool OrderStore::ReleaseRetouch(const QString& retouchId, const QString& lockCode, bool complete) {
    auto release = m_statements->Prepare(ordertables::ReleaseRetouch(complete));
    // An empty code binds as NULL and so matches no row.
    BindAll(*release, {IdOrNull(retouchId), IdOrNull(lockCode)});
    return release->Execute()->RowsAffected() > 0;
}

void OrderStore::SetRetouchPending(const ObjectRef& object, bool pending, bool done) {
    // Without an entity the look-up below finds nothing and every call would
    // add another row that belongs to nobody.
    if (!IsRetouchEntity(object) || object.key.isEmpty())
        throw std::invalid_argument("SetRetouchPending takes a subject, family or folder");

    auto find = m_statements->Prepare(ordertables::EntityRetouch());
    BindEntity(*find, object);
    const QString retouchId = storesql::ReadFirstText(*find->Execute());

    const sql::Value flag(pending ? 1 : 0);
    const sql::Value status(done ? RetouchDone : RetouchOpen);
    if (retouchId.isEmpty()) {
        auto insert = m_statements->Prepare(ordertables::InsertEntityRetouch());
        BindEntity(*insert, object);
        insert->BindValue(3, flag);
        insert->BindValue(4, status);
        insert->Execute();
    } else {
        auto update = m_statements->Prepare(ordertables::UpdateEntityRetouch());
        BindAll(*update, {flag, status, IdOrNull(retouchId)});
        update->Execute();
    }
    m_orders.retouchPending[object] = pending;

    ObjectRetouchChangeEvent changed(object);
    FireEvent(changed);
    if (object.kind == ObjectKindSubject) {
        ChangeItemEvent event(object.key);
        FireEvent(event);
    } else if (object.kind == ObjectKindFamily) {
        ChangeFamilyEvent event(object.key);
        FireEvent(event);
    } else {
        ChangeFolderEvent event(object.key);
        FireEvent(event);
    }
    FireEvents<ItemEvent>();
}

bool OrderStore::IsRetouchPending(const ObjectRef& object) {
    // Only subjects, families and folders carry the flag.
    if (!IsRetouchEntity(object))
        return false;
    auto cached = m_orders.retouchPending.find(object);
    if (cached != m_orders.retouchPending.end())
        return cached->second;
    auto select = m_statements->Prepare(ordertables::EntityRetouchPending());
    BindEntity(*select, object);
    const bool pending = select->Execute()->GetScalar(false).ToInt() != 0; // NULL reads as 0
    m_orders.retouchPending[object] = pending;
    return pending;
}
