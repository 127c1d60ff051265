#pragma once
// CQuenvar: the production engine behind the Orders screen. It holds the
// order tree of the online orders that the screen's filters select across
// all jobs, the operator's selection, the components printed in the current
// print run, a cache of opened jobs for the component pages and the engine's
// template catalogue, and announces every change on its own event source
// (QuenvarEvents.h). As an event sink it re-reads an order item that a job
// document reports identified.
//
// An engine belongs to the thread that made it and uses that thread's
// connection: the main window's on the user-interface thread, a delivery
// task's on its worker thread. Only the set of live engines and the settings
// are program-wide.
#include "base/Event.h"
#include "base/archive/ObjectId.h"
#include "document/sql/StatementCache.h"
#include "orders/engine/QuenvarDetailColumns.h"
#include "orders/engine/ComponentPages.h"
#include "orders/engine/QuenvarJobCache.h"
#include "orders/engine/QuenvarOrderTree.h"
#include "orders/engine/QuenvarSortLookups.h"
#include "orders/engine/QuenvarTreeIndex.h"
#include "print/PrintEngine.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

class CPage;
class CTemplateDesigns;
class CTheDocument;
class CTheDocumentImpl;
struct OrderItemPlace;
struct QuenvarSortKeys;

namespace sql {
class MultiRowInsert;
class PreparedStmt;
class Server;
} // namespace sql

// A WHERE text with "?" for the texts bound to it, in order.
struct QuenvarWhere {
    QByteArray text;
    QStringList parameters;

    bool isEmpty() const { return text.isEmpty(); }
};

// A tools-bar list: (text, row id) in the query's order.
using QuenvarIdList = QList<QPair<QString, int>>;

class CQuenvar : public EventSource, public EventSink {
public:
    // Raises no event; the tree stays empty until Start.
    explicit CQuenvar(std::shared_ptr<sql::Server> connection);
    ~CQuenvar() override;
    CQuenvar(const CQuenvar&) = delete;
    CQuenvar& operator=(const CQuenvar&) = delete;

    const std::shared_ptr<sql::Server>& Connection() const { return m_connection; }

    // ---- Lifetime (Quenvar.cpp) --------------------------------------------
    // Shows the unprinted components, refreshes, then raises QuenvarStartEvent.
    void Start();
    // Raises QuenvarStopEvent, then forgets the selection (keeping the tree).
    void Stop();
    // Between Start and Stop; before Start the database may not be open yet.
    bool IsStarted() const { return m_started; }
    // A non-zero state while the engine is busy fails (false); 0 always
    // succeeds, and takes the items printed whole while the engine was busy
    // out of the unprinted view's tree (SetComponentPrinted), then raises
    // QuenvarPrintedItemsLeftEvent.
    bool SetBusy(int state);
    int GetBusy() const { return m_busy; }
    // Raises QuenvarRefreshBeginEvent; then, unless the filters give no
    // WHERE text (before Start: the tree is emptied), downloads the portal's
    // new orders (for this laboratory, then for the quenvarer of the options
    // when one is named; nothing without a portal address), reloads the tree
    // under the filters and raises QuenvarRefreshEndEvent and
    // QuenvarRefreshEvent. The first failure of a download or of the query
    // shows in the refresh warning, which a clean refresh hides; a failed
    // query leaves the tree as it was. False only for no WHERE text, which
    // raises nothing further.
    bool Refresh();
    // Why the last refresh could not read the order list (the error's own
    // text; for a database server away, the operator's words), empty once a
    // list was read or when the filters gave none to read.
    const QString& OrderListFailure() const { return m_listFailure; }
    // Whether the refresh warning says why the list could not be read and
    // still shows (the operator has not closed it); it is brought to the
    // front, so that a command failing for that reason adds no second box.
    bool RaiseOrderListWarning() const;
    // Whether the item walk must sort again (set by every refresh).
    bool IsSortNeeded() const { return m_sortNeeded; }

