#pragma once
// The storage bucket's stand-in for the tests and benchmarks:
// storage_double.js (s3rver 3.7.1, pinned by package-lock.json, behind a
// server that checks AWS4-HMAC-SHA256 signatures) run by node as a child
// process on 127.0.0.1 and a port the system picks; the objects live in a
// folder of its own. The node modules are installed with "npm ci" into the
// build folder the first time a double starts (a fresh clone needs nothing
// else than the npm registry); npm keeps its cache and logs in the build
// folder too, never in the home folder. The process ends with the object.
#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace storagetest {

struct StorageSetup {
    QString region = QStringLiteral("us-east-1");
    QStringList buckets{QStringLiteral("photos")};
    QMap<QString, QString> keys;     // access key id -> secret
    QStringList stalled;             // buckets whose PUT never gets an answer
    QMap<QString, QString> redirect; // bucket -> origin its PUT is sent to (307)
};

// An object as botocore reads it back.
struct StoredObject {
    bool found = false;
    QByteArray body;
    QString contentDisposition;
    QString contentType;
};

class StorageDouble {
public:
    explicit StorageDouble(const StorageSetup& setup);
    ~StorageDouble();
    StorageDouble(const StorageDouble&) = delete;
    StorageDouble& operator=(const StorageDouble&) = delete;

    bool IsRunning() const { return m_port != 0; }
    // "http://127.0.0.1:<port>", a loopback "S3Endpoint".
    QString Endpoint() const;
    int Port() const { return m_port; }

    // The object read with botocore and the given key pair.
    StoredObject Read(const QString& accessKey, const QString& secret, const QString& bucket, const QString& key) const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

// The folder holding s3rver's node modules, installed when missing; empty
// (with a test failure) when npm could not install them. The folder is the
// build folder's, or the one QUENVAR_STORAGE_MODULES_DIR names (the test that
// keeps the tests out of the home folder installs into a fresh one).
QString StorageModules();

} // namespace storagetest
