#pragma once
// The remembered passwords: a small file of their own beside the profile,
// readable and writable by the user alone. It is written whole through a
// temporary file that gets mode 0600 before any byte goes in, then renamed
// over the old one, so a reader never sees half a file and no other user
// ever can read it. A store with no password is no file at all.
#include <QString>

struct StoredPasswords {
    QString database; // the profile key "SQL/Password"
    QString portal;   // "YxoPortalPassword"

    bool IsEmpty() const { return database.isEmpty() && portal.isEmpty(); }
};

class PasswordStore {
public:
    explicit PasswordStore(QString path);
    // The program's store, beside its profile.
    static PasswordStore Program();

    const QString& Path() const { return m_path; }

    // What the file holds; nothing when it is missing or unreadable.
    StoredPasswords Read() const;
    // Replaces the file (left as it is when it holds these passwords
    // already, mode 0600); an empty set removes it. False with error set
    // when the file could not be written or removed (the old one then
    // stays).
    bool Write(const StoredPasswords& passwords, QString& error) const;

private:
    QString m_path;
};