    // ---- Filters (QuenvarFilters.cpp) ----------------------------------------
    // Each setter stores its values, then returns Refresh(). Ids are 0 for
    // no filter. A job filter and a group filter exclude each other; the
    // search hides every other filter until a view or job setter clears it.
    bool SetAllJobs();
    bool SetJobFilter(unsigned jobId);
    bool SetJobGroupFilter(unsigned seasonId, unsigned workspaceId, unsigned accountId);
    // Orders, customers, subjects, families, folders or tickets whose key
    // starts with the text ("%" and "_" match as in LIKE).
    bool SetSearch(const QString& text);
    // Empty: any code; a single line feed: orders without a code.
    bool SetDeliveryOptionFilter(const QString& code);
    bool SetOfferFilter(unsigned offerId);
    // The printer wins when both are set.
    bool SetPrinterFilter(unsigned printerId, unsigned printerFamilyId);
    // Low byte: every order; high byte: (when not every order) those with notes.
    bool SetNotesFilter(unsigned word);
    bool ShowUnprinted();
    bool ShowToday();
    bool ShowYesterday();
    bool ShowPreviousDays(unsigned days);
    // The WHERE text of the current filters, "?" standing for the texts to
    // bind in order; empty before Start.
    QuenvarWhere BuildWhere() const;
    // The job of the job filter; 0 for none.
    unsigned GetJobFilter() const { return m_jobId; }
    // Whether the tree holds only components still to print (the unprinted
    // view, no search hiding it).
    bool ShowsUnprintedOnly() const { return m_unprintedView && !m_search; }

    // ---- Selection (Quenvar.cpp) -------------------------------------------
    // Replaces the selected order and item keys, then raises
    // QuenvarOrdersSelectedEvent, QuenvarItemsSelectedEvent and
    // QuenvarChangeEvent. The keys are not checked against the tree.
    void SetSelection(const ObjectIdSet& orderKeys, const QStringList& itemKeys);
    const ObjectIdSet& SelectedOrderKeys() const { return m_selectedOrders; }
    const QStringList& SelectedItemKeys() const { return m_selectedItems; }

    // ---- Reading the tree (QuenvarReaders.cpp) -------------------------------
    // A key the tree does not hold gives the empty value, except for the job
    // ids, which throw std::out_of_range.
    const QuenvarOrderTree& Tree() const { return m_tree; }
    bool IsEmpty() const { return m_tree.items.empty(); }
    QuenvarOrder GetOrder(const QString& orderKey) const;
    QuenvarOrderAddress GetOrderAddress(const QString& orderKey) const;
    QStringList GetOrderItemKeys(const QString& orderKey) const;
    int GetOrderJobId(const QString& orderKey) const;
    QuenvarItem GetItem(const QString& itemKey) const;
    QString GetItemOrderKey(const QString& itemKey) const;
    int GetItemJobId(const QString& itemKey) const; // the JobID of the item's order
    QString GetComponentDescription(const QString& componentKey) const;
    bool IsIdentifyItem(const QString& itemKey) const;
    // Whether the item's picture products have no picture to show: the
    // order sent none and the item's owner has no image matched (QuenvarPictures.cpp).
    // Kept per item until the tree is replaced or the item read again.
    bool ItemLacksPicture(const QString& itemKey);
    // The same for an entry of this engine's tree (FindItem's).
    bool ItemLacksPicture(const QuenvarItemEntry& item);
    // How the screens mark such an item.
    static QString MissingPictureText();
    bool OrderHasIdentifyItems(const QString& orderKey) const;
    bool IsOrderActive(const QString& orderKey) const;
    bool IsItemOrderActive(const QString& itemKey) const;
    bool OrderHasNotes(const QString& orderKey) const;
    bool OrderNotesUnread(const QString& orderKey) const;
    bool OrderNeedsRetouching(const QString& orderKey) const;

