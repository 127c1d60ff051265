#pragma once
// A compound file written front to back (print-job files): each stream goes
// to the file as it is handed over, so a run never holds its images
// together. Big streams are written at once and cannot be changed again;
// small ones (up to kHeldStreamLimit bytes when first written: directories,
// headers) stay in memory, may be rewritten, at any size, until close() and
// are written then. The file uses 512-byte sectors.
#include "imaging/persistence/Storage.h"
#include "platform/Hresult.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>

class WholeFile;

typedef struct _GsfOutfile GsfOutfile;
typedef struct _GsfOutput GsfOutput;

namespace cfile {

constexpr HRESULT STG_E_FILEALREADYEXISTS = static_cast<HRESULT>(0x80030050u);

class CompoundWriter;

class CompoundWriterStorage : public pmvImage::Storage {
public:
    // Streams up to this size stay in memory until the file is closed.
    static constexpr int kHeldStreamLimit = 64 * 1024;

    ~CompoundWriterStorage() override;
    CompoundWriterStorage(const CompoundWriterStorage&) = delete;
    CompoundWriterStorage& operator=(const CompoundWriterStorage&) = delete;

    bool isReadOnly() const override;
    QStringList streamNames() const override;
    bool hasStream(const QString& name) const override;
    std::int64_t streamSize(const QString& name) const override;
    // Held streams only; a stream already in the file throws
    // STG_E_ACCESSDENIED (the file is written, not read).
    QByteArray readStream(const QString& name) const override;
    // A stream already in the file, or a name taken by a storage, throws
    // STG_E_ACCESSDENIED; a closed file too.
    void writeStream(const QString& name, const QByteArray& bytes) override;
    // Only held streams can be removed; others throw STG_E_ACCESSDENIED.
    void remove(const QString& name) override;
    QStringList storageNames() const override;
    CompoundWriterStorage* openStorage(const QString& name) override;
    CompoundWriterStorage* createStorage(const QString& name) override;

private:
    friend class CompoundWriter;
    CompoundWriterStorage(CompoundWriter& writer, GsfOutfile* dir, QString path);
    struct Stream {
        std::int64_t size = 0;
        bool held = false;
        QByteArray bytes;
    };
    void checkOpen() const;
    // Writes the held streams, closes the sub-storages and this one.
    void finish();
    // Drops the gsf objects without writing (an abandoned file).
    void abandon();

    CompoundWriter& m_writer;
    GsfOutfile* m_dir;
    QString m_path;
    std::map<QString, Stream> m_streams;
    std::map<QString, std::unique_ptr<CompoundWriterStorage>> m_storages;
};

class CompoundWriter {
public:
    // Creates a new hidden file beside target, named as the program's
    // temporaries are (platform/Leftovers.h), for a caller that moves it to
    // target once closed; it never replaces a file. Throws pmvImage::Error
    // (STG_E_ACCESSDENIED). A failure to write names target.
    static std::unique_ptr<CompoundWriter> createTemporary(const QString& target);
    // Creates the file at path; an existing file throws
    // STG_E_FILEALREADYEXISTS and stays untouched.
    static std::unique_ptr<CompoundWriter> create(const QString& path);

    // A writer destroyed before a successful close removes its file.
    ~CompoundWriter();
    CompoundWriter(const CompoundWriter&) = delete;
    CompoundWriter& operator=(const CompoundWriter&) = delete;

    CompoundWriterStorage& root() { return *m_root; }
    // The root as a shared storage for holders that keep one (the writer
    // must outlive them).
    std::shared_ptr<pmvImage::Storage> share(CompoundWriterStorage& storage);
    const QString& path() const { return m_path; }
    bool isClosed() const { return m_closed; }

    // Writes what is held and the directory and closes the file. Throws
    // pmvImage::Error (STG_E_WRITEFAULT); the file is removed then.
    void close();
    // Drops everything and removes the file; safe to call twice.
    void abandon();

private:
    friend class CompoundWriterStorage;
    explicit CompoundWriter(std::unique_ptr<WholeFile> file);

    QString m_path;
    QString m_shownName;
    std::unique_ptr<WholeFile> m_file;
    GsfOutput* m_sink = nullptr;
    GsfOutfile* m_outfile = nullptr;
    std::unique_ptr<CompoundWriterStorage> m_root;
    bool m_closed = false;
    bool m_failed = false;
    bool m_removed = false;
};

} // namespace cfile
