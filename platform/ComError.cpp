/*
 * Turns HRESULTs into English message texts and carries them in a thrown exception. Both
 * constructors store the code first and then build the what() text once through ErrorMessage,
 * which tries the interface-specific range, then the text table by way of SystemMessageText, and
 * last a hexadecimal form. Attached error information is kept beside that text and does not enter
 * it.
 */
#include "platform/ComError.h"
#include <utility>

namespace {

// Texts are kept without their line break; SystemMessageText appends it.
struct KnownText {
    HRESULT hr;
    const char* text;
};

// The system texts of the codes the program meets (each ends with a line
// break, as the system's do).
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
        {HRESULT_FROM_WIN32(3), "The system cannot find the path specified."},
        {HRESULT_FROM_WIN32(39), "The disk is full."},
        {HRESULT_FROM_WIN32(112), "There is not enough space on the disk."},
        {static_cast<HRESULT>(0x800401F0u), "CoInitialize has not been called."},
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
        {static_cast<HRESULT>(0x80030003u), "The path %1 could not be found."},
        {STG_E_ACCESSDENIED, "Access Denied."},
        {STG_E_INVALIDNAME, "%1 is an invalid name."},
};

} // namespace

// The first match wins, so a second row for the same code would never be reached.
QString SystemMessageText(HRESULT hr) {
    for (const KnownText& k : kKnownTexts)
        if (k.hr == hr)
            return QString::fromLatin1(k.text) + QLatin1String("\r\n");
    // ErrorMessage relies on this being empty to choose its hexadecimal form.
    return QString();
}

// Breaks inside the text stay; only the run at the end goes.
QString WithoutTrailingLineBreaks(QString text) {
    int end = text.size();
    while (end > 0 && (text[end - 1] == QLatin1Char('\r') || text[end - 1] == QLatin1Char('\n')))
        --end;
    text.truncate(end);
    return text;
}

ComError::ComError(HRESULT hr) : m_hr(hr) {
    // Built here so that what(), which is noexcept, needs no conversion of its own.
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
    // 0x80040203 gives code 0x203 and so "IDispatch error #3". Interface codes below 0x200 go on
    // to the table.
    if (HRESULT_FACILITY(m_hr) == FACILITY_ITF && HRESULT_CODE(m_hr) >= 0x200)
        return QStringLiteral("IDispatch error #%1").arg(HRESULT_CODE(m_hr) - 0x200);
    const QString text = WithoutTrailingLineBreaks(SystemMessageText(m_hr));
    if (!text.isEmpty())
        return text;
    // Only the digits are put in upper case, so the prefix keeps its small x: 0x8000abcd ends as
    // "0x8000ABCD".
    return QStringLiteral("Unknown error 0x") + QStringLiteral("%1").arg(code, 8, 16, QLatin1Char('0')).toUpper();
}

const char* ComError::what() const noexcept {
    // The pointer stays valid only as long as this exception object.
    return m_what.constData();
}

void ThrowComError(HRESULT hr) {
    throw ComError(hr);
}

void ThrowComError(HRESULT hr, ErrorInfo info) {
    throw ComError(hr, std::move(info));
}
