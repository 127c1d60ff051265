#include "base/sql/MySqlHost.h"

#include <gtest/gtest.h>

namespace {

TEST(MySqlHost, ParsesHostAndPort) {
    struct Case {
        const char* text;
        const char* host;
        unsigned port;
    };
    const Case cases[] = {
            {"db1:3307", "db1", 3307},
            {"db1", "db1", 0}, // the client library's default port
            {"db1:65535", "db1", 65535},
            {"fe80::1:3306", "fe80::1", 3306}, // only the last colon separates
    };
    for (const Case& c : cases) {
        const sql::HostPort parsed = sql::ParseHostPort(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed.host, QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(parsed.port, c.port) << c.text;
    }
}

TEST(MySqlHost, RejectsBadPorts) {
    for (const char* text : {":3306", "db1:0", "db1:70000", "db1:33a", "db1:", "db1:-5"}) {
        try {
            sql::ParseHostPort(QString::fromUtf8(text));
            ADD_FAILURE() << text << " was accepted";
        } catch (const sql::invalid_host_exception& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is not a valid host:port name");
        }
    }
}

} // namespace
