// The job's offer: reading it whole into the cache and writing it back
// whole, products, package summaries and prices, and expanding item
// specifications by the products of their package.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/sql/RowReader.h"
#include "document/orders/OrderStore.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/orders/OrderTablesReads.h"

#include <unordered_set>

using storesql::IntOrNull;
using storesql::TextOrNull;

namespace {

const char kProductColumns[] =
        "ProductKey,Code,Description,Type,UserType,SubType,VersionCode,Target,TemplateKey,Specialize";

const char kProductUpsert[] =
        "INSERT INTO Products (ProductKey,Code,Description,Type,UserType,SubType,VersionCode,Target,TemplateKey,"
        "Specialize) VALUES(?,NULL,?:8) ON DUPLICATE KEY UPDATE Description=VALUES(Description),Type=VALUES(Type),"
        "UserType=VALUES(UserType),SubType=VALUES(SubType),VersionCode=VALUES(VersionCode),"
        "TemplateKey=VALUES(TemplateKey),Specialize=VALUES(Specialize)";

sql::Value ShortOrNull(short value) {
    return value == 0 ? sql::Value() : sql::Value(value);
}

// Reads a product from ten columns starting at first.
ProductRecord ReadProduct(RowReader& row, int first) {
    ProductRecord product;
    product.ProductKey = row.Text(first);
    product.Code = row.Text(first + 1);
    product.Description = row.Text(first + 2);
    product.Type = row.Int(first + 3);
    product.UserType = static_cast<short>(row.Int(first + 4));
    product.SubType = row.Text(first + 5);
    product.VersionCode = row.Text(first + 6);
    product.Target = row.Int(first + 7);
    product.TemplateKey = row.Text(first + 8);
    product.Specialize = row.Text(first + 9);
    return product;
}

void UpsertProduct(sql::PreparedStmt& statement, const ProductRecord& product) {
    storesql::BindAll(statement, {sql::Value::FromText(product.ProductKey), TextOrNull(product.Description),
                                  IntOrNull(product.Type), ShortOrNull(product.UserType), TextOrNull(product.SubType),
                                  TextOrNull(product.VersionCode), IntOrNull(product.Target),
                                  TextOrNull(product.TemplateKey), TextOrNull(product.Specialize)});
    statement.Execute();
}

CY CurrencyOf(double amount) {
    CY value{0};
    VarCyFromR8(amount, &value);
    return value;
}

} // namespace

ProductRecord OrderStore::GetProduct(const QString& productKey) {
    auto statement =
            m_statements->Prepare(QByteArray("SELECT ") + kProductColumns + " FROM Products WHERE ProductKey=?");
    statement->BindValue(0, TextOrNull(productKey));
    auto result = statement->Execute();
    RowReader row(*result);
    return result->Next() ? ReadProduct(row, 0) : ProductRecord();
}

QList<ProductRecord> OrderStore::GetOrderedProducts() {
    auto statement = m_statements->Prepare(ordertables::OrderedProducts(kProductColumns));
    statement->BindValue(0, sql::Value(JobId()));
    auto result = statement->Execute();
    RowReader row(*result);
    QList<ProductRecord> products;
    while (result->Next())
        products.append(ReadProduct(row, 0));
    return products;
}

void OrderStore::StoreProducts(const QList<ProductRecord>& products) {
    sql::Transaction transaction(m_statements->Connection());
    auto upsert = m_statements->Prepare(kProductUpsert);
    for (const ProductRecord& product : products)
        UpsertProduct(*upsert, product);
    transaction.Commit();
}