    // ---- Captions (QuenvarCaptions.cpp) -----------------------------------------
    // "#" order key, the order date (short, system locale), " - ", job name.
    QString GetOrderTitle(const QString& orderKey) const;
    // Customer key ": " names, and the delivery names in parentheses when
    // they differ.
    QString GetOrderCustomer(const QString& orderKey) const;
    // Package, the composite's description or the group page's folder (of
    // the item's job), copies, item key, and what the item stands for.
    QString GetItemTitle(const QString& itemKey);
    // The same from entries of the tree, for a caller that walks it and has
    // them at hand already.
    static QString GetOrderTitle(const QuenvarOrderEntry& order);
    static QString GetOrderCustomer(const QuenvarOrderEntry& order);
    QString GetItemTitle(const QString& itemKey, const QuenvarItemEntry& item);

    // ---- Tools-bar lists (QuenvarLists.cpp), read afresh at every call --------
    QuenvarIdList GetAccounts();
    QuenvarIdList GetSeasons();
    QuenvarIdList GetWorkspaces();
    QuenvarIdList GetPrinters();
    QuenvarIdList GetPrinterFamilies();
    QuenvarIdList GetOffers();
    QStringList GetDeliveryOptionCodes();

    // ---- Jobs (QuenvarJobs.cpp) ------------------------------------------------
    // The job opened on a new back-end on the engine's connection (flags
    // besides no auxiliary store) with a new document over it; none when it
    // cannot be opened. Nothing is cached.
    std::shared_ptr<CTheDocument> OpenJob(int jobId, int flags);
    using JobDocuments = std::map<int, std::shared_ptr<CTheDocument>>;
    // OpenJob(jobId, 0) at most once per job of the caller's map (a failure
    // is kept too); without a map, OpenJob(jobId, 0).
    std::shared_ptr<CTheDocument> OpenJobCached(int jobId, JobDocuments* documents);
    // The job of the item's subject, family, folder or ticket (the first
    // the item names), else of the item itself; none for a job id 0 or an
    // item the tree does not hold.
    std::shared_ptr<CTheDocument> OpenItemJob(const QString& itemKey);
    // The id of the job OpenItemJob opens; 0 for none.
    int GetItemTargetJobId(const QString& itemKey);
    // The job of a component page: from the job cache, which reopens a job
    // gone stale, with a document of the page's own over it; none when the
    // job cannot be opened.
    std::shared_ptr<CTheDocument> OpenPageJob(int jobId);
    QuenvarJobCache& JobCache() { return m_pages.JobCache(); }
    // The engine's template catalogue, scanned once from the template
    // folders that belong to no season, workspace, account or job.
    CTemplateDesigns& GetDesigns();
    // Scans the template folders again into a new catalogue (after a
    // DesignsChange); references to the old one are void.
    CTemplateDesigns& RescanDesigns();

    // ---- Sort (QuenvarSort.cpp) ------------------------------------------------
    // Stores the keys program-wide and marks this engine for sorting; then
    // QuenvarSortEvent and QuenvarChangeEvent reach every live engine.
    void SetSort(const QuenvarSortKeys& keys);
    // Negative when A goes first, positive when B does; 0 only for one item.
    // Throws std::out_of_range for an item or order the tree does not hold.
    int CompareItems(const QString& itemKeyA, const QString& itemKeyB, const QuenvarSortKeys& keys,
                     QuenvarSortLookups& lookups);
    // Rebuilds the sorted item keys from every item of the tree under the
    // program-wide keys.
    void SortItems();
    const QStringList& SortedItemKeys() const { return m_sortedItems; }
    // True when A goes strictly before B under the first key alone.
    bool CompareOrders(const QString& orderKeyA, const QString& orderKeyB) const;
    // Every order of the tree, and the selected ones, sorted by CompareOrders.
    QStringList GetOrderKeys() const;
    QStringList GetSelectedOrderKeys() const;

    // ---- Walks (QuenvarStreams.cpp) ----------------------------------------------
    // One order (its items in query order) or, for an empty key, the whole
    // tree grouped by the sort keys; sorts first when a sort is due. False
    // when the stream stopped.
    bool EnumItems(PrintItemStream& stream, const QString& orderKey);
    // The item's due components (mode: PrintWalkMode bits, options:
    // PrintWalkOptions bits) in package-kind order; false when the item is
    // not in the tree or the stream stopped.
    bool EnumComponents(const QString& itemKey, PrintPackageStream& stream, int mode, int options);
    bool ItemHasPrintableComponents(const QString& itemKey, int mode, int options) const;
    bool WalkItemGroups(PrintItemStream& stream, const QStringList& run, int depth, const QString& path);

