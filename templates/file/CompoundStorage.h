#pragma once
// One storage of a compound file: its streams and sub-storages as the
// file holds them, with the changes made since it was read. Implements the
// imaging module's Storage and hands out an IStream per stream.
#include "imaging/persistence/Storage.h"
#include "platform/Stream.h"

#include <QString>

#include <array>
#include <map>
#include <memory>

typedef struct _GsfInfile GsfInfile;
typedef struct _GsfOutfile GsfOutfile;

namespace cfile {

class CompoundFile;

// The longest element name a compound file keeps.
constexpr int kMaxElementName = 31;

enum class StreamAccess { Read, ReadWrite };

class CompoundStorage : public pmvImage::Storage {
public:
    using ClassId = std::array<unsigned char, 16>;

    // source may be null (a new storage); the storage takes its own reference.
    CompoundStorage(CompoundFile& file, GsfInfile* source, QString path);
    ~CompoundStorage() override;
    CompoundStorage(const CompoundStorage&) = delete;
    CompoundStorage& operator=(const CompoundStorage&) = delete;

    bool isReadOnly() const override;
    QStringList streamNames() const override;
    bool hasStream(const QString& name) const override;
    std::int64_t streamSize(const QString& name) const override;
    QByteArray readStream(const QString& name) const override;
    void writeStream(const QString& name, const QByteArray& bytes) override;
    void remove(const QString& name) override;
    QStringList storageNames() const override;
    CompoundStorage* openStorage(const QString& name) override;
    CompoundStorage* createStorage(const QString& name) override;

    // COM-style stream access. openStream answers STG_E_FILENOTFOUND for a
    // missing stream and STG_E_ACCESSDENIED for writing to a read-only
    // file; createStream makes the stream (empty) when it is missing and
    // opens it for writing. The stream is written from its start and keeps
    // its length until written past it. The caller releases *stream.
    HRESULT openStream(const QString& name, StreamAccess access, IStream** stream);
    HRESULT createStream(const QString& name, IStream** stream);

    const ClassId& classId() const { return m_classId; }
    void setClassId(const ClassId& id) { m_classId = id; }

    struct StreamData;

private:
    friend class CompoundFile;
    struct Entry;

    Entry* find(const QString& name);
    const Entry* find(const QString& name) const;
    // Loads a stream's bytes from the source, its size checked first.
    const std::shared_ptr<StreamData>& load(const QString& name, Entry& entry) const;
    void checkWritable() const;
    static void checkName(const QString& name);
    // Writes this storage into out; throws pmvImage::Error.
    void writeTo(GsfOutfile* out) const;
    // Makes the freshly saved file's storage the source: nothing is dirty.
    void rebind(GsfInfile* source);

    CompoundFile& m_file;
    GsfInfile* m_source = nullptr;
    QString m_path;
    ClassId m_classId{};
    std::map<QString, std::unique_ptr<Entry>> m_entries;
};

} // namespace cfile
