#include "orders/portal/OnlineOrderImport.h"

#include "base/errors/CurrentException.h"
#include "base/options/Options.h"
#include "base/net/HttpClient.h"
#include "base/net/PortalClient.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/StatementBatch.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "base/sql/MultiRowInsert.h"
#include "document/orders/OrderCodes.h"
#include "document/orders/OrderTables.h"
#include "orders/portal/BackgroundPrefetch_p.h"
#include "orders/portal/ImportKeys_p.h"
#include "orders/portal/ImportStatements_p.h"
#include "orders/portal/OnlineOrderReader.h"
#include "orders/portal/OnlineOrders.h"
#include "orders/portal/PortalRequests.h"
#include "document/orders/OrderTablesReads.h"

#include <QCoreApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QStringList>
#include <QSet>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcImport, "quenvar.import")

const QString kAllQuenvarers = QStringLiteral("**");

QString ImportTr(const char* text) {
    return QCoreApplication::translate("OnlineOrderImport", text);
}

sql::Value TextValue(const QString& text) {
    return sql::Value::FromText(text);
}

sql::Value TextOrNull(const QString& text) {
    return sql::Value::FromTextOrNull(text);
}

sql::Value CountOrNull(quint32 count) {
    return count == 0 ? sql::Value() : sql::Value(static_cast<unsigned>(count));
}

// The rows of one order as SQL expressions, gathered before any of them is
// written, then written kind by kind: one INSERT per kind of row, all sent
// together.
struct OrderRows {
    std::vector<importsql::SqlRow> items;
    std::vector<importsql::SqlRow> statuses, contacts, subjects, families, folders;
    std::vector<importsql::SqlRow> components;
    std::vector<importsql::SqlRow> images;
    std::vector<importsql::SqlRow> texts;
};

// The literals of the values after the first expressions.
importsql::SqlRow Row(std::initializer_list<QByteArray> expressions, std::initializer_list<sql::Value> values) {
    importsql::SqlRow row(expressions);
    row.reserve(expressions.size() + values.size());
    for (const sql::Value& value : values)
        row.push_back(importsql::Literal(value));
    return row;
}

// Ends the mode of several statements to a query the import turned on.
class ExecuteAllScope {
public:
    explicit ExecuteAllScope(sql::Server& connection) : m_connection(connection) {}
    ~ExecuteAllScope() { sql::EndExecuteAll(m_connection); }
    ExecuteAllScope(const ExecuteAllScope&) = delete;
    ExecuteAllScope& operator=(const ExecuteAllScope&) = delete;

private:
    sql::Server& m_connection;
};

// The background keys the order's image rows name, each once with the item
// that names it first, in the order they are gathered, up to the first key
// the order does not describe (where gathering fails the order).
using FirstNeeds = std::vector<std::pair<const online::Item*, const QString*>>;
FirstNeeds BackgroundsNeeded(const online::Order& order) {
    FirstNeeds needs;
    const auto visit = [&](const online::Item& item, const QString& key) {
        if (key.isEmpty() ||
            std::any_of(needs.begin(), needs.end(), [&](const auto& need) { return *need.second == key; }))
            return true;
        if (std::none_of(order.backgrounds.begin(), order.backgrounds.end(),
                         [&](const online::Background& background) { return background.key == key; }))
            return false;
        needs.emplace_back(&item, &key);
        return true;
    };
    for (const online::Item& item : order.items) {
        for (const online::ItemImage& image : item.images)
            if (!visit(item, image.background))
                return needs;
        for (const online::Component& component : item.components)
            for (const online::ComponentImage& image : component.images)
                if (!visit(item, image.background))
                    return needs;
    }
    return needs;
}

class Import {
public:
    Import(sql::Server& connection, const HttpClient& client, bool star, bool holdNotes)
        : m_statements(connection), m_connection(connection), m_client(client), m_star(star), m_holdNotes(holdNotes) {
        // A look-up while orders are running waits for their answer first.
        m_statements.SetBeforeStatement([this] { Settle(); });
    }

