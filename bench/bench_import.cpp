// The online order import on a private MariaDB server with the portal double
// on loopback HTTPS: 250 orders of 4 items, each item with 2 components of
// one image and one background, imported through DownloadOnlineOrders,
// beside the least the same work needs without our code: the same three
// requests (order list, the one background the job lacks, the status
// report) made with a bare QNetworkAccessManager, one QXmlStreamReader pass
// over the answer, and the same rows inserted through Connector/C's array
// binding (STMT_ATTR_ARRAY_SIZE) in one transaction. Both sides are checked
// first to leave the same row counts. A second benchmark gives the import
// inside one outer transaction (one commit for all) beside the same import
// with one commit per order.
#include "base/options/Options.h"
#include "base/net/PortalClient.h"
#include "base/sql/MySql.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "bench/BenchJob.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "orders/portal/OnlineOrderImport.h"
#include "tests/support/portal/PortalDouble.h"
#include "tests/support/portal/TestCertificates.h"

#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

const int kOrders = BenchSize(250, 25);
constexpr int kItemsPerOrder = 4;
constexpr int kComponentsPerItem = 2;
const int kItems = kOrders * kItemsPerOrder;
const char* const kDatabase = "quenvar_bench_import";
const char* const kJobKey = "BENCHIMP";
const QString kUser = QStringLiteral("lab");
const QString kPassword = QStringLiteral("secret");

struct Context {
    std::shared_ptr<sql::MySql> connection;
    std::unique_ptr<portaltest::PortalDouble> portal;
    int job = 0;
    QHash<QString, int> subjectIds;
    QHash<QString, int> imageIds;
    int packageId = 0;
    int productId = 0;
};
Context g;

QByteArray N(int n) {
    return QByteArray::number(n);
}

QByteArray MakeDocument() {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<YXOOrders><Orders>\n";
    for (int order = 0; order < kOrders; ++order) {
        xml += "<Order job=\"" + QByteArray(kJobKey) + "\" key=\"WEB-" + N(order) + "\" customer=\"C" + N(order) +
               "\" date=\"2026-05-04T13:20:00\" date-site=\"2026-05-04\" language=\"en\">"
               "<Charges currency=\"EUR\"><Charge type=\"products\" value=\"52.00\"/></Charges>"
               "<Payment paid=\"1\" pmt-method=\"card\" pmt-amount=\"60.45\"/>"
               "<Delivery><Lastname>Lee</Lastname><Firstname>Kim</Firstname><Address><Line>Main Street " +
               N(order) +
               "</Line><City>Bonn</City></Address></Delivery>"
               "<Backgrounds><Background key=\"B1\" code=\"blue\" source=\"studio\" description=\"Blue\"/>"
               "</Backgrounds>";
        for (int item = 0; item < kItemsPerOrder; ++item) {
            const QByteArray key = N(order * kItemsPerOrder + item);
            xml += "<Item key=\"I" + key + "\" shoot-subject=\"S" + key +
                   "\" offer=\"OF1\" package=\"P1\" copies=\"1\" "
                   "cost=\"10.5\"><Components>";
            for (int component = 0; component < kComponentsPerItem; ++component)
                xml += "<Component product=\"PR1\" copies=\"1\"><Images><Image sequence=\"1\" image=\"IMG" + key +
                       "\" background=\"B1\"/></Images></Component>";
            xml += "</Components></Item>";
        }
        xml += "</Order>\n";
    }
    xml += "</Orders><Customers>";
    for (int order = 0; order < kOrders; ++order)
        xml += "<Customer key=\"C" + N(order) + "\" username=\"user" + N(order) +
               "\"><Lastname>Lee</Lastname>"
               "<Firstname>Kim</Firstname><Email>kim" +
               N(order) + "@example.com</Email></Customer>";
    xml += "</Customers></YXOOrders>\n";
    return xml;
}

