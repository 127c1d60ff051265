// One-line texts of what was ordered: the packages ordered for an entity
// and the packages of one order.
#include "document/orders/ItemSpec.h"
#include "document/orders/OrderStore.h"

#include <map>
#include <utility>

namespace {

const QString kAllSets = QStringLiteral("*");

} // namespace

QString OrderStore::MakePackagesText(const OrderItemEntries& entries) {
    // Copies per (code, options summary), in the order of code then summary.
    std::map<std::pair<QString, QString>, int> counts;
    for (const OrderItemEntry& entry : entries)
        counts[{GetPackageCode(entry.Item.PackageKey), PackageOptionsText(entry.Item.PackageOptions)}] +=
                entry.Item.Copies;
    QStringList parts;
    for (const auto& count : counts) {
        QString part = QLatin1Char('[') + count.first.first + QLatin1Char(']');
        if (!count.first.second.isEmpty())
            part += QStringLiteral(" (") + count.first.second + QLatin1Char(')');
        if (count.second != 1)
            part += QStringLiteral(" x %1").arg(count.second);
        parts << part;
    }
    return parts.join(QStringLiteral(" / "));
}

QString OrderStore::GetObjectOrdersText(const ObjectRef& object, const QString& setFilter) {
    OrderItemEntries entries = GetObjectOrderItems(object, {0, 1}, {});
    if (setFilter != kAllSets) {
        OrderItemEntries inSet;
        for (const OrderItemEntry& entry : entries) {
            if (GetOrderRecord(entry.OrderKey).PreOrderSetID == setFilter)
                inSet.append(entry);
        }
        entries = inSet;
    }
    return MakePackagesText(entries);
}

QString OrderStore::GetOrderItemsText(const QString& orderKey) {
    return MakePackagesText(GetOrderItemEntries(orderKey));
}