    void Run(const online::OrderList& list, OrderStatusReport& report);

private:
    void StartBackgroundFetches(const online::OrderList& list);
    bool IsKnownJob(const QString& jobKey);
    bool IsRetouching(const QString& productKey);
    void FindStoredOrders(const online::OrderList& list);
    void WriteCustomers(const QList<online::Customer>& customers, const QSet<QString>& referenced);
    void StoreOrder(const online::Order& order, bool chained);
    void WriteOrder(const online::Order& order);
    std::vector<QByteArray> OrderScript(const online::Order& order);
    void StoreChained(const QList<const online::Order*>& orders);
    void Send();
    void StartQuery();
    void Settle();
    // The order's row; for the log, its payment fields as "?".
    QByteArray OrderRow(const online::Order& order, bool withPayment = true) const;
    OnlineOrderImportError::Failure FailureOf(const online::Order& order) const;
    void NoteFailure(const online::Order& order);
    QString LoggedError(const online::Order& order, const sql::Error& error) const;
    void AddAmounts(const online::Order& order, std::vector<QByteArray>& script) const;
    OrderRows GatherRows(const online::Order& order);
    void GatherIdentify(const online::Identify& identify, const QByteArray& item, OrderRows& rows) const;
    QByteArray HandleBackground(const online::Order& order, const online::Item& item, const QString& key);
    QByteArray FindBackground(const QString& jobKey, const QString& key);
    void AddRows(const OrderRows& rows, std::vector<QByteArray>& script) const;

    importsql::Statements m_statements;
    sql::Server& m_connection;
    const HttpClient& m_client;
    bool m_star;
    bool m_holdNotes;
    QHash<QString, bool> m_jobs;            // job key -> known
    QHash<QString, bool> m_retouchProducts; // product key -> a retouching product
    // Keys of the list's orders stored before or during this import: only
    // these are deleted before their order is stored (again).
    QSet<QString> m_storedOrders;
    // Backgrounds of the order being stored that it found or stored, and
    // those found at the start or stored by the orders committed before
    // (job key, background key): their ids.
    QHash<QString, QByteArray> m_handledBackgrounds;
    QHash<QPair<QString, QString>, QByteArray> m_storedBackgrounds;
    QSet<QPair<QString, QString>> m_missingBackgrounds;
    std::unique_ptr<BackgroundPrefetch> m_prefetch;
    importsql::ImportKeys m_keys;
    // Customers that could not be stored (case-folded key): the failure
    // each of their orders fails with.
    QHash<QString, QString> m_failedCustomers;
    // The step between the ids of one statement's rows; 0 when they need not
    // be consecutive.
    int m_idStep = 0;
    bool m_retouching = false;
    // Whether the order being gathered keeps its id (its first item's id)
    // in a variable; see OrderScript.
    bool m_keepOrderId = true;
    bool m_keepItemId = true;
    // Whether the order being gathered may write (store a background);
    // else such an order throws NeedsWrites.
    bool m_mayWrite = true;
    // Orders gathered but not yet sent, with their statements.
    struct Pending {
        const online::Order* order;
        std::vector<QByteArray> script;
    };
    std::vector<Pending> m_pending;
    int m_pendingBytes = 0;
    // Orders sent and not all answered yet: the query that runs them (from
    // the first unanswered on) while the next orders are gathered.
    std::vector<Pending> m_sent;
    std::size_t m_firstUnanswered = 0;
    std::unique_ptr<sql::ChainedQuery> m_query;
    OrderStatusReport* m_report = nullptr;
    QList<OnlineOrderImportError::Failure> m_failures;
};

// An order that stores a background: it is stored in a transaction of its
// own, its background stored with it.
struct NeedsWrites {};

// Orders sent to the server in one query (the next ones are gathered while
// it runs), and that query's size at most.
constexpr std::size_t kOrdersPerQuery = 25;
constexpr int kBytesPerQuery = 4 * 1024 * 1024;

bool Import::IsKnownJob(const QString& jobKey) {
    auto found = m_jobs.constFind(jobKey);
    if (found != m_jobs.constEnd())
        return found.value();
    const bool known = m_statements.Count(importsql::JobCount, {TextValue(jobKey)}) != 0;
    m_jobs.insert(jobKey, known);
    return known;
}

// The list's jobs and the backgrounds its orders need are looked up in one
// statement before any other, and those the jobs lack start to be fetched,
// each for the first order that needs it: the fetches run while the
// customers are written and the keys looked up.
void Import::StartBackgroundFetches(const online::OrderList& list) {
    QSet<QString> jobs;
    QSet<QPair<QString, QString>> needed;
    std::vector<FirstNeeds> needsOfOrders;
    needsOfOrders.reserve(std::size_t(list.orders.size()));
    for (const online::Order& order : list.orders) {
        jobs.insert(order.job);
        needsOfOrders.push_back(BackgroundsNeeded(order));
        for (const auto& need : needsOfOrders.back())
            needed.insert({order.job, *need.second});
    }
    const auto found = importsql::ImportKeys::FindJobsAndBackgrounds(m_connection, jobs, needed);
    m_jobs = found.knownJobs;
    QList<QPair<QString, QString>> fetches;
    for (int i = 0; i < list.orders.size(); ++i) {
        const online::Order& order = list.orders[i];
        if (!IsKnownJob(order.job))
            continue;
        for (const auto& need : needsOfOrders[std::size_t(i)]) {
            const QPair<QString, QString> jobAndKey(order.job, *need.second);
            const auto stored = found.storedBackgrounds.constFind(jobAndKey);
            if (stored != found.storedBackgrounds.constEnd()) {
                m_storedBackgrounds.insert(jobAndKey, stored.value());
            } else if (!m_missingBackgrounds.contains(jobAndKey)) {
                m_missingBackgrounds.insert(jobAndKey);
                fetches.append({need.first->offer, *need.second});
            }
        }
    }
    m_prefetch = std::make_unique<BackgroundPrefetch>(m_client, fetches);
}

