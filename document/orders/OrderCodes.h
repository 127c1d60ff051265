#pragma once
// The coded values the order tables hold, named. SQL texts spell a code from
// its name (SqlCode) rather than as a bare number.
#include <QByteArray>

#include <initializer_list>

// Orders.Source: its channel is GetOrderSourceChannel's (0 paper, 1 online,
// 2 frontend), its kind GetOrderSourceKind's (odd sources 1, even ones 2).
enum OrderSourceCode {
    OrderSourcePaper = 0,
    OrderSourceOnline = 1,
    OrderSourceOnlineSecondKind = 2,
    OrderSourceFrontend = 3,
    OrderSourceFrontendSecondKind = 4,
};

// Products.Type.
enum ProductTypeCode {
    ProductTypeTemplatePackage = 1,
    ProductTypeComposite = 2,
    ProductTypeGroup = 3,
    ProductTypeImage = 4,
    ProductTypeRetouching = 5,
};

// Orders.Paid: the payment state the portal sent, stored unchanged (what
// each state means is the portal's). Online orders go to production in
// these states only; the portal's own order list asks for the same ones.
enum OrderPaidState {
    OrderPaidStateForProduction0 = 0,
    OrderPaidStateForProduction1 = 1,
    OrderPaidStateForProduction3 = 3,
};
constexpr std::initializer_list<int> kOrderPaidStatesForProduction = {
        OrderPaidStateForProduction0, OrderPaidStateForProduction1, OrderPaidStateForProduction3};

// OrderComponents.Status.
enum ComponentStatusCode {
    ComponentPrinted = -1,
    ComponentToPrint = 1,    // stored new, not yet printed
    ComponentDownloaded = 2, // stored by the "**" download
};

// Orders.Existence: NULL, or the mark of an order stored by the "**"
// download.
enum OrderExistenceCode {
    OrderExistenceDownloaded = 1,
};

// OrderNoteReads.Status: a row is written unread when an order with notes
// is stored.
enum NoteReadStatus {
    NoteUnread = 0,
    NoteRead = -1,
};

// Retouches.Status.
enum RetouchStatus {
    RetouchOpen = 0,
    RetouchLocked = 1,
    RetouchSelectable = 2, // only the status filter names it
    RetouchDone = -1,
};

// DigitalDeliveryComponents.Status.
enum DeliveryRowStatus {
    DeliveryRowFailed = 1,
    DeliveryRowDelivered = 2,
};

// A code as the text of an SQL literal.
inline QByteArray SqlCode(int code) {
    return QByteArray::number(code);
}

// Codes as the comma-separated literals of an SQL IN list.
inline QByteArray SqlCodeList(std::initializer_list<int> codes) {
    QByteArray list;
    for (const int code : codes)
        list += (list.isEmpty() ? QByteArray() : QByteArray(",")) + SqlCode(code);
    return list;
}
