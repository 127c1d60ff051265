/*
 * Keeps named streams and nested storages in two maps, with a name belonging to one map or the
 * other but not both. Changes pass through checkWritable before they touch a map, and failures are
 * thrown by fail. Nested storages are owned here, so the pointers handed out last until that
 * storage is removed or its parent is destroyed.
 */
#include "imaging/persistence/MemoryStorage.h"

#include "imaging/Error.h"

namespace pmvImage {

void MemoryStorage::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    // Each nested storage checks a flag of its own, so the change has to reach the whole tree.
    for (auto& entry : m_storages)
        entry.second->setReadOnly(readOnly);
}

void MemoryStorage::checkWritable(const char* operation) const {
    if (m_readOnly)
        fail(STG_E_ACCESSDENIED, QLatin1String(operation), QStringLiteral("The storage is read-only"));
}

std::int64_t MemoryStorage::streamSize(const QString& name) const {
    const auto found = m_streams.constFind(name);
    // An absent stream gives -1, which keeps it apart from an empty one, whose size is 0.
    return found == m_streams.constEnd() ? -1 : found->size();
}

QByteArray MemoryStorage::readStream(const QString& name) const {
    const auto found = m_streams.constFind(name);
    if (found == m_streams.constEnd())
        fail(STG_E_FILENOTFOUND, QStringLiteral("MemoryStorage::readStream"),
             QStringLiteral("There is no stream \"%1\"").arg(name));
    return *found;
}

void MemoryStorage::writeStream(const QString& name, const QByteArray& bytes) {
    checkWritable("MemoryStorage::writeStream");
    if (name.isEmpty() || m_storages.count(name))
        fail(STG_E_INVALIDNAME, QStringLiteral("MemoryStorage::writeStream"),
             QStringLiteral("Invalid stream name \"%1\"").arg(name));
    m_streams.insert(name, bytes);
}

void MemoryStorage::remove(const QString& name) {
    checkWritable("MemoryStorage::remove");
    m_streams.remove(name);
    // Takes the nested storage with everything in it; a name found in neither map is no error.
    m_storages.erase(name);
}

QStringList MemoryStorage::storageNames() const {
    QStringList names;
    for (const auto& entry : m_storages)
        names << entry.first;
    return names;
}

Storage* MemoryStorage::openStorage(const QString& name) {
    const auto found = m_storages.find(name);
    return found == m_storages.end() ? nullptr : found->second.get();
}

Storage* MemoryStorage::createStorage(const QString& name) {
    // Looked up before the write check, so an existing storage can be had from a read-only parent.
    if (Storage* existing = openStorage(name))
        return existing;
    checkWritable("MemoryStorage::createStorage");
    if (name.isEmpty() || m_streams.contains(name))
        fail(STG_E_INVALIDNAME, QStringLiteral("MemoryStorage::createStorage"),
             QStringLiteral("Invalid storage name \"%1\"").arg(name));
    auto& slot = m_storages[name];
    slot = std::make_unique<MemoryStorage>(m_readOnly);
    return slot.get();
}

} // namespace pmvImage
