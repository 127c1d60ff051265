#pragma once
// What the print driver asks of the production engine: its printing options,
// the selection, the walks over orders, items and components, the pages of
// components, order headers and item strips, the jobs they come from, the
// busy state and the components printed in the run. print/ owns the
// interface; the engine (orders/, above print/) registers its implementation
// at start-up. Keys are the engine's: OrderID, OrderItemID and
// OrderComponentID texts.
#include "document/orders/OrderCodes.h"
#include "print/PrintablePage.h"
#include "print/backends/FilePlacing.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CInfoSource;
class CTheDocument;

// The bits of the mode of a component walk.
enum PrintWalkMode : int {
    kWalkPrint = 0x1,
    kWalkDigital = 0x2,
};
// The bits of the options of a component walk.
enum PrintWalkOptions : int {
    kWalkReprint = 0x1, // printed components are due too
    kWalkRetouching = 0x2,
};

// A component's status as a walk reports it.
enum PrintComponentStatus : int {
    kStatusNotReported = 0, // not reported for printing
    // ComponentPrinted (OrderCodes.h): printed
    kStatusHeld = 3,
};

// The flags the driver opens jobs with.
constexpr int kPrintJobOpenFlags = 0x12;

// The engine walks orders and their items through it; false stops the walk.
// A walk of the whole tree groups the items by the operator's sort keys: a
// group's call comes before its items, with the path of the groups around it
// ("O" order key, "J" job id, "F" home folder id per level).
class PrintItemStream {
public:
    virtual ~PrintItemStream() = default;
    virtual bool Order(const QString& /*orderKey*/, const QString& /*path*/) { return true; }
    virtual bool Job(int /*jobId*/, const QString& /*path*/) { return true; }
    virtual bool Folder(int /*jobId*/, const QString& /*homeFolderId*/, const QString& /*path*/) { return true; }
    virtual bool Item(const QString& itemKey) = 0;
};

// The engine hands an item's components through it; false stops the walk.
class PrintPackageStream {
public:
    virtual ~PrintPackageStream() = default;
    virtual bool Component(int productType, const QString& componentKey, int copies, bool digital, int status) = 0;
};

// The engine's options of order headers and item strips.
struct PrintEngineOptions {
    bool OrderHeaderInclude = false;
    QString OrderHeader;           // template name
    bool OrderHeaderOrder = false; // headers after their order
    bool ItemStripInclude = false;
    QString ItemStrip;           // template name
    bool ItemStripAll = false;   // strips also for items without printable components
    bool ItemStripOrder = false; // strips after their item
};

class PrintEngine {
public:
    virtual ~PrintEngine() = default;

    virtual PrintEngineOptions GetPrintOptions() = 0;
    // Whether the engine's designs hold an order header or item strip
    // template of that name.
    virtual bool HasOrderHeaderTemplate(const QString& name) = 0;
    virtual bool HasItemStripTemplate(const QString& name) = 0;

    // The selection: item keys in selection order, and the order keys.
    virtual QStringList GetSelectedItemKeys() = 0;
    virtual QStringList GetSelectedOrderKeys() = 0;
    // Every order of the tree in sort order.
    virtual QStringList GetOrderKeys() = 0;
    // Why the orders could not be read when the engine last read them (the
    // error's own text), empty when they were: a run that finds nothing to
    // print gives this reason instead, as the list may not be the lab's.
    virtual QString OrderListFailure() { return QString(); }
    // Whether a warning the operator sees already says that reason; it is
    // brought to the front, and the run shows no second box.
    virtual bool RaiseOrderListWarning() { return false; }
    virtual bool IsIdentifyItem(const QString& itemKey) = 0;
    virtual bool OrderHasIdentifyItems(const QString& orderKey) = 0;
    virtual QString GetItemOrderKey(const QString& itemKey) = 0;
    virtual int GetOrderJobId(const QString& orderKey) = 0;
    // The job of an item's object; 0 for none.
    virtual int GetItemJobId(const QString& itemKey) = 0;

    // A new document on the job; null when it cannot be opened.
    virtual std::shared_ptr<CTheDocument> OpenJob(int jobId, int flags) = 0;
    // The job source of a job printed per order: the order's entry.
    virtual std::unique_ptr<CInfoSource> MakeOrderDetailsSource(const QString& orderKey) = 0;

