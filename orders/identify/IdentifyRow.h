#pragma once
// One order item of the identification list: what the customer supplied,
// the decision stored for it and, while none is taken, the entity proposed.
// Plain values; the dialog keeps one per table row.
#include "document/ObjectRef.h"
#include "document/orders/OrderRecords.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

class CTheDocument;

// The picture beside an Identified cell.
enum class IdentifyIcon { None, Completed, Identified, Suggested, Deferred, Voided };

// The resource name of an icon under ":/png/"; empty for None.
QString IdentifyIconName(IdentifyIcon icon);

struct IdentifyRow {
    // The order cell: ordered by date, order key (case-sensitive), index.
    QDateTime orderDate;
    QString orderKey;
    QString itemKey;
    int itemIndex = 0;
    QString orderText;

    OrderItemContactRecord contact;
    std::shared_ptr<const COrderItemIdentifiyObject> supplied; // never null

    // The identify status as stored (1 identified, 2 deferred, 3 voided;
    // anything else counts as unidentified), or 0 while a suggestion shows.
    int state = IdentifyStatusUnidentified;
    bool suggested = false;
    ObjectRef entity; // identified with, or suggested while `suggested`
    QString entityText;
    IdentifyIcon icon = IdentifyIcon::None;

    int SuppliedKind() const { return supplied ? supplied->GetKind() : ObjectKindNone; }
    bool IsIdentified() const { return state == IdentifyStatusIdentified; }
    // A suggestion that Confirm would write: the flag with an entity.
    bool HasSuggestion() const { return suggested && entity.kind != ObjectKindNone && !entity.key.isEmpty(); }
    // The text shown in the Identified cell.
    QString ContactText() const { return contact.GetDisplayText(); }
    QString SuppliedText() const { return supplied ? supplied->GetDisplayText() : QString(); }

    // The row state after a write of that status and entity.
    void SetSuggestion(const ObjectRef& object, const QString& text);
    void MarkIdentified();
    void SetIdentified(const ObjectRef& object, const QString& text);
    void SetDeferredOrVoided(int status);
    void Clear();
};

bool OrderCellLess(const IdentifyRow& a, const IdentifyRow& b);

// Every item of the document's orders with identify data or a contact name,
// phone or e-mail, in order-cell order; the entity of an identified item is
// checked against the job (a deleted one keeps its kind, loses its key and
// shows no text).
std::vector<IdentifyRow> LoadIdentifyRows(CTheDocument& document);