    // ---- Operator commands (QuenvarCommands.cpp) --------------------------------
    // Deletes the order's rows in one transaction, then drops it, its items
    // and components from the tree and the walk order. QuenvarRemovingEvent
    // before, QuenvarRemovedEvent after (not when the deletion fails).
    void RemoveOrders(const QString& orderKey);
    // Forgets the order's digital delivery so that it is delivered again,
    // and fires DeliveryQueueRefreshEvent on the program's event source.
    void ResendDigital(const QString& orderKey);
    void MarkNotesRead(const QString& orderKey);
    void MarkRetouched(const QString& orderKey);
    // Writes -1 (printed) or 1 for a component of the tree; nothing for
    // another key. In the view of unprinted components, an item whose
    // components are all printed then leaves the tree, and its order with
    // it when that was its last item, as the next refresh would read them:
    // at once while the engine is free, else when it is released (a print
    // run asks the tree for the item's and the order's strip and header
    // after their pages). QuenvarPrintedEvent comes after.
    void SetComponentPrinted(const QString& componentKey, bool printed);
    // Every remembered component in turn; the ones whose update failed stay
    // remembered and are returned, the others are forgotten.
    QStringList MarkPrinted(bool printed);

    // ---- Component pages (ComponentPages.h) ----------------------------------------
    class COrderDetailsInfoSource;
    // The component's page, its row taken from the tree when the tree holds
    // it; on any failure a ComponentErrorPage, with the failure's text in
    // errorText when given. Never null.
    std::shared_ptr<CPage> GetComponentPage(const QString& componentKey, QString* errorText = nullptr) {
        return m_pages.Get(componentKey, errorText);
    }
    ComponentPages& Pages() { return m_pages; }

    // For tests and tools that build a tree of their own: replaces the tree
    // and marks it for sorting.
    void ReplaceTree(QuenvarOrderTree tree);

    // ---- Printed components --------------------------------------------------
    void AddPrintedComponent(const QString& componentKey) { m_printedComponents.insert(componentKey); }
    void ClearPrintedComponents() { m_printedComponents.clear(); }
    bool HasPrintedComponents() const { return !m_printedComponents.empty(); }
    const ObjectIdSet& PrintedComponents() const { return m_printedComponents; }

    // ---- Print files (QuenvarPrintFiles.cpp) ----------------------------------------
    // Records the output files about to take their names with the
    // components they print, as written by this process, each with its
    // passing name, in one statement per fifty rows; throws what the
    // database throws. The folders they go to are swept of passing files no
    // record names, whose writers ended (once an hour each).
    void RecordPrintFiles(const QStringList& componentKeys, const std::vector<FilePlacing>& files);
    // This process's unsettled records of the file waiting under
    // file.passing name file.path instead; throws what the database throws.
    void RetargetPrintFile(const FilePlacing& file);
    // Whether the file at path is the component's own earlier print: a
    // settled record of the component names the path with the identity of
    // the file there now. Settled records of the path whose file is gone or
    // another are dropped on the way. False when the database cannot tell.
    bool IsEarlierPrintOf(const QString& componentKey, const QString& path);
    // Drops this process's unsettled records of the components' files; a
    // failure leaves them to the next settling.
    void ForgetPrintFiles(const QStringList& componentKeys);
    // Settles the records of runs of this host that ended (their process
    // runs no more) and of this process's earlier runs, by each file's fate
    // as the print engine's interface says (PrintEngine.h): marked printed
    // (in the tree too when it holds it), undone, completed and marked,
    // forgotten when cut short, or kept while a folder is away. A record an earlier program wrote, which
    // names no passing file, marks its component when its files are in
    // place and is dropped otherwise. Marked records stay, settled, as the
    // marks of the files their components printed. Another process's
    // records that may still be written are left. A settling that judged a
    // run that ended, or the first of the process, also removes the private
    // temporary folders of processes that ended (a killed run's half-written
    // PDF). Only while this process has no print run under way (Start, and
    // the print driver before a run). A failure leaves what is not settled
    // for the next time: the run that follows meets the server's state and
    // reports it.
    void SettlePrintFiles();

