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
