#pragma once
// One section of the program's profile (the INI file of organisation
// "Brevamont", application "Quenvar"), read and written the way the
// program's registry values were: integers as decimal text, booleans as the
// integers 1 and 0, texts as they are, binary values as bytes. "\" and "/"
// both separate the groups of a section ("Print\Printer").
#include <QByteArray>
#include <QSettings>
#include <QString>

class ProfileSection {
public:
    explicit ProfileSection(const QString& section);

    bool Contains(const QString& key) const;
    // The stored integer; the default when the key is missing or holds no
    // number.
    int Int(const QString& key, int fallback) const;
    bool Bool(const QString& key, bool fallback) const { return Int(key, fallback ? 1 : 0) != 0; }
    // The stored text; the default when the key is missing.
    QString Text(const QString& key, const QString& fallback = QString()) const;
    // The stored bytes; empty when the key is missing or empty.
    QByteArray Bytes(const QString& key) const;

    void SetInt(const QString& key, int value);
    void SetBool(const QString& key, bool value) { SetInt(key, value ? 1 : 0); }
    void SetText(const QString& key, const QString& value);
    void SetBytes(const QString& key, const QByteArray& value);
    void Remove(const QString& key);

    // Writes what was changed to the file; false when it could not be.
    bool Flush();

private:
    mutable QSettings m_settings;
};

// The path of a file kept beside the profile: the profile's folder, its
// base name and the suffix ("<folder>/Quenvar-passwords.json" for
// "-passwords.json").
QString BesideProfile(const QString& suffix);
