#include "base/sql/MySqlHost.h"

namespace sql {

invalid_host_exception::invalid_host_exception(const QString& host)
    : m_message("'" + host.toStdString() + "' is not a valid host:port name") {}

const char* invalid_host_exception::what() const noexcept {
    return m_message.c_str();
}

HostPort ParseHostPort(const QString& text) {
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return {text, 0};
    if (colon == 0)
        throw invalid_host_exception(text);
    const QStringRef digits = text.midRef(colon + 1);
    bool ok = !digits.isEmpty();
    for (QChar c : digits)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const unsigned long port = ok ? digits.toULong(&ok) : 0;
    if (!ok || port == 0 || port > 65535)
        throw invalid_host_exception(text);
    return {text.left(colon), static_cast<unsigned>(port)};
}

} // namespace sql
