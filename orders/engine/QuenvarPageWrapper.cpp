// The component page wrapper, the error page and the engine's two field
// sources.
#include "orders/engine/QuenvarPages.h"

#include "base/Locale.h"
#include "document/TheDocument.h"
#include "document/fields/FieldAnswers.h"

// The base is initialized before the members, so document.get() is read before document is moved
// from. The caption counts from 1: index 0 gives "1 - ".
CQuenvar::CMyPage::CMyPage(std::shared_ptr<CTheDocumentImpl> job, std::shared_ptr<CTheDocument> document,
                           std::shared_ptr<CPage> page, int index)
    : CForwardingPage(document.get(), std::move(page), "CMyPage: no page to wrap"), m_job(std::move(job)),
      m_document(std::move(document)), m_prefix(QStringLiteral("%1 - ").arg(index + 1)) {}

CQuenvar::CMyPage::~CMyPage() {
    m_prefix.clear();
    // The wrapped page goes first because it holds a raw pointer to the document, then the
    // document, then the job under it. Left to the default order, the members would go before the
    // base and its page.
    ReleaseWrapped();
    m_document.reset();
    m_job.reset();
}

pmvImage::MeasuredSize CQuenvar::CErrorPage::GetPageSize() {
    // A fixed square inch, so that the error page has a size without asking a job or document.
    pmvImage::MeasuredSize size;
    size.units = pmvImage::UnitsInch;
    size.width = 1.0;
    size.height = 1.0;
    return size;
}

bool CQuenvar::CComponentInfoSource::GetValue(const QString* object, const QString& field, int, VARIANT& result,
                                              int kind) {
    // False leaves the field unanswered. A null object means the field was asked for without
    // naming one, and it is still compared with the names below.
    if (kind == FieldKindHolder || (object && !IsObjectName(object, "product")))
        return false;
    if (IsFieldName(field, "productkey"))
        return AnswerText(result, m_component.ProductKey);
    if (IsFieldName(field, "productcode"))
        return AnswerText(result, m_component.ProductCode);
    if (IsFieldName(field, "productdescription"))
        return AnswerText(result, m_component.ProductDescription);
    return false;
}

bool CQuenvar::COrderDetailsInfoSource::GetValue(const QString* object, const QString& field, int, VARIANT& result,
                                                 int kind) {
    if (kind == FieldKindHolder || (object && !IsObjectName(object, "order")))
        return false;
    const QuenvarOrder& o = m_order;
    // The replacements below work in place, so each takes its own copy and starts from the
    // original line breaks. "1 Main St\nApt 2" becomes "1 Main St, Apt 2" as addressline.
    QString address = o.Address;
    // All values are built on each call, before the name is compared. An invalid date gives an
    // empty text, so its field is still answered. Several names may share a value, as postal,
    // postcode and zip do.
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
