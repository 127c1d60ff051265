// The order header's field source of the engine.
#include "orders/engine/QuenvarOrderDetailsSource.h"

#include "base/Locale.h"
#include "document/fields/FieldAnswers.h"

bool CQuenvar::COrderDetailsInfoSource::GetValue(const QString* object, const QString& field, int, VARIANT& result,
                                                 int kind) {
    if (kind == FieldKindHolder || (object && !IsObjectName(object, "order")))
        return false;
    const QuenvarOrder& o = m_order;
    QString address = o.Address;
    const struct {
        const char* name;
        QString value;
    } fields[] = {
            {"key", o.OrderKey},
            {"date", o.OrderDate.isValid() ? FormatShortDate(QDateTime(o.OrderDate, QTime(0, 0))) : QString()},
            {"datetimez", o.OrderCreated.isValid() ? o.OrderCreated.toString(Qt::ISODate) : QString()},
            {"accountcode", o.AccountCode},
            {"accountdescription", o.AccountDescription},
            {"firstname", o.Firstname},
            {"lastname", o.Lastname},
            {"name", o.Firstname + QLatin1Char(' ') + o.Lastname},
            {"address", QString(address).replace(QLatin1Char('\n'), QLatin1Char('\r'))},
            {"addressline", QString(address).replace(QLatin1Char('\n'), QLatin1String(", "))},
            {"city", o.City},
            {"state", o.State},
            {"postal", o.Postal},
            {"postcode", o.Postal},
            {"zip", o.Postal},
            {"country", o.Country},
            {"countrycode", o.CountryCode},
            {"deliverycode", o.DeliveryOptionCode},
            {"jobkey", o.JobKey},
            {"jobname", o.JobName},
    };
    for (const auto& f : fields)
        if (IsFieldName(field, f.name))
            return AnswerText(result, f.value);
    return false;
}
