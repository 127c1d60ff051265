/*
 * Builds the identification list's rows from the document's orders and changes a row's decision in
 * memory. LoadIdentifyRows walks orders and items, skips those with neither data nor contact,
 * copies what a row needs, looks its entity up in the job and finally sorts. The setters and Clear
 * then work on the row alone; none of them writes to the document.
 */
#include "orders/identify/IdentifyRow.h"

#include "document/TheDocument.h"

#include <QLocale>

#include <algorithm>
#include <tuple>

QString IdentifyIconName(IdentifyIcon icon) {
    switch (icon) {
    case IdentifyIcon::Completed:
        return QStringLiteral("IdentifyCompleted");
    case IdentifyIcon::Identified:
        return QStringLiteral("IdentifyIdentified");
    case IdentifyIcon::Suggested:
        return QStringLiteral("IdentifySuggested");
    case IdentifyIcon::Deferred:
        return QStringLiteral("IdentifyDeferred");
    case IdentifyIcon::Voided:
        return QStringLiteral("IdentifyVoided");
    case IdentifyIcon::None:
        break;
    }
    return QString();
}

void IdentifyRow::SetSuggestion(const ObjectRef& object, const QString& text) {
    // The former state is overwritten, so a deferred row counts as unidentified while its
    // suggestion shows.
    state = IdentifyStatusUnidentified;
    suggested = true;
    entity = object;
    entityText = text;
    icon = IdentifyIcon::Suggested;
}

// Entity and text stay as they are, which turns the suggested entity into the identified one;
// dropping the flag makes HasSuggestion false.
void IdentifyRow::MarkIdentified() {
    state = IdentifyStatusIdentified;
    suggested = false;
    icon = IdentifyIcon::Identified;
}

void IdentifyRow::SetIdentified(const ObjectRef& object, const QString& text) {
    state = IdentifyStatusIdentified;
    entity = object;
    entityText = text;
    icon = IdentifyIcon::Identified;
}

void IdentifyRow::SetDeferredOrVoided(int status) {
    state = status;
    // Whatever is not voided gets the deferred picture, so the status passed in has to be one of
    // these two.
    icon = status == IdentifyStatusVoided ? IdentifyIcon::Voided : IdentifyIcon::Deferred;
}

void IdentifyRow::Clear() {
    state = IdentifyStatusUnidentified;
    // The key goes but the kind stays, the same shape a loaded row has when its entity is gone
    // from the job.
    entity.key.clear();
    suggested = false;
    entityText.clear();
    icon = IdentifyIcon::None;
}

bool OrderCellLess(const IdentifyRow& a, const IdentifyRow& b) {
    // The order key separates orders created at the same moment, so their items do not interleave;
    // the index then decides within one order.
    return std::tie(a.orderDate, a.orderKey, a.itemIndex) < std::tie(b.orderDate, b.orderKey, b.itemIndex);
}

namespace {

// Index 1 of 3 items with 2 copies reads as date, key, ": (2 of 3) ", package and " x2". The count
// takes in the order's unlisted items too.
QString OrderText(CTheDocument& document, const OrderRecord& order, const OrderItemRecord& item, int index, int count) {
    QString text = QLocale::system().toString(order.OrderCreated, QLocale::ShortFormat) + QLatin1Char(' ') +
                   order.OrderKey + QStringLiteral(": ");
    if (count > 1)
        text += QStringLiteral("(%1 of %2) ").arg(index + 1).arg(count);
    text += document.GetPackageText(item.PackageKey);
    if (item.Copies > 1)
        text += QStringLiteral(" x%1").arg(item.Copies);
    return text;
}

// The item's entity checked against the job: its id, or empty when gone.
ObjectRef IdentifiedEntity(CTheDocument& document, const OrderItemRecord& item) {
    const int kind = ObjectKindOfOrderTarget(item.TargetKind);
    switch (kind) {
    case ObjectKindSubject:
        return {kind, document.FindSubjectByKey(item.TargetKey)};
    case ObjectKindFolder:
        return {kind, document.FindFolderByKey(item.TargetKey)};
    case ObjectKindFamily:
        return {kind, document.FindFamilyByKey(item.TargetKey)};
    default:
        return {};
    }
}

bool IsListed(const OrderItemRecord& item) {
    // Supplied data of kind none counts as no data; such an item is listed through its contact or
    // not at all.
    const bool identify = item.Identify && item.Identify->GetKind() != ObjectKindNone;
    return identify || !item.Contact.Name.isEmpty() || !item.Contact.Phone.isEmpty() || !item.Contact.Email.isEmpty();
}

} // namespace

std::vector<IdentifyRow> LoadIdentifyRows(CTheDocument& document) {
    // One shared constant object serves the rows whose item has no data, which keeps `supplied`
    // from being null.
    static const std::shared_ptr<const COrderItemIdentifiyObject> kNone = COrderItemIdentifiyNone::Create();
    std::vector<IdentifyRow> rows;
    for (const QString& orderKey : document.GetAllOrderKeys()) {
        const OrderRecord order = document.GetOrder(orderKey);
        const int count = order.Items.size();
        for (int i = 0; i < count; ++i) {
            const OrderItemRecord& item = order.Items[i];
            if (!IsListed(item))
                continue;
            IdentifyRow row;
            row.orderDate = order.OrderCreated;
            row.orderKey = order.OrderKey;
            row.itemKey = item.OrderItemKey;
            row.itemIndex = i;
            row.orderText = OrderText(document, order, item, i, count);
            row.contact = item.Contact;
            // The clone gives the row an object of its own, since the order record here is local
            // to this pass of the loop.
            row.supplied =
                    item.Identify ? std::shared_ptr<const COrderItemIdentifiyObject>(item.Identify->Clone()) : kNone;
            row.entity = IdentifiedEntity(document, item);
            row.state = item.IdentifyStatus;
            if (row.state == IdentifyStatusIdentified) {
                // An empty key means the entity was not found, so no text is asked for; the row
                // still shows as completed.
                if (!row.entity.key.isEmpty())
                    row.entityText = document.GetObjectText(row.entity);
                // Completed stands for a decision read from the document; MarkIdentified and
                // SetIdentified give the Identified picture instead.
                row.icon = IdentifyIcon::Completed;
            } else if (row.state == IdentifyStatusDeferred) {
                row.icon = IdentifyIcon::Deferred;
            } else if (row.state == IdentifyStatusVoided) {
                row.icon = IdentifyIcon::Voided;
            }
            rows.push_back(std::move(row));
        }
    }
    std::stable_sort(rows.begin(), rows.end(), OrderCellLess);
    return rows;
}
