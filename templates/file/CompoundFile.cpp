#include "templates/file/CompoundFile.h"

#include "imaging/Error.h"
#include "platform/Stream.h"
#include "templates/file/CompoundStorage.h"
#include "templates/file/GsfHelpers.h"
#include "templates/file/LockBytesInput.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-stdio.h>

// After libgsf: Qt's keyword macros would break glib's headers.
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace cfile {

namespace {
const QString kOpen = QStringLiteral("open");
const QString kSave = QStringLiteral("save");

// Opens the compound file on input (taking it over); throws
// STG_E_INVALIDHEADER when the data is not a compound file.
GsfRef<GsfInfile> openInfile(GsfInput* input, const QString& label) {
    quietLibgsfWarnings();
    GsfRef<GsfInput> owned(input);
    GError* error = nullptr;
    GsfInfile* infile = gsf_infile_msole_new(owned.get(), &error);
    if (!infile) {
        const QString why = takeErrorText(error, QStringLiteral("not a compound file"));
        pmvImage::fail(STG_E_INVALIDHEADER, kOpen, QStringLiteral("%1 is not a compound file (%2).").arg(label, why));
    }
    return GsfRef<GsfInfile>(infile);
}

// Lock-bytes over a copy of the bytes of its own, freed with its last reference.
class HeldBytes : public CBytes_ILockBytes {
public:
    explicit HeldBytes(const QByteArray& bytes) : CBytes_ILockBytes(&m_bytes), m_bytes(bytes) {}

private:
    QByteArray m_bytes;
};

bool canReplace(const QString& path) {
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    return (!file.exists() || file.isWritable()) && folder.isWritable();
}
} // namespace

CompoundFile::CompoundFile() = default;
CompoundFile::~CompoundFile() = default;

CompoundStorage& CompoundFile::root() {
    return *m_root;
}

void CompoundFile::bindSource(void* infile, qint64 size) {
    m_sourceSize = size;
    auto* source = static_cast<GsfInfile*>(infile);
    if (m_root)
        m_root->rebind(source);
    else
        m_root = std::make_unique<CompoundStorage>(*this, source, QString());
}

std::unique_ptr<CompoundFile> CompoundFile::open(const QString& path, OpenMode mode) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        pmvImage::fail(STG_E_FILENOTFOUND, kOpen, QStringLiteral("The file %1 cannot be found.").arg(path));
    GError* error = nullptr;
    GsfInput* input = gsf_input_stdio_new(QFile::encodeName(path).constData(), &error);
    if (!input)
        pmvImage::fail(STG_E_ACCESSDENIED, kOpen,
                       QStringLiteral("Cannot open %1: %2").arg(path, takeErrorText(error, QStringLiteral("denied"))));
    const qint64 size = gsf_input_size(input);
    GsfRef<GsfInfile> infile = openInfile(input, path);

    std::unique_ptr<CompoundFile> file(new CompoundFile);
    file->m_sourcePath = path;
    if (mode == OpenMode::ReadWrite && canReplace(path))
        file->m_target = path;
    file->bindSource(infile.get(), size);
    return file;
}

std::optional<QByteArray> CompoundFile::readRootStream(const QString& path, const QString& name) {
    GError* error = nullptr;
    GsfInput* input = gsf_input_stdio_new(QFile::encodeName(path).constData(), &error);
    if (!input) {
        // Only a failed open pays for telling a missing file from a refused one.
        const QString why = takeErrorText(error, QStringLiteral("denied"));
        if (!QFileInfo(path).isFile())
            pmvImage::fail(STG_E_FILENOTFOUND, kOpen, QStringLiteral("The file %1 cannot be found.").arg(path));
        pmvImage::fail(STG_E_ACCESSDENIED, kOpen, QStringLiteral("Cannot open %1: %2").arg(path, why));
    }
    const qint64 size = gsf_input_size(input);
    const GsfRef<GsfInfile> infile = openInfile(input, path);
    const GsfRef<GsfInput> child(gsf_infile_child_by_name(infile.get(), name.toUtf8().constData()));
    if (!child || isStorage(child.get()))
        return std::nullopt;
    return readWholeStream(child.get(), size, name);
}

