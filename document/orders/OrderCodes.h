#pragma once
// The coded values the order tables hold, named. SQL texts spell a code from
// its name (SqlCode) rather than as a bare number.
#include <QByteArray>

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

// A code as the text of an SQL literal.
inline QByteArray SqlCode(int code) {
    return QByteArray::number(code);
}
