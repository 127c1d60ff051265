/*
 * Sorts the exception in flight by rethrowing it, and keeps its kind, text and HRESULT so they can
 * be read after the catch block has ended. SetErrorInfo passes that result to a per-thread slot,
 * which TakeThreadErrorInfo reads and empties. A caller returning an HRESULT therefore sets the
 * slot on the same thread that later takes it.
 */
#include "base/errors/CurrentException.h"

#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"

#include <new>

namespace {

thread_local std::optional<ErrorInfo> t_errorInfo;

QString TextOr(const char* what) {
    const QString text = what ? QString::fromUtf8(what) : QString();
    return text.isEmpty() ? GetUnexpectedErrorText() : text;
}

} // namespace

CurrentException::CurrentException() {
    // A bare throw with no exception in flight would end the program through std::terminate.
    if (!std::current_exception()) {
        m_text = GetUnexpectedErrorText();
        return;
    }
    // ComError derives from std::exception here, so it is tried before it.
    try {
        throw;
    } catch (const CMyException& e) {
        m_kind = Kind::MyException;
        m_hr = e.GetHResult();
        m_text = TextOr(e.what());
    } catch (const ComError& e) {
        m_kind = Kind::ComError;
        m_hr = e.Error();
        m_text = GetComErrorText(e).second;
        m_comInfo = e.Info();
    } catch (const std::bad_alloc& e) {
        m_kind = Kind::StdException;
        m_text = TextOr(e.what());
        // GetMessage still returns E_FAIL for this case; only SetErrorInfo turns the flag into
        // E_OUTOFMEMORY, and then leaves no description.
        m_outOfMemory = true;
    } catch (const std::exception& e) {
        m_kind = Kind::StdException;
        m_text = TextOr(e.what());
    } catch (...) {
        m_text = GetUnexpectedErrorText();
    }
}

HRESULT CurrentException::GetMessage(QString& text) const {
    text = m_text;
    return m_hr;
}

QString CurrentException::ToQString() const {
    return m_text;
}

HRESULT CurrentException::SetErrorInfo() const {
    switch (m_kind) {
    case Kind::MyException:
        return SetComErrorInfo(m_hr, m_text);
    case Kind::ComError:
        // A ComError without information of its own clears the slot, so no older error's
        // description is left behind.
        SetThreadErrorInfo(m_comInfo);
        return m_hr;
    case Kind::StdException:
        SetThreadErrorInfo(std::nullopt);
        return m_outOfMemory ? E_OUTOFMEMORY : SetComErrorInfo(E_FAIL, m_text);
    case Kind::Other:
        break;
    }
    SetThreadErrorInfo(std::nullopt);
    return E_FAIL;
}

void SetThreadErrorInfo(std::optional<ErrorInfo> info) {
    t_errorInfo = std::move(info);
}

std::optional<ErrorInfo> TakeThreadErrorInfo() {
    std::optional<ErrorInfo> info = std::move(t_errorInfo);
    // Moving from an optional leaves it engaged, so it needs the reset to become empty.
    t_errorInfo.reset();
    return info;
}

HRESULT SetComErrorInfo(HRESULT hr, const QString& text) {
    ErrorInfo info;
    info.description = text;
    SetThreadErrorInfo(std::move(info));
    return hr;
}