// The retouch rows are made only for orders with a retouching product.
bool Import::IsRetouching(const QString& productKey) {
    auto found = m_retouchProducts.constFind(productKey);
    if (found != m_retouchProducts.constEnd())
        return found.value();
    constexpr int kRetouchingProduct = 5;
    auto type = m_statements.Run(importsql::ProductType, {TextValue(productKey)});
    sql::Value value;
    const bool retouching = type->Next() && type->Get(0, &value) && value.ToInt() == kRetouchingProduct;
    m_retouchProducts.insert(productKey, retouching);
    return retouching;
}

// Keys looked up once for the whole list, in one statement.
void Import::FindStoredOrders(const online::OrderList& list) {
    constexpr int kKeysPerQuery = 5000;
    QStringList keys;
    QSet<QString> listed;
    for (const online::Order& order : list.orders)
        if (IsKnownJob(order.job) && !listed.contains(order.key)) {
            listed.insert(order.key);
            keys << order.key;
        }
    for (int first = 0; first < keys.size(); first += kKeysPerQuery) {
        const int count = std::min(kKeysPerQuery, keys.size() - first);
        QByteArray sql = ordertables::StoredOrderKeysPrefix();
        for (int i = first; i < first + count; ++i)
            sql += (i > first ? "," : "") + importsql::Literal(TextValue(keys[i]));
        auto found = m_connection.Execute(sql + ")");
        sql::Value key;
        while (found->Next() && found->Get(0, &key))
            m_storedOrders.insert(key.ToQString());
    }
}

void Import::Run(const online::OrderList& list, OrderStatusReport& report) {
    const ExecuteAllScope scope(m_connection);
    StartBackgroundFetches(list);
    QSet<QString> referenced;
    for (const online::Order& order : list.orders)
        if (IsKnownJob(order.job))
            referenced.insert(order.customer);
    WriteCustomers(list.customers, referenced);
    FindStoredOrders(list);
    m_keys.Resolve(m_connection, list, [this](const QString& job) { return IsKnownJob(job); });
    m_keys.ResolveCustomers(m_connection, referenced);
    m_idStep = sql::ConsecutiveIdStep(m_connection);

    // Each order is a transaction of its own. Outside a caller's
    // transaction, each order's commit starts the next order's.
    const bool chained = m_connection.TransactionDepth() == 0 && !m_connection.IsSqlite();
    m_report = &report;
    QList<OnlineOrderImportError::Failure>& failures = m_failures;
    QList<const online::Order*> orders;
    for (const online::Order& order : list.orders)
        if (IsKnownJob(order.job))
            orders << &order;
    if (chained) {
        StoreChained(orders);
    } else {
        for (const online::Order* order : orders) {
            try {
                StoreOrder(*order, false);
            } catch (...) {
                NoteFailure(*order);
                continue;
            }
            report.Add(order->key);
        }
    }
    if (chained && m_connection.TransactionDepth() > 0) {
        try {
            m_connection.Rollback(); // the last commit's empty successor
        } catch (...) {
        }
    }
    report.Send();
    if (!failures.isEmpty())
        throw OnlineOrderImportError(failures);
}

// Orders that write nothing but their rows go to the server many to a query,
// each with its commit, which starts the next order's transaction; while the
// server runs one query the next one's orders are gathered. An order that
// stores a background is stored alone. The report and the failures keep the
// orders' order.
void Import::StoreChained(const QList<const online::Order*>& orders) {
    for (const online::Order* order : orders) {
        m_handledBackgrounds.clear();
        m_retouching = false;
        m_mayWrite = false;
        bool alone = false;
        try {
            std::vector<QByteArray> script = OrderScript(*order);
            // Backgrounds found, none stored: they are the job's already.
            for (auto found = m_handledBackgrounds.constBegin(); found != m_handledBackgrounds.constEnd(); ++found)
                m_storedBackgrounds.insert({order->job, found.key()}, found.value());
            for (const QByteArray& statement : script)
                m_pendingBytes += statement.size();
            m_pending.push_back({order, std::move(script)});
        } catch (const NeedsWrites&) {
            alone = true;
        } catch (...) {
            const OnlineOrderImportError::Failure failure = FailureOf(*order);
            Send();
            Settle();
            m_failures.append(failure);
            continue;
        }
        m_mayWrite = true;
        if (alone) {
            Send();
            Settle();
            try {
                StoreOrder(*order, true);
            } catch (...) {
                NoteFailure(*order);
                continue;
            }
            m_report->Add(order->key);
        } else if (m_pending.size() >= kOrdersPerQuery || m_pendingBytes >= kBytesPerQuery) {
            Send();
        }
    }
    Send();
    Settle();
}

