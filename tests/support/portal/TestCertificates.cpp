#include "tests/support/portal/TestCertificates.h"

#include "tests/support/portal/ChildProcess.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace portaltest {

namespace {

QStringList NewKey(const QString& keyFile) {
    return {QStringLiteral("-newkey"),
            QStringLiteral("ec"),
            QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"),
            QStringLiteral("-nodes"),
            QStringLiteral("-keyout"),
            keyFile,
            QStringLiteral("-days"),
            QStringLiteral("2")};
}

TestCertificates Make(const QTemporaryDir& dir) {
    TestCertificates made;
    const QString caKey = dir.filePath(QStringLiteral("ca.key"));
    made.caFile = dir.filePath(QStringLiteral("ca.crt"));
    made.certificateFile = dir.filePath(QStringLiteral("server.crt"));
    made.keyFile = dir.filePath(QStringLiteral("server.key"));
    QByteArray output;
    const bool ok =
            RunTool(QStringLiteral("openssl"),
                    QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + NewKey(caKey) +
                            QStringList{QStringLiteral("-out"), made.caFile, QStringLiteral("-subj"),
                                        QStringLiteral("/CN=Quenvar test authority")},
                    &output) &&
            RunTool(QStringLiteral("openssl"),
                    QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + NewKey(made.keyFile) +
                            QStringList{QStringLiteral("-out"), made.certificateFile, QStringLiteral("-subj"),
                                        QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                                        QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-addext"),
                                        QStringLiteral("basicConstraints=critical,CA:FALSE"), QStringLiteral("-addext"),
                                        QStringLiteral("extendedKeyUsage=serverAuth"), QStringLiteral("-CA"),
                                        made.caFile, QStringLiteral("-CAkey"), caKey},
                    &output);
    const QList<QSslCertificate> certificate = QSslCertificate::fromPath(made.certificateFile);
    if (!ok || certificate.isEmpty()) {
        ADD_FAILURE() << "openssl could not make the test certificates: " << output.constData();
        return TestCertificates();
    }
    made.sha256 = certificate.first().digest(QCryptographicHash::Sha256);
    return made;
}

} // namespace

const TestCertificates& Certificates() {
    static std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    static const TestCertificates made = Make(*dir);
    return made;
}

} // namespace portaltest
