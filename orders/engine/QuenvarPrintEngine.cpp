/*
 * Answers the print driver's questions from the order tree, mostly by passing each call to the
 * shared CQuenvar, which holds the state between calls. The work added here is small: settings are
 * copied into options, template names are looked up in the design catalogues, and pages go through
 * MakePrintablePage. Records written by RecordPrintFiles are the ones that RetargetPrintFile,
 * ForgetPrintFiles and SettlePrintFiles later work on. RegisterQuenvarPrintEngine joins the two
 * objects and hands the result to SetPrintEngine.
 */
#include "orders/engine/QuenvarPrintEngine.h"

#include "base/sql/MySql.h"
#include "document/TheDocument.h"
#include "orders/engine/QuenvarOrderDetailsSource.h"
#include "orders/engine/QuenvarSettings.h"
#include "pages/OrderPages.h"
#include "print/PagePrintable.h"
#include "templates/DesignCatalog.h"
#include "templates/Designs.h"

// The engine must not be null: the calls below go through the pointer unchecked.
CQuenvarPrintEngine::CQuenvarPrintEngine(std::shared_ptr<CQuenvar> engine) : m_engine(std::move(engine)) {}

CQuenvarPrintEngine::~CQuenvarPrintEngine() = default;

// Copies the settings afresh on each call, so options already handed out do not follow a later
// change of the settings.
PrintEngineOptions CQuenvarPrintEngine::GetPrintOptions() {
    const QuenvarSettings& s = TheQuenvarSettings();
    PrintEngineOptions options;
    options.OrderHeaderInclude = s.OrderHeaderInclude;
    options.OrderHeader = s.OrderHeader;
    options.OrderHeaderOrder = s.OrderHeaderOrder;
    options.ItemStripInclude = s.ItemStripInclude;
    options.ItemStrip = s.ItemStrip;
    options.ItemStripAll = s.ItemStripAll;
    options.ItemStripOrder = s.ItemStripOrder;
    return options;
}

// Looks in the same designs that MakeOrderHeaderPage hands to its page; that method does not check
// the name itself.
bool CQuenvarPrintEngine::HasOrderHeaderTemplate(const QString& name) {
    return m_engine->GetDesigns().Catalog(CatalogOrderHeaders).Contains(name);
}

bool CQuenvarPrintEngine::HasItemStripTemplate(const QString& name) {
    return m_engine->GetDesigns().Catalog(CatalogOrderItemStrips).Contains(name);
}

QStringList CQuenvarPrintEngine::GetSelectedItemKeys() {
    return m_engine->SelectedItemKeys();
}

QStringList CQuenvarPrintEngine::GetSelectedOrderKeys() {
    return m_engine->GetSelectedOrderKeys();
}

QStringList CQuenvarPrintEngine::GetOrderKeys() {
    return m_engine->GetOrderKeys();
}

QString CQuenvarPrintEngine::OrderListFailure() {
    return m_engine->OrderListFailure();
}

bool CQuenvarPrintEngine::RaiseOrderListWarning() {
    return m_engine->RaiseOrderListWarning();
}

bool CQuenvarPrintEngine::IsIdentifyItem(const QString& itemKey) {
    return m_engine->IsIdentifyItem(itemKey);
}

bool CQuenvarPrintEngine::OrderHasIdentifyItems(const QString& orderKey) {
    return m_engine->OrderHasIdentifyItems(orderKey);
}

QString CQuenvarPrintEngine::GetItemOrderKey(const QString& itemKey) {
    return m_engine->GetItemOrderKey(itemKey);
}

int CQuenvarPrintEngine::GetOrderJobId(const QString& orderKey) {
    return m_engine->GetOrderJobId(orderKey);
}

std::shared_ptr<CTheDocument> CQuenvarPrintEngine::OpenJob(int jobId, int flags) {
    return m_engine->OpenJob(jobId, flags);
}

// Asks for the item's target job. The engine's own GetItemJobId is another question: it gives the
// job of the item's order.
int CQuenvarPrintEngine::GetItemJobId(const QString& itemKey) {
    return m_engine->GetItemTargetJobId(itemKey);
}

// The source keeps its own copy of the order, so it stays usable whatever happens to the tree
// afterwards. An unknown key throws nothing: GetOrder then gives a default order, and the source
// is built on that.
std::unique_ptr<CInfoSource> CQuenvarPrintEngine::MakeOrderDetailsSource(const QString& orderKey) {
    return std::make_unique<CQuenvar::COrderDetailsInfoSource>(m_engine->GetOrder(orderKey));
}

