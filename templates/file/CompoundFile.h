#pragma once
// A compound file (OLE structured storage) read and written through libgsf.
//
// The file is read from its source (a path or a byte array) and changed in
// memory; save() writes the whole tree to a temporary file in the target's
// folder and renames it over the target, so a failed save leaves the old
// file whole. Streams and storages that were not rewritten are copied from
// the source byte for byte. After a successful save the saved file becomes
// the source.
#include "platform/Hresult.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ILockBytes;

namespace cfile {

// Compound-file failures, as the structured-storage API names them.
constexpr HRESULT STG_E_WRITEFAULT = static_cast<HRESULT>(0x8003001Du);
constexpr HRESULT STG_E_READFAULT = static_cast<HRESULT>(0x8003001Eu);
constexpr HRESULT STG_E_INVALIDHEADER = static_cast<HRESULT>(0x800300FBu);
constexpr HRESULT STG_E_DOCFILECORRUPT = static_cast<HRESULT>(0x80030109u);

class CompoundStorage;

enum class OpenMode { Read, ReadWrite };

class CompoundFile {
public:
    // Opens the file at path. ReadWrite falls back to reading when the file
    // or its folder cannot be written (see isReadOnly). Throws pmvImage::Error:
    // STG_E_FILENOTFOUND when there is no such file, STG_E_INVALIDHEADER
    // when it is not a compound file.
    static std::unique_ptr<CompoundFile> open(const QString& path, OpenMode mode);
    // Opens a compound file held in memory (a blob, a resource) through a
    // lock-bytes object over a copy of the bytes; read-only until setTarget
    // gives it a path.
    static std::unique_ptr<CompoundFile> openBytes(const QByteArray& bytes);
    // Opens the compound file that lies on bytes, keeping a reference to them
    // while it reads; read-only until setTarget gives it a path.
    static std::unique_ptr<CompoundFile> openLockBytes(ILockBytes* bytes);
    // A new, empty compound file that save() writes to path.
    static std::unique_ptr<CompoundFile> create(const QString& path);
    // The bytes of the stream called name in the root of the compound file at
    // path, read without opening the rest of the file's tree (a catalogue
    // reads one stream of many files); nullopt when the root has no stream
    // of that name. Throws what open throws, and STG_E_DOCFILECORRUPT or
    // STG_E_READFAULT when the stream is damaged.
    static std::optional<QByteArray> readRootStream(const QString& path, const QString& name);

    ~CompoundFile();
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

    CompoundStorage& root();

    // True when there is no path to save to: changes are refused.
    bool isReadOnly() const { return m_target.isEmpty(); }
    // The file the data was read from; empty for memory and new files.
    const QString& sourcePath() const { return m_sourcePath; }
    // The file save() writes.
    const QString& targetPath() const { return m_target; }
    // Makes save() write to path (Save As); the file becomes writable.
    void setTarget(const QString& path);

    // Writes the whole tree to the target (see above). Throws
    // pmvImage::Error; on failure the target and this object are unchanged.
    void save();

    // Called with each element's path ("@Images/0001") before it is written
    // during a save; a hook that throws makes the save fail there. For tests
    // that need a failure in the middle of a save.
    using SaveHook = std::function<void(const QString& elementPath)>;
    void setSaveHook(SaveHook hook) { m_saveHook = std::move(hook); }

    // The size of the source in bytes: no stream of it can be longer.
    qint64 sourceSize() const { return m_sourceSize; }

private:
    CompoundFile();
    void bindSource(void* infile, qint64 size);

    friend class CompoundStorage;
    QString m_sourcePath;
    QString m_target;
    qint64 m_sourceSize = 0;
    std::unique_ptr<CompoundStorage> m_root;
    SaveHook m_saveHook;
};

} // namespace cfile