OfferRecord OrderStore::GetOffer() {
    const int offerId = Scope().OfferID;
    if (!m_orders.offerStale && m_orders.offerId == offerId)
        return m_orders.offer;
    m_orders.offerStale = true;
    // Packages of one sequence number (the writer leaves it unset) stay
    // together by their id.
    auto statement = m_statements->Prepare(
            "SELECT o.OfferKey,o.Code,o.Description,o.Currency,pk.PackageID,pk.PackageKey,pk.Code,pk.Name,pp.Target,"
            "pp.Copies,pp.DigitalDPI,pr.ProductID,pr.ProductKey,pr.Code,pr.Description,pr.Type,pr.UserType,pr.SubType,"
            "pr.VersionCode,pr.Target,pr.TemplateKey,pr.Specialize FROM Offers o LEFT JOIN Packages pk USING (OfferID)"
            " LEFT JOIN PackageProducts pp USING (PackageID) LEFT JOIN Products pr USING (ProductID) WHERE OfferID=?"
            " ORDER BY pk.Sequence,pk.PackageID,pp.Sequence");
    statement->BindValue(0, sql::Value(offerId));
    auto result = statement->Execute();
    RowReader row(*result);
    OfferRecord offer;
    PackageRecord package;
    QString packageId;
    bool first = true;
    while (result->Next()) {
        if (first) {
            offer.Valid = true;
            offer.OfferKey = row.Text(0);
            offer.Code = row.Text(1);
            offer.Description = row.Text(2);
            offer.Currency = row.Text(3);
            first = false;
        }
        if (!row.IsNull(4) && row.Id(4) != packageId) {
            if (!packageId.isEmpty())
                offer.AppendPackage(package);
            packageId = row.Id(4);
            package = PackageRecord{row.Text(5), row.Text(6), row.Text(7), {}};
        }
        if (!row.IsNull(11)) {
            PackageProductRecord line;
            static_cast<ProductRecord&>(line) = ReadProduct(row, 12);
            line.LineTarget = static_cast<short>(row.Int(8));
            line.Copies = static_cast<short>(row.Int(9));
            line.DigitalDPI = static_cast<short>(row.Int(10));
            package.Products.append(line);
        }
    }
    if (!packageId.isEmpty())
        offer.AppendPackage(package);
    m_orders.offer = offer;
    m_orders.offerId = offerId;
    m_orders.offerStale = false;
    return m_orders.offer;
}

bool OrderStore::SetOffer(const OfferRecord& offer, const QString& seasonKey, const QString& workspaceKey,
                          const QString& accountKey) {
    sql::Server& connection = m_statements->Connection();
    m_orders.offerStale = true;
    sql::Transaction transaction(connection);
    auto productUpsert = m_statements->Prepare(kProductUpsert);
    std::unordered_set<QString, TextHasher> written;
    for (const PackageRecord& package : offer.Packages) {
        for (const PackageProductRecord& line : package.Products) {
            if (written.insert(line.ProductKey).second)
                UpsertProduct(*productUpsert, line);
        }
    }
    auto offerUpsert = m_statements->Prepare(
            "INSERT INTO Offers (SeasonID,WorkspaceID,AccountID,OfferKey,Code,Description,Currency) VALUES("
            "(SELECT SeasonID FROM Seasons WHERE Code=?),(SELECT WorkspaceID FROM Workspaces WHERE "
            "Code=?),"
            "(SELECT AccountID FROM Accounts WHERE Code=?),?:3,(SELECT Code FROM Currencies WHERE Code=?))"
            " ON DUPLICATE KEY UPDATE OfferID=LAST_INSERT_ID(OfferID),Code=VALUES(Code),"
            "Description=VALUES(Description),Currency=VALUES(Currency)");
    // Seasons, workspaces and accounts are known by their codes.
    using storesql::Text;
    storesql::BindAll(*offerUpsert, {Text(seasonKey), Text(workspaceKey), Text(accountKey), Text(offer.OfferKey),
                                     Text(offer.Code), Text(offer.Description), Text(offer.Currency)});
    offerUpsert->Execute();
    connection.Execute("SET @offer_id:=LAST_INSERT_ID()");
    auto packageUpsert = m_statements->Prepare(
            "INSERT INTO Packages (OfferID,PackageKey,Code,Name) VALUES(@offer_id,?:3) ON DUPLICATE KEY UPDATE "
            "PackageID=LAST_INSERT_ID(PackageID),Code=VALUES(Code),Name=VALUES(Name)");
    auto lineUpsert = m_statements->Prepare(
            "INSERT INTO PackageProducts (PackageID,Sequence,ProductID,Target,Copies,DigitalDPI) VALUES(@package_id,?,"
            "(SELECT ProductID FROM Products WHERE ProductKey=?),?,?,?) ON DUPLICATE KEY UPDATE ProductID=VALUES("
            "ProductID),Target=VALUES(Target),Copies=VALUES(Copies),DigitalDPI=VALUES(DigitalDPI)");
    auto dropLines = m_statements->Prepare("DELETE FROM PackageProducts WHERE PackageID=@package_id AND Sequence>=?");
    for (const PackageRecord& package : offer.Packages) {
        storesql::BindAll(*packageUpsert, {Text(package.PackageKey), Text(package.Code), Text(package.Name)});
        packageUpsert->Execute();
        connection.Execute("SET @package_id:=LAST_INSERT_ID()");
        int n = 0;
        for (const PackageProductRecord& line : package.Products) {
            storesql::BindAll(*lineUpsert,
                              {sql::Value(n++), sql::Value::FromText(line.ProductKey), ShortOrNull(line.LineTarget),
                               sql::Value(line.Copies), ShortOrNull(line.DigitalDPI)});
            lineUpsert->Execute();
        }
        dropLines->BindValue(0, sql::Value(n));
        dropLines->Execute();
    }
    // The job follows its offer in the same transaction.
    auto pointJob = m_statements->Prepare("UPDATE Jobs Set OfferID=@offer_id WHERE JobID=?");
    pointJob->BindValue(0, sql::Value(JobId()));
    pointJob->Execute();
    const QString offerId = ReadUserVariable("offer_id");
    transaction.Commit();
    m_context.Scope().OfferID = offerId.toInt();
    return true;
}

