#pragma once
// A certificate authority of the tests and a server certificate it signed
// for 127.0.0.1, made by "openssl req" in a temporary folder once per test
// program.
#include <QByteArray>
#include <QString>

namespace portaltest {

struct TestCertificates {
    QString caFile;          // the authority's certificate (PEM)
    QString certificateFile; // the server's certificate for IP 127.0.0.1 (PEM)
    QString keyFile;         // the server's private key
    QByteArray sha256;       // the server certificate's SHA-256 digest
};

// Fails the calling test (ADD_FAILURE) and returns empty paths when openssl
// cannot make them.
const TestCertificates& Certificates();

} // namespace portaltest
