#include "orders/portal/OnlineOrderImport.h"

#include "base/CurrentException.h"
#include "base/Options.h"
#include "base/net/HttpClient.h"
#include "base/net/PortalClient.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "orders/portal/ImportStatements.h"
#include "orders/portal/OnlineOrderReader.h"
#include "orders/portal/OnlineOrders.h"
#include "orders/portal/PortalRequests.h"

#include <QHash>
#include <QStringList>
#include <QSet>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString kAllQuenvarers = QStringLiteral("**");
// Component status of an order stored for printing, and of one stored by
// the "**" download.
constexpr int kComponentToPrint = 1;
constexpr int kComponentDownloaded = 2;

sql::Value Text(const QString& text) {
    return sql::Value::FromText(text);
}

sql::Value TextOrNull(const QString& text) {
    return sql::Value::FromTextOrNull(text);
}

sql::Value CountOrNull(quint32 count) {
    return count == 0 ? sql::Value() : sql::Value(static_cast<unsigned>(count));
}

// The rows of one order, gathered before any of them is written, then
// written kind by kind: one multi-row INSERT per kind of row.
struct OrderRows {
    std::vector<sql::BatchRow> items;
    // Per item (by index): its identification rows, components, texts.
    std::vector<sql::BatchRow> statuses, contacts, subjects, families, folders;
    std::vector<int> statusItems, contactItems, subjectItems, familyItems, folderItems;
    std::vector<sql::BatchRow> components;
    std::vector<int> componentItems;
    // Per component (by index) its image rows, without the component's id.
    std::vector<sql::BatchRow> images;
    std::vector<int> imageComponents;
    std::vector<sql::BatchRow> texts;
    std::vector<int> textItems;
};

// Puts the id of each row's owner in front of the row.
std::vector<sql::BatchRow> WithOwners(const std::vector<sql::BatchRow>& rows, const std::vector<int>& owners,
                                      const std::vector<sql::Value>& ownerIds) {
    std::vector<sql::BatchRow> out;
    out.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        sql::BatchRow row;
        row.reserve(rows[i].size() + 1);
        row.push_back(ownerIds[static_cast<std::size_t>(owners[i])]);
        row.insert(row.end(), rows[i].begin(), rows[i].end());
        out.push_back(std::move(row));
    }
    return out;
}

class Import {
public:
    Import(sql::Server& connection, const HttpClient& client, bool star, bool holdNotes)
        : m_statements(connection), m_connection(connection), m_client(client), m_star(star), m_holdNotes(holdNotes) {}

    void Run(const online::OrderList& list, OrderStatusReport& report);

private:
    bool IsKnownJob(const QString& jobKey);
    bool IsRetouching(const QString& productKey);
    void FindStoredOrders(const online::OrderList& list);
    void WriteCustomers(const QList<online::Customer>& customers, const QSet<QString>& referenced);
    void StoreOrder(const online::Order& order, bool chained);
    void WriteOrder(const online::Order& order);
    void WriteOrderRow(const online::Order& order);
    void WriteOrderAmounts(const online::Order& order);
    OrderRows GatherRows(const online::Order& order);
    void GatherIdentify(const online::Identify& identify, int item, OrderRows& rows) const;
    void HandleBackground(const online::Order& order, const online::Item& item, const QString& key);
    void WriteRows(const OrderRows& rows);
    std::vector<sql::Value> InsertWithIds(importsql::Statement insert, const std::vector<sql::BatchRow>& rows,
                                          importsql::Statement readBack);
    sql::BatchRow ImageRow(const online::Order& order, const QString& itemJob, sql::Value sequence,
                           const QString& image, const QString& background) const;