bool CQuenvarPrintEngine::ItemHasPrintableComponents(const QString& itemKey, int mode, int options) {
    return m_engine->ItemHasPrintableComponents(itemKey, mode, options);
}

bool CQuenvarPrintEngine::EnumItems(PrintItemStream& stream, const QString& orderKey) {
    return m_engine->EnumItems(stream, orderKey);
}

bool CQuenvarPrintEngine::EnumComponents(const QString& itemKey, PrintPackageStream& stream, int mode, int options) {
    return m_engine->EnumComponents(itemKey, stream, mode, options);
}

// The driver records a failed component with its text instead of printing
// the error page.
PrintablePagePtr CQuenvarPrintEngine::GetComponentPage(const QString& componentKey, QString* errorText) {
    QString error;
    std::shared_ptr<CPage> page = m_engine->GetComponentPage(componentKey, &error);
    // The text decides, not the pointer, since a failed component still comes with a page. On
    // success errorText is left untouched, so a caller that reuses the string must clear it first.
    if (!error.isEmpty()) {
        if (errorText)
            *errorText = error;
        return nullptr;
    }
    return MakePrintablePage(std::move(page));
}

QString CQuenvarPrintEngine::GetComponentDescription(const QString& componentKey) {
    return m_engine->GetComponentDescription(componentKey);
}

PrintablePagePtr CQuenvarPrintEngine::MakeOrderHeaderPage(CTheDocument* job, const QString& orderKey,
                                                          const QString& templateName) {
    return MakePrintablePage(std::make_shared<COrderHeaderPage>(job, orderKey, templateName, &m_engine->GetDesigns()));
}

PrintablePagePtr CQuenvarPrintEngine::MakeItemStripPage(CTheDocument* job, const QString& itemKey,
                                                        const QString& templateName) {
    return MakePrintablePage(
            std::make_shared<COrderItemStripPage>(job, itemKey, templateName, &m_engine->GetDesigns()));
}

bool CQuenvarPrintEngine::SetBusy(int state) {
    return m_engine->SetBusy(state);
}

void CQuenvarPrintEngine::AddPrintedComponent(const QString& componentKey) {
    m_engine->AddPrintedComponent(componentKey);
}

bool CQuenvarPrintEngine::HasPrintedComponents() {
    return m_engine->HasPrintedComponents();
}

void CQuenvarPrintEngine::ClearPrintedComponents() {
    m_engine->ClearPrintedComponents();
}

QStringList CQuenvarPrintEngine::MarkPrinted(bool printed) {
    return m_engine->MarkPrinted(printed);
}

// The result is true whenever the engine's call returns. That call catches nothing, so a failure
// to write the records leaves here as an exception and not as false.
bool CQuenvarPrintEngine::RecordPrintFiles(const QStringList& componentKeys, const std::vector<FilePlacing>& files) {
    m_engine->RecordPrintFiles(componentKeys, files);
    return true;
}

void CQuenvarPrintEngine::RetargetPrintFile(const FilePlacing& file) {
    m_engine->RetargetPrintFile(file);
}

// More than a question: the engine also deletes settled records of this path whose file is no
// longer there under its identity. False covers a failed read too, so it does not prove that the
// file belongs to another component.
bool CQuenvarPrintEngine::IsEarlierPrintOf(const QString& componentKey, const QString& path) {
    return m_engine->IsEarlierPrintOf(componentKey, path);
}

// Concerns only records written by this process. A failure is swallowed by the engine, and the
// records then wait for a settling.
void CQuenvarPrintEngine::ForgetPrintFiles(const QStringList& componentKeys) {
    m_engine->ForgetPrintFiles(componentKeys);
}

// Can mark components printed and remove files, by what became of each recorded file; errors of
// the standard kind do not come out.
void CQuenvarPrintEngine::SettlePrintFiles() {
    m_engine->SettlePrintFiles();
}

bool RegisterQuenvarPrintEngine() {
    const std::shared_ptr<sql::Server>& connection = sql::GetConnection();
    auto* mysql = dynamic_cast<sql::MySql*>(connection.get());
    // The cast gives null both for no connection and for one that is not MySql, so one test covers
    // both. Nothing has been built yet at this point, and an engine registered earlier stays in
    // place.
    if (!mysql || !mysql->IsOpen())
        return false;
    SetPrintEngine(std::make_shared<CQuenvarPrintEngine>(std::make_shared<CQuenvar>(connection)));
    return true;
}