std::unique_ptr<CompoundFile> CompoundFile::openBytes(const QByteArray& bytes) {
    auto* held = new HeldBytes(bytes);
    const std::unique_ptr<ILockBytes, void (*)(ILockBytes*)> release(held, [](ILockBytes* b) { b->Release(); });
    return openLockBytes(held);
}

std::unique_ptr<CompoundFile> CompoundFile::openLockBytes(ILockBytes* bytes) {
    GsfInput* input = newLockBytesInput(bytes);
    if (!input)
        pmvImage::fail(STG_E_INVALIDHEADER, kOpen, QStringLiteral("The data is not a compound file."));
    const qint64 size = gsf_input_size(input);
    GsfRef<GsfInfile> infile = openInfile(input, QStringLiteral("The data"));
    std::unique_ptr<CompoundFile> file(new CompoundFile);
    file->bindSource(infile.get(), size);
    return file;
}

std::unique_ptr<CompoundFile> CompoundFile::create(const QString& path) {
    std::unique_ptr<CompoundFile> file(new CompoundFile);
    file->m_target = path;
    file->bindSource(nullptr, 0);
    return file;
}

void CompoundFile::setTarget(const QString& path) {
    m_target = path;
}

void CompoundFile::save() {
    if (m_target.isEmpty())
        pmvImage::fail(STG_E_ACCESSDENIED, kSave, QStringLiteral("The file is open for reading only."));

    // The target changes only when the whole file is written (see WholeFile).
    WholeFile saveFile(m_target);
    if (!saveFile.open(QIODevice::WriteOnly))
        pmvImage::fail(STG_E_ACCESSDENIED, kSave, saveFile.Failure());
    const int fd = ::dup(saveFile.Descriptor());
    FILE* stream = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!stream) {
        saveFile.Fail(errno);
        if (fd >= 0)
            ::close(fd);
        pmvImage::fail(STG_E_WRITEFAULT, kSave, saveFile.Failure());
    }
    GsfRef<GsfOutput> sink(gsf_output_stdio_new_FILE(QFile::encodeName(m_target).constData(), stream, FALSE));
    GsfRef<GsfOutfile> out(gsf_outfile_msole_new(sink.get()));
    bool written = false;
    QString failure;
    HRESULT failureCode = STG_E_WRITEFAULT;
    try {
        m_root->writeTo(out.get());
        written = true;
    } catch (const pmvImage::Error& error) {
        failure = error.text();
        failureCode = error.hr();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // Closing writes the directory; the sink's close flushes and closes the FILE.
    written = gsf_output_close(GSF_OUTPUT(out.get())) && written;
    out.reset();
    if (!gsf_output_is_closed(sink.get()))
        written = gsf_output_close(sink.get()) && written;
    sink.reset();
    if (!written) {
        const int cause = errno;
        saveFile.Cancel();
        pmvImage::fail(failureCode, kSave,
                       QStringLiteral("Cannot save %1: %2")
                               .arg(m_target, failure.isEmpty()
                                                      ? QString::fromLocal8Bit(std::strerror(cause ? cause : EIO))
                                                      : failure));
    }
    if (!saveFile.Commit())
        pmvImage::fail(STG_E_WRITEFAULT, kSave, saveFile.Failure());

    // The saved file is the source from now on.
    GError* error = nullptr;
    GsfInput* input = gsf_input_stdio_new(QFile::encodeName(m_target).constData(), &error);
    if (!input)
        pmvImage::fail(STG_E_READFAULT, kOpen,
                       QStringLiteral("Cannot reopen %1: %2").arg(m_target, takeErrorText(error, QString())));
    const qint64 size = gsf_input_size(input);
    GsfRef<GsfInfile> infile = openInfile(input, m_target);
    m_sourcePath = m_target;
    bindSource(infile.get(), size);
}

} // namespace cfile
