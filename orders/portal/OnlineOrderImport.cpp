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
#include "document/orders/OrderCodes.h"
#include "orders/portal/OnlineOrderReader.h"
#include "orders/portal/OnlineOrders.h"
#include "orders/portal/PortalRequests.h"

#include <QHash>
#include <QSet>

#include <array>
#include <memory>
#include <vector>

namespace {

const QString kAllQuenvarers = QStringLiteral("**");
// Component status of an order stored for printing, and of one stored by
// the "**" download.
constexpr int kComponentToPrint = 1;
constexpr int kComponentDownloaded = 2;

enum Statement {
    JobCount,
    CustomerWrite,
    OrderDelete,
    OrderInsert,
    NoteUnread,
    CostInsert,
    SurchargeInsert,
    TaxInsert,
    ItemInsert,
    IdentifyStatusInsert,
    IdentifyContactInsert,
    IdentifySubjectInsert,
    IdentifyFamilyInsert,
    IdentifyFolderInsert,
    BackgroundCount,
    BackgroundInsert,
    ComponentInsert,
    ComponentImageInsert,
    TextInsert,
    NamesFromCustomer,
    RetouchInsert,
    kStatementCount
};

const char* const kStatements[kStatementCount] = {
        "SELECT Count(*) FROM Jobs WHERE JobKey=?",
        // A customer stored before keeps its password and notes: neither
        // comes from the portal.
        "INSERT INTO Customers (CustomerKey,Username,Password,Lastname,Firstname,Address,City,State,Postal,Country,"
        "CountryCode,Email,Phone,Notes) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?) ON DUPLICATE KEY UPDATE "
        "Username=VALUES(Username),Lastname=VALUES(Lastname),Firstname=VALUES(Firstname),Address=VALUES(Address),"
        "City=VALUES(City),State=VALUES(State),Postal=VALUES(Postal),Country=VALUES(Country),"
        "CountryCode=VALUES(CountryCode),Email=VALUES(Email),Phone=VALUES(Phone)",
        "DELETE FROM Orders WHERE OrderKey=?",
        "INSERT INTO Orders (OrderKey,OrderCreated,OrderDate,Source,JobID,CustomerID,Language,ProductsCost,"
        "OptionsCost,Discount,Deductions,PostageCost,Surcharge,Tax,TaxIncluded,CcSurcharge,Currency,Lastname,"
        "FirstName,Address,City,State,Postal,Country,CountryCode,DeliveryOptionCode,Notes,Paid,PmtMethod,"
        "PmtReference,PmtCcType,PmtCcNumber,PmtAmount,PmtCurrency,PmtFailureReason,Existence) VALUES "
        "(?,?,?,2,(SELECT JobID FROM Jobs WHERE JobKey=?),(SELECT CustomerID FROM Customers WHERE CustomerKey=?),"
        "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        "INSERT INTO OrderNoteReads (OrderID) VALUES (?)",
        "INSERT INTO OrderCosts (OrderID,Code,Amount) VALUES (?,?,?)",
        "INSERT INTO OrderSurcharges (OrderID,Code,Amount) VALUES (?,?,?)",
        "INSERT INTO OrderTaxes (OrderID,Type,TaxRate,ExTaxAmount,TaxAmount) VALUES (?,?,?,?,?)",
        nullptr, // built by StatementText
        "INSERT INTO OrderItemIdentifyStatus (OrderItemID,Status) VALUES (?,?)",
        "INSERT INTO OrderItemIdentifyContacts (OrderItemID,Name,Phone,Email,Notes) VALUES (?,?,?,?,?)",
        "INSERT INTO OrderItemIdentifySubjects (OrderItemID,Lastname,Firstname,ID,Folder,Extra) VALUES "
        "(?,?,?,?,?,?)",
        "INSERT INTO OrderItemIdentifyFamilies (OrderItemID,Name,Members,ID,Folder,Extra) VALUES "
        "(?,?,?,?,?,?)",
        "INSERT INTO OrderItemIdentifyFolders (OrderItemID,Name,ID,Folder,Extra) VALUES (?,?,?,?,?)",
        "SELECT COUNT(*) FROM Backgrounds WHERE JobID=(SELECT JobID FROM Jobs WHERE JobKey=?) AND BackgroundKey=?",
        "INSERT IGNORE INTO Backgrounds (JobID,BackgroundKey,Image,Code,Source,Description) VALUES "
        "((SELECT JobID FROM Jobs WHERE JobKey=?),?,?,?,?,?)",
        "INSERT INTO OrderComponents (OrderItemID,ProductID,ProductOptions,TemplateCode,Copies,DigitalDPI,Status) "
        "VALUES (?,(SELECT ProductID FROM Products WHERE ProductKey=?),?,?,?,?,?)",
        nullptr, // built by StatementText
        "INSERT INTO OrderItemText (OrderItemID,Name,Value) VALUES (?,?,?)",
        // A delivery with an address and no names takes the customer's.
        "UPDATE Orders,Customers SET Orders.Firstname=Customers.Firstname,Orders.Lastname=Customers.Lastname "
        "WHERE OrderID=? AND Orders.Firstname IS NULL AND Orders.Lastname IS NULL AND Orders.Address IS NOT NULL AND "
        "Orders.CustomerID=Customers.CustomerID",
        nullptr, // built by StatementText
};

// A subject, family, folder, ticket or image key of an item: the row of the
// item's job, else the one row of that key in any job (a key unique across
// jobs). Parameters: key, job key, key.
QByteArray KeyInJob(const char* id, const char* table, const char* key) {
    return QByteArray("COALESCE((SELECT ") + id + " FROM " + table + " WHERE " + key +
           "=? AND JobID=(SELECT JobID FROM Jobs WHERE JobKey=?)),(SELECT MIN(" + id + ") FROM " + table + " WHERE " +
           key + "=? HAVING COUNT(*)=1))";
}

QByteArray StatementText(Statement which) {
    switch (which) {
    case ItemInsert:
        return "INSERT INTO OrderItems (OrderID,OrderItemKey,SubjectID,FamilyID,FolderID,TicketID,JobID,PackageID,"
               "PackageQualifier,PackageOptions,Copies,Cost) VALUES (?,?," +
               KeyInJob("SubjectID", "Subjects", "SubjectKey") + "," + KeyInJob("FamilyID", "Families", "FamilyKey") +
               "," + KeyInJob("FolderID", "Folders", "FolderKey") + "," + KeyInJob("TicketID", "Tickets", "TicketKey") +
               ",(SELECT JobID FROM Jobs WHERE JobKey=?),(SELECT PackageID FROM Packages WHERE PackageKey=?),?,?,?,?)";
    case ComponentImageInsert:
        return "INSERT INTO OrderComponentImages (OrderComponentID,Sequence,ImageID,BackgroundID) VALUES "
               "(?,?," +
               KeyInJob("ImageID", "Images", "ImageKey") +
               ",(SELECT BackgroundID FROM Backgrounds WHERE BackgroundKey=? AND JobID=(SELECT JobID FROM Jobs WHERE "
               "JobKey=?)))";
    case RetouchInsert:
        // One retouch row per retouching product of the order, run once after
        // its last item (the order's earlier rows went with its DELETE).
        return "INSERT IGNORE INTO Retouches (OrderID,RetouchDate,ProductID,SubjectID,FamilyID) SELECT DISTINCT "
               "OrderID,OrderDate,ProductID,SubjectID,FamilyID FROM Orders LEFT JOIN OrderItems USING (OrderID) LEFT "
               "JOIN OrderComponents USING (OrderItemID) LEFT JOIN Products USING (ProductID) WHERE Products.Type=" +
               SqlCode(ProductTypeRetouching) + " AND OrderID=?";
    default:
        return kStatements[which];
    }
}

sql::Value Text(const QString& text) {
    return sql::Value::FromText(text);
}

sql::Value TextOrNull(const QString& text) {
    return sql::Value::FromTextOrNull(text);
}

sql::Value CountOrNull(quint32 count) {
    return count == 0 ? sql::Value() : sql::Value(static_cast<unsigned>(count));
}

// Each statement prepared at its first use in the call, and again when the
// connection was made anew since (a reconnect drops prepared statements).
class Statements {
public:
    explicit Statements(sql::Server& connection) : m_connection(connection) {}

