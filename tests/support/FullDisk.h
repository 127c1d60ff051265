#pragma once
// A folder on which every file the program writes for output fails as on a
// full disk, in one of two ways:
// - Mounted: a small tmpfs mounted on a new temporary folder and filled up,
//   so the system itself answers "No space left on device". Mounting needs
//   root; when the system refuses it, IsReady() is false and the test skips.
// - Injected: a plain temporary folder, with every WholeFile failing at its
//   first write with ENOSPC while the object lives, which runs everywhere.
// Files may still be created (a full tmpfs has inodes left), as on a real
// full disk: what fails is the data.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class FullDisk {
public:
    enum class Kind { Mounted, Injected };

    explicit FullDisk(Kind kind);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool IsReady() const { return m_ready; }
    // The full folder.
    QString Path() const;
    // Every name in the folder, hidden ones included, without the filler.
    QStringList Entries() const;

    static const char* Name(Kind kind) { return kind == Kind::Mounted ? "Mounted" : "Injected"; }
    // Runs body on a full disk of each kind that can be had here, the kind
    // named in the test's trace.
    static void OnEach(const std::function<void(const FullDisk& full)>& body);

private:
    Kind m_kind;
    QTemporaryDir m_dir;
    bool m_mounted = false;
    bool m_ready = false;
};
