#include "document/orders/OrderRecords.h"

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
    return source == 0 ? 0 : (source - 1) / 2 + 1;
}

int GetOrderSourceKind(int source) {
    return source == 0 ? 1 : (source - 1) % 2 + 1;
}

int CustomerRecord::GetUserNameKind(bool allowOrder) const {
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
