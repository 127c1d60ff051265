#pragma once
// A Storage held in memory: streams and sub-storages in maps. Used where no
// compound file is wanted (tests, benchmarks, scratch collections).
#include "imaging/persistence/Storage.h"

#include <QMap>

#include <map>
#include <memory>

namespace pmvImage {

class MemoryStorage : public Storage {
public:
    explicit MemoryStorage(bool readOnly = false) : m_readOnly(readOnly) {}

    bool isReadOnly() const override { return m_readOnly; }
    void setReadOnly(bool readOnly);

    QStringList streamNames() const override { return m_streams.keys(); }
    bool hasStream(const QString& name) const override { return m_streams.contains(name); }
    std::int64_t streamSize(const QString& name) const override;
    QByteArray readStream(const QString& name) const override;
    void writeStream(const QString& name, const QByteArray& bytes) override;
    void remove(const QString& name) override;

    QStringList storageNames() const override;
    Storage* openStorage(const QString& name) override;
    Storage* createStorage(const QString& name) override;

private:
    void checkWritable(const char* operation) const;

    bool m_readOnly;
    QMap<QString, QByteArray> m_streams;
    std::map<QString, std::unique_ptr<MemoryStorage>> m_storages;
};

} // namespace pmvImage