    importsql::Statements m_statements;
    sql::Server& m_connection;
    const HttpClient& m_client;
    bool m_star;
    bool m_holdNotes;
    // The id of the order being stored.
    sql::Value m_orderId;
    QHash<QString, bool> m_jobs;            // job key -> known
    QHash<QString, bool> m_retouchProducts; // product key -> a retouching product
    // Keys of the list's orders stored before or during this import: only
    // these are deleted before their order is stored (again).
    QSet<QString> m_storedOrders;
    // Backgrounds of the order being stored that it found or stored, and
    // those of the orders committed before (job key, background key).
    QSet<QString> m_handledBackgrounds;
    QSet<QPair<QString, QString>> m_storedBackgrounds;
    bool m_retouching = false;
};

bool Import::IsKnownJob(const QString& jobKey) {
    auto found = m_jobs.constFind(jobKey);
    if (found != m_jobs.constEnd())
        return found.value();
    const bool known = m_statements.Count(importsql::JobCount, {Text(jobKey)}) != 0;
    m_jobs.insert(jobKey, known);
    return known;
}

// The retouch rows are made only for orders with a retouching product.
bool Import::IsRetouching(const QString& productKey) {
    auto found = m_retouchProducts.constFind(productKey);
    if (found != m_retouchProducts.constEnd())
        return found.value();
    constexpr int kRetouchingProduct = 5;
    auto type = m_statements.Run(importsql::ProductType, {Text(productKey)});
    sql::Value value;
    const bool retouching = type->Next() && type->Get(0, &value) && value.ToInt() == kRetouchingProduct;
    m_retouchProducts.insert(productKey, retouching);
    return retouching;
}

// Keys looked up once for the whole list, a hundred to a statement.
void Import::FindStoredOrders(const online::OrderList& list) {
    constexpr int kKeysPerQuery = 100;
    QStringList keys;
    for (const online::Order& order : list.orders)
        if (IsKnownJob(order.job) && !keys.contains(order.key))
            keys << order.key;
    for (int first = 0; first < keys.size(); first += kKeysPerQuery) {
        const int count = std::min(kKeysPerQuery, keys.size() - first);
        QByteArray marks = "?";
        for (int i = 1; i < count; ++i)
            marks += ",?";
        auto query = m_connection.Prepare("SELECT OrderKey FROM Orders WHERE OrderKey IN (" + marks + ")", count);
        for (int i = 0; i < count; ++i)
            query->BindValue(i, Text(keys[first + i]));
        auto found = query->Execute();
        sql::Value key;
        while (found->Next() && found->Get(0, &key))
            m_storedOrders.insert(key.ToQString());
    }
}

