#pragma once
// A storage whose every call takes one mutex, for a file that two threads
// write at once: its sub-storages are reached through wrappers of the same
// kind, so they take the same mutex.
#include "imaging/persistence/Storage.h"

#include <map>
#include <memory>
#include <mutex>

class LockedStorage : public pmvImage::Storage {
public:
    // The storage and the mutex must outlive the wrapper.
    LockedStorage(pmvImage::Storage& storage, std::mutex& mutex);
    ~LockedStorage() override;

    bool isReadOnly() const override;
    QStringList streamNames() const override;
    bool hasStream(const QString& name) const override;
    std::int64_t streamSize(const QString& name) const override;
    QByteArray readStream(const QString& name) const override;
    void writeStream(const QString& name, const QByteArray& bytes) override;
    void remove(const QString& name) override;
    QStringList storageNames() const override;
    LockedStorage* openStorage(const QString& name) override;
    LockedStorage* createStorage(const QString& name) override;

private:
    // The wrapper of a sub-storage, made once; null for a null storage.
    LockedStorage* wrap(pmvImage::Storage* storage);

    pmvImage::Storage& m_storage;
    std::mutex& m_mutex;
    std::map<pmvImage::Storage*, std::unique_ptr<LockedStorage>> m_children;
};
