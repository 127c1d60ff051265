/*
 * Encodes orders and their items as delimited text. An order's columns are encoded once, by
 * FormatOrdersExportOrder, into four runs of fields; AppendOrdersExportLine then copies these runs
 * around the fields of each item. Only its position ties a value to its column, so the header
 * names, the runs and the item's fields must keep one common order.
 */
#include "orders/export/OrdersExportLine.h"

#include "orders/engine/QuenvarItemKind.h"
#include "orders/export/OrdersExportFields_p.h"

#include <QLocale>

namespace {

// Along a line these are 25 names for head, 6 for the item ("Copies" to "Package Cost"), 10 for
// delivery, 2 for the shoot, then one each for option, "Package Key" and notes: 46.
const char* const kHeader[] = {
        "Acccount Code",
        "Acccount Name",
        "Order Key",
        "Order Date",
        "Job Key",
        "Job Name",
        "Customer Key",
        "Customer Username",
        "Billing Firstname",
        "Billing Lastname",
        "E-Mail",
        "Phone",
        "Unused1",
        "Delivery Address",
        "Delivery City",
        "Delivery State",
        "Delivery Postal",
        "Delivery Country",
        "Currency",
        "Products Cost",
        "Postage Cost",
        "Tax",
        "Discount",
        "Total",
        "Paid",
        "Copies",
        "Package Code",
        "Package Name",
        "Shoot Type",
        "Shoot Key",
        "Package Cost",
        "Delivery Firstname",
        "Delivery Lastname",
        "Delivery Country Code",
        "Billing Address",
        "Billing City",
        "Billing State",
        "Billing Postal",
        "Billing Country",
        "Billing Country Code",
        "CC Surcharge",
        "Shoot Unique",
        "Shoot Identifier",
        "Delivery Option Code",
        "Package Key",
        "Notes",
};
// This counts the names only: two swapped names, or a field missing from a formatter, still
// compile.
static_assert(sizeof(kHeader) / sizeof(kHeader[0]) == 46, "the file has 46 columns");

// A kind without a case gives an empty text, which is still written as a quoted empty field, so
// the columns after it stay in place.
QString ShootType(int kind) {
    switch (kind) {
    case QuenvarItemSubject:
        return QStringLiteral("Subject");
    case QuenvarItemFamily:
        return QStringLiteral("Family");
    case QuenvarItemFolder:
        return QStringLiteral("Folder");
    case QuenvarItemTicket:
        return QStringLiteral("Ticket");
    case QuenvarItemJob:
        return QStringLiteral("Job");
    case QuenvarItemJobToIdentify:
        return QStringLiteral("Identify");
    default:
        return QString();
    }
}

} // namespace

OrdersExportShoot OrdersExportShootOf(const QuenvarItem& item) {
    return {ShootType(item.Kind), item.ObjectName, item.ObjectName};
}

QByteArray FormatOrdersExportHeader(char delimiter) {
    QByteArray line;
    for (const char* name : kHeader) {
        // The line is empty only before the first name, since each name adds at least its two
        // quotes.
        if (!line.isEmpty())
            line += delimiter;
        // No name holds a quote or a backslash, which would take a backslash.
        line += '"';
        line += name;
        line += '"';
    }
    return line + "\r\n";
}

QString FormatOrdersExportDate(const QDate& date, const QLocale& locale) {
    return locale.toString(date, QLocale::ShortFormat);
}

// The parts carry no delimiter at either end; the line that takes them in puts one between them
// and their neighbours.
void FormatOrdersExportOrder(const QuenvarOrder& order, const QuenvarOrderAddress& customer, char delimiter,
                             const QString& orderDate, OrdersExportOrderFields& fields) {
    // resize(0) keeps what the last order's fields took.
    for (QByteArray* part : {&fields.head, &fields.delivery, &fields.option, &fields.notes})
        part->resize(0);
    // These are starting sizes, not limits: a longer run grows its buffer.
    fields.head.reserve(512);
    fields.delivery.reserve(256);
    OrdersExportFields head(fields.head, delimiter);
    head.Text(order.AccountCode).Text(order.AccountDescription).Text(order.OrderKey);
    head.Text(orderDate);
    head.Text(order.JobKey).Text(order.JobName);
    head.Text(customer.CustomerKey).Text(customer.Username).Text(customer.Firstname).Text(customer.Lastname);
    // Empty() fills "Unused1", the 13th column; without it each later value would move one column
    // to the left.
    head.Text(customer.Email).Text(customer.Phone).Empty();
    head.Text(order.Address).Text(order.City).Text(order.State).Text(order.Postal).Text(order.Country);
    head.Text(order.Currency).Money(order.ProductsCost).Money(order.PostageCost).Money(order.Tax);
    // The total takes in the card surcharge, although that amount itself comes only later in the
    // line, as the last field of delivery.
    head.Money(order.Discount).Money(order.GetTotal()).Number(order.Paid);
    OrdersExportFields delivery(fields.delivery, delimiter);
    // The order's own name and address are the delivery ones, the customer's are the billing ones.
    // The delivery address up to the country already stands in head.
    delivery.Text(order.Firstname).Text(order.Lastname).Text(order.CountryCode);
    delivery.Text(customer.Address).Text(customer.City).Text(customer.State).Text(customer.Postal);
    delivery.Text(customer.Country).Text(customer.CountryCode).Money(order.CcSurcharge);
    // Option and notes are parts of their own because the item's package key stands between them.
    OrdersExportFields(fields.option, delimiter).Text(order.DeliveryOptionCode);
    OrdersExportFields(fields.notes, delimiter).Text(order.Notes);
}

void AppendOrdersExportShoot(QByteArray& out, const QString& unique, const QString& identifier, char delimiter) {
    OrdersExportFields(out, delimiter).Text(unique).Text(identifier);
}

QByteArray FormatOrdersExportShoot(const QString& unique, const QString& identifier, char delimiter) {
    QByteArray fields;
    // The quotes and the delimiter take 5 bytes; text beyond ASCII needs more than one byte a
    // character and may still grow the buffer.
    fields.reserve(unique.size() + identifier.size() + 8);
    AppendOrdersExportShoot(fields, unique, identifier, delimiter);
    return fields;
}

// The shoot argument must hold exactly two encoded fields joined by the same delimiter, even when
// both are empty: it is copied as it is, and another number of fields would shift the columns
// after it.
void AppendOrdersExportLine(QByteArray& out, const OrdersExportOrderFields& order, const QuenvarItem& item,
                            const QString& shootType, std::string_view shoot, char delimiter) {
    // A new field writer for each line keeps a delimiter from being put before the first field,
    // though out already holds earlier lines.
    OrdersExportFields line(out, delimiter);
    line.Encoded(BytesView(order.head));
    line.Number(item.Copies).Text(item.PackageCode).Text(item.PackageName).Text(shootType).Text(item.ObjectKey);
    line.Money(item.Cost).Encoded(BytesView(order.delivery));
    line.Encoded(shoot).Encoded(BytesView(order.option)).Text(item.PackageKey);
    line.Encoded(BytesView(order.notes));
    out += "\r\n";
}
