#pragma once
// Customer passwords are kept only as salted one-way hashes:
// "pbkdf2-sha256$<iterations>$<salt>$<hash>", salt and hash in Base64.
#include <QByteArray>
#include <QString>

// A new hash of the password with a fresh random salt.
QString HashCustomerPassword(const QString& password);
// Whether the password gives the stored hash; false for anything that is no
// hash of this form.
bool CheckCustomerPassword(const QString& password, const QString& stored);
// Whether the stored text is a hash of this form.
bool IsCustomerPasswordHash(const QString& stored);