// Sends the orders gathered once those sent before are answered, and
// returns without waiting for the answer.
void Import::Send() {
    Settle();
    if (m_pending.empty())
        return;
    m_sent = std::move(m_pending);
    m_pending.clear();
    m_pendingBytes = 0;
    m_firstUnanswered = 0;
    StartQuery();
}

// Sends the sent orders from the first unanswered on, each committed by
// itself; one whose transaction cannot begin fails.
void Import::StartQuery() {
    while (m_firstUnanswered < m_sent.size()) {
        try {
            if (m_connection.TransactionDepth() == 0)
                m_connection.Begin();
        } catch (...) {
            m_failures.append(FailureOf(*m_sent[m_firstUnanswered].order));
            ++m_firstUnanswered;
            continue;
        }
        std::vector<std::vector<QByteArray>> scripts;
        scripts.reserve(m_sent.size() - m_firstUnanswered);
        for (std::size_t i = m_firstUnanswered; i < m_sent.size(); ++i)
            scripts.push_back(m_sent[i].script);
        m_query = std::make_unique<sql::ChainedQuery>(m_connection, scripts);
        return;
    }
}

// Waits for the orders sent: the committed ones are reported; after a
// failed order the rest go again.
void Import::Settle() {
    while (m_query) {
        std::exception_ptr failure;
        const std::size_t committed = m_query->Finish(&failure);
        m_query.reset();
        for (std::size_t i = 0; i < committed; ++i)
            m_report->Add(m_sent[m_firstUnanswered + i].order->key);
        m_firstUnanswered += committed;
        if (!failure)
            break;
        try {
            std::rethrow_exception(failure);
        } catch (...) {
            NoteFailure(*m_sent[m_firstUnanswered].order);
        }
        ++m_firstUnanswered;
        StartQuery();
    }
    m_sent.clear();
    m_firstUnanswered = 0;
}

void Import::WriteCustomers(const QList<online::Customer>& customers, const QSet<QString>& referenced) {
    std::vector<sql::BatchRow> rows;
    std::vector<const online::Customer*> written;
    for (const online::Customer& c : customers) {
        if (!referenced.contains(c.key))
            continue;
        written.push_back(&c);
        const online::Address& a = c.address;
        rows.push_back({TextValue(c.key), TextOrNull(c.username), sql::Value(), TextOrNull(c.lastname),
                        TextOrNull(c.firstname), TextOrNull(a.lines), TextOrNull(a.city), TextOrNull(a.state),
                        TextOrNull(a.postal), TextOrNull(a.country), TextOrNull(a.countryCode), TextOrNull(c.email),
                        TextOrNull(c.phone), sql::Value()});
    }
    try {
        m_statements.InsertRows(importsql::CustomerWrite, rows);
        return;
    } catch (const sql::Error&) {
        // The rows go all or none: one the server refuses keeps every other
        // out. Each is written alone then, and a customer that cannot be
        // stored fails its orders, not the others.
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        try {
            m_statements.InsertRows(importsql::CustomerWrite, {rows[i]});
        } catch (const sql::Error& error) {
            const QString& key = written[i]->key;
            const QString text = ImportTr("The customer [%1] could not be stored: %2")
                                         .arg(key, QString::fromStdString(error.Brief()));
            qCWarning(lcImport).noquote() << text;
            m_failedCustomers.insert(key.toCaseFolded(), text);
        }
    }
}

// The order in one transaction: a chained one (begun after a failure
// ended the chain), or a level of the caller's.
void Import::StoreOrder(const online::Order& order, bool chained) {
    m_handledBackgrounds.clear();
    m_retouching = false;
    if (chained) {
        if (m_connection.TransactionDepth() == 0)
            m_connection.Begin();
        std::vector<std::vector<QByteArray>> script(1);
        try {
            script.front() = OrderScript(order);
        } catch (...) {
            try {
                m_connection.Rollback();
            } catch (...) {
            }
            throw;
        }
        // The rows and the commit that starts the next order's transaction;
        // a failure has rolled the order back.
        std::exception_ptr failure;
        sql::ExecuteChained(m_connection, script, &failure);
        if (failure)
            std::rethrow_exception(failure);
    } else {
        sql::Transaction transaction(m_connection);
        WriteOrder(order);
        transaction.Commit();
    }
    for (auto handled = m_handledBackgrounds.constBegin(); handled != m_handledBackgrounds.constEnd(); ++handled)
        m_storedBackgrounds.insert({order.job, handled.key()}, handled.value());
}

