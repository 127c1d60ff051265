#pragma once
// The lines of the orders export file: a header of 46 quoted column names
// and one line per order item, fields joined by the delimiter and every line
// ended by "\r\n" (see OrdersExportFields_p.h for how each field is written).
// Texts beginning with "=", "+", "-" or "@" are written as they are: the
// readers of the file rely on exact values.
#include "orders/engine/QuenvarOrderTree.h"

#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <QString>

#include <string_view>

// The three columns that name what the item photographs.
struct OrdersExportShoot {
    QString type;       // "Subject", "Family", "Folder", "Ticket", "Job", "Identify" or empty
    QString unique;     // the target's unique id
    QString identifier; // the target's display name
};

// The type of an item kind and, until the job says otherwise, the target
// name that the order carries in both other columns.
OrdersExportShoot OrdersExportShootOf(const QuenvarItem& item);

// The columns of a line that its order gives, encoded once for all its
// items: each part a run of fields between two of the item's.
struct OrdersExportOrderFields {
    QByteArray head;     // "Acccount Code" to "Paid"
    QByteArray delivery; // "Delivery Firstname" to "CC Surcharge"
    QByteArray option;   // "Delivery Option Code"
    QByteArray notes;    // "Notes"
};

QByteArray FormatOrdersExportHeader(char delimiter);
// The order date in the short format of the locale, the system's in the
// file.
QString FormatOrdersExportDate(const QDate& date, const QLocale& locale);
// The order's columns into fields, replacing what they held (and reusing
// their buffers); orderDate: the order's date as FormatOrdersExportDate
// writes it.
void FormatOrdersExportOrder(const QuenvarOrder& order, const QuenvarOrderAddress& customer, char delimiter,
                             const QString& orderDate, OrdersExportOrderFields& fields);
// The shoot's unique id and identifier, encoded as two fields, appended to
// out (with no delimiter before them).
void AppendOrdersExportShoot(QByteArray& out, const QString& unique, const QString& identifier, char delimiter);
QByteArray FormatOrdersExportShoot(const QString& unique, const QString& identifier, char delimiter);
// Appends the item's line, its line end included.
void AppendOrdersExportLine(QByteArray& out, const OrdersExportOrderFields& order, const QuenvarItem& item,
                            const QString& shootType, std::string_view shoot, char delimiter);
