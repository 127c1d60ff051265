#pragma once
// The keys an online order list names, resolved to row ids once per import
// in a few statements: jobs, packages and products by their unique keys;
// subjects, families, folders, tickets and images by key within a job (the
// row of the item's job, else the one row of that key in any job). Each
// answer is an SQL expression for the order's statements: the id, NULL for
// none, or, for a key that more than one row of the job holds, the look-up
// itself, which then fails the order as it did before.
#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>

namespace online {
struct OrderList;
}
namespace sql {
class Server;
}

namespace importsql {

enum class KeyKind { Subject, Family, Folder, Ticket, Image };

class ImportKeys {
public:
    using Pair = QPair<QString, QString>;

    // Whether each job key names a job, and the ids of the backgrounds the
    // jobs hold of the pairs (job key, background key), found as the
    // server compares keys; a background the job lacks has none.
    struct JobsAndBackgrounds {
        QHash<QString, bool> knownJobs;
        QHash<Pair, QByteArray> storedBackgrounds;
    };
    static JobsAndBackgrounds FindJobsAndBackgrounds(sql::Server& connection, const QSet<QString>& jobKeys,
                                                     const QSet<Pair>& backgrounds);

    // The keys of the orders whose job is known.
    void Resolve(sql::Server& connection, const online::OrderList& list,
                 const std::function<bool(const QString& jobKey)>& isKnownJob);

    // The customers of the keys, once they are stored; for each its id,
    // last name and first name.
    void ResolveCustomers(sql::Server& connection, const QSet<QString>& keys);
    struct Customer {
        QByteArray id = "NULL";
        QByteArray lastname = "NULL";
        QByteArray firstname = "NULL";
    };
    Customer CustomerOf(const QString& key) const;

    QByteArray Job(const QString& key) const;
    QByteArray Package(const QString& key) const;
    QByteArray Product(const QString& key) const;
    QByteArray InJob(KeyKind kind, const QString& key, const QString& jobKey) const;

    // The look-up of a key within a job as an SQL expression of its two
    // operands (literals or columns).
    static QByteArray LookUpInJob(KeyKind kind, const QByteArray& key, const QByteArray& jobKey);

private:
    void ResolveInJob(sql::Server& connection, KeyKind kind, const QSet<Pair>& pairs);
    QHash<QString, QByteArray> m_jobs, m_packages, m_products;
    QHash<QString, Customer> m_customers;
    QHash<Pair, QByteArray> m_inJob[5];
};

} // namespace importsql
