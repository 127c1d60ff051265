/*
 * Builds a one-line summary of an entity's pre-orders by reading them from the order store and
 * joining the text of each item. PreOrdersText handles a single set directly and calls itself once
 * per set for "*". For each place it derives a mark from the customer, which then precedes every
 * item of that customer's pre-orders. Nothing is cached or written.
 */
#include "document/orders/PreOrdersText.h"

#include "document/orders/OrderOps.h"

namespace {

// Takes the place of each percent sign in the option and product text.
const QChar kBullet(0x2022);

// Tells a filled customer record from a blank one, such as the default record used when a
// pre-order has no customer.
bool HasAnyField(const CustomerRecord& c) {
    for (const QString* field : {&c.CustomerKey, &c.Username, &c.Lastname, &c.Firstname, &c.Address, &c.City, &c.State,
                                 &c.Postal, &c.Country, &c.CountryCode, &c.Notes}) {
        if (!field->isEmpty())
            return true;
    }
    return false;
}

// "#ABC " before each item of a customer made for an order "Order#ABC".
QString CustomerMark(const CustomerRecord& customer) {
    if (!HasAnyField(customer) || customer.GetUserNameKind(true) != ObjectKindOrder)
        return {};
    // Takes everything after the first '#', so "Order#12#a" gives "12#a". A name with nothing
    // after it yields no mark.
    const QString order = customer.Username.section(QLatin1Char('#'), 1);
    return order.isEmpty() ? QString() : QLatin1Char('#') + order + QLatin1Char(' ');
}

// A single copy is left unstated. Code A with 2 copies, portrait keys "3" and a group product of 3
// copies without a value becomes "[A].2 pp(3) grp.3".
QString ItemText(const ItemSpec& item) {
    QString text;
    if (!item.code.isEmpty())
        text += QLatin1Char('[') + item.code + QLatin1Char(']');
    if (item.copies != 1)
        text += QLatin1Char('.') + QString::number(item.copies);
    // ToString only decides whether there are options to show; their text comes from the key
    // strings of the three kinds.
    if (!item.ToString().isEmpty()) {
        QString options;
        const struct {
            int kind;
            const char* label;
        } kinds[] = {{ItemSpecPortrait, " pp("}, {ItemSpecComposite, " cmp("}, {ItemSpecGroup, " grp("}};
        for (const auto& kind : kinds) {
            const QString keys = item.GetKeyString(kind.kind);
            if (!keys.isEmpty())
                options += QLatin1String(kind.label) + keys + QLatin1Char(')');
        }
        text += options.replace(QLatin1Char('%'), kBullet);
    }
    for (const ItemSpecProduct& part : item.products) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        const QString value = part.GetValue(-1);
        if (part.type == ItemSpecPortrait)
            text += QStringLiteral("pp(") + value + QLatin1Char(')');
        else if (part.type == ItemSpecComposite || part.type == ItemSpecGroup) {
            text += part.type == ItemSpecComposite ? QStringLiteral("cmp") : QStringLiteral("grp");
            if (!value.isEmpty())
                text += QLatin1Char('(') + value + QLatin1Char(')');
        }
        text.replace(QLatin1Char('%'), kBullet);
        if (part.copies != 1)
            text += QLatin1Char('.') + QString::number(part.copies);
    }
    return text;
}

} // namespace

QString PreOrdersText(OrderOps& orders, const ObjectRef& object, const QString& setFilter) {
    if (setFilter == QLatin1String("*")) {
        // The empty filter selects the pre-orders of no set, which come first and without a name.
        QString text = PreOrdersText(orders, object, QString());
        for (const QString& setId : orders.GetPreOrderSets()) {
            const QString setText = PreOrdersText(orders, object, setId);
            // Sets without text are skipped together with their name, so no bare "Name: " appears.
            if (setText.isEmpty())
                continue;
            if (!text.isEmpty())
                text += QLatin1Char(' ');
            text += orders.GetPreOrderSetName(setId) + QStringLiteral(": ") + setText;
        }
        return text;
    }
    try {
        QString text;
        for (const auto& entry : orders.GetObjectPreOrders(object)) {
            const QString& setId = entry.first.first;
            const QString& customerId = entry.first.second;
            if (setId != setFilter)
                continue;
            const CustomerRecord customer = customerId.isEmpty() ? CustomerRecord() : orders.GetCustomer(customerId);
            const QString mark = CustomerMark(customer);
            for (const auto& preOrder : orders.GetPreOrder(object, customerId, setId)) {
                const QVector<ItemSpec>& items = preOrder.second;
                // " | " parts pre-orders and " / " parts the items within one. A pre-order without
                // items adds no separator.
                if (!text.isEmpty() && !items.isEmpty())
                    text += QStringLiteral(" | ");
                for (int i = 0; i < items.size(); ++i) {
                    if (i > 0)
                        text += QStringLiteral(" / ");
                    text += mark + ItemText(items[i]);
                }
            }
        }
        return text;
    } catch (const std::exception&) {
        // A failure discards the text gathered so far in this call; for "*" the set concerned is
        // then skipped like an empty one.
        return {};
    }
}