// The order's backgrounds are found or stored first; then its rows go to
// the server together.
void Import::WriteOrder(const online::Order& order) {
    sql::ExecuteAll(m_connection, OrderScript(order));
}

// The statements that store the order; its backgrounds are found (or, when
// writes are allowed, stored) on the way.
std::vector<QByteArray> Import::OrderScript(const online::Order& order) {
    const auto failedCustomer = m_failedCustomers.constFind(order.customer.toCaseFolded());
    if (failedCustomer != m_failedCustomers.constEnd())
        throw std::runtime_error(failedCustomer.value().toStdString());
    // The ids of the order and of its first item are kept in variables
    // where rows other than those of the next INSERT name them; else the
    // next INSERT takes them from LAST_INSERT_ID().
    bool idsNamedLater = !order.costs.isEmpty() || !order.surcharges.isEmpty() || !order.taxes.isEmpty() ||
                         (m_holdNotes && !order.notes.isEmpty());
    bool itemIdsNamedLater = false;
    for (const online::Item& item : order.items) {
        itemIdsNamedLater = itemIdsNamedLater || item.identify || !item.texts.isEmpty();
        for (const QList<online::Component>* components : {&item.components, &item.products})
            for (const online::Component& component : *components)
                idsNamedLater = idsNamedLater || IsRetouching(component.product);
    }
    m_keepOrderId = m_idStep == 0 || idsNamedLater;
    m_keepItemId = m_idStep == 0 || itemIdsNamedLater;
    const OrderRows rows = GatherRows(order);
    std::vector<QByteArray> script;
    // An order stored meanwhile by another workstation makes the insert
    // fail on its unique key: it is stored then (NoteFailure).
    if (m_storedOrders.contains(order.key))
        script.push_back(importsql::DeleteOrder(TextValue(order.key)));
    m_storedOrders.insert(order.key);
    script.push_back(OrderRow(order));
    if (m_keepOrderId)
        script.push_back(importsql::KeepOrderId());
    AddAmounts(order, script);
    AddRows(rows, script);
    if (m_retouching)
        script.push_back(importsql::InsertRetouches());
    return script;
}

QByteArray Import::OrderRow(const online::Order& o, bool withPayment) const {
    const online::Charges& c = o.charges;
    const online::Delivery& d = o.delivery;
    const online::Payment& p = o.payment;
    const auto L = [](const sql::Value& value) { return importsql::Literal(value); };
    const auto P = [withPayment](const QByteArray& literal) { return withPayment ? literal : QByteArrayLiteral("?"); };
    const importsql::ImportKeys::Customer customer = m_keys.CustomerOf(o.customer);
    // A delivery with an address and no names takes the customer's.
    const bool customersNames = d.lastname.isEmpty() && d.firstname.isEmpty() && !d.address.lines.isEmpty();
    return importsql::InsertOrder({L(TextValue(o.key)),
                                   L(o.created.isValid() ? sql::Value::FromDateTime(o.created) : sql::Value()),
                                   L(o.date.isValid() ? sql::Value(o.date) : sql::Value()),
                                   m_keys.Job(o.job),
                                   customer.id,
                                   L(TextValue(o.language)),
                                   L(sql::Value(c.products)),
                                   L(sql::Value(c.options)),
                                   L(sql::Value(c.discount)),
                                   L(sql::Value(c.deductions)),
                                   L(sql::Value(c.postage)),
                                   L(sql::Value(c.surcharge)),
                                   L(sql::Value(c.tax)),
                                   L(sql::Value(c.taxIncluded)),
                                   L(sql::Value(c.ccSurcharge)),
                                   L(TextOrNull(o.currency)),
                                   customersNames ? customer.lastname : L(TextOrNull(d.lastname)),
                                   customersNames ? customer.firstname : L(TextOrNull(d.firstname)),
                                   L(TextOrNull(d.address.lines)),
                                   L(TextOrNull(d.address.city)),
                                   L(TextOrNull(d.address.state)),
                                   L(TextOrNull(d.address.postal)),
                                   L(TextOrNull(d.address.country)),
                                   L(TextOrNull(d.address.countryCode)),
                                   L(TextOrNull(d.deliveryOptionCode)),
                                   L(TextOrNull(o.notes)),
                                   P(importsql::CountLiteral(p.paid)),
                                   P(L(TextOrNull(p.method))),
                                   P(L(TextOrNull(p.reference))),
                                   P(L(TextOrNull(p.ccType))),
                                   P(L(TextOrNull(p.ccNumber))),
                                   P(L(p.amount == 0 ? sql::Value() : sql::Value(p.amount))),
                                   P(L(TextOrNull(p.currency))),
                                   P(L(TextOrNull(p.failureReason))),
                                   L(m_star ? sql::Value(int(OrderExistenceDownloaded)) : sql::Value())});
}

