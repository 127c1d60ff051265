/*
 * Derives values from the plain order records without a database: kinds and channels from codes,
 * picture lists, totals and display texts. Both picture lists go through the same sorting and
 * removal of duplicates, which works because a picture's ordering and its equality use the same
 * three fields. Nothing here changes the record it is called on, so no order of calls is needed.
 */
#include "document/orders/OrderRecords.h"

#include <algorithm>
#include <tuple>

int ObjectKindOfOrderTarget(int targetKind) {
    switch (targetKind) {
    case OrderTargetSubject:
        return ObjectKindSubject;
    case OrderTargetFolder:
        return ObjectKindFolder;
    case OrderTargetTicket:
        return ObjectKindTicket;
    case OrderTargetFamily:
        return ObjectKindFamily;
    default:
        return ObjectKindNone;
    }
}

int GetOrderSourceChannel(int source) {
    // Source 5 gives (5 - 1) / 2 + 1 = 3. The -1 of an unread order gives -2 / 2 + 1 = 0.
    return source == 0 ? 0 : (source - 1) / 2 + 1;
}

int GetOrderSourceKind(int source) {
    return source == 0 ? 1 : (source - 1) % 2 + 1;
}

int CustomerRecord::GetUserNameKind(bool allowOrder) const {
    // The prefixes are compared with regard to case.
    if (Username.startsWith(QLatin1String("Subject#")))
        return ObjectKindSubject;
    if (Username.startsWith(QLatin1String("Family#")))
        return ObjectKindFamily;
    if (Username.startsWith(QLatin1String("Folder#")))
        return ObjectKindFolder;
    if (allowOrder && Username.startsWith(QLatin1String("Order#")))
        return ObjectKindOrder;
    return ObjectKindNone;
}

bool OrderComponentImageRecord::operator<(const OrderComponentImageRecord& o) const {
    return std::tie(Sequence, ImageKey, BackgroundKey) < std::tie(o.Sequence, o.ImageKey, o.BackgroundKey);
}

namespace {

// The pictures sorted, each once (the first of equal ones stays).
OrderComponentImages Distinct(OrderComponentImages images) {
    // std::unique drops only neighbours, hence the sort. It is stable because equal pictures may
    // differ in their ids, and the first one's are kept.
    std::stable_sort(images.begin(), images.end());
    images.erase(std::unique(images.begin(), images.end()), images.end());
    return images;
}

} // namespace

OrderComponentImages OrderItemRecord::GetAllImages() const {
    OrderComponentImages all;
    for (const OrderComponentRecord& component : Components)
        all += component.Images;
    return Distinct(all);
}

OrderComponentImages OrderItemRecord::GetCommonImages() const {
    if (Components.isEmpty())
        return {};
    OrderComponentImages shared = Distinct(Components.first().Images);
    for (int i = 1; i < Components.size(); ++i) {
        const QList<OrderComponentImageRecord>& images = Components[i].Images;
        // Drops what this component lacks. The sequence counts too, so the same image at another
        // position is not shared.
        shared.erase(std::remove_if(shared.begin(), shared.end(),
                                    [&](const OrderComponentImageRecord& image) { return !images.contains(image); }),
                     shared.end());
    }
    return shared;
}

double OrderRecord::GetTotal() const {
    return ProductsCost + OptionsCost - Discount - Deductions + PostageCost + Tax + CcSurcharge;
}

QStringList OrderRecord::GetPreOrderIds() const {
    QStringList ids;
    for (const OrderItemRecord& item : Items) {
        if (!item.PreOrderID.isEmpty())
            ids << item.PreOrderID;
    }
    return ids;
}

QString OrderItemContactRecord::GetDisplayText() const {
    QStringList parts;
    for (const QString* text : {&Name, &Phone, &Email}) {
        if (!text->isEmpty())
            parts << *text;
    }
    return parts.join(QStringLiteral(", "));
}
