#include "tests/support/storage/StorageDouble.h"

#include "tests/support/portal/ChildProcess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace storagetest {

namespace {

constexpr int kStartTimeoutMs = 20000;
const char* const kSource = QUENVAR_SOURCE_DIR "/tests/support/storage";

QByteArray LockDigest() {
    QFile lock(QString::fromUtf8(kSource) + QStringLiteral("/package-lock.json"));
    return lock.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(lock.readAll(), QCryptographicHash::Sha256).toHex()
                                          : QByteArray();
}

} // namespace

QString StorageModules() {
    const QString folder =
            qEnvironmentVariable("QUENVAR_STORAGE_MODULES_DIR", QStringLiteral(QUENVAR_STORAGE_MODULES_DIR));
    QDir().mkpath(folder);
    // Tests run in parallel: one installs, the others wait for it.
    QLockFile lock(folder + QStringLiteral("/install.lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock()) {
        ADD_FAILURE() << "Cannot lock " << folder.toStdString();
        return QString();
    }
    const QString stamp = folder + QStringLiteral("/installed.sha256");
    const QByteArray digest = LockDigest();
    QFile installed(stamp);
    if (installed.open(QIODevice::ReadOnly) && installed.readAll() == digest &&
        QFile::exists(folder + QStringLiteral("/node_modules/s3rver/package.json")))
        return folder + QStringLiteral("/node_modules");
    installed.close();
    for (const char* name : {"package.json", "package-lock.json"}) {
        const QString target = folder + QLatin1Char('/') + QLatin1String(name);
        QFile::remove(target);
        QFile::copy(QString::fromUtf8(kSource) + QLatin1Char('/') + QLatin1String(name), target);
    }
    QProcess npm;
    npm.setWorkingDirectory(folder);
    npm.setProcessChannelMode(QProcess::MergedChannels);
    // npm's cache (with its logs) in the build folder: by default it lands in
    // ~/.npm.
    npm.start(QStringLiteral("npm"),
              {QStringLiteral("ci"), QStringLiteral("--ignore-scripts"), QStringLiteral("--no-audit"),
               QStringLiteral("--no-fund"), QStringLiteral("--cache=" QUENVAR_NPM_CACHE_DIR)});
    if (!npm.waitForFinished(600000) || npm.exitStatus() != QProcess::NormalExit || npm.exitCode() != 0) {
        ADD_FAILURE() << "npm ci failed in " << folder.toStdString() << ":\n" << npm.readAll().toStdString();
        return QString();
    }
    QFile done(stamp);
    if (done.open(QIODevice::WriteOnly | QIODevice::Truncate))
        done.write(digest);
    return folder + QStringLiteral("/node_modules");
}

StorageDouble::StorageDouble(const StorageSetup& setup) {
    const QString modules = StorageModules();
    if (modules.isEmpty())
        return;
    QStringList arguments{QString::fromUtf8(kSource) + QStringLiteral("/storage_double.js"),
                          QStringLiteral("--directory"), m_dir.path(), QStringLiteral("--region"), setup.region};
    for (const QString& bucket : setup.buckets)
        arguments << QStringLiteral("--bucket") << bucket;
    for (auto key = setup.keys.begin(); key != setup.keys.end(); ++key)
        arguments << QStringLiteral("--key") << key.key() + QLatin1Char('=') + key.value();
    for (const QString& bucket : setup.stalled)
        arguments << QStringLiteral("--stall") << bucket;
    for (auto redirect = setup.redirect.begin(); redirect != setup.redirect.end(); ++redirect)
        arguments << QStringLiteral("--redirect") << redirect.key() + QLatin1Char('=') + redirect.value();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NODE_PATH"), modules);
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("node"), arguments);
    QByteArray line;
    while (!line.endsWith('\n') && m_process.waitForReadyRead(kStartTimeoutMs))
        line += m_process.readLine();
    if (line.startsWith("PORT "))
        m_port = line.mid(5).trimmed().toInt();
    if (m_port == 0)
        ADD_FAILURE() << "The storage double did not start";
}

StorageDouble::~StorageDouble() {
    portaltest::StopChild(m_process);
}

QString StorageDouble::Endpoint() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

StoredObject StorageDouble::Read(const QString& accessKey, const QString& secret, const QString& bucket,
                                 const QString& key) const {
    QByteArray output;
    StoredObject object;
    if (!portaltest::RunTool(QStringLiteral("python3"),
                             {QString::fromUtf8(kSource) + QStringLiteral("/read_object.py"), Endpoint(), accessKey,
                              secret, bucket, key},
                             &output))
        return object;
    const QJsonObject answer = QJsonDocument::fromJson(output).object();
    object.found = !answer.isEmpty();
    object.body = QByteArray::fromBase64(answer.value(QStringLiteral("body")).toString().toLatin1());
    object.contentDisposition = answer.value(QStringLiteral("ContentDisposition")).toString();
    object.contentType = answer.value(QStringLiteral("ContentType")).toString();
    return object;
}

} // namespace storagetest