// The failure of the order, called in the handler of its exception. The
// operator reads the server's error without the statement that met it (the
// order's values, maybe a megabyte of them); the log gets the statement,
// the order's payment fields left out.
OnlineOrderImportError::Failure Import::FailureOf(const online::Order& order) const {
    try {
        throw;
    } catch (const sql::Error& error) {
        qCWarning(lcImport).noquote()
                << QStringLiteral("Order %1 was not stored: %2").arg(order.key, LoggedError(order, error));
        return {order.key, QString::fromStdString(error.Brief())};
    } catch (...) {
        return {order.key, CurrentException().ToQString()};
    }
}

// Called in the handler of the order's exception. An order whose key
// another workstation stored meanwhile (its insert met the stored key) is
// stored: a success, reported as the orders stored here are.
void Import::NoteFailure(const online::Order& order) {
    try {
        throw;
    } catch (const sql::Error& error) {
        if (ordertables::IsOrderKeyTaken(error)) {
            qCInfo(lcImport).noquote()
                    << QStringLiteral("Order %1 was stored meanwhile by another workstation").arg(order.key);
            m_report->Add(order.key);
            return;
        }
    } catch (...) {
    }
    m_failures.append(FailureOf(order));
}

QString Import::LoggedError(const online::Order& order, const sql::Error& error) const {
    QByteArray text = QByteArray::fromStdString(error.Message());
    try {
        text.replace(OrderRow(order), OrderRow(order, false));
    } catch (...) {
    }
    // A payment text still there (the statement was not the row as made):
    // the server's word alone.
    const online::Payment& p = order.payment;
    for (const QString* field : {&p.method, &p.reference, &p.ccType, &p.ccNumber, &p.failureReason})
        if (!field->isEmpty() && text.contains(importsql::Literal(TextValue(*field))))
            return QString::fromStdString(error.Brief());
    return QString::fromUtf8(text);
}

void Import::AddAmounts(const online::Order& order, std::vector<QByteArray>& script) const {
    if (m_holdNotes && !order.notes.isEmpty())
        script.push_back(importsql::InsertNoteUnread());
    const QByteArray orderId = importsql::OrderId();
    std::vector<importsql::SqlRow> costs, surcharges, taxes;
    for (const online::CodedAmount& cost : order.costs)
        costs.push_back(Row({orderId}, {TextValue(cost.code), sql::Value(cost.amount)}));
    for (const online::CodedAmount& surcharge : order.surcharges)
        surcharges.push_back(Row({orderId}, {TextValue(surcharge.code), sql::Value(surcharge.amount)}));
    for (const online::Tax& tax : order.taxes)
        taxes.push_back(Row({orderId}, {TextValue(tax.type), sql::Value(tax.taxRate), sql::Value(tax.exTaxAmount),
                                        sql::Value(tax.taxAmount)}));
    for (QByteArray statement : {ordertables::InsertRows(ordertables::TableCosts, costs),
                                 ordertables::InsertRows(ordertables::TableSurcharges, surcharges),
                                 ordertables::InsertRows(ordertables::TableTaxes, taxes)})
        if (!statement.isEmpty())
            script.push_back(std::move(statement));
}

