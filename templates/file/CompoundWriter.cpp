/*
 * Builds a compound file front to back through libgsf, as a tree of storages over one output.
 * Bytes go from a storage into a libgsf child, on to a stdio sink, and so into the whole file
 * whose descriptor the sink shares. Big streams take that path when handed over, while small ones
 * wait until close() walks the tree. The storages check the writer's closed and failed flags, so
 * one failed big write stops changes throughout the tree. Closing runs from the inside out:
 * sub-storages, the libgsf file, the sink, and last the commit.
 */
#include "templates/file/CompoundWriter.h"

#include "imaging/Error.h"
#include "templates/file/CompoundFile.h"
#include "templates/file/GsfHelpers.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-stdio.h>

// After libgsf: Qt's keyword macros would break glib's headers.
#include "platform/Leftovers.h"
#include "platform/WholeFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace cfile {

namespace {

const QString kWriteOperation = QStringLiteral("write");
// libgsf's MS-OLE output writes broken allocation tables with 4096-byte
// sectors once a file passes about half a megabyte (its own reader and
// olefile refuse the file), so the file keeps the standard 512-byte sectors.
constexpr guint kBigSector = 512;
constexpr guint kSmallSector = 64;

[[noreturn]] void refuse(const QString& text) {
    pmvImage::fail(STG_E_ACCESSDENIED, kWriteOperation, text);
}

} // namespace

// ---- CompoundWriterStorage ------------------------------------------------------

CompoundWriterStorage::CompoundWriterStorage(CompoundWriter& writer, GsfOutfile* dir, QString path)
    : m_writer(writer), m_dir(dir), m_path(std::move(path)) {}

CompoundWriterStorage::~CompoundWriterStorage() {
    abandon();
}

// Guards the calls that change something. m_dir is null once a sub-storage is finished or
// abandoned, so no call reaches a libgsf object that has been released.
void CompoundWriterStorage::checkOpen() const {
    if (m_writer.m_closed || m_writer.m_failed || !m_dir)
        refuse(QStringLiteral("The file %1 is closed.").arg(m_writer.m_path));
}

bool CompoundWriterStorage::isReadOnly() const {
    return m_writer.m_closed || m_writer.m_failed;
}

QStringList CompoundWriterStorage::streamNames() const {
    QStringList names;
    for (const auto& [name, stream] : m_streams)
        names << name;
    return names;
}

bool CompoundWriterStorage::hasStream(const QString& name) const {
    return m_streams.count(name) != 0;
}

// Answers -1 for a missing stream. The size is kept apart from the bytes, so it is also known for
// streams already in the file.
std::int64_t CompoundWriterStorage::streamSize(const QString& name) const {
    const auto it = m_streams.find(name);
    return it == m_streams.end() ? -1 : it->second.size;
}

QByteArray CompoundWriterStorage::readStream(const QString& name) const {
    const auto it = m_streams.find(name);
    if (it == m_streams.end())
        pmvImage::fail(STG_E_FILENOTFOUND, QStringLiteral("read"),
                       QStringLiteral("There is no stream \"%1\".").arg(name));
    if (!it->second.held)
        refuse(QStringLiteral("The stream \"%1\" is already written to the file.").arg(m_path + name));
    return it->second.bytes;
}

void CompoundWriterStorage::writeStream(const QString& name, const QByteArray& bytes) {
    checkOpen();
    checkElementName(name);
    if (m_storages.count(name))
        refuse(QStringLiteral("\"%1\" is a storage.").arg(m_path + name));
    const auto it = m_streams.find(name);
    if (it != m_streams.end() && !it->second.held)
        refuse(QStringLiteral("The stream \"%1\" is already written to the file.").arg(m_path + name));
    // A first write of 65,536 bytes is held, one of 65,537 goes out at once. An entry found at
    // this point is a held one, as the check above refused the others, so a 10-byte stream
    // rewritten with 100,000 bytes stays in memory.
    Stream stream;
    stream.size = bytes.size();
    // A stream once held stays held, however it grows (a directory
    // rewritten after every item).
    if (bytes.size() <= kHeldStreamLimit || it != m_streams.end()) {
        stream.held = true;
        stream.bytes = bytes;
    } else {
        try {
            writeStreamChild(m_dir, name, bytes);
        } catch (...) {
            // Part of the child may already be in the output and cannot be taken back, so the
            // whole file is given up: later changes and close() refuse. A bad name throws before
            // this point and leaves the writer usable.
            m_writer.m_failed = true;
            throw;
        }
    }
    // Recorded after the write has worked; for a big stream the entry keeps the size and no bytes.
    m_streams[name] = std::move(stream);
}

