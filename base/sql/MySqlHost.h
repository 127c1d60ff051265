#pragma once
// The host setting of the MySQL connection: a host name or address,
// optionally followed by a colon and a port number.
#include <QString>
#include <exception>
#include <string>

namespace sql {

class invalid_host_exception : public std::exception {
public:
    explicit invalid_host_exception(const QString& host);
    const char* what() const noexcept override;

private:
    std::string m_message;
};

struct HostPort {
    QString host;
    unsigned port = 0; // 0: the client library's default port
};

// Splits "host[:port]" at its last colon. Throws invalid_host_exception when
// the colon is the first character or the port is not a whole number from 1
// to 65535.
HostPort ParseHostPort(const QString& text);

} // namespace sql