// The order's rows in storing order, its missing backgrounds fetched and
// stored on the way.
OrderRows Import::GatherRows(const online::Order& order) {
    using importsql::KeyKind;
    OrderRows rows;
    for (const online::Item& item : order.items) {
        const int position = static_cast<int>(rows.items.size());
        const QByteArray itemId = m_keepItemId ? importsql::ItemId(position, m_idStep)
                                               : importsql::LastInsertIdPlus(qlonglong(position) * m_idStep);
        // Subjects, families, folders, tickets and images are the item's job's.
        const QString& itemJob = item.shootJob.isEmpty() ? order.job : item.shootJob;
        rows.items.push_back(Row({m_keepOrderId ? importsql::OrderId() : importsql::LastInsertIdPlus(0),
                                  importsql::Literal(TextValue(item.key)),
                                  m_keys.InJob(KeyKind::Subject, item.shootSubject, itemJob),
                                  m_keys.InJob(KeyKind::Family, item.shootFamily, itemJob),
                                  m_keys.InJob(KeyKind::Folder, item.shootFolder, itemJob),
                                  m_keys.InJob(KeyKind::Ticket, item.shootTicket, itemJob), m_keys.Job(item.shootJob),
                                  m_keys.Package(item.package)},
                                 {TextOrNull(item.packageQualifier), TextOrNull(item.packageOptions),
                                  sql::Value(static_cast<unsigned>(item.copies)), sql::Value(item.cost)}));
        if (item.identify)
            GatherIdentify(*item.identify, itemId, rows);

        // An image row without its component's id (the first expression).
        auto imageRow = [&](const QByteArray& sequence, const QString& image, const QString& background) {
            return Row({QByteArray(), sequence, m_keys.InJob(KeyKind::Image, image, itemJob),
                        HandleBackground(order, item, background)},
                       {});
        };
        // The item's images go with each of its products.
        std::vector<importsql::SqlRow> itemImages;
        for (const online::ItemImage& image : item.images)
            itemImages.push_back(
                    imageRow(importsql::Literal(sql::Value(image.sequence)), image.image, image.background));
        auto addComponent = [&](const online::Component& component, const std::vector<importsql::SqlRow>& images) {
            const QByteArray componentId = importsql::ComponentId(static_cast<int>(rows.components.size()), m_idStep);
            rows.components.push_back(Row({itemId, m_keys.Product(component.product)},
                                          {TextOrNull(component.options), TextOrNull(component.templateCode),
                                           CountOrNull(component.copies), CountOrNull(component.digitalDpi),
                                           sql::Value(int(m_star ? ComponentDownloaded : ComponentToPrint))}));
            for (importsql::SqlRow image : images) {
                image.front() = componentId;
                rows.images.push_back(std::move(image));
            }
            m_retouching = m_retouching || IsRetouching(component.product);
        };
        for (const online::Component& component : item.components) {
            std::vector<importsql::SqlRow> images;
            for (const online::ComponentImage& image : component.images)
                images.push_back(imageRow(importsql::CountLiteral(image.sequence), image.image, image.background));
            addComponent(component, images);
        }
        for (const online::Component& product : item.products)
            addComponent(product, itemImages);

        for (const online::ItemText& text : item.texts)
            rows.texts.push_back(Row({itemId}, {TextValue(text.name), TextOrNull(text.value)}));
    }
    return rows;
}

void Import::GatherIdentify(const online::Identify& identify, const QByteArray& item, OrderRows& rows) const {
    rows.statuses.push_back(Row({item}, {sql::Value(0)}));
    if (const auto& c = identify.contact)
        rows.contacts.push_back(
                Row({item}, {TextOrNull(c->name), TextOrNull(c->phone), TextOrNull(c->email), TextOrNull(c->notes)}));
    if (const auto& s = identify.subject)
        rows.subjects.push_back(Row({item}, {TextOrNull(s->lastname), TextOrNull(s->firstname), TextOrNull(s->id),
                                             TextOrNull(s->folder), TextOrNull(s->extra)}));
    if (const auto& f = identify.family)
        rows.families.push_back(Row({item}, {TextOrNull(f->name), TextOrNull(f->members), TextOrNull(f->id),
                                             TextOrNull(f->folder), TextOrNull(f->extra)}));
    if (const auto& f = identify.folder)
        rows.folders.push_back(
                Row({item}, {TextOrNull(f->name), TextOrNull(f->id), TextOrNull(f->folder), TextOrNull(f->extra)}));
}

