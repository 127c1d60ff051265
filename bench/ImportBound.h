#pragma once
// The lower bound of the online order import: the order list fetched with a
// bare QNetworkAccessManager (and the background the orders name, when one),
// one QXmlStreamReader pass over it, the rows inserted through Connector/C's
// array binding (STMT_ATTR_ARRAY_SIZE) in one transaction, and the status
// report posted back. The import's rows that follow from the items' and
// components' basics (orders, customers, items, components, their images,
// the background) are written; the identify data of an item is not.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <mysql.h>

#include <vector>

class QNetworkAccessManager;

// The values one pass over the order list reads, by row of each table.
struct ParsedOrders {
    std::vector<QByteArray> customerKeys, usernames, customerLastnames, customerFirstnames, emails;
    std::vector<QByteArray> orderKeys, orderLastnames, orderFirstnames, addresses, cities, paid;
    std::vector<double> products, amounts;
    std::vector<int> itemOrder, itemSubject, itemPackage, itemCopies; // itemOrder counts from 1
    std::vector<QByteArray> itemKeys;
    std::vector<double> itemCosts;
    std::vector<int> componentItem, componentProduct, componentCopies; // componentItem counts from 1
    std::vector<QByteArray> componentProductKeys;
    std::vector<int> imageComponent, imageIds; // imageComponent counts from 1; 0 for an unknown image
    QByteArray backgroundOffer, backgroundKey, backgroundCode, backgroundSource, backgroundDescription;
};

class ImportBound {
public:
    // The portal.
    QString portalUrl;
    QString user;
    QString password;
    QString caFile;
    QString orderListPath; // e.g. "yxo/orders?processing=2&paid=0,1,3&processed=0,2"
    // The job database: its job and the row ids of the keys the orders name.
    MYSQL* handle = nullptr;
    int job = 0;
    QHash<QString, int> subjectIds, imageIds, packageIds, productIds;

    // The whole import; answers what it read.
    ParsedOrders Import() const;

    // One request: Basic credentials, the CA file trusted; the body of the
    // answer. A null post makes a GET.
    QByteArray Request(QNetworkAccessManager& manager, const QString& path,
                       const QByteArray& post = QByteArray()) const;
    ParsedOrders Parse(const QByteArray& body) const;
    // Ids are given, so that each table is one execution.
    void InsertRows(const ParsedOrders& p, const QByteArray& background) const;

private:
    mutable QList<QSslCertificate> m_authority;
};
