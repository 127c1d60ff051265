#pragma once
// The lines of the orders export file: a header of 46 quoted column names
// and one line per order item, fields joined by the delimiter and every line
// ended by "\r\n". Texts are quoted UTF-8 with a double quote written as two
// apostrophes and a line feed as ", "; amounts have two decimals and numbers
// plain digits, both unquoted. Texts beginning with "=", "+", "-" or "@" are
// written as they are: the readers of the file rely on exact values.
#include "orders/engine/QuenvarOrderTree.h"

#include <QByteArray>
#include <QChar>
#include <QLocale>
#include <QString>

// The three columns that name what the item photographs.
struct OrdersExportShoot {
    QString type;       // "Subject", "Family", "Folder", "Ticket", "Job", "Identify" or empty
    QString unique;     // the target's unique id
    QString identifier; // the target's display name
};

// The type of an item kind and, until the job says otherwise, the target
// name that the order carries in both other columns.
OrdersExportShoot OrdersExportShootOf(const QuenvarItem& item);

QByteArray FormatOrdersExportHeader(char delimiter);
// The order date is written in the short format of the locale, the
// system's in the file.
QByteArray FormatOrdersExportLine(const QuenvarOrder& order, const QuenvarOrderAddress& customer,
                                  const QuenvarItem& item, const OrdersExportShoot& shoot, char delimiter,
                                  const QLocale& locale);
