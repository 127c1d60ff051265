#include "orders/export/OrdersExportLine.h"

#include "orders/engine/QuenvarItemKind.h"

#include <QLocale>

namespace {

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
static_assert(sizeof(kHeader) / sizeof(kHeader[0]) == 46, "the file has 46 columns");

// Fields gather in UTF-16 and the line is encoded once, at its end.
class LineBuilder {
public:
    explicit LineBuilder(char delimiter) : m_delimiter(QLatin1Char(delimiter)) { m_line.reserve(512); }

    LineBuilder& Text(const QString& value) {
        Separate();
        m_line += QLatin1Char('"');
        if (value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('\n'))) {
            QString text = value;
            text.replace(QLatin1Char('"'), QLatin1String("''"));
            text.replace(QLatin1Char('\n'), QLatin1String(", "));
            m_line += text;
        } else {
            m_line += value;
        }
        m_line += QLatin1Char('"');
        return *this;
    }
    LineBuilder& Money(double value) {
        Separate();
        m_line += QString::number(value, 'f', 2);
        return *this;
    }
    LineBuilder& Number(int value) {
        Separate();
        m_line += QString::number(value);
        return *this;
    }
    LineBuilder& Empty() {
        Separate();
        return *this;
    }
    QByteArray Finish() {
        m_line += QLatin1String("\r\n");
        return m_line.toUtf8();
    }

private:
    void Separate() {
        if (m_fields++ > 0)
            m_line += m_delimiter;
    }

    QLatin1Char m_delimiter;
    int m_fields = 0;
    QString m_line;
};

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
        if (!line.isEmpty())
            line += delimiter;
        // No name holds a quote or a backslash, which would take a backslash.
        line += '"';
        line += name;
        line += '"';
    }
    return line + "\r\n";
}

QByteArray FormatOrdersExportLine(const QuenvarOrder& order, const QuenvarOrderAddress& customer,
                                  const QuenvarItem& item, const OrdersExportShoot& shoot, char delimiter,
                                  const QLocale& locale) {
    LineBuilder line(delimiter);
    line.Text(order.AccountCode).Text(order.AccountDescription).Text(order.OrderKey);
    line.Text(locale.toString(order.OrderDate, QLocale::ShortFormat));
    line.Text(order.JobKey).Text(order.JobName);
    line.Text(customer.CustomerKey).Text(customer.Username).Text(customer.Firstname).Text(customer.Lastname);
    line.Text(customer.Email).Text(customer.Phone).Empty();
    line.Text(order.Address).Text(order.City).Text(order.State).Text(order.Postal).Text(order.Country);
    line.Text(order.Currency).Money(order.ProductsCost).Money(order.PostageCost).Money(order.Tax);
    line.Money(order.Discount).Money(order.GetTotal()).Number(order.Paid);
    line.Number(item.Copies).Text(item.PackageCode).Text(item.PackageName).Text(shoot.type).Text(item.ObjectKey);
    line.Money(item.Cost).Text(order.Firstname).Text(order.Lastname).Text(order.CountryCode);
    line.Text(customer.Address).Text(customer.City).Text(customer.State).Text(customer.Postal);
    line.Text(customer.Country).Text(customer.CountryCode).Money(order.CcSurcharge);
    line.Text(shoot.unique).Text(shoot.identifier).Text(order.DeliveryOptionCode).Text(item.PackageKey);
    line.Text(order.Notes);
    return line.Finish();
}