void CompoundWriterStorage::remove(const QString& name) {
    checkOpen();
    const auto it = m_streams.find(name);
    if (it == m_streams.end()) {
        if (m_storages.count(name))
            refuse(QStringLiteral("The storage \"%1\" cannot be removed.").arg(m_path + name));
        return;
    }
    if (!it->second.held)
        refuse(QStringLiteral("The stream \"%1\" is already written to the file.").arg(m_path + name));
    // Nothing of a held stream has reached the file yet, so dropping the entry is enough, and the
    // name is free again.
    m_streams.erase(it);
}

QStringList CompoundWriterStorage::storageNames() const {
    QStringList names;
    for (const auto& [name, storage] : m_storages)
        names << name;
    return names;
}

CompoundWriterStorage* CompoundWriterStorage::openStorage(const QString& name) {
    const auto it = m_storages.find(name);
    return it == m_storages.end() ? nullptr : it->second.get();
}

// An existing storage is returned before checkOpen() runs, so asking for it again works even on a
// closed file.
CompoundWriterStorage* CompoundWriterStorage::createStorage(const QString& name) {
    if (CompoundWriterStorage* existing = openStorage(name))
        return existing;
    checkOpen();
    checkElementName(name);
    if (m_streams.count(name))
        refuse(QStringLiteral("\"%1\" is a stream.").arg(m_path + name));
    GsfOutput* dir = gsf_outfile_new_child(m_dir, name.toUtf8().constData(), TRUE);
    if (!dir)
        pmvImage::fail(STG_E_WRITEFAULT, kWriteOperation, QStringLiteral("Cannot create \"%1\".").arg(m_path + name));
    auto storage = std::unique_ptr<CompoundWriterStorage>(
            new CompoundWriterStorage(m_writer, GSF_OUTFILE(dir), m_path + name + QLatin1Char('/')));
    // The map owns the storage and nothing here erases one, so the pointer stays good until the
    // parent storage is destroyed.
    CompoundWriterStorage* raw = storage.get();
    m_storages[name] = std::move(storage);
    return raw;
}

// Works depth first, so a directory is closed after everything inside it. The first failure
// throws, and CompoundWriter::close() then abandons the rest.
void CompoundWriterStorage::finish() {
    for (auto& [name, stream] : m_streams)
        if (stream.held) {
            writeStreamChild(m_dir, name, stream.bytes);
            stream.held = false;
            stream.bytes.clear();
        }
    for (auto& [name, storage] : m_storages)
        storage->finish();
    // The root is the file itself: the writer closes it.
    if (&m_writer.root() == this)
        return;
    const bool closed = gsf_output_close(GSF_OUTPUT(m_dir));
    // The reference is dropped and m_dir cleared before the failure is thrown, so the abandon()
    // that follows does not release it a second time.
    g_object_unref(m_dir);
    m_dir = nullptr;
    if (!closed)
        pmvImage::fail(STG_E_WRITEFAULT, kWriteOperation, QStringLiteral("Cannot write \"%1\".").arg(m_path));
}

// May run again from the destructor after the writer has called it; the cleared m_dir makes the
// second pass release nothing. The root just forgets its pointer, because that reference belongs
// to the writer's m_outfile.
void CompoundWriterStorage::abandon() {
    for (auto& [name, storage] : m_storages)
        storage->abandon();
    m_streams.clear();
    if (m_dir && &m_writer.root() != this) {
        g_object_unref(m_dir);
    }
    m_dir = nullptr;
}

// ---- CompoundWriter -------------------------------------------------------------

CompoundWriter::CompoundWriter(std::unique_ptr<WholeFile> file)
    : m_path(file->Path()), m_shownName(m_path), m_file(std::move(file)) {
    quietLibgsfWarnings();
    // The sink writes through a stream of its own over the whole file's
    // descriptor; the whole file syncs, closes and names it at the close.
    const int fd = ::dup(m_file->Descriptor());
    FILE* stream = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!stream) {
        // Takes errno before ::close can change it. When fdopen fails, the duplicated descriptor
        // is still ours to close.
        m_file->Fail(errno);
        if (fd >= 0)
            ::close(fd);
        pmvImage::fail(STG_E_WRITEFAULT, kWriteOperation, m_file->Failure());
    }
    // The sink owns the FILE and closes it.
    m_sink = gsf_output_stdio_new_FILE(QFile::encodeName(m_path).constData(), stream, FALSE);
    m_outfile = gsf_outfile_msole_new_full(m_sink, kBigSector, kSmallSector);
    // A constructor that throws gets no destructor call, so the sink has to be released by hand.
    if (!m_outfile) {
        g_object_unref(m_sink);
        m_sink = nullptr;
        m_file->Fail(EIO);
        pmvImage::fail(STG_E_WRITEFAULT, kWriteOperation, m_file->Failure());
    }
    m_root.reset(new CompoundWriterStorage(*this, m_outfile, QString()));
}

