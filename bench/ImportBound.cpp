#include "bench/ImportBound.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <list>
#include <stdexcept>

namespace {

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
    // Ids, 0 for none (NULL).
    void NullableIds(const std::vector<int>& values) {
        Ints(values);
        m_indicators.emplace_back(m_rows, STMT_INDICATOR_NONE);
        for (int i = 0; i < m_rows; ++i)
            if (values[i] == 0)
                m_indicators.back()[i] = STMT_INDICATOR_NULL;
        m_binds.back().u.indicator = m_indicators.back().data();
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

} // namespace

QByteArray ImportBound::Request(QNetworkAccessManager& manager, const QString& path, const QByteArray& post) const {
    QNetworkRequest request(QUrl(portalUrl + "/" + path));
    request.setRawHeader("Authorization", "Basic " + (user + ":" + password).toUtf8().toBase64());
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    if (m_authority.isEmpty())
        m_authority = QSslCertificate::fromPath(caFile);
    ssl.setCaCertificates(m_authority);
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

ParsedOrders ImportBound::Parse(const QByteArray& body) const {
    ParsedOrders p;
    QXmlStreamReader xml(body);
    QByteArray* text = nullptr;
    bool inDelivery = false; // an order's names are its delivery's
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::Characters && text) {
            *text += xml.text().toUtf8();
            continue;
        }
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("Delivery"))
            inDelivery = false;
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
        } else if (name == QLatin1String("Delivery")) {
            inDelivery = true;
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
            p.itemSubject.push_back(subjectIds.value(a.value("shoot-subject").toString()));
            p.itemPackage.push_back(packageIds.value(a.value("package").toString()));
            p.itemCopies.push_back(a.value("copies").toInt());
            p.itemCosts.push_back(a.value("cost").toDouble());
            if (!p.backgroundKey.isEmpty() && p.backgroundOffer.isEmpty())
                p.backgroundOffer = a.value("offer").toUtf8();
        } else if (name == QLatin1String("Component")) {
            p.componentItem.push_back(static_cast<int>(p.itemKeys.size()));
            p.componentProductKeys.push_back(a.value("product").toUtf8());
            p.componentProduct.push_back(productIds.value(a.value("product").toString()));
            p.componentCopies.push_back(a.value("copies").toInt());
        } else if (name == QLatin1String("Image")) {
            p.imageComponent.push_back(static_cast<int>(p.componentItem.size()));
            p.imageIds.push_back(imageIds.value(a.value("image").toString()));
        } else if (name == QLatin1String("Customer")) {
            p.customerKeys.push_back(a.value("key").toUtf8());
            p.usernames.push_back(a.value("username").toUtf8());
            p.customerLastnames.emplace_back();
            p.customerFirstnames.emplace_back();
            p.emails.emplace_back();
        } else if (name == QLatin1String("Lastname")) {
            if (!p.customerKeys.empty())
                text = &p.customerLastnames.back();
            else if (inDelivery)
                text = &p.orderLastnames.back();
        } else if (name == QLatin1String("Firstname")) {
            if (!p.customerKeys.empty())
                text = &p.customerFirstnames.back();
            else if (inDelivery)
                text = &p.orderFirstnames.back();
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

void ImportBound::InsertRows(const ParsedOrders& p, const QByteArray& background) const {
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
    if (!p.backgroundKey.isEmpty()) {
        MYSQL_STMT* raw = mysql_stmt_init(handle);
        const char* statement = "INSERT INTO Backgrounds (JobID,BackgroundKey,Image,Code,Source,Description) VALUES "
                                "(?,?,?,?,?,?)";
        mysql_stmt_prepare(raw, statement, std::strlen(statement));
        MYSQL_BIND binds[6] = {};
        int jobId = job;
        unsigned long lengths[6] = {0,
                                    (unsigned long)p.backgroundKey.size(),
                                    (unsigned long)background.size(),
                                    (unsigned long)p.backgroundCode.size(),
                                    (unsigned long)p.backgroundSource.size(),
                                    (unsigned long)p.backgroundDescription.size()};
        const QByteArray* values[6] = {nullptr,           &p.backgroundKey,    &background,
                                       &p.backgroundCode, &p.backgroundSource, &p.backgroundDescription};
        binds[0].buffer_type = MYSQL_TYPE_LONG;
        binds[0].buffer = &jobId;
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
            jobs[i] = job;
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
        insert.NullableIds(p.itemSubject);
        insert.NullableIds(p.itemPackage);
        insert.Ints(p.itemCopies);
        insert.Doubles(p.itemCosts);
        for (int i = 0; i < items; ++i)
            ids[i] = i + 1;
        insert.Run(handle, "INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,PackageID,Copies,Cost) "
                           "VALUES (?,?,?,?,?,?,?)");
    }
    const int components = static_cast<int>(p.componentItem.size());
    {
        ArrayInsert insert(components);
        std::vector<int>& ids = insert.Ints();
        insert.Ints(p.componentItem);
        insert.NullableIds(p.componentProduct);
        insert.Ints(p.componentCopies);
        for (int i = 0; i < components; ++i)
            ids[i] = i + 1;
        insert.Run(handle, "INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies,Status) VALUES "
                           "(?,?,?,?,1)");
    }
    const int images = static_cast<int>(p.imageIds.size());
    {
        ArrayInsert insert(images);
        insert.Ints(p.imageComponent);
        insert.NullableIds(p.imageIds);
        insert.NullableIds(std::vector<int>(static_cast<std::size_t>(images), backgroundId));
        insert.Run(handle, "INSERT INTO OrderComponentImages (OrderComponentID,Sequence,ImageID,BackgroundID) VALUES "
                           "(?,1,?,?)");
    }
    RawQuery(handle, "COMMIT");
}

ParsedOrders ImportBound::Import() const {
    QNetworkAccessManager manager;
    const QByteArray body = Request(manager, orderListPath);
    const ParsedOrders parsed = Parse(body);
    QByteArray background;
    if (!parsed.backgroundKey.isEmpty())
        background = Request(manager, QStringLiteral("yxo/offers/%1/backgrounds/%2")
                                              .arg(QString::fromUtf8(parsed.backgroundOffer),
                                                   QString::fromUtf8(parsed.backgroundKey)));
    InsertRows(parsed, background);
    QByteArray report = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><YXOOrders>";
    for (const QByteArray& key : parsed.orderKeys)
        report += "<Order key=\"" + key + "\"/>";
    Request(manager, QStringLiteral("yxo/orders?setProcessed"), report + "</YXOOrders>");
    return parsed;
}
