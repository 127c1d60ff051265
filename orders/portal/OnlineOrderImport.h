#pragma once
// The download of the portal's paid online orders into the job database.
//
// One call asks the portal for its order list, reads the whole answer into
// records and stores every order of a job the database knows, with its
// customer, costs, surcharges, taxes, items, identification data,
// components, component images, item texts and retouch rows; backgrounds the
// job lacks are fetched from the portal. The keys of the stored orders are
// reported back to the portal at the end, in storing order.
//
// Each order is stored in a transaction of its own, replacing a stored order
// of the same key, and its key enters the report only once its commit has
// succeeded. An order that fails (a database error, a lost connection, a
// background the order does not describe or that cannot be fetched) is
// rolled back and not reported; the import goes on with the next order, and
// the call ends with OnlineOrderImportError naming every failed order after
// the report has been sent. The next download offers those orders again.
// An order that another workstation stored meanwhile (its key is taken
// when this import inserts it) is no failure: it is stored as the other
// workstation stored it, and this import reports it once, as if it had
// stored it.
// A customer row the server refuses fails that customer's orders alone,
// each with a text naming the customer's key.
//
// A failure's text is what the server or the portal said, without the
// statement that met it: the statements carry the order's values. They go
// to the log (category "quenvar.import"), the payment fields left out.
//
// The quenvarer name "**" asks for the orders downloaded elsewhere: the
// stored orders get Existence 1, their components Status 2, and the report
// marks them downloaded instead of processed.
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

class HttpClient;

namespace sql {
class Server;
}

// The order keys to report to the portal, in storing order (a key may occur
// twice). Whatever is still in it when it ends is sent then, and a failure
// of that sending is ignored.
class OrderStatusReport {
public:
    // client must outlive the report; downloaded: the "**" form of the report.
    OrderStatusReport(const HttpClient& client, bool downloaded);
    ~OrderStatusReport();
    OrderStatusReport(const OrderStatusReport&) = delete;
    OrderStatusReport& operator=(const OrderStatusReport&) = delete;

    void Add(const QString& orderKey) { m_keys << orderKey; }
    const QStringList& Keys() const { return m_keys; }
    // Takes the keys out of the report and posts them (nothing for none); a
    // failure propagates, and the keys taken out are not sent again.
    void Send();

private:
    const HttpClient& m_client;
    bool m_downloaded;
    QStringList m_keys;
};

// Orders that could not be stored: each one rolled back, with its key and
// the text of its failure. Its what() lists the first 20, one per line of
// at most 300 characters, then "… and N more" for the rest.
class OnlineOrderImportError : public std::runtime_error {
public:
    struct Failure {
        QString orderKey;
        QString error;
    };

    explicit OnlineOrderImportError(QList<Failure> failures);
    const QList<Failure>& Failures() const { return m_failures; }

private:
    QList<Failure> m_failures;
};

// The options give the portal (YxoPortalUrl and the rest of MakePortalClient)
// and the hold-notes flag (YxoPortalHoldNotes), read when the call starts.
// Throws the portal's exception when the order list cannot be had, and
// OnlineOrderListError for an answer that is not an order list the reader
// accepts (nothing is written or reported then); database errors before the
// first order propagate unchanged.
void DownloadOnlineOrders(sql::Server& connection, const QString& quenvarer);

// The same with the client and the hold-notes flag given.
void DownloadOnlineOrders(sql::Server& connection, const QString& quenvarer, const HttpClient& client, bool holdNotes);
