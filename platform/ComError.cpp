#include "platform/ComError.h"
#include <utility>

namespace {

struct KnownText {
    HRESULT hr;
    const char* text;
};

// The system texts of the codes the program meets.
const KnownText kKnownTexts[] = {
        {S_OK, "The operation completed successfully."},
        {E_UNEXPECTED, "Catastrophic failure"},
        {E_NOTIMPL, "Not implemented"},
        {E_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
        {E_INVALIDARG, "The parameter is incorrect."},
        {E_NOINTERFACE, "No such interface supported"},
        {E_POINTER, "Invalid pointer"},
        {E_HANDLE, "The handle is invalid."},
        {E_ABORT, "Operation aborted"},
        {E_FAIL, "Unspecified error"},
        {E_ACCESSDENIED, "Access is denied."},
        {E_NOT_SET, "Element not found."},
        {DISP_E_UNKNOWNINTERFACE, "Unknown interface."},
        {DISP_E_MEMBERNOTFOUND, "Member not found."},
        {DISP_E_PARAMNOTFOUND, "Parameter not found."},
        {DISP_E_TYPEMISMATCH, "Type mismatch."},
        {DISP_E_UNKNOWNNAME, "Unknown name."},
        {DISP_E_BADVARTYPE, "Bad variable type."},
        {DISP_E_EXCEPTION, "Exception occurred."},
        {DISP_E_OVERFLOW, "Out of present range."},
        {DISP_E_BADINDEX, "Invalid index."},
        {DISP_E_ARRAYISLOCKED, "Memory is locked."},
        {DISP_E_BADPARAMCOUNT, "Invalid number of parameters."},
        {DISP_E_DIVBYZERO, "Division by zero."},
        {STG_E_FILENOTFOUND, "%1 could not be found."},
        {STG_E_ACCESSDENIED, "Access Denied."},
        {STG_E_INVALIDNAME, "%1 is an invalid name."},
};

} // namespace

QString SystemMessageText(HRESULT hr) {
    for (const KnownText& k : kKnownTexts)
        if (k.hr == hr)
            return QString::fromLatin1(k.text);
    return QString();
}

QString FormatSystemMessage(HRESULT hr, const QStringList& inserts) {
    QString text = SystemMessageText(hr);
    if (text.isEmpty())
        return QStringLiteral("Error 0x%1")
                .arg(QString::number(static_cast<quint32>(hr), 16).toUpper().rightJustified(8, QLatin1Char('0')));
    // Inserts are placed in one pass, so an insert that holds "%2" stays as it is.
    QString result;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size() && text[i + 1].isDigit()) {
            const int index = text[i + 1].digitValue() - 1;
            result += index >= 0 && index < inserts.size() ? inserts[index] : QString();
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

ComError::ComError(HRESULT hr) : m_hr(hr) {
    m_what = ErrorMessage().toUtf8();
}

ComError::ComError(HRESULT hr, ErrorInfo info) : m_hr(hr), m_info(std::move(info)) {
    m_what = ErrorMessage().toUtf8();
}

QString ComError::Description() const {
    return m_info ? m_info->description : QString();
}

QString ComError::Source() const {
    return m_info ? m_info->source : QString();
}

GUID ComError::Guid() const {
    return m_info ? m_info->guid : GUID_NULL;
}

QString ComError::ErrorMessage() const {
    const auto code = static_cast<std::uint32_t>(m_hr);
    if (HRESULT_FACILITY(m_hr) == FACILITY_ITF && HRESULT_CODE(m_hr) >= 0x200)
        return QStringLiteral("IDispatch error #%1").arg(HRESULT_CODE(m_hr) - 0x200);
    const QString text = SystemMessageText(m_hr);
    if (!text.isEmpty())
        return text;
    return QStringLiteral("Unknown error 0x") + QStringLiteral("%1").arg(code, 8, 16, QLatin1Char('0')).toUpper();
}

const char* ComError::what() const noexcept {
    return m_what.constData();
}

void ThrowComError(HRESULT hr) {
    throw ComError(hr);
}

void ThrowComError(HRESULT hr, ErrorInfo info) {
    throw ComError(hr, std::move(info));
}