std::unique_ptr<CompoundWriter> CompoundWriter::createTemporary(const QString& target) {
    // The name carries this process's id and a random part: no other writer
    // picks it, and one that does is refused at the close.
    auto whole = std::make_unique<WholeFile>(leftovers::TemporaryNameBeside(target), WholeFile::Placing::KeepExisting);
    if (!whole->open(QIODevice::WriteOnly))
        refuse(QStringLiteral("Cannot write %1: %2").arg(target, whole->errorString()));
    std::unique_ptr<CompoundWriter> writer(new CompoundWriter(std::move(whole)));
    writer->m_shownName = target;
    return writer;
}

std::unique_ptr<CompoundWriter> CompoundWriter::create(const QString& path) {
    if (QFileInfo::exists(path))
        pmvImage::fail(STG_E_FILEALREADYEXISTS, kWriteOperation,
                       QStringLiteral("Cannot create %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(EEXIST))));
    auto whole = std::make_unique<WholeFile>(path, WholeFile::Placing::KeepExisting);
    if (!whole->open(QIODevice::WriteOnly))
        pmvImage::fail(STG_E_ACCESSDENIED, kWriteOperation, whole->Failure());
    return std::unique_ptr<CompoundWriter>(new CompoundWriter(std::move(whole)));
}

CompoundWriter::~CompoundWriter() {
    abandon();
}

// The empty owner makes a shared_ptr that points at the storage without owning it: letting go of
// the last copy destroys nothing.
std::shared_ptr<pmvImage::Storage> CompoundWriter::share(CompoundWriterStorage& storage) {
    return std::shared_ptr<pmvImage::Storage>(std::shared_ptr<void>(), &storage);
}

// After a successful close another call does nothing; after a failed one it throws again.
void CompoundWriter::close() {
    if (m_closed)
        return;
    if (m_failed || !m_outfile)
        pmvImage::fail(STG_E_WRITEFAULT, kWriteOperation, QStringLiteral("Cannot write %1.").arg(m_path));
    try {
        m_root->finish();
    } catch (...) {
        abandon();
        throw;
    }
    bool written = gsf_output_close(GSF_OUTPUT(m_outfile));
    g_object_unref(m_outfile);
    m_outfile = nullptr;
    // The sink may already be closed by now. If not, its close stands before the && so that it
    // runs even when the step above failed.
    if (!gsf_output_is_closed(m_sink))
        written = gsf_output_close(m_sink) && written;
    g_object_unref(m_sink);
    m_sink = nullptr;
    // The file is committed only if every libgsf step worked. Otherwise the cause is handed to
    // m_file for the message below, with EIO when errno holds nothing.
    if (written)
        written = m_file->Commit();
    else
        m_file->Fail(errno ? errno : EIO);
    if (!written) {
        m_failed = true;
        // Commit() or Fail() has already dealt with the file, so a later abandon() must not call
        // Cancel() on it.
        m_removed = true;
        pmvImage::fail(STG_E_WRITEFAULT, kWriteOperation,
                       QStringLiteral("Cannot write %1: %2").arg(m_shownName, m_file->errorString()));
    }
    m_closed = true;
}

// Releases from the inside out, each object before the one it writes to. After a successful close
// it returns at once, which lets the destructor run without touching the finished file.
void CompoundWriter::abandon() {
    if (m_closed)
        return;
    if (m_root)
        m_root->abandon();
    if (m_outfile) {
        // Unclosed children make libgsf complain; its warnings are quiet.
        g_object_unref(m_outfile);
        m_outfile = nullptr;
    }
    if (m_sink) {
        if (!gsf_output_is_closed(m_sink))
            gsf_output_close(m_sink);
        g_object_unref(m_sink);
        m_sink = nullptr;
    }
    if (!m_removed)
        m_file->Cancel();
    m_removed = true;
    m_failed = true;
}

} // namespace cfile
