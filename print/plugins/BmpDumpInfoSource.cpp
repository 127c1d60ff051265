#include "print/plugins/BmpDumpInfoSource.h"

#include "document/fields/FieldExpander.h"
#include "document/fields/InfoSource.h"
#include "platform/VariantChange.h"
#include "print/PrintablePage.h"

namespace {

// The flags every field of the source is asked with.
constexpr int kAskFlags = 0x10;

struct UpdateRow {
    int field;
    const char* object;
    const char* name;
};

// The fields an order, item or job source fills, in the order they are asked.
constexpr UpdateRow kUpdates[] = {
        {FieldKey, nullptr, "key"},
        {FieldFirstName, nullptr, "firstname"},
        {FieldLastName, nullptr, "lastname"},
        {FieldMerchantCode, nullptr, "merchantcode"},
        {FieldMerchantDescription, nullptr, "merchantdescription"},
        {FieldFolderKey, "folder", "key"},
        {FieldFolderName, "folder", "name"},
        {FieldOrderKey, "order", "key"},
        {FieldOrderDate, "order", "date"},
        {FieldOrderDateTimeZ, "order", "datetimez"},
        {FieldOrderFirstName, "order", "firstname"},
        {FieldOrderLastName, "order", "lastname"},
        {FieldOrderAddress, "order", "address"},
        {FieldOrderCity, "order", "city"},
        {FieldOrderState, "order", "state"},
        {FieldOrderPostal, "order", "postal"},
        {FieldOrderCountry, "order", "country"},
        {FieldOrderCountryCode, "order", "countrycode"},
        {FieldOrderEmail, "order", "email"},
        {FieldOrderDeliveryCode, "order", "deliverycode"},
};

} // namespace

bool AskFieldText(CInfoSource& source, const char* object, const char* field, QString& text) {
    const QString objectName = object ? QString::fromLatin1(object) : QString();
    Variant value;
    if (!source.GetValue(object ? &objectName : nullptr, QString::fromLatin1(field), kAskFlags, value, FieldKindText))
        return false;
    Variant converted;
    if (value.vt == VT_BSTR)
        text = value.bstrVal;
    else if (value.vt == VT_EMPTY || value.vt == VT_NULL)
        text.clear();
    else if (SUCCEEDED(VariantChangeType(&converted, &value, 0, VT_BSTR)))
        text = converted.bstrVal;
    else
        text.clear();
    return true;
}

HRESULT CBmpDumpInfoSource::QueryInterface(const QUuid& id, void** object) {
    if (!object)
        return E_POINTER;
    if (id != IBmpDumpInfoSource::Id() && id != IBmpDumpInfoSource2::Id()) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    *object = static_cast<IBmpDumpInfoSource2*>(this);
    return S_OK;
}

std::uint32_t CBmpDumpInfoSource::AddRef() {
    return ++m_references;
}

std::uint32_t CBmpDumpInfoSource::Release() {
    const std::uint32_t left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CBmpDumpInfoSource::GetValue(int field, QString* value) {
    if (!value)
        return E_POINTER;
    const auto found = m_fields.find(field);
    if (found == m_fields.end()) {
        value->clear();
        return S_FALSE;
    }
    *value = found->second;
    return S_OK;
}

HRESULT CBmpDumpInfoSource::AddField(const QString& text) {
    m_texts.emplace(text, QString());
    return S_OK;
}

HRESULT CBmpDumpInfoSource::GetField(const QString& text, QString* value) {
    if (!value)
        return E_POINTER;
    const auto found = m_texts.find(text);
    if (found == m_texts.end()) {
        value->clear();
        return S_FALSE;
    }
    *value = found->second;
    return S_OK;
}

void CBmpDumpInfoSource::UpdateFields(CInfoSource& source) {
    for (const UpdateRow& row : kUpdates) {
        QString text;
        if (AskFieldText(source, row.object, row.name, text))
            m_fields[row.field] = text;
    }
    RefreshFields(source);
}

void CBmpDumpInfoSource::SetPageFields(PrintablePage& page) {
    m_fields[FieldProductCode] = page.GetTypeText();
    m_fields[FieldProductKey] = page.GetTypeDescription();
    QString text;
    if (AskFieldText(page, "product", "productcode", text))
        m_fields[FieldProductCode] = text;
    if (AskFieldText(page, "product", "productname", text))
        m_fields[FieldProductName] = text;
    if (AskFieldText(page, "product", "productkey", text))
        m_fields[FieldProductKey] = text;
}

void CBmpDumpInfoSource::RefreshFields(CInfoSource& source) {
    for (auto& [text, value] : m_texts)
        value = ExpandFields(source, text);
}

void CBmpDumpInfoSource::Reset() {
    m_fields.clear();
    for (auto& entry : m_texts)
        entry.second.clear();
}
