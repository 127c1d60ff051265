#pragma once
// CRegKeyHandle: reads text values of registry-style keys. Two trees stand
// in for the registry the program read:
// - HKEY_CURRENT_USER "Software\Brevamont\Quenvar\<section>[\...]": the
//   program's profile settings (QSettings, INI), one group per section;
// - HKEY_CLASSES_ROOT "CLSID\{class id}" (its default value the class's
//   name, its sub-key "ProgID" the program id) and "<program id>" (its
//   default value the name): the imaging module's classes.
// Key paths are separated by "\" and compared without regard to case.
#include <QString>

#include <cstdint>

// Win32 error codes the key holder answers.
constexpr std::int32_t ERROR_SUCCESS = 0;
constexpr std::int32_t ERROR_FILE_NOT_FOUND = 2;
constexpr std::int32_t ERROR_INVALID_HANDLE = 6;
constexpr std::int32_t ERROR_INVALID_DATA = 13;

// A key: the tree and the path below its root.
struct RegKey {
    enum Root { ClassesRoot, CurrentUser };
    Root root = ClassesRoot;
    QString path; // empty for the root itself
};
inline const RegKey HKEY_CLASSES_ROOT{RegKey::ClassesRoot, QString()};
inline const RegKey HKEY_CURRENT_USER{RegKey::CurrentUser, QString()};

class CRegKeyHandle {
public:
    CRegKeyHandle() = default;
    ~CRegKeyHandle() { Close(); }
    CRegKeyHandle(const CRegKeyHandle&) = delete;
    CRegKeyHandle& operator=(const CRegKeyHandle&) = delete;

    // Forgets a key already held, then opens the sub-key of parent;
    // ERROR_SUCCESS, or ERROR_FILE_NOT_FOUND (the holder then holds nothing).
    std::int32_t Open(const RegKey& parent, const QString& subKey);
    void Close() {
        m_open = false;
        m_key = RegKey();
    }

    bool IsOpen() const { return m_open; }
    // The held key, to open sub-keys of; the root of the classes when none.
    RegKey Key() const { return m_key; }

    // Reads a text value (null name: the key's default value) into out:
    // ERROR_SUCCESS; ERROR_INVALID_DATA for a value that is not text;
    // ERROR_FILE_NOT_FOUND for a missing value; ERROR_INVALID_HANDLE when no
    // key is held. out changes only on success.
    std::int32_t QueryString(const QString* valueName, QString& out) const;

private:
    bool m_open = false;
    RegKey m_key;
};