void PrepareData(unsigned port) {
    g.connection = MakeBenchDatabase(port, kDatabase, false);
    sql::Server& c = *g.connection;
    g.job = AddBenchJob(c, kJobKey);
    const QByteArray job = N(g.job);
    c.Execute("INSERT INTO Offers (OfferID,OfferKey) VALUES (1,'OF1')");
    c.Execute("INSERT INTO Packages (PackageID,OfferID,PackageKey) VALUES (1,1,'P1')");
    c.Execute("INSERT INTO Products (ProductID,ProductKey,Type) VALUES (1,'PR1',1)");
    g.packageId = 1;
    g.productId = 1;
    QByteArray subjects, images;
    for (int i = 0; i < kItems; ++i) {
        subjects += QByteArray(i ? "," : "") + "(" + N(1000 + i) + "," + job + ",'S" + N(i) + "')";
        images += QByteArray(i ? "," : "") + "(" + N(5000 + i) + "," + job + ",'IMG" + N(i) + "')";
        g.subjectIds.insert("S" + QString::number(i), 1000 + i);
        g.imageIds.insert("IMG" + QString::number(i), 5000 + i);
    }
    c.Execute("INSERT INTO Subjects (SubjectID,JobID,SubjectKey) VALUES " + subjects);
    c.Execute("INSERT INTO Images (ImageID,JobID,ImageKey) VALUES " + images);

    g.portal = std::make_unique<portaltest::PortalDouble>();
    if (!g.portal->IsRunning())
        throw std::runtime_error("the portal double did not start");
    g.portal->WriteFile(QStringLiteral("orders.xml"), MakeDocument());
    g.portal->WriteFile(QStringLiteral("b1.jpg"), QByteArray(200000, 'b'));
    g.portal->SetRoutes(
            {portaltest::Route(QStringLiteral("/yxo/orders?processing"),
                               {{"type", "text/xml"}, {"body_file", "orders.xml"}}),
             portaltest::Route(QStringLiteral("/yxo/orders?set"), {{"method", "POST"}, {"body", "<ok/>"}}),
             portaltest::Route(QStringLiteral("/yxo/offers/OF1/backgrounds/B1"), {{"body_file", "b1.jpg"}})});
    COptions& options = GetOptions();
    options.YxoPortalUrl = g.portal->BaseUrl();
    options.YxoPortalUsername = kUser;
    options.YxoPortalPassword = kPassword;
    options.YxoPortalCaFile = portaltest::Certificates().caFile;
}

// Empties what an import writes, between runs (not timed).
void Clean() {
    sql::Server& c = *g.connection;
    c.Execute("DELETE FROM Orders");
    c.Execute("DELETE FROM Customers");
    c.Execute("DELETE FROM Backgrounds");
}

QString RowCounts() {
    QString counts;
    for (const char* table :
         {"Orders", "OrderItems", "OrderComponents", "OrderComponentImages", "Customers", "Backgrounds", "Retouches"}) {
        const int n = g.connection->Execute(QByteArray("SELECT COUNT(*) FROM ") + table)->GetScalar(false).ToInt();
        counts += QString::fromLatin1(table) + "=" + QString::number(n) + " ";
    }
    return counts;
}

// ---- The lower bound ---------------------------------------------------------

// One request with a bare network manager: Basic credentials, the test
// authority trusted; the body of the answer.
QByteArray Request(QNetworkAccessManager& manager, const QString& path, const QByteArray& post = QByteArray()) {
    QNetworkRequest request(QUrl(g.portal->BaseUrl() + "/" + path));
    request.setRawHeader("Authorization", "Basic " + (kUser + ":" + kPassword).toUtf8().toBase64());
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    static const QList<QSslCertificate> authority = QSslCertificate::fromPath(portaltest::Certificates().caFile);
    ssl.setCaCertificates(authority);
    request.setSslConfiguration(ssl);
    QNetworkReply* reply;
    if (post.isNull()) {
        reply = manager.get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, "text/xml");
        reply = manager.post(request, post);
    }
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    const QByteArray body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError)
        throw std::runtime_error(reply->errorString().toStdString());
    reply->deleteLater();
    return body;
}

// Column arrays of one statement, bound once and executed once.
class ArrayInsert {
public:
    explicit ArrayInsert(int rows) : m_rows(rows) {}

