/*
 * Derives a slow hash from a password and packs it into one text with its scheme, iteration count
 * and salt. A check splits that text and repeats the derivation with the stored count and salt, so
 * hashes written with another count still verify after kIterations changes.
 */
#include "document/orders/CustomerPassword.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kIterations = 10000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// PBKDF2 with HMAC-SHA256, one block (the hash is one digest long).
QByteArray Pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations) {
    // The password is the HMAC key. It survives reset(), which clears only the message, so each
    // round needs just the previous block.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    mac.addData(QByteArray::fromHex("00000001"));
    QByteArray block = mac.result();
    QByteArray result = block;
    // The block computed above is round 1, so 10000 iterations mean 9999 passes here.
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(block);
        block = mac.result();
        for (int j = 0; j < result.size(); ++j)
            result[j] = static_cast<char>(result[j] ^ block[j]);
    }
    return result;
}

QString Format(int iterations, const QByteArray& salt, const QByteArray& hash) {
    return QStringLiteral("%1$%2$%3$%4")
            .arg(kScheme)
            .arg(iterations)
            .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

} // namespace

QString HashCustomerPassword(const QString& password) {
    quint32 words[kSaltBytes / sizeof(quint32)];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray salt(reinterpret_cast<const char*>(words), kSaltBytes);
    return Format(kIterations, salt, Pbkdf2(password.toUtf8(), salt, kIterations));
}

bool IsCustomerPasswordHash(const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    // toInt gives 0 for a text that is no number, which fails the test. Salt and hash are not
    // examined here.
    return parts.size() == 4 && parts[0] == kScheme && parts[1].toInt() > 0;
}

bool CheckCustomerPassword(const QString& password, const QString& stored) {
    if (!IsCustomerPasswordHash(stored))
        return false;
    const QStringList parts = stored.split(QLatin1Char('$'));
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray hash = QByteArray::fromBase64(parts[3].toLatin1());
    return hash.size() == kHashBytes && Pbkdf2(password.toUtf8(), salt, parts[1].toInt()) == hash;
}