    virtual bool ItemHasPrintableComponents(const QString& itemKey, int mode, int options) = 0;
    // The begin-order call and the item call for each item of the order; all
    // orders for an empty key.
    virtual bool EnumItems(PrintItemStream& stream, const QString& orderKey) = 0;
    // The due components of the item in package-kind order.
    virtual bool EnumComponents(const QString& itemKey, PrintPackageStream& stream, int mode, int options) = 0;
    // The page of a component; when it cannot be made, none, with the reason
    // in errorText.
    virtual PrintablePagePtr GetComponentPage(const QString& componentKey, QString* errorText) = 0;
    // The text the print dialog lists for a component.
    virtual QString GetComponentDescription(const QString& /*componentKey*/) { return QString(); }
    // The header page of an order and the strip page of an item, of a
    // template of the engine's designs, from the job document given.
    virtual PrintablePagePtr MakeOrderHeaderPage(CTheDocument* job, const QString& orderKey,
                                                 const QString& templateName) = 0;
    virtual PrintablePagePtr MakeItemStripPage(CTheDocument* job, const QString& itemKey,
                                               const QString& templateName) = 0;

    // A non-zero state fails while the engine is busy; 0 always succeeds.
    virtual bool SetBusy(int state) = 0;
    virtual void AddPrintedComponent(const QString& componentKey) = 0;
    virtual bool HasPrintedComponents() = 0;
    virtual void ClearPrintedComponents() = 0;
    // Writes the remembered components' status and forgets them; the keys
    // whose status could not be written stay remembered and are returned.
    // Writing a component's status settles the records of its files (below).
    virtual QStringList MarkPrinted(bool printed) = 0;

    // Records, before output files take their names, that they print the
    // components, each with its passing name and its own: a run killed or
    // failed before the components are marked leaves the records. Answers
    // whether it recorded them (the base records nothing). Throws when they
    // cannot be recorded; the files then do not take their names, and as the
    // records may have been made, they are left to them.
    virtual bool RecordPrintFiles(const QStringList& /*componentKeys*/, const std::vector<FilePlacing>& /*files*/) {
        return false;
    }
    // A recorded file takes another name than its record's (another
    // workstation took that name meanwhile): the record names the new one,
    // file.path, by the file's passing name. Throws when it cannot.
    virtual void RetargetPrintFile(const FilePlacing& /*file*/) {}
    // Whether the file at path is the component's own earlier print, which
    // a new print of it may replace: its record is the component's and the
    // file is the one recorded. The base cannot tell, and answers no.
    virtual bool IsEarlierPrintOf(const QString& /*componentKey*/, const QString& /*path*/) { return false; }
    // Forgets the records this process made of the components' files, as a
    // run that marks at its end decided they are not printed (it failed, the
    // operator answered no, or the component's page was cut short): their
    // files stay, unprinted, as before records were kept. Nothing is thrown;
    // a record that cannot be forgotten is left to the next settling.
    virtual void ForgetPrintFiles(const QStringList& /*componentKeys*/) {}
    // Settles the records runs of this workstation left that ended without
    // marking their components (killed, or a mark that failed or whose
    // answer was lost). Each file's fate is read from its record: under its
    // name with its identity (renamed), under its passing name (never
    // renamed), neither while its folder is there (renamed and taken away:
    // it left whole), or its folder away (the record is kept for a later
    // settling). A component whose files were all renamed is marked printed,
    // also when some left; one none of whose files left and some never took
    // their names is undone (its passing files and the files that took a
    // free name removed, its records dropped); one some of whose files left
    // and others never took their names has the rest named and is marked;
    // one whose files were recorded one by one and not all written (a kill
    // cut the page short) is forgotten, its passing files removed, and
    // printed again. Called before a run, while no run of this process is
    // under way. The base has none.
    virtual void SettlePrintFiles() {}
};

// The registered engine; null while none is (the print commands are then
// disabled).
std::shared_ptr<PrintEngine> CurrentPrintEngine();
void SetPrintEngine(std::shared_ptr<PrintEngine> engine);