    sql::PreparedStmt& Get(Statement which) {
        std::unique_ptr<sql::PreparedStmt>& statement = m_prepared[which];
        if (!statement || !m_connection.Owns(statement.get()))
            statement = m_connection.Prepare(StatementText(which));
        return *statement;
    }

    // Binds the values in order and executes the statement.
    std::unique_ptr<sql::Result> Run(Statement which, const std::vector<sql::Value>& values) {
        sql::PreparedStmt& statement = Get(which);
        for (int i = 0; i < static_cast<int>(values.size()); ++i)
            statement.BindValue(i, values[i], !values[i].IsNull());
        return statement.Execute();
    }

    // The rows through one statement: a single row by itself, more in one
    // batch. Only for statements without sub-queries on their parameters.
    void RunRows(Statement which, const std::vector<sql::BatchRow>& rows) {
        if (rows.size() == 1)
            Run(which, rows.front());
        else if (!rows.empty())
            Get(which).ExecuteBatch(m_connection, rows);
    }

    int Count(Statement which, const std::vector<sql::Value>& values) {
        return Run(which, values)->GetScalar(false).ToInt();
    }

    // The id the last INSERT of the connection made.
    sql::Value InsertId() { return sql::Value(static_cast<unsigned>(m_connection.LastInsertId())); }

private:
    sql::Server& m_connection;
    std::array<std::unique_ptr<sql::PreparedStmt>, kStatementCount> m_prepared;
};

class Import {
public:
    Import(sql::Server& connection, const HttpClient& client, bool star, bool holdNotes)
        : m_statements(connection), m_connection(connection), m_client(client), m_star(star), m_holdNotes(holdNotes) {}

