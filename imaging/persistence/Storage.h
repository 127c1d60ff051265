#pragma once
// The storage an image collection lives in: named streams and named
// sub-storages, as a compound file holds them. The module never opens a
// compound file itself; the file layer above it implements this interface
// (and tests use an in-memory one). Names are compared exactly; a compound
// file keeps at most 31 characters of a name, so callers that need longer
// names keep their own directory.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace pmvImage {

class Storage {
public:
    virtual ~Storage() = default;

    // True when writes are refused (a file opened for reading, a blob).
    virtual bool isReadOnly() const = 0;

    virtual QStringList streamNames() const = 0;
    virtual bool hasStream(const QString& name) const = 0;
    // The size of a stream in bytes, so a reader can check a length before
    // it allocates; -1 when there is no such stream.
    virtual std::int64_t streamSize(const QString& name) const = 0;
    // The whole stream; throws pmvImage::Error (STG_E_FILENOTFOUND) when
    // there is no such stream.
    virtual QByteArray readStream(const QString& name) const = 0;
    // Creates or replaces a stream; throws pmvImage::Error
    // (STG_E_ACCESSDENIED) on a read-only storage.
    virtual void writeStream(const QString& name, const QByteArray& bytes) = 0;
    // Removes a stream or a sub-storage; nothing happens when it is absent.
    virtual void remove(const QString& name) = 0;

    virtual QStringList storageNames() const = 0;
    // A sub-storage owned by this storage, or null when it is absent.
    virtual Storage* openStorage(const QString& name) = 0;
    // Opens the sub-storage, creating it when it is absent.
    virtual Storage* createStorage(const QString& name) = 0;
};

} // namespace pmvImage
