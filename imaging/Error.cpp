#include "imaging/Error.h"

#include <new>

namespace pmvImage {

Error::Error(HRESULT hr, QString operation, QString text)
    : ComError(hr, ErrorInfo{text, operation, GUID_NULL}), m_operation(std::move(operation)), m_text(std::move(text)) {
    m_what = QStringLiteral("%1: %2 (0x%3)")
                     .arg(m_operation, m_text,
                          QStringLiteral("%1").arg(static_cast<quint32>(hr), 8, 16, QLatin1Char('0')))
                     .toUtf8();
}

void fail(HRESULT hr, const QString& operation, const QString& text) {
    throw Error(hr, operation, text);
}

Status statusOfLoad(const std::function<Status()>& load) {
    try {
        return load();
    } catch (const Error& e) {
        return Status(e.hr(), e.text());
    } catch (const std::bad_alloc&) {
        return Status(E_OUTOFMEMORY, QStringLiteral("Not enough memory to load the image"));
    } catch (const std::exception& e) {
        return Status(E_FAIL, QString::fromUtf8(e.what()));
    }
}

} // namespace pmvImage