    void Run(const online::OrderList& list, OrderStatusReport& report);

private:
    bool IsKnownJob(const QString& jobKey);
    void WriteCustomer(const online::Customer& customer);
    void StoreOrder(const online::Order& order);
    void WriteOrderRow(const online::Order& order);
    void WriteItem(const online::Order& order, const online::Item& item);
    void WriteIdentify(const online::Identify& identify);
    void HandleBackground(const online::Order& order, const online::Item& item, const QString& key);
    void WriteComponent(const online::Component& component, const std::vector<sql::BatchRow>& images);
    sql::BatchRow ImageRow(const online::Order& order, const QString& itemJob, sql::Value sequence,
                           const QString& image, const QString& background) const;

    Statements m_statements;
    sql::Server& m_connection;
    const HttpClient& m_client;
    bool m_star;
    bool m_holdNotes;
    // The ids of the order and the item being stored.
    sql::Value m_orderId;
    sql::Value m_itemId;
    QHash<QString, bool> m_jobs; // job key -> known
    QSet<QString> m_handledBackgrounds;
};

bool Import::IsKnownJob(const QString& jobKey) {
    auto found = m_jobs.constFind(jobKey);
    if (found != m_jobs.constEnd())
        return found.value();
    const bool known = m_statements.Count(JobCount, {Text(jobKey)}) != 0;
    m_jobs.insert(jobKey, known);
    return known;
}

void Import::Run(const online::OrderList& list, OrderStatusReport& report) {
    QSet<QString> referenced;
    for (const online::Order& order : list.orders)
        if (IsKnownJob(order.job))
            referenced.insert(order.customer);
    for (const online::Customer& customer : list.customers)
        if (referenced.contains(customer.key))
            WriteCustomer(customer);

    QList<OnlineOrderImportError::Failure> failures;
    for (const online::Order& order : list.orders) {
        if (!IsKnownJob(order.job))
            continue;
        try {
            StoreOrder(order);
        } catch (...) {
            failures.append({order.key, CurrentException().ToQString()});
            continue;
        }
        report.Add(order.key);
    }
    report.Send();
    if (!failures.isEmpty())
        throw OnlineOrderImportError(failures);
}

void Import::WriteCustomer(const online::Customer& c) {
    const online::Address& a = c.address;
    m_statements.Run(CustomerWrite,
                     {Text(c.key), TextOrNull(c.username), sql::Value(), TextOrNull(c.lastname),
                      TextOrNull(c.firstname), TextOrNull(a.lines), TextOrNull(a.city), TextOrNull(a.state),
                      TextOrNull(a.postal), TextOrNull(a.country), TextOrNull(a.countryCode), TextOrNull(c.email),
                      TextOrNull(c.phone), sql::Value()});
}

void Import::StoreOrder(const online::Order& order) {
    m_handledBackgrounds.clear();
    sql::Transaction transaction(m_connection);
    m_statements.Run(OrderDelete, {Text(order.key)});
    WriteOrderRow(order);
    if (m_holdNotes && !order.notes.isEmpty())
        m_statements.Run(NoteUnread, {m_orderId});
    for (const online::CodedAmount& cost : order.costs)
        m_statements.Run(CostInsert, {m_orderId, Text(cost.code), sql::Value(cost.amount)});
    for (const online::CodedAmount& surcharge : order.surcharges)
        m_statements.Run(SurchargeInsert, {m_orderId, Text(surcharge.code), sql::Value(surcharge.amount)});
    for (const online::Tax& tax : order.taxes)
        m_statements.Run(TaxInsert, {m_orderId, Text(tax.type), sql::Value(tax.taxRate), sql::Value(tax.exTaxAmount),
                                     sql::Value(tax.taxAmount)});
    for (const online::Item& item : order.items)
        WriteItem(order, item);
    m_statements.Run(RetouchInsert, {m_orderId});
    transaction.Commit();
}

void Import::WriteOrderRow(const online::Order& o) {
    const online::Charges& c = o.charges;
    const online::Delivery& d = o.delivery;
    const online::Payment& p = o.payment;
    m_statements.Run(OrderInsert, {Text(o.key),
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
                                   TextOrNull(d.lastname),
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
    m_statements.Run(NamesFromCustomer, {m_orderId});
}

void Import::WriteItem(const online::Order& order, const online::Item& item) {
    // Subjects, families, folders, tickets and images are the item's job's.
    const QString& itemJob = item.shootJob.isEmpty() ? order.job : item.shootJob;
    // An empty key names nothing (rows may have an empty key column).
    m_statements.Run(ItemInsert, {m_orderId,
                                  Text(item.key),
                                  TextOrNull(item.shootSubject),
                                  Text(itemJob),
                                  TextOrNull(item.shootSubject),
                                  TextOrNull(item.shootFamily),
                                  Text(itemJob),
                                  TextOrNull(item.shootFamily),
                                  TextOrNull(item.shootFolder),
                                  Text(itemJob),
                                  TextOrNull(item.shootFolder),
                                  TextOrNull(item.shootTicket),
                                  Text(itemJob),
                                  TextOrNull(item.shootTicket),
                                  Text(item.shootJob),
                                  Text(item.package),
                                  TextOrNull(item.packageQualifier),
                                  TextOrNull(item.packageOptions),
                                  sql::Value(static_cast<unsigned>(item.copies)),
                                  sql::Value(item.cost)});
    m_itemId = m_statements.InsertId();
    if (item.identify)
        WriteIdentify(*item.identify);

    std::vector<sql::BatchRow> itemImages;
    for (const online::ItemImage& image : item.images) {
        HandleBackground(order, item, image.background);
        itemImages.push_back(ImageRow(order, itemJob, sql::Value(image.sequence), image.image, image.background));
    }
    for (const online::Component& component : item.components) {
        std::vector<sql::BatchRow> images;
        for (const online::ComponentImage& image : component.images) {
            HandleBackground(order, item, image.background);
            images.push_back(ImageRow(order, itemJob, TextOrNull(image.sequence), image.image, image.background));
        }
        WriteComponent(component, images);
    }
    for (const online::Component& product : item.products)
        WriteComponent(product, itemImages);

    std::vector<sql::BatchRow> texts;
    for (const online::ItemText& text : item.texts)
        texts.push_back({m_itemId, Text(text.name), TextOrNull(text.value)});
    m_statements.RunRows(TextInsert, texts);
}

void Import::WriteIdentify(const online::Identify& identify) {
    m_statements.Run(IdentifyStatusInsert, {m_itemId, sql::Value(0)});
    if (const auto& c = identify.contact)
        m_statements.Run(IdentifyContactInsert, {m_itemId, TextOrNull(c->name), TextOrNull(c->phone),
                                                 TextOrNull(c->email), TextOrNull(c->notes)});
    if (const auto& s = identify.subject)
        m_statements.Run(IdentifySubjectInsert, {m_itemId, TextOrNull(s->lastname), TextOrNull(s->firstname),
                                                 TextOrNull(s->id), TextOrNull(s->folder), TextOrNull(s->extra)});
    if (const auto& f = identify.family)
        m_statements.Run(IdentifyFamilyInsert, {m_itemId, TextOrNull(f->name), TextOrNull(f->members),
                                                TextOrNull(f->id), TextOrNull(f->folder), TextOrNull(f->extra)});
    if (const auto& f = identify.folder)
        m_statements.Run(IdentifyFolderInsert, {m_itemId, TextOrNull(f->name), TextOrNull(f->id), TextOrNull(f->folder),
                                                TextOrNull(f->extra)});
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
    if (m_statements.Count(BackgroundCount, {Text(order.job), Text(key)}) == 0) {
        const QByteArray bytes = GetOnlineBackground(m_client, item.offer, key);
        m_statements.Run(BackgroundInsert,
                         {Text(order.job), Text(key), sql::Value::FromBlob(bytes), TextOrNull(described->code),
                          TextOrNull(described->source), TextOrNull(described->description)});
    }
    m_handledBackgrounds.insert(key);
}

void Import::WriteComponent(const online::Component& component, const std::vector<sql::BatchRow>& images) {
    m_statements.Run(ComponentInsert, {m_itemId, Text(component.product), TextOrNull(component.options),
                                       TextOrNull(component.templateCode), CountOrNull(component.copies),
                                       CountOrNull(component.digitalDpi),
                                       sql::Value(m_star ? kComponentDownloaded : kComponentToPrint)});
    const sql::Value componentId = m_statements.InsertId();
    // One by one: the server evaluates the look-ups of an array-bound
    // statement once for the whole array, so every row would take the
    // first row's image and background.
    for (sql::BatchRow image : images) {
        image.insert(image.begin(), componentId);
        m_statements.Run(ComponentImageInsert, image);
    }
}

sql::BatchRow Import::ImageRow(const online::Order& order, const QString& itemJob, sql::Value sequence,
                               const QString& image, const QString& background) const {
    return {std::move(sequence), TextOrNull(image),      Text(itemJob),
            TextOrNull(image),   TextOrNull(background), Text(order.job)};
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
