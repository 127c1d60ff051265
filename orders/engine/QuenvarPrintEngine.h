#pragma once
// The production engine as the print driver sees it: every question goes to
// one CQuenvar, pages come back in their printable form, and the order
// headers and item strips are filled from the engine's template catalogue.
#include "print/PrintEngine.h"

#include <memory>

class CQuenvar;

class CQuenvarPrintEngine : public PrintEngine {
public:
    explicit CQuenvarPrintEngine(std::shared_ptr<CQuenvar> engine);
    ~CQuenvarPrintEngine() override;

    CQuenvar& Engine() { return *m_engine; }

    PrintEngineOptions GetPrintOptions() override;
    bool HasOrderHeaderTemplate(const QString& name) override;
    bool HasItemStripTemplate(const QString& name) override;
    QStringList GetSelectedItemKeys() override;
    QStringList GetSelectedOrderKeys() override;
    QStringList GetOrderKeys() override;
    QString OrderListFailure() override;
    bool RaiseOrderListWarning() override;
    bool IsIdentifyItem(const QString& itemKey) override;
    bool OrderHasIdentifyItems(const QString& orderKey) override;
    QString GetItemOrderKey(const QString& itemKey) override;
    int GetOrderJobId(const QString& orderKey) override;
    int GetItemJobId(const QString& itemKey) override;
    std::shared_ptr<CTheDocument> OpenJob(int jobId, int flags) override;
    std::unique_ptr<CInfoSource> MakeOrderDetailsSource(const QString& orderKey) override;
    bool ItemHasPrintableComponents(const QString& itemKey, int mode, int options) override;
    bool EnumItems(PrintItemStream& stream, const QString& orderKey) override;
    bool EnumComponents(const QString& itemKey, PrintPackageStream& stream, int mode, int options) override;
    // None, with the reason, for a component whose page cannot be built.
    PrintablePagePtr GetComponentPage(const QString& componentKey, QString* errorText) override;
    QString GetComponentDescription(const QString& componentKey) override;
    PrintablePagePtr MakeOrderHeaderPage(CTheDocument* job, const QString& orderKey,
                                         const QString& templateName) override;
    PrintablePagePtr MakeItemStripPage(CTheDocument* job, const QString& itemKey, const QString& templateName) override;
    bool SetBusy(int state) override;
    void AddPrintedComponent(const QString& componentKey) override;
    bool HasPrintedComponents() override;
    void ClearPrintedComponents() override;
    QStringList MarkPrinted(bool printed) override;
    bool RecordPrintFiles(const QStringList& componentKeys, const std::vector<FilePlacing>& files) override;
    void RetargetPrintFile(const FilePlacing& file) override;
    bool IsEarlierPrintOf(const QString& componentKey, const QString& path) override;
    void ForgetPrintFiles(const QStringList& componentKeys) override;
    void SettlePrintFiles() override;

private:
    std::shared_ptr<CQuenvar> m_engine;
};

// Makes the engine of the program's connection and registers it as the
// print engine; false (nothing registered) without an open connection.
bool RegisterQuenvarPrintEngine();
