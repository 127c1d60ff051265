#include "orders/engine/QuenvarSortFields.h"

const QVector<QuenvarSortTypeInfo>& QuenvarSortTypes() {
    static const QVector<QuenvarSortTypeInfo> types = {
            {QuenvarSortNone, QStringLiteral("[none]"), {}, true},
            {QuenvarSortJob,
             QStringLiteral("Job"),
             {{QStringLiteral("{key}"), QStringLiteral("Job key")},
              {QStringLiteral("{name}"), QStringLiteral("Job name")}},
             true},
            {QuenvarSortOrder,
             QStringLiteral("Order"),
             {{QStringLiteral("{date}"), QStringLiteral("Order date")},
              {QStringLiteral("{key}"), QStringLiteral("Order key")}},
             true},
            {QuenvarSortFolder,
             QStringLiteral("Folder"),
             {{QStringLiteral("{key}"), QStringLiteral("Folder key")},
              {QStringLiteral("{name}"), QStringLiteral("Folder's name")}},
             true},
            {QuenvarSortPackage,
             QStringLiteral("Package"),
             {{QStringLiteral("{index}"), QStringLiteral("Ordered sequence")},
              {QStringLiteral("{name}"), QStringLiteral("Entity's name")},
              {QStringLiteral("{package}"), QStringLiteral("Package code")}},
             true},
            {QuenvarSortCustomer,
             QStringLiteral("Customer"),
             {{QStringLiteral("{key}"), QStringLiteral("Customer key")},
              {QStringLiteral("{name}"), QStringLiteral("Customer's name")}},
             false},
    };
    return types;
}

const QuenvarSortTypeInfo* FindQuenvarSortType(int type) {
    for (const QuenvarSortTypeInfo& info : QuenvarSortTypes())
        if (info.type == type)
            return &info;
    return nullptr;
}

int FindQuenvarSortField(int type, const QString& by) {
    const QuenvarSortTypeInfo* info = FindQuenvarSortType(type);
    if (!info)
        return -1;
    for (int i = 0; i < info->fields.size(); ++i)
        if (info->fields[i].by == by)
            return i;
    return -1;
}
