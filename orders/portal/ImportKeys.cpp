#include "orders/portal/ImportKeys_p.h"

#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/SqlLiteral.h"
#include "base/sql/Value.h"
#include "orders/portal/OnlineOrders.h"
#include "document/orders/OrderTablesCustomers.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace importsql {

namespace {

// Keys to one statement at most. Each statement costs the server a part of
// its own (its temporary table) far above a key's share.
constexpr int kKeysPerStatement = 5000;

struct Table {
    const char* id;
    const char* table;
    const char* key;
};

Table TableOf(KeyKind kind) {
    switch (kind) {
    case KeyKind::Subject:
        return {"SubjectID", "Subjects", "SubjectKey"};
    case KeyKind::Family:
        return {"FamilyID", "Families", "FamilyKey"};
    case KeyKind::Folder:
        return {"FolderID", "Folders", "FolderKey"};
    case KeyKind::Ticket:
        return {"TicketID", "Tickets", "TicketKey"};
    case KeyKind::Image:
        return {"ImageID", "Images", "ImageKey"};
    }
    return {};
}

QByteArray TextLiteral(const QString& text) {
    // An empty key names nothing: it is bound, and compared, as NULL.
    return text.isEmpty() ? QByteArrayLiteral("NULL") : sql::MySqlTextLiteral(text);
}

QByteArray JobIdOf(const QByteArray& jobKey) {
    return "(SELECT JobID FROM Jobs WHERE JobKey=" + jobKey + ")";
}

// Runs the select list over the rows (their columns k, and j when given)
// as a derived table v, in slices; calls back with each row's index and
// its result columns.
void Select(sql::Server& connection, const QByteArray& select, const QStringList& keys, const QStringList* jobs,
            const std::function<void(int row, sql::Result& result)>& take) {
    for (int first = 0; first < keys.size(); first += kKeysPerStatement) {
        const int count = std::min(kKeysPerStatement, keys.size() - first);
        QByteArray sql = "SELECT v.n," + select + " FROM (";
        for (int i = first; i < first + count; ++i) {
            sql += i == first ? "SELECT " : " UNION ALL SELECT ";
            sql += TextLiteral(keys[i]) + (i == first ? " AS k," : ",");
            if (jobs)
                sql += TextLiteral((*jobs)[i]) + (i == first ? " AS j," : ",");
            sql += QByteArray::number(i) + (i == first ? " AS n" : "");
        }
        sql += ") AS v";
        auto result = connection.Execute(sql);
        while (result->Next()) {
            sql::Value row;
            result->Get(0, &row);
            take(row.ToInt(), *result);
        }
    }
}

// Runs the statement with " IN (" and the keys' literals ")" appended, in
// slices, and hands each row of the results to take.
void SelectWhereIn(sql::Server& connection, const QByteArray& statement, const QStringList& keys,
                   const std::function<void(sql::Result& result)>& take) {
    for (int first = 0; first < keys.size(); first += kKeysPerStatement) {
        const int count = std::min(kKeysPerStatement, keys.size() - first);
        QByteArray sql = statement + " IN (";
        for (int i = first; i < first + count; ++i)
            sql += (i > first ? "," : "") + TextLiteral(keys[i]);
        auto result = connection.Execute(sql + ")");
        while (result->Next())
            take(*result);
    }
}

QByteArray IdLiteral(sql::Result& result, int column) {
    sql::Value id;
    if (!result.Get(column, &id) || id.IsNull())
        return QByteArrayLiteral("NULL");
    return QByteArray::number(qlonglong(id.ToDouble()));
}

void ResolveUnique(sql::Server& connection, const char* id, const char* table, const char* key,
                   const QSet<QString>& keys, QHash<QString, QByteArray>& out) {
    const QStringList list(keys.begin(), keys.end());
    Select(connection, QByteArray("(SELECT ") + id + " FROM " + table + " WHERE " + key + "=v.k)", list, nullptr,
           [&](int row, sql::Result& result) { out.insert(list[row], IdLiteral(result, 1)); });
}

// Whether keys spelt so are equal on the server only when spelt alike: keys
// of ASCII letters and digits alone, no two alike but for case. Every
// collation holds such keys equal at most when they differ only in case.
bool SpellingsAreClasses(const QList<QString>& spellings) {
    QSet<QString> folded;
    folded.reserve(spellings.size());
    for (const QString& spelling : spellings) {
        if (spelling.isEmpty())
            return false;
        for (const QChar c : spelling) {
            const ushort code = c.unicode();
            if (!((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z')))
                return false;
        }
        const QString lower = spelling.toLower();
        if (folded.contains(lower))
            return false;
        folded.insert(lower);
    }
    return true;
}

// With lowest, the lowest id of the rows of the job that hold the key
// instead of their one id.
QByteArray LookUp(KeyKind kind, const QByteArray& key, const QByteArray& jobKey, bool lowest) {
    const Table t = TableOf(kind);
    const QByteArray id = lowest ? "MIN(" + QByteArray(t.id) + ")" : QByteArray(t.id);
    return "COALESCE((SELECT " + id + " FROM " + t.table + " WHERE " + t.key + "=" + key +
           " AND JobID=" + JobIdOf(jobKey) + "),(SELECT MIN(" + t.id + ") FROM " + t.table + " WHERE " + t.key + "=" +
           key + " HAVING COUNT(*)=1))";
}

} // namespace

// One statement of a row per job key (its count of jobs) and per pair (the
// background's id), each the look-up of the keys as literals.
ImportKeys::JobsAndBackgrounds ImportKeys::FindJobsAndBackgrounds(sql::Server& connection, const QSet<QString>& jobKeys,
                                                                  const QSet<Pair>& backgrounds) {
    struct Row {
        QString job;
        QString background;
        bool isBackground;
    };
    std::vector<Row> rows;
    rows.reserve(jobKeys.size() + backgrounds.size());
    for (const QString& job : jobKeys)
        rows.push_back({job, QString(), false});
    for (const Pair& pair : backgrounds)
        rows.push_back({pair.first, pair.second, true});
    JobsAndBackgrounds found;
    for (std::size_t first = 0; first < rows.size(); first += kKeysPerStatement) {
        const std::size_t end = std::min(rows.size(), first + kKeysPerStatement);
        QByteArray sql;
        for (std::size_t i = first; i < end; ++i) {
            const Row& row = rows[i];
            sql += (i == first ? "SELECT " : " UNION ALL SELECT ") + QByteArray::number(qulonglong(i));
            sql += row.isBackground
                           ? ",(SELECT BackgroundID FROM Backgrounds WHERE JobID=" +
                                     JobIdOf(sql::MySqlTextLiteral(row.job)) +
                                     " AND BackgroundKey=" + sql::MySqlTextLiteral(row.background) + ")"
                           : ",(SELECT COUNT(*) FROM Jobs WHERE JobKey=" + sql::MySqlTextLiteral(row.job) + ")";
        }
        auto result = connection.Execute(sql);
        while (result->Next()) {
            sql::Value index;
            result->Get(0, &index);
            const Row& row = rows[std::size_t(index.ToInt())];
            if (!row.isBackground) {
                sql::Value count;
                found.knownJobs.insert(row.job, result->Get(1, &count) && count.ToInt() != 0);
                continue;
            }
            const QByteArray id = IdLiteral(*result, 1);
            if (id != "NULL")
                found.storedBackgrounds.insert({row.job, row.background}, id);
        }
    }
    return found;
}

QByteArray ImportKeys::LookUpInJob(KeyKind kind, const QByteArray& key, const QByteArray& jobKey) {
    return LookUp(kind, key, jobKey, false);
}

void ImportKeys::Resolve(sql::Server& connection, const online::OrderList& list,
                         const std::function<bool(const QString& jobKey)>& isKnownJob) {
    QSet<QString> jobs, packages, products;
    QSet<Pair> inJob[5];
    auto addInJob = [&](KeyKind kind, const QString& key, const QString& job) {
        if (!key.isEmpty())
            inJob[int(kind)].insert({key, job});
    };
    for (const online::Order& order : list.orders) {
        if (!isKnownJob(order.job))
            continue;
        jobs.insert(order.job);
        for (const online::Item& item : order.items) {
            const QString& itemJob = item.shootJob.isEmpty() ? order.job : item.shootJob;
            if (!item.shootJob.isEmpty())
                jobs.insert(item.shootJob);
            if (!item.package.isEmpty())
                packages.insert(item.package);
            addInJob(KeyKind::Subject, item.shootSubject, itemJob);
            addInJob(KeyKind::Family, item.shootFamily, itemJob);
            addInJob(KeyKind::Folder, item.shootFolder, itemJob);
            addInJob(KeyKind::Ticket, item.shootTicket, itemJob);
            for (const online::ItemImage& image : item.images)
                addInJob(KeyKind::Image, image.image, itemJob);
            for (const QList<online::Component>* components : {&item.components, &item.products})
                for (const online::Component& component : *components) {
                    if (!component.product.isEmpty())
                        products.insert(component.product);
                    for (const online::ComponentImage& image : component.images)
                        addInJob(KeyKind::Image, image.image, itemJob);
                }
        }
    }
    ResolveUnique(connection, "JobID", "Jobs", "JobKey", jobs, m_jobs);
    ResolveUnique(connection, "PackageID", "Packages", "PackageKey", packages, m_packages);
    ResolveUnique(connection, "ProductID", "Products", "ProductKey", products, m_products);

    for (int kind = 0; kind < 5; ++kind)
        ResolveInJob(connection, KeyKind(kind), inJob[kind]);
}

// The rows that hold any of the keys, each with its class: the lowest id of
// the rows whose keys the server holds equal (its collation). A key the
// server returned in its own spelling finds its class, and so every row
// whose key equals it; any other key keeps its look-up.
void ImportKeys::ResolveInJob(sql::Server& connection, KeyKind kind, const QSet<Pair>& pairs) {
    const Table t = TableOf(kind);
    QSet<QString> keySet;
    for (const Pair& pair : pairs)
        keySet.insert(pair.first);
    const QStringList keys(keySet.begin(), keySet.end());
    constexpr qint64 kNoJob = -1;
    struct Row {
        qint64 job;
        qint64 id;
    };
    QHash<QString, qint64> classOfKey; // a key as the server spells it
    QHash<qint64, QList<Row>> rowsOfClass;
    // First without the classes, which cost the server a sort: where the
    // spellings decide them, each spelling is a class of its own.
    for (const bool serverClasses : {false, true}) {
        classOfKey.clear();
        rowsOfClass.clear();
        QHash<QString, QList<Row>> rowsOfSpelling;
        QByteArray sql = QByteArray("SELECT ") + t.key + ",JobID," + t.id;
        if (serverClasses)
            sql += ",MIN(" + QByteArray(t.id) + ") OVER (PARTITION BY " + t.key + ")";
        sql += QByteArray(" FROM ") + t.table + " WHERE " + t.key;
        SelectWhereIn(connection, sql, keys, [&](sql::Result& result) {
            sql::Value key, job, id, keyClass;
            result.Get(0, &key);
            result.Get(1, &job);
            result.Get(2, &id);
            const Row row{job.IsNull() ? kNoJob : qint64(job.ToDouble()), qint64(id.ToDouble())};
            if (!serverClasses) {
                rowsOfSpelling[key.ToQString()].append(row);
                return;
            }
            result.Get(3, &keyClass);
            const qint64 classId = qint64(keyClass.ToDouble());
            classOfKey.insert(key.ToQString(), classId);
            rowsOfClass[classId].append(row);
        });
        if (serverClasses)
            break;
        if (!SpellingsAreClasses(rowsOfSpelling.keys()))
            continue;
        for (auto spelling = rowsOfSpelling.constBegin(); spelling != rowsOfSpelling.constEnd(); ++spelling) {
            qint64 classId = spelling.value().first().id;
            for (const Row& row : spelling.value())
                classId = std::min(classId, row.id);
            classOfKey.insert(spelling.key(), classId);
            rowsOfClass.insert(classId, spelling.value());
        }
        break;
    }
    QHash<Pair, QByteArray>& resolved = m_inJob[int(kind)];
    resolved.reserve(pairs.size());
    const auto lookUp = [kind](const Pair& pair) {
        return LookUpInJob(kind, TextLiteral(pair.first), TextLiteral(pair.second));
    };
    // The id of each job key's job, kNoJob for none; most pairs share one.
    QString lastJobKey;
    qint64 lastJob = kNoJob;
    bool anyJob = false;
    const auto jobOf = [&](const QString& jobKey) {
        if (!anyJob || jobKey != lastJobKey) {
            bool known = false;
            const qint64 id = Job(jobKey).toLongLong(&known);
            lastJob = known ? id : kNoJob;
            lastJobKey = jobKey;
            anyJob = true;
        }
        return lastJob;
    };
    for (const Pair& pair : pairs) {
        auto keyClass = classOfKey.constFind(pair.first);
        if (keyClass == classOfKey.constEnd()) {
            // No row, or none spelt as the order spells it.
            resolved.insert(pair, classOfKey.isEmpty() && !keySet.isEmpty() ? QByteArrayLiteral("NULL") : lookUp(pair));
            continue;
        }
        const QList<Row>& rows = rowsOfClass[keyClass.value()];
        const qint64 job = jobOf(pair.second);
        const Row* inJob = nullptr;
        int inJobCount = 0;
        for (const Row& row : rows)
            if (job != kNoJob && row.job == job) {
                inJob = &row;
                ++inJobCount;
            }
        QByteArray id;
        if (inJobCount > 1)
            id = lookUp(pair); // fails the order, as the look-up does
        else if (inJobCount == 1)
            id = QByteArray::number(inJob->id);
        else
            id = rows.size() == 1 ? QByteArray::number(rows.first().id) : QByteArrayLiteral("NULL");
        resolved.insert(pair, id);
    }
}

// The customers whose keys the server holds as the document spells them, in
// one statement; any other key (none stored, or stored in another spelling
// its collation takes as equal) keeps its look-up by equality.
void ImportKeys::ResolveCustomers(sql::Server& connection, const QSet<QString>& keys) {
    const auto take = [](sql::Result& result, int first) {
        Customer customer;
        customer.id = IdLiteral(result, first);
        sql::Value name;
        if (result.Get(first + 1, &name))
            customer.lastname = sql::MySqlLiteral(name.IsNull() ? sql::Value() : name);
        if (result.Get(first + 2, &name))
            customer.firstname = sql::MySqlLiteral(name.IsNull() ? sql::Value() : name);
        return customer;
    };
    QStringList list;
    for (const QString& key : keys)
        if (!key.isEmpty())
            list << key;
    SelectWhereIn(connection, ordertables::CustomersOfKeysPrefix(), list, [&](sql::Result& result) {
        sql::Value key;
        if (result.Get(0, &key))
            m_customers.insert(key.ToQString(), take(result, 1));
    });
    QStringList rest;
    for (const QString& key : list)
        if (!m_customers.contains(key))
            rest << key;
    Select(connection, ordertables::CustomerOfKeyExpressions("v.k"), rest, nullptr,
           [&](int row, sql::Result& result) { m_customers.insert(rest[row], take(result, 1)); });
}

ImportKeys::Customer ImportKeys::CustomerOf(const QString& key) const {
    return m_customers.value(key);
}

QByteArray ImportKeys::Job(const QString& key) const {
    return m_jobs.value(key, QByteArrayLiteral("NULL"));
}

QByteArray ImportKeys::Package(const QString& key) const {
    return m_packages.value(key, QByteArrayLiteral("NULL"));
}

QByteArray ImportKeys::Product(const QString& key) const {
    return m_products.value(key, QByteArrayLiteral("NULL"));
}

QByteArray ImportKeys::InJob(KeyKind kind, const QString& key, const QString& jobKey) const {
    if (key.isEmpty())
        return QByteArrayLiteral("NULL");
    return m_inJob[int(kind)].value({key, jobKey}, QByteArrayLiteral("NULL"));
}

} // namespace importsql