bool OrderStore::OfferHasPackages(const QVector<ItemSpec>& specs) {
    for (const ItemSpec& spec : specs) {
        GetOffer();
        if (m_orders.offer.FindPackage(spec.code) < 0)
            return false;
    }
    return true;
}

QString OrderStore::GetOfferDescription(const QString& offerKey) {
    const auto cached = m_orders.offerDescriptions.find(offerKey);
    if (cached != m_orders.offerDescriptions.end())
        return cached->second;
    auto statement = m_statements->Prepare("SELECT Description FROM Offers WHERE OfferKey=?");
    statement->BindValue(0, sql::Value::FromText(offerKey));
    auto result = statement->Execute();
    const QString description = storesql::ReadFirstText(*result);
    m_orders.offerDescriptions[offerKey] = description;
    return description;
}

const PackageInfo& OrderStore::GetPackage(const QString& packageKey) {
    const auto cached = m_orders.packages.find(packageKey);
    if (cached != m_orders.packages.end())
        return cached->second;
    auto statement = m_statements->Prepare(
            "SELECT Code,Name,CONCAT(Code, ': ', Name),Sequence FROM Packages WHERE PackageKey=?");
    statement->BindValue(0, sql::Value::FromText(packageKey));
    auto result = statement->Execute();
    RowReader row(*result);
    PackageInfo info;
    if (result->Next())
        info = PackageInfo{row.Text(0), row.Text(1), row.Text(2), row.Int(3)};
    return m_orders.packages[packageKey] = info;
}

QString OrderStore::GetPackageCode(const QString& packageKey) {
    return GetPackage(packageKey).Code;
}
QString OrderStore::GetPackageName(const QString& packageKey) {
    return GetPackage(packageKey).Name;
}
QString OrderStore::GetPackageText(const QString& packageKey) {
    return GetPackage(packageKey).Text;
}
int OrderStore::GetPackageSequence(const QString& packageKey) {
    return GetPackage(packageKey).Sequence;
}

CY OrderStore::GetPackageSellPrice(const QString& packageKey, int quantity) {
    auto statement = m_statements->Prepare(
            "SELECT PackageSellPrice((SELECT PackageID FROM Packages WHERE PackageKey=?),JobPriceListID(?),?)");
    storesql::BindAll(*statement, {sql::Value::FromText(packageKey), sql::Value(JobId()), sql::Value(quantity)});
    auto result = statement->Execute();
    RowReader row(*result);
    return result->Next() ? CurrencyOf(row.Double(0)) : CY{0};
}

QVector<ItemSpec> OrderStore::GetPackageProducts(const QVector<ItemSpec>& specs) {
    QVector<ItemSpec> expanded;
    for (const ItemSpec& spec : specs) {
        if (!spec.products.isEmpty()) {
            expanded.append(spec);
            continue;
        }
        auto statement = m_statements->Prepare(
                "SELECT Products.Type,Products.TemplateKey,PackageProducts.Copies FROM Packages LEFT JOIN "
                "PackageProducts USING (PackageID) LEFT JOIN Products USING (ProductID) WHERE "
                "Packages.OfferID=JobOfferID(?) AND Packages.Code=? ORDER BY PackageProducts.Sequence");
        storesql::BindAll(*statement, {sql::Value(JobId()), sql::Value::FromText(spec.code)});
        auto result = statement->Execute();
        RowReader row(*result);
        ItemSpec products;
        products.code = spec.code;
        products.copies = 1;
        while (result->Next()) {
            const int type = row.Int(0);
            const int copies = spec.copies * row.Int(2);
            if (type == ProductTypeTemplatePackage)
                products.products.append({type, row.Text(1) + spec.GetKeyString(type), copies});
            else if (type == ProductTypeComposite || type == ProductTypeGroup)
                products.products.append({type, spec.GetKeyString(type), copies});
        }
        expanded.append(products);
    }
    return expanded;
}

QString OrderStore::ReadUserVariable(const char* name) {
    auto result = m_statements->Connection().Execute(QByteArray("SELECT @") + name);
    return storesql::ReadFirstText(*result);
}