    // The column's buffer is bound as it is made: fill it in place, never
    // assign it a vector of its own.
    std::vector<int>& Ints() {
        m_ints.emplace_back(m_rows);
        Add(MYSQL_TYPE_LONG, m_ints.back().data(), nullptr);
        return m_ints.back();
    }
    void Ints(const std::vector<int>& values) {
        std::vector<int>& column = Ints();
        std::copy(values.begin(), values.end(), column.begin());
    }
    void Doubles(const std::vector<double>& values) {
        std::vector<double>& column = Doubles();
        std::copy(values.begin(), values.end(), column.begin());
    }
    std::vector<double>& Doubles() {
        m_doubles.emplace_back(m_rows);
        Add(MYSQL_TYPE_DOUBLE, m_doubles.back().data(), nullptr);
        return m_doubles.back();
    }
    // Texts as UTF-8; an empty one is NULL when nullable.
    void Texts(const std::vector<QByteArray>& texts, bool nullable) {
        m_texts.emplace_back(texts);
        m_pointers.emplace_back(m_rows);
        m_lengths.emplace_back(m_rows);
        m_indicators.emplace_back(m_rows, STMT_INDICATOR_NONE);
        for (int i = 0; i < m_rows; ++i) {
            m_pointers.back()[i] = m_texts.back()[i].constData();
            m_lengths.back()[i] = static_cast<unsigned long>(m_texts.back()[i].size());
            if (nullable && m_texts.back()[i].isEmpty())
                m_indicators.back()[i] = STMT_INDICATOR_NULL;
        }
        Add(MYSQL_TYPE_STRING, m_pointers.back().data(), &m_lengths.back());
        m_binds.back().u.indicator = m_indicators.back().data();
    }

    void Run(MYSQL* handle, const char* statement) {
        MYSQL_STMT* raw = mysql_stmt_init(handle);
        unsigned rows = static_cast<unsigned>(m_rows);
        if (mysql_stmt_prepare(raw, statement, std::strlen(statement)) != 0 ||
            mysql_stmt_attr_set(raw, STMT_ATTR_ARRAY_SIZE, &rows) != 0 ||
            mysql_stmt_bind_param(raw, m_binds.data()) != 0 || mysql_stmt_execute(raw) != 0) {
            const std::string error = mysql_stmt_error(raw);
            mysql_stmt_close(raw);
            throw std::runtime_error(error);
        }
        mysql_stmt_close(raw);
    }

private:
    void Add(enum_field_types type, void* buffer, std::vector<unsigned long>* lengths) {
        MYSQL_BIND bind{};
        bind.buffer_type = type;
        bind.buffer = buffer;
        bind.length = lengths ? lengths->data() : nullptr;
        m_binds.push_back(bind);
    }

    int m_rows;
    std::vector<MYSQL_BIND> m_binds;
    std::list<std::vector<int>> m_ints;
    std::list<std::vector<double>> m_doubles;
    std::list<std::vector<QByteArray>> m_texts;
    std::list<std::vector<const char*>> m_pointers;
    std::list<std::vector<unsigned long>> m_lengths;
    std::list<std::vector<char>> m_indicators;
};

void RawQuery(MYSQL* handle, const char* statement) {
    if (mysql_query(handle, statement) != 0)
        throw std::runtime_error(mysql_error(handle));
}

// The values one pass over the document reads, by row of each table.
struct Parsed {
    std::vector<QByteArray> customerKeys, usernames, customerLastnames, customerFirstnames, emails;
    std::vector<QByteArray> orderKeys, orderLastnames, orderFirstnames, addresses, cities, paid;
    std::vector<double> products, amounts;
    std::vector<int> itemOrder, itemSubject;
    std::vector<QByteArray> itemKeys;
    std::vector<double> itemCosts;
    std::vector<int> componentItem, imageComponent, imageIds;
    QByteArray backgroundKey, backgroundCode, backgroundSource, backgroundDescription;
};