// The id of the order's background of the key (NULL for none), fetched
// and stored when the job lacks it.
QByteArray Import::HandleBackground(const online::Order& order, const online::Item& item, const QString& key) {
    if (key.isEmpty())
        return QByteArrayLiteral("NULL");
    auto handled = m_handledBackgrounds.constFind(key);
    if (handled != m_handledBackgrounds.constEnd())
        return handled.value();
    // A later Background of the same key replaces an earlier one.
    const online::Background* described = nullptr;
    for (const online::Background& background : order.backgrounds)
        if (background.key == key)
            described = &background;
    if (!described)
        throw std::runtime_error(QStringLiteral("Background [%1] missing from downloaded XML").arg(key).toStdString());
    const QPair<QString, QString> jobAndKey(order.job, key);
    QByteArray id = m_storedBackgrounds.value(jobAndKey);
    // One the order looked for in vain just before, when it could not store
    // it, is fetched without looking again: the insert finds one stored
    // meanwhile.
    if (id.isEmpty() && !m_missingBackgrounds.contains(jobAndKey))
        id = FindBackground(order.job, key);
    if (id.isEmpty()) {
        if (!m_mayWrite) {
            m_missingBackgrounds.insert(jobAndKey);
            throw NeedsWrites();
        }
        QByteArray bytes;
        if (!m_prefetch || !m_prefetch->Take(item.offer, key, &bytes))
            bytes = GetOnlineBackground(m_client, item.offer, key);
        m_statements.Run(importsql::BackgroundInsert,
                         {TextValue(order.job), TextValue(key), sql::Value::FromBlob(bytes),
                          TextOrNull(described->code), TextOrNull(described->source),
                          TextOrNull(described->description)});
        // Stored meanwhile by another import, the row is that one's.
        id = m_connection.AffectedRows() == 1 ? QByteArray::number(m_connection.LastInsertId())
                                              : FindBackground(order.job, key);
    }
    m_missingBackgrounds.remove(jobAndKey);
    m_handledBackgrounds.insert(key, id);
    return id;
}

// The id of the job's background of the key; empty when there is none.
QByteArray Import::FindBackground(const QString& jobKey, const QString& key) {
    auto found = m_statements.Run(importsql::BackgroundFind, {TextValue(jobKey), TextValue(key)});
    sql::Value id;
    if (found->Next() && found->Get(0, &id) && !id.IsNull())
        return QByteArray::number(qlonglong(id.ToDouble()));
    return {};
}

void Import::AddRows(const OrderRows& rows, std::vector<QByteArray>& script) const {
    auto add = [&](ordertables::Table kind, const std::vector<importsql::SqlRow>& kindRows) {
        if (!kindRows.empty())
            script.push_back(ordertables::InsertRows(kind, kindRows));
    };
    add(ordertables::TableItems, rows.items);
    if (m_keepItemId && m_idStep > 0 && !rows.items.empty())
        script.push_back(importsql::KeepFirstItemId());
    add(ordertables::TableIdentifyStatus, rows.statuses);
    add(ordertables::TableIdentifyContacts, rows.contacts);
    add(ordertables::TableIdentifySubjects, rows.subjects);
    add(ordertables::TableIdentifyFamilies, rows.families);
    add(ordertables::TableIdentifyFolders, rows.folders);
    // The images' INSERT comes right after the components' (see ComponentId).
    add(ordertables::TableComponents, rows.components);
    add(ordertables::TableComponentImages, rows.images);
    add(ordertables::TableItemTexts, rows.texts);
}

// The refresh warning shows the text: it names a few failures, each on a
// line of its own cut to a readable length, and counts the rest.
QString ListFailures(const QList<OnlineOrderImportError::Failure>& failures) {
    constexpr int kListed = 20;
    constexpr int kLineLength = 300;
    QStringList lines;
    for (const auto& failure : failures.mid(0, kListed)) {
        QString line = QStringLiteral("Order %1: %2").arg(failure.orderKey, failure.error);
        if (line.size() > kLineLength)
            line = line.left(kLineLength - 1) + QChar(0x2026);
        lines << line;
    }
    if (failures.size() > kListed)
        lines << ImportTr("\u2026 and %1 more").arg(failures.size() - kListed);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

OrderStatusReport::OrderStatusReport(const HttpClient& client, bool downloaded)
    : m_client(client), m_downloaded(downloaded) {}

OrderStatusReport::~OrderStatusReport() {
    try {
        Send();
    } catch (...) {
    }
}

void OrderStatusReport::Send() {
    const QStringList keys = std::move(m_keys);
    m_keys.clear();
    SetOnlineOrderStatus(m_client, keys, m_downloaded);
}

OnlineOrderImportError::OnlineOrderImportError(QList<Failure> failures)
    : std::runtime_error(ListFailures(failures).toStdString()), m_failures(std::move(failures)) {}

void DownloadOnlineOrders(sql::Server& connection, const QString& quenvarer, const HttpClient& client, bool holdNotes) {
    const bool star = quenvarer == kAllQuenvarers;
    const QByteArray body = GetOnlineOrderList(client, quenvarer);
    OrderStatusReport report(client, star);
    // The whole answer is read before anything is written: an answer the
    // reader refuses writes nothing and reports nothing.
    const online::OrderList list = ReadOnlineOrderList(body);
    Import(connection, client, star, holdNotes).Run(list, report);
}

void DownloadOnlineOrders(sql::Server& connection, const QString& quenvarer) {
    const COptions& options = GetOptions();
    const HttpClient client = MakePortalClient(options);
    DownloadOnlineOrders(connection, quenvarer, client, options.YxoPortalHoldNotes);
}
