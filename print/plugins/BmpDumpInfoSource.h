#pragma once
// CBmpDumpInfoSource: the field source a printer plug-in reads. The plug-in
// output fills it as a run moves through job, orders, items and pages; its
// numbered fields are emptied at the end of each job, the texts the plug-in
// registered stay registered (with empty values).
#include "print/plugins/PrinterPlugin.h"

#include <QString>

#include <atomic>
#include <map>

class CInfoSource;
class PrintablePage;

class CBmpDumpInfoSource final : public IBmpDumpInfoSource2 {
public:
    // The count starts at 1: the creator's reference.
    CBmpDumpInfoSource() = default;
    CBmpDumpInfoSource(const CBmpDumpInfoSource&) = delete;
    CBmpDumpInfoSource& operator=(const CBmpDumpInfoSource&) = delete;

    HRESULT QueryInterface(const QUuid& id, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    HRESULT GetValue(int field, QString* value) override;
    HRESULT AddField(const QString& text) override;
    HRESULT GetField(const QString& text, QString* value) override;

    void SetValue(int field, const QString& value) { m_fields[field] = value; }
    // The order, item or job fields the source answers; the others keep
    // their values. Then the registered texts are refreshed from it.
    void UpdateFields(CInfoSource& source);
    // The page's product fields: its type and key texts, replaced by its own
    // "product" answers.
    void SetPageFields(PrintablePage& page);
    // Every registered text expanded through the source.
    void RefreshFields(CInfoSource& source);
    // The numbered fields go; the registered texts stay, empty.
    void Reset();

private:
    ~CBmpDumpInfoSource() = default;

    std::atomic<std::uint32_t> m_references{1};
    std::map<int, QString> m_fields;
    std::map<QString, QString> m_texts;
};

// The source's text answer to object.field (object null: none).
bool AskFieldText(CInfoSource& source, const char* object, const char* field, QString& text);