Parsed Parse(const QByteArray& body) {
    Parsed p;
    QXmlStreamReader xml(body);
    QByteArray* text = nullptr;
    int components = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::Characters && text) {
            *text += xml.text().toUtf8();
            continue;
        }
        if (token != QXmlStreamReader::StartElement) {
            text = nullptr;
            continue;
        }
        const QStringRef name = xml.name();
        const QXmlStreamAttributes a = xml.attributes();
        if (name == QLatin1String("Order")) {
            p.orderKeys.push_back(a.value("key").toUtf8());
            p.orderLastnames.emplace_back();
            p.orderFirstnames.emplace_back();
            p.addresses.emplace_back();
            p.cities.emplace_back();
            p.paid.emplace_back();
            p.products.push_back(0);
            p.amounts.push_back(0);
        } else if (name == QLatin1String("Charge")) {
            p.products.back() = a.value("value").toDouble();
        } else if (name == QLatin1String("Payment")) {
            p.paid.back() = a.value("paid").toUtf8();
            p.amounts.back() = a.value("pmt-amount").toDouble();
        } else if (name == QLatin1String("Background")) {
            p.backgroundKey = a.value("key").toUtf8();
            p.backgroundCode = a.value("code").toUtf8();
            p.backgroundSource = a.value("source").toUtf8();
            p.backgroundDescription = a.value("description").toUtf8();
        } else if (name == QLatin1String("Item")) {
            p.itemOrder.push_back(static_cast<int>(p.orderKeys.size()));
            p.itemKeys.push_back(a.value("key").toUtf8());
            p.itemSubject.push_back(g.subjectIds.value(a.value("shoot-subject").toString()));
            p.itemCosts.push_back(a.value("cost").toDouble());
        } else if (name == QLatin1String("Component")) {
            p.componentItem.push_back(static_cast<int>(p.itemKeys.size()));
            ++components;
        } else if (name == QLatin1String("Image")) {
            p.imageComponent.push_back(components);
            p.imageIds.push_back(g.imageIds.value(a.value("image").toString()));
        } else if (name == QLatin1String("Customer")) {
            p.customerKeys.push_back(a.value("key").toUtf8());
            p.usernames.push_back(a.value("username").toUtf8());
            p.customerLastnames.emplace_back();
            p.customerFirstnames.emplace_back();
            p.emails.emplace_back();
        } else if (name == QLatin1String("Lastname")) {
            text = p.customerKeys.empty() ? &p.orderLastnames.back() : &p.customerLastnames.back();
        } else if (name == QLatin1String("Firstname")) {
            text = p.customerKeys.empty() ? &p.orderFirstnames.back() : &p.customerFirstnames.back();
        } else if (name == QLatin1String("Email")) {
            text = &p.emails.back();
        } else if (name == QLatin1String("Line")) {
            text = &p.addresses.back();
        } else if (name == QLatin1String("City")) {
            text = &p.cities.back();
        }
    }
    if (xml.hasError())
        throw std::runtime_error(xml.errorString().toStdString());
    return p;
}

// Ids are given, so that each table is one execution.
void InsertRows(MYSQL* handle, const Parsed& p, const QByteArray& background) {
    RawQuery(handle, "START TRANSACTION");
    const int customers = static_cast<int>(p.customerKeys.size());
    {
        ArrayInsert insert(customers);
        std::vector<int>& ids = insert.Ints();
        for (int i = 0; i < customers; ++i)
            ids[i] = i + 1;
        insert.Texts(p.customerKeys, false);
        insert.Texts(p.usernames, true);
        insert.Texts(p.customerLastnames, true);
        insert.Texts(p.customerFirstnames, true);
        insert.Texts(p.emails, true);
        insert.Run(handle, "INSERT INTO Customers (CustomerID,CustomerKey,Username,Lastname,Firstname,Email) VALUES "
                           "(?,?,?,?,?,?)");
    }
    int backgroundId = 0;
    {
        MYSQL_STMT* raw = mysql_stmt_init(handle);
        const char* statement = "INSERT INTO Backgrounds (JobID,BackgroundKey,Image,Code,Source,Description) VALUES "
                                "(?,?,?,?,?,?)";
        mysql_stmt_prepare(raw, statement, std::strlen(statement));
        MYSQL_BIND binds[6] = {};
        int job = g.job;
        unsigned long lengths[6] = {0,
                                    (unsigned long)p.backgroundKey.size(),
                                    (unsigned long)background.size(),
                                    (unsigned long)p.backgroundCode.size(),
                                    (unsigned long)p.backgroundSource.size(),
                                    (unsigned long)p.backgroundDescription.size()};
        const QByteArray* values[6] = {nullptr,           &p.backgroundKey,    &background,
                                       &p.backgroundCode, &p.backgroundSource, &p.backgroundDescription};
        binds[0].buffer_type = MYSQL_TYPE_LONG;
        binds[0].buffer = &job;
        for (int i = 1; i < 6; ++i) {
            binds[i].buffer_type = i == 2 ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
            binds[i].buffer = const_cast<char*>(values[i]->constData());
            binds[i].length = &lengths[i];
        }
        if (mysql_stmt_bind_param(raw, binds) != 0 || mysql_stmt_execute(raw) != 0)
            throw std::runtime_error(mysql_stmt_error(raw));
        backgroundId = static_cast<int>(mysql_stmt_insert_id(raw));
        mysql_stmt_close(raw);
    }
    const int orders = static_cast<int>(p.orderKeys.size());
    {
        ArrayInsert insert(orders);
        std::vector<int>& ids = insert.Ints();
        insert.Texts(p.orderKeys, false);
        std::vector<int>& jobs = insert.Ints();
        std::vector<int>& customerIds = insert.Ints();
        insert.Doubles(p.products);
        insert.Texts(p.orderLastnames, true);
        insert.Texts(p.orderFirstnames, true);
        insert.Texts(p.addresses, true);
        insert.Texts(p.cities, true);
        insert.Texts(p.paid, false);
        insert.Doubles(p.amounts);
        for (int i = 0; i < orders; ++i) {
            ids[i] = i + 1;
            jobs[i] = g.job;
            customerIds[i] = i + 1;
        }
        insert.Run(handle, "INSERT INTO Orders (OrderID,OrderKey,Source,JobID,CustomerID,ProductsCost,Lastname,"
                           "Firstname,Address,City,Paid,PmtAmount) VALUES (?,?,2,?,?,?,?,?,?,?,?,?)");
    }
    const int items = static_cast<int>(p.itemKeys.size());
    {
        ArrayInsert insert(items);
        std::vector<int>& ids = insert.Ints();
        insert.Ints(p.itemOrder);
        insert.Texts(p.itemKeys, false);
        insert.Ints(p.itemSubject);
        std::vector<int>& packages = insert.Ints();
        insert.Doubles(p.itemCosts);
        for (int i = 0; i < items; ++i) {
            ids[i] = i + 1;
            packages[i] = g.packageId;
        }
        insert.Run(handle, "INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,PackageID,Copies,Cost) "
                           "VALUES (?,?,?,?,?,1,?)");
    }
    const int components = static_cast<int>(p.componentItem.size());
    {
        ArrayInsert insert(components);
        std::vector<int>& ids = insert.Ints();
        insert.Ints(p.componentItem);
        std::vector<int>& products = insert.Ints();
        for (int i = 0; i < components; ++i) {
            ids[i] = i + 1;
            products[i] = g.productId;
        }
        insert.Run(handle, "INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies,Status) VALUES "
                           "(?,?,?,1,1)");
    }
    const int images = static_cast<int>(p.imageIds.size());
    {
        ArrayInsert insert(images);
        insert.Ints(p.imageComponent);
        insert.Ints(p.imageIds);
        std::vector<int>& backgrounds = insert.Ints();
        std::fill(backgrounds.begin(), backgrounds.end(), backgroundId);
        insert.Run(handle, "INSERT INTO OrderComponentImages (OrderComponentID,Sequence,ImageID,BackgroundID) VALUES "
                           "(?,1,?,?)");
    }
    RawQuery(handle, "COMMIT");
}

