#pragma once
// ComponentPages: the page of an order component, for the print engine and
// for digital delivery alike. A component id gives its row (the component
// with its item and order: from the engine's tree when it holds the
// component, else read by its id), the row gives the job that holds what the
// item photographs, the job comes from a cache of opened jobs, the product's
// page is built on it and handed out in a ComponentPage that numbers its
// captions within the order. Composite and group pages are found within the
// item's job, through its own stores.
//
// Every failure is one text: Create throws it as std::runtime_error; Get
// hands out a ComponentErrorPage instead and gives the text to its caller.
// A unit belongs to the thread that made it and uses that thread's
// connection.
#include "orders/engine/ComponentPage.h"
#include "orders/engine/QuenvarJobCache.h"
#include "orders/engine/QuenvarOrderTree.h"

#include <QMap>
#include <QPair>
#include <QString>

#include <memory>

class CPage;
class CTheDocumentImpl;
struct OrderItemPlace;

namespace sql {
class Server;
} // namespace sql

class ComponentPages {
public:
    // tree, when given, is the engine's order tree, which outlives the unit:
    // its components' rows are taken from it and their captions numbered.
    // The job cache holds the settings' number of jobs.
    explicit ComponentPages(std::shared_ptr<sql::Server> connection, const QuenvarOrderTree* tree = nullptr);
    ~ComponentPages();
    ComponentPages(const ComponentPages&) = delete;
    ComponentPages& operator=(const ComponentPages&) = delete;

    // The component's page; on any failure a ComponentErrorPage, with the
    // failure's text in errorText when given. Never null.
    std::shared_ptr<CPage> Get(const QString& componentKey, QString* errorText = nullptr);
    // Throws std::runtime_error with the failure's text.
    std::shared_ptr<ComponentPage> Create(const QString& componentKey);

    // The component with its item and order; the empty row (order id 0)
    // when there is none or the key is not a row id.
    QuenvarComponentRow LoadRow(const QString& componentKey);
    // The job that holds what the item photographs (its subject, else its
    // family, folder or ticket; else the item's own job), read in one
    // statement with where the item stands; 0 for none.
    int FindItemTargetJob(const QString& itemId, const QuenvarItemEntry& item, OrderItemPlace& place);
    // The job's back-end from the cache, which reopens a job gone stale;
    // null when the job cannot be opened.
    std::shared_ptr<CTheDocumentImpl> OpenJob(int jobId);
    QuenvarJobCache& JobCache() { return m_jobCache; }

    // (page id, version key) / (page id, version id) in the open job: the
    // page of the qualifier's key in that job, else the subject's first; an
    // empty page id when none applies. The option "version" (any case)
    // overrides the product's version code.
    static QPair<QString, QString> ResolveCompositePage(CTheDocumentImpl& job, const QString& subjectId,
                                                        const QString& versionCode, const QString& qualifier,
                                                        const QMap<QString, QString>& options);
    static QPair<QString, int> ResolveGroupPage(CTheDocumentImpl& job, const QString& subjectId,
                                                const QString& versionCode, const QString& qualifier,
                                                const QMap<QString, QString>& options);

private:
    // The cached back-end of the job; throws when it cannot be opened.
    std::shared_ptr<CTheDocumentImpl> AcquireJob(int jobId);

    std::shared_ptr<sql::Server> m_connection;
    const QuenvarOrderTree* m_tree;
    QuenvarJobCache m_jobCache;
    // A back-end with no job open for finding an item's job, kept so that
    // its statement stays prepared from one item to the next.
    std::shared_ptr<CTheDocumentImpl> m_jobFinder;
};
