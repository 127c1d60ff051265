/*
 * Passes each storage call on while holding the shared mutex, so wrappers sharing it reach the
 * file one call at a time. The lock covers a single call: hasStream followed by readStream are two
 * steps, and another thread may write between them. The mutex is not recursive, so a caller must
 * not hold it already.
 */
#include "print/LockedStorage.h"

LockedStorage::LockedStorage(pmvImage::Storage& storage, std::mutex& mutex) : m_storage(storage), m_mutex(mutex) {}

LockedStorage::~LockedStorage() = default;

bool LockedStorage::isReadOnly() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_storage.isReadOnly();
}

QStringList LockedStorage::streamNames() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_storage.streamNames();
}

bool LockedStorage::hasStream(const QString& name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_storage.hasStream(name);
}

std::int64_t LockedStorage::streamSize(const QString& name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_storage.streamSize(name);
}

QByteArray LockedStorage::readStream(const QString& name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_storage.readStream(name);
}

void LockedStorage::writeStream(const QString& name, const QByteArray& bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_storage.writeStream(name, bytes);
}

void LockedStorage::remove(const QString& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_storage.remove(name);
}

QStringList LockedStorage::storageNames() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_storage.storageNames();
}

LockedStorage* LockedStorage::openStorage(const QString& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // wrap runs under this lock, which also guards m_children, and so takes none itself.
    return wrap(m_storage.openStorage(name));
}

LockedStorage* LockedStorage::createStorage(const QString& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return wrap(m_storage.createStorage(name));
}

LockedStorage* LockedStorage::wrap(pmvImage::Storage* storage) {
    if (!storage)
        return nullptr;
    // The map is keyed by address, so opening the same sub-storage again gives the same wrapper.
    // The map owns it, and the returned pointer is valid only while this object lives.
    std::unique_ptr<LockedStorage>& child = m_children[storage];
    if (!child)
        child = std::make_unique<LockedStorage>(*storage, m_mutex);
    return child.get();
}