    // ---- Identified items (Quenvar.cpp) ------------------------------------------
    // An OrderItemIdentifiedEvent from a job document re-reads that item.
    long OnEvent(EventSource* source, Event* event) override;
    // Reads the item of the id again and replaces its entry, then raises
    // QuenvarOrderItemIdentifiedEvent. An item the database no longer has,
    // or one whose order the tree does not hold, changes nothing and raises
    // nothing; a failing query is swallowed.
    void ReloadIdentifiedItem(const QString& itemId);

    // The tree's entry of the order or item; null when the tree has none.
    const QuenvarOrderEntry* FindOrder(const QString& orderKey) const { return m_index.FindOrder(orderKey); }
    const QuenvarItemEntry* FindItem(const QString& itemKey) const { return m_index.FindItem(itemKey); }

private:
    // The same, throwing std::out_of_range when the tree has none.
    const QuenvarOrderEntry& OrderAt(const QString& orderKey) const;
    const QuenvarItemEntry& ItemAt(const QString& itemKey) const;
    // Takes an item with its components out of the tree, its index and the
    // walk order (not out of its order's item keys).
    void EraseTreeItem(const QString& itemKey);
    // Takes a printed item out of the tree, and its order when it was the
    // order's last item.
    void DropPrintedItem(const QString& itemKey);
    // The same for the items printed whole while the engine was busy.
    void DropItemsPrintedWhileBusy();
    // The text of the first column of the statement's first row, "" for
    // none; the statement comes from the engine's statement cache, and each
    // key and job is looked up once per tree (a refresh or a tree replaced
    // forgets them).
    QString LookUpText(const char* text, const QString& key, int jobId);
    QuenvarIdList ReadIdList(const char* statement);

    std::shared_ptr<sql::Server> m_connection;
    // The component pages and their job cache, over the tree below.
    ComponentPages m_pages;
    std::unique_ptr<CTemplateDesigns> m_designs;
    int m_busy = 0;
    bool m_started = false;
    // Imports the portal's new orders; throws what the import throws.
    void DownloadOrders();
    // Empties the search; the two view conditions (without and with a job
    // or group filter).
    void SetView(QByteArray withoutJobs, QByteArray withJobs, bool withClosedRetouching);

    // The filters. The view conditions are empty before Start.
    unsigned m_jobId = 0;
    unsigned m_seasonId = 0;
    unsigned m_workspaceId = 0;
    unsigned m_accountId = 0;
    QByteArray m_viewCondition;
    QByteArray m_jobViewCondition;
    bool m_unprintedView = false;
    bool m_withClosedRetouching = false;
    QuenvarNotesFilter m_notesFilter;
    std::optional<QString> m_search;
    QString m_listFailure;            // see OrderListFailure
    bool m_listFailureWarned = false; // the refresh warning says it
    unsigned m_printerId = 0;
    unsigned m_printerFamilyId = 0;
    unsigned m_offerId = 0;
    QString m_deliveryOptionCode;
    ObjectIdSet m_selectedOrders;
    QStringList m_selectedItems;
    QuenvarOrderTree m_tree;
    // Made with every tree and mended wherever the engine changes its tree.
    QuenvarTreeIndex m_index;
    bool m_sortNeeded = false;
    QStringList m_sortedItems;
    ObjectIdSet m_printedComponents;
    // Items printed whole while the engine was busy: they leave the
    // unprinted view's tree when it is released.
    ObjectIdSet m_printedWhileBusy;
    std::unique_ptr<sql::MultiRowInsert> m_printFileRecords; // made at its first use
    StatementCache m_statements;
    std::map<std::tuple<const char*, QString, int>, QString> m_lookedUp;
};
