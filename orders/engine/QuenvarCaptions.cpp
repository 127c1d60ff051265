// CQuenvar: the captions of orders and items on the Orders screen.
#include "orders/engine/Quenvar.h"

#include "base/TextUtils.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"

#include <QLocale>
#include <QStringBuilder>

namespace {

// A composite page's and a group page's key is unique only within its job.
const char* const kCompositeDescription = "SELECT Description FROM CompositePages WHERE CompositePageKey=? AND JobID=?";
// The LEFT JOIN keeps the row of a group page that has no matching folder; its name then comes
// back as NULL. The key is bound first and the job second, as in the statement above, because
// LookUpText binds both statements alike.
const char* const kGroupFolderName =
        "SELECT Folders.Name FROM GroupPages LEFT JOIN Folders USING (FolderID) WHERE GroupPageKey=? AND "
        "GroupPages.JobID=?";

// The first name trimmed, then ", " when it is not empty, then the second
// trimmed.
QString JoinNames(const QString& first, const QString& second) {
    const QString head = TrimSpaces(first);
    const QString tail = TrimSpaces(second);
    return head.isEmpty() ? tail : head % QLatin1String(", ") % tail;
}

} // namespace

QString CQuenvar::GetOrderTitle(const QString& orderKey) const {
    const QuenvarOrderEntry* order = FindOrder(orderKey);
    return order ? GetOrderTitle(*order) : QString();
}

// The date follows the short format of the system's locale, so the same order reads differently on
// differently set up computers. Order 12 of a job "Spring" gives "#12 ", the date, then " -
// Spring".
QString CQuenvar::GetOrderTitle(const QuenvarOrderEntry& order) {
    // Made for every order row of every refill: each caption in one
    // allocation.
    return QLatin1Char('#') % order.Order.OrderKey % QLatin1Char(' ') %
           QLocale::system().toString(order.Order.OrderDate, QLocale::ShortFormat) % QLatin1String(" - ") %
           order.Order.JobName;
}

QString CQuenvar::GetOrderCustomer(const QString& orderKey) const {
    const QuenvarOrderEntry* order = FindOrder(orderKey);
    return order ? GetOrderCustomer(*order) : QString();
}

QString CQuenvar::GetOrderCustomer(const QuenvarOrderEntry& order) {
    // Both names are trimmed and joined before they are compared, so blanks around a name never
    // make the delivery name look different. Key 7 with "Doe", "Ann" and delivery "Roe", "Ben"
    // gives "7: Doe, Ann (Roe, Ben)"; an empty or equal delivery name leaves "7: Doe, Ann".
    const QString customer = JoinNames(order.Address.Lastname, order.Address.Firstname);
    const QString delivery = JoinNames(order.Order.Lastname, order.Order.Firstname);
    if (!delivery.isEmpty() && delivery != customer)
        return order.Address.CustomerKey % QLatin1String(": ") % customer % QLatin1String(" (") % delivery %
               QLatin1Char(')');
    return order.Address.CustomerKey % QLatin1String(": ") % customer;
}

// Answers are remembered by statement, key and job, so rows that share a page cost one query
// between them. An empty answer is remembered as well, so a page that was not found is not asked
// for again while the entry stays.
QString CQuenvar::LookUpText(const char* text, const QString& key, int jobId) {
    const auto lookup = std::make_tuple(text, key, jobId);
    const auto found = m_lookedUp.find(lookup);
    if (found != m_lookedUp.end())
        return found->second;
    const std::shared_ptr<sql::PreparedStmt> statement = m_statements.Prepare(text, 2);
    statement->BindValue(0, sql::Value::FromText(key));
    statement->BindValue(1, sql::Value(jobId));
    auto rows = statement->Execute();
    sql::Value value;
    // Next has to come first, as it moves to the row that Get reads. Without a row the text is
    // empty.
    const QString result = rows->Next() && rows->Get(0, &value) ? value.ToQString() : QString();
    m_lookedUp.emplace(lookup, result);
    return result;
}

QString CQuenvar::GetItemTitle(const QString& itemKey) {
    const QuenvarItemEntry* entry = FindItem(itemKey);
    return entry ? GetItemTitle(itemKey, *entry) : QString();
}

// Two copies of package "A1", "Basic", with item key 55 and object "Ann" give "A1: Basic x2 - 55
// (Ann)" when there is no qualifier and nothing to identify.
QString CQuenvar::GetItemTitle(const QString& itemKey, const QuenvarItemEntry& entry) {
    const QuenvarItem& item = entry.Item;
    // Made for every item row of every refill: one allocation for the usual
    // parts.
    QString title;
    title.reserve(item.PackageCode.size() + item.PackageName.size() + itemKey.size() + item.ObjectName.size() + 48);
    title += item.PackageCode;
    title += QLatin1String(": ");
    title += item.PackageName;
    // The composite qualifier wins over the group qualifier, so at most one name is looked up for
    // an item.
    if (!entry.CompositeQualifier.isEmpty()) {
        title += QLatin1String(" - ") +
                 LookUpText(kCompositeDescription, entry.CompositeQualifier, OrderAt(entry.OrderKey).JobID);
    } else if (!entry.GroupQualifier.isEmpty()) {
        title += QLatin1String(" - ") +
                 LookUpText(kGroupFolderName, entry.GroupQualifier, OrderAt(entry.OrderKey).JobID);
    }
    if (item.Copies > 1)
        title += QLatin1String(" x") + QString::number(item.Copies);
    title += QLatin1String(" - ");
    title += itemKey;
    // An item of this kind never shows its object name, even when one is set: the identifying text
    // after " ? " takes its place. Other items show that text in braces, and only behind an object
    // name.
    if (item.Kind == QuenvarItemJobToIdentify) {
        if (item.Identify)
            title += QLatin1String(" ? ") + item.Identify->GetDisplayText();
    } else if (!item.ObjectName.isEmpty()) {
        title += QLatin1String(" (");
        title += item.ObjectName;
        title += QLatin1Char(')');
        if (item.Identify)
            title += QLatin1String(" { ") + item.Identify->GetDisplayText() + QLatin1String(" } ");
    }
    return title;
}
