/*
 * Keeps each pending e-mail as a small JSON file and reads the files back after a restart. Keep,
 * Drop and ReadAll share no state but the folder: Keep and Drop find a file by the name PathOf
 * derives from the e-mail, while ReadAll lists the folder and trusts the contents, not the names.
 * A failed write is logged and returned, never thrown, so the caller can go on with its copy in
 * memory.
 */
#include "delivery/pending/PendingEmails.h"

#include "base/options/ProfileSection.h"
#include "platform/WholeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPendingEmails, "quenvar.delivery.pending")

namespace delivery {

namespace {

constexpr qint64 kMaxFileBytes = 64 * 1024;
const QString kDatabase = QStringLiteral("database");
const QString kOrder = QStringLiteral("order");
const QString kOrderKey = QStringLiteral("orderKey");
const QString kClaimant = QStringLiteral("claimant");
const QString kKeeper = QStringLiteral("keeper");

bool Read(const QString& path, PendingEmail& email) {
    QFile file(path);
    // The size is checked before the read, so a large foreign file is never loaded.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return false;
    // Text that does not parse gives an empty object, which the checks below refuse.
    const QJsonObject stored = QJsonDocument::fromJson(file.read(kMaxFileBytes)).object();
    const QJsonValue order = stored.value(kOrder);
    // The order key and the keeper are not required; when missing they read as empty strings.
    if (!stored.value(kDatabase).isString() || !order.isDouble() || !stored.value(kClaimant).isString())
        return false;
    email.database = stored.value(kDatabase).toString();
    // A number that is no whole int, such as 1.5, reads as 0 and is refused by the last check.
    email.orderId = order.toInt();
    email.orderKey = stored.value(kOrderKey).toString();
    email.claimant = stored.value(kClaimant).toString();
    email.keeper = stored.value(kKeeper).toString();
    return email.orderId > 0 && !email.claimant.isEmpty();
}

} // namespace

PendingEmailStore::PendingEmailStore(QString folder)
    : m_folder(folder.isEmpty() ? BesideProfile(QStringLiteral("-pending-emails")) : std::move(folder)) {}

bool PendingEmailStore::Keep(const PendingEmail& email, QString* failure) const {
    const QJsonObject stored{{kDatabase, email.database},
                             {kOrder, email.orderId},
                             {kOrderKey, email.orderKey},
                             {kClaimant, email.claimant},
                             {kKeeper, email.keeper}};
    QString why;
    // mkpath also succeeds when the folder is already there, so it can run before each write.
    if (!QDir().mkpath(m_folder))
        why = QStringLiteral("Cannot make the folder %1").arg(m_folder);
    else if (WholeFile::Write(PathOf(email), QJsonDocument(stored).toJson(QJsonDocument::Compact), &why))
        return true;
    // The e-mail stays pending in memory; only a kill before its record
    // would now forget it.
    qCWarning(lcPendingEmails).noquote() << "The pending e-mail of order" << email.orderId << "is not kept:" << why;
    if (failure)
        *failure = why;
    return false;
}

bool PendingEmailStore::Drop(const PendingEmail& email) const {
    const QString path = PathOf(email);
    // Removing a file that is not there fails, yet counts as dropped here, so a second Drop of the
    // same e-mail still returns true.
    return QFile::remove(path) || !QFile::exists(path);
}

std::vector<PendingEmail> PendingEmailStore::ReadAll() const {
    std::vector<PendingEmail> emails;
    const QDir folder(m_folder);
    for (const QString& name : folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        // Read may fill the record and still refuse it, so each file gets a fresh one.
        PendingEmail email;
        if (Read(folder.filePath(name), email))
            emails.push_back(std::move(email));
    }
    return emails;
}

// The name rests on the three values SameAs compares. A new keeper or order key therefore writes
// over the same file, and Drop finds it whoever keeps it. The line break between the two texts
// keeps "ab" with "c" apart from "a" with "bc".
QString PendingEmailStore::PathOf(const PendingEmail& email) const {
    // The order's id for the reader; the database and the claimant, which
    // may hold any character, as a digest.
    const QByteArray digest = QCryptographicHash::hash((email.database + QLatin1Char('\n') + email.claimant).toUtf8(),
                                                       QCryptographicHash::Sha1)
                                      .toHex()
                                      .left(16);
    return QDir(m_folder).filePath(QString::number(email.orderId) + QLatin1Char('-') + QString::fromLatin1(digest) +
                                   QStringLiteral(".json"));
}

} // namespace delivery