void BoundImport() {
    QNetworkAccessManager manager;
    const QByteArray body = Request(manager, QStringLiteral("yxo/orders?processing=2&paid=0,1,3&processed=0,2"));
    const Parsed parsed = Parse(body);
    const QByteArray background = Request(manager, QStringLiteral("yxo/offers/OF1/backgrounds/B1"));
    InsertRows(g.connection->Handle(), parsed, background);
    QByteArray report = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><YXOOrders>";
    for (const QByteArray& key : parsed.orderKeys)
        report += "<Order key=\"" + key + "\"/>";
    Request(manager, QStringLiteral("yxo/orders?setProcessed"), report + "</YXOOrders>");
}

void OurImport() {
    DownloadOnlineOrders(*g.connection, QString());
}

void BM_ImportVsArrayBinding(benchmark::State& state) {
    Clean();
    OurImport();
    const QString ours = RowCounts();
    Clean();
    BoundImport();
    const QString bound = RowCounts();
    if (ours != bound) {
        state.SkipWithError(("the two sides left different rows: " + ours + "/ " + bound).toStdString().c_str());
        return;
    }
    {
        SideBySide pair(state);
        for (auto _ : state) {
            Clean();
            pair.Ours(OurImport);
            Clean();
            pair.Bound(BoundImport);
        }
    }
    state.counters["items_per_s"] = benchmark::Counter(double(kItems), benchmark::Counter::kIsIterationInvariantRate);
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ImportVsArrayBinding)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// One commit per order (the import as it runs) beside one outer transaction
// around the whole import, which turns the orders' transactions into
// savepoints and commits once.
void BM_CommitPerOrderVsOneCommit(benchmark::State& state) {
    SideBySide pair(state);
    for (auto _ : state) {
        Clean();
        pair.Ours(OurImport);
        Clean();
        pair.Bound([] {
            g.connection->Begin();
            OurImport();
            g.connection->Commit();
        });
    }
}
BENCHMARK(BM_CommitPerOrderVsOneCommit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                PrepareData(port);
                benchmark::RunSpecifiedBenchmarks();
                benchmark::Shutdown();
            },
            [] {
                g.portal.reset();
                g.connection.reset();
            });
}