void Import::Run(const online::OrderList& list, OrderStatusReport& report) {
    QSet<QString> referenced;
    for (const online::Order& order : list.orders)
        if (IsKnownJob(order.job))
            referenced.insert(order.customer);
    WriteCustomers(list.customers, referenced);
    FindStoredOrders(list);

    // Each order is a transaction of its own. Outside a caller's
    // transaction, each order's commit starts the next order's.
    const bool chained = m_connection.TransactionDepth() == 0;
    QList<OnlineOrderImportError::Failure> failures;
    for (const online::Order& order : list.orders) {
        if (!IsKnownJob(order.job))
            continue;
        try {
            StoreOrder(order, chained);
        } catch (...) {
            failures.append({order.key, CurrentException().ToQString()});
            continue;
        }
        report.Add(order.key);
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

void Import::WriteCustomers(const QList<online::Customer>& customers, const QSet<QString>& referenced) {
    std::vector<sql::BatchRow> rows;
    for (const online::Customer& c : customers) {
        if (!referenced.contains(c.key))
            continue;
        const online::Address& a = c.address;
        rows.push_back({Text(c.key), TextOrNull(c.username), sql::Value(), TextOrNull(c.lastname),
                        TextOrNull(c.firstname), TextOrNull(a.lines), TextOrNull(a.city), TextOrNull(a.state),
                        TextOrNull(a.postal), TextOrNull(a.country), TextOrNull(a.countryCode), TextOrNull(c.email),
                        TextOrNull(c.phone), sql::Value()});
    }
    m_statements.InsertRows(importsql::CustomerWrite, rows);
}

// The order in one transaction: a chained one (begun after a failure
// ended the chain), or a level of the caller's.
void Import::StoreOrder(const online::Order& order, bool chained) {
    m_handledBackgrounds.clear();
    m_retouching = false;
    if (chained) {
        if (m_connection.TransactionDepth() == 0)
            m_connection.Begin();
        try {
            WriteOrder(order);
            m_connection.CommitAndChain();
        } catch (...) {
            if (m_connection.TransactionDepth() > 0) {
                try {
                    m_connection.Rollback();
                } catch (...) {
                }
            }
            throw;
        }
    } else {
        sql::Transaction transaction(m_connection);
        WriteOrder(order);
        transaction.Commit();
    }
    for (const QString& key : m_handledBackgrounds)
        m_storedBackgrounds.insert({order.job, key});
}

void Import::WriteOrder(const online::Order& order) {
    // An order stored meanwhile by another import makes the insert fail on
    // its unique key: the order is then stored at the next download.
    if (m_storedOrders.contains(order.key))
        m_statements.Run(importsql::OrderDelete, {Text(order.key)});
    m_storedOrders.insert(order.key);
    WriteOrderRow(order);
    WriteOrderAmounts(order);
    const OrderRows rows = GatherRows(order);
    WriteRows(rows);
    if (m_retouching)
        m_statements.Run(importsql::RetouchInsert, {m_orderId});
}

void Import::WriteOrderRow(const online::Order& o) {
    const online::Charges& c = o.charges;
    const online::Delivery& d = o.delivery;
    const online::Payment& p = o.payment;
    // A delivery with an address and no names takes the customer's.
    const sql::Value customersNames(d.lastname.isEmpty() && d.firstname.isEmpty() && !d.address.lines.isEmpty() ? 1
                                                                                                                : 0);
    m_statements.Run(importsql::OrderInsert, {Text(o.key),
                                              o.created.isValid() ? sql::Value::FromDateTime(o.created) : sql::Value(),
                                              o.date.isValid() ? sql::Value(o.date) : sql::Value(),
                                              Text(o.job),
                                              Text(o.customer),
                                              Text(o.language),
                                              sql::Value(c.products),
                                              sql::Value(c.options),
                                              sql::Value(c.discount),
                                              sql::Value(c.deductions),
                                              sql::Value(c.postage),
                                              sql::Value(c.surcharge),
                                              sql::Value(c.tax),
                                              sql::Value(c.taxIncluded),
                                              sql::Value(c.ccSurcharge),
                                              TextOrNull(o.currency),
                                              customersNames,
                                              Text(o.customer),
                                              TextOrNull(d.lastname),
                                              customersNames,
                                              Text(o.customer),
                                              TextOrNull(d.firstname),
                                              TextOrNull(d.address.lines),
                                              TextOrNull(d.address.city),
                                              TextOrNull(d.address.state),
                                              TextOrNull(d.address.postal),
                                              TextOrNull(d.address.country),
                                              TextOrNull(d.address.countryCode),
                                              TextOrNull(d.deliveryOptionCode),
                                              TextOrNull(o.notes),
                                              Text(p.paid),
                                              TextOrNull(p.method),
                                              TextOrNull(p.reference),
                                              TextOrNull(p.ccType),
                                              TextOrNull(p.ccNumber),
                                              p.amount == 0 ? sql::Value() : sql::Value(p.amount),
                                              TextOrNull(p.currency),
                                              TextOrNull(p.failureReason),
                                              m_star ? sql::Value(1) : sql::Value()});
    m_orderId = m_statements.InsertId();
}

void Import::WriteOrderAmounts(const online::Order& order) {
    if (m_holdNotes && !order.notes.isEmpty())
        m_statements.Run(importsql::NoteUnread, {m_orderId});
    std::vector<sql::BatchRow> costs, surcharges, taxes;
    for (const online::CodedAmount& cost : order.costs)
        costs.push_back({m_orderId, Text(cost.code), sql::Value(cost.amount)});
    for (const online::CodedAmount& surcharge : order.surcharges)
        surcharges.push_back({m_orderId, Text(surcharge.code), sql::Value(surcharge.amount)});
    for (const online::Tax& tax : order.taxes)
        taxes.push_back({m_orderId, Text(tax.type), sql::Value(tax.taxRate), sql::Value(tax.exTaxAmount),
                         sql::Value(tax.taxAmount)});
    m_statements.InsertRows(importsql::CostInsert, costs);
    m_statements.InsertRows(importsql::SurchargeInsert, surcharges);
    m_statements.InsertRows(importsql::TaxInsert, taxes);
}

// The order's rows in storing order, its missing backgrounds fetched and
// stored on the way. Rows name their owner by index until the owner's id
// is known.
OrderRows Import::GatherRows(const online::Order& order) {
    OrderRows rows;
    for (const online::Item& item : order.items) {
        const int itemIndex = static_cast<int>(rows.items.size());
        // Subjects, families, folders, tickets and images are the item's job's.
        const QString& itemJob = item.shootJob.isEmpty() ? order.job : item.shootJob;
        // An empty key names nothing (rows may have an empty key column).
        rows.items.push_back({m_orderId, Text(item.key), TextOrNull(item.shootSubject), Text(itemJob),
                              TextOrNull(item.shootFamily), TextOrNull(item.shootFolder), TextOrNull(item.shootTicket),
                              Text(item.shootJob), Text(item.package), TextOrNull(item.packageQualifier),
                              TextOrNull(item.packageOptions), sql::Value(static_cast<unsigned>(item.copies)),
                              sql::Value(item.cost)});
        if (item.identify)
            GatherIdentify(*item.identify, itemIndex, rows);

        std::vector<sql::BatchRow> itemImages;
        for (const online::ItemImage& image : item.images) {
            HandleBackground(order, item, image.background);
            itemImages.push_back(ImageRow(order, itemJob, sql::Value(image.sequence), image.image, image.background));
        }
        auto addComponent = [&](const online::Component& component, const std::vector<sql::BatchRow>& images) {
            const int componentIndex = static_cast<int>(rows.components.size());
            rows.components.push_back({Text(component.product), TextOrNull(component.options),
                                       TextOrNull(component.templateCode), CountOrNull(component.copies),
                                       CountOrNull(component.digitalDpi),
                                       sql::Value(m_star ? kComponentDownloaded : kComponentToPrint)});
            rows.componentItems.push_back(itemIndex);
            for (const sql::BatchRow& image : images) {
                rows.images.push_back(image);
                rows.imageComponents.push_back(componentIndex);
            }
            m_retouching = m_retouching || IsRetouching(component.product);
        };
        for (const online::Component& component : item.components) {
            std::vector<sql::BatchRow> images;
            for (const online::ComponentImage& image : component.images) {
                HandleBackground(order, item, image.background);
                images.push_back(ImageRow(order, itemJob, TextOrNull(image.sequence), image.image, image.background));
            }
            addComponent(component, images);
        }
        for (const online::Component& product : item.products)
            addComponent(product, itemImages);

        for (const online::ItemText& text : item.texts) {
            rows.texts.push_back({Text(text.name), TextOrNull(text.value)});
            rows.textItems.push_back(itemIndex);
        }
    }
    return rows;
}

void Import::GatherIdentify(const online::Identify& identify, int item, OrderRows& rows) const {
    rows.statuses.push_back({sql::Value(0)});
    rows.statusItems.push_back(item);
    if (const auto& c = identify.contact) {
        rows.contacts.push_back(
                {TextOrNull(c->name), TextOrNull(c->phone), TextOrNull(c->email), TextOrNull(c->notes)});
        rows.contactItems.push_back(item);
    }
    if (const auto& s = identify.subject) {
        rows.subjects.push_back({TextOrNull(s->lastname), TextOrNull(s->firstname), TextOrNull(s->id),
                                 TextOrNull(s->folder), TextOrNull(s->extra)});
        rows.subjectItems.push_back(item);
    }
    if (const auto& f = identify.family) {
        rows.families.push_back({TextOrNull(f->name), TextOrNull(f->members), TextOrNull(f->id), TextOrNull(f->folder),
                                 TextOrNull(f->extra)});
        rows.familyItems.push_back(item);
    }
    if (const auto& f = identify.folder) {
        rows.folders.push_back({TextOrNull(f->name), TextOrNull(f->id), TextOrNull(f->folder), TextOrNull(f->extra)});
        rows.folderItems.push_back(item);
    }
}

void Import::HandleBackground(const online::Order& order, const online::Item& item, const QString& key) {
    if (key.isEmpty() || m_handledBackgrounds.contains(key))
        return;
    // A later Background of the same key replaces an earlier one.
    const online::Background* described = nullptr;
    for (const online::Background& background : order.backgrounds)
        if (background.key == key)
            described = &background;
    if (!described)
        throw std::runtime_error(QStringLiteral("Background [%1] missing from downloaded XML").arg(key).toStdString());
    if (!m_storedBackgrounds.contains({order.job, key}) &&
        m_statements.Count(importsql::BackgroundCount, {Text(order.job), Text(key)}) == 0) {
        const QByteArray bytes = GetOnlineBackground(m_client, item.offer, key);
        m_statements.Run(importsql::BackgroundInsert,
                         {Text(order.job), Text(key), sql::Value::FromBlob(bytes), TextOrNull(described->code),
                          TextOrNull(described->source), TextOrNull(described->description)});
    }
    m_handledBackgrounds.insert(key);
}

void Import::WriteRows(const OrderRows& rows) {
    const std::vector<sql::Value> itemIds = InsertWithIds(importsql::ItemInsert, rows.items, importsql::ItemIds);
    m_statements.InsertRows(importsql::IdentifyStatusInsert, WithOwners(rows.statuses, rows.statusItems, itemIds));
    m_statements.InsertRows(importsql::IdentifyContactInsert, WithOwners(rows.contacts, rows.contactItems, itemIds));
    m_statements.InsertRows(importsql::IdentifySubjectInsert, WithOwners(rows.subjects, rows.subjectItems, itemIds));
    m_statements.InsertRows(importsql::IdentifyFamilyInsert, WithOwners(rows.families, rows.familyItems, itemIds));
    m_statements.InsertRows(importsql::IdentifyFolderInsert, WithOwners(rows.folders, rows.folderItems, itemIds));
    const std::vector<sql::Value> componentIds =
            InsertWithIds(importsql::ComponentInsert, WithOwners(rows.components, rows.componentItems, itemIds),
                          importsql::ComponentIds);
    m_statements.InsertRows(importsql::ComponentImageInsert,
                            WithOwners(rows.images, rows.imageComponents, componentIds));
    m_statements.InsertRows(importsql::TextInsert, WithOwners(rows.texts, rows.textItems, itemIds));
}

// The ids of the new rows in row order: from the insert itself when the
// server gives one statement's rows consecutive ids, else read back in id
// order (the order's own rows, all of them new).
std::vector<sql::Value> Import::InsertWithIds(importsql::Statement insert, const std::vector<sql::BatchRow>& rows,
                                              importsql::Statement readBack) {
    std::vector<sql::Value> ids = m_statements.InsertRows(insert, rows);
    if (ids.size() == rows.size())
        return ids;
    ids.clear();
    auto found = m_statements.Run(readBack, {m_orderId});
    sql::Value id;
    while (found->Next() && found->Get(0, &id))
        ids.push_back(id);
    if (ids.size() != rows.size())
        throw std::runtime_error("The order's new rows could not be read back.");
    return ids;
}

sql::BatchRow Import::ImageRow(const online::Order& order, const QString& itemJob, sql::Value sequence,
                               const QString& image, const QString& background) const {
    return {std::move(sequence), TextOrNull(image), Text(itemJob), TextOrNull(background), Text(order.job)};
}

QString ListFailures(const QList<OnlineOrderImportError::Failure>& failures) {
    QStringList lines;
    for (const auto& failure : failures)
        lines << QStringLiteral("Order %1: %2").arg(failure.orderKey, failure.error);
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
