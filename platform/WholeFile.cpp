#include "platform/WholeFile.h"

#include "platform/Leftovers.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kNoStep = -1;
std::atomic<int> g_failingStep{kNoStep};
std::atomic<int> g_failingError{0};

// The injected errno value for step, 0 when the step runs for real.
int InjectedError(WholeFile::Step step) {
    return g_failingStep.load() == static_cast<int>(step) ? g_failingError.load() : 0;
}

QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The mode a new file gets: 0666 less the process's umask, read from the
// system rather than asked of umask(2), which would change it meanwhile for
// every thread. False when the system does not tell.
bool NewFileMode(mode_t& mode) {
    const int status = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (status < 0)
        return false;
    char text[4096];
    const ssize_t size = ::read(status, text, sizeof text - 1);
    ::close(status);
    if (size <= 0)
        return false;
    text[size] = '\0';
    const char* line = std::strstr(text, "\nUmask:");
    if (!line)
        return false;
    char* end = nullptr;
    const unsigned long mask = std::strtoul(line + 7, &end, 8);
    if (end == line + 7)
        return false;
    mode = 0666 & ~static_cast<mode_t>(mask);
    return true;
}

// The mode of a file put at target: a replaced file's own, else a new
// file's. False when neither can be known.
bool OutputMode(const QString& target, WholeFile::Placing placing, mode_t& mode) {
    struct stat info {};
    if (placing == WholeFile::Placing::Replace && ::stat(QFile::encodeName(target).constData(), &info) == 0 &&
        S_ISREG(info.st_mode)) {
        mode = info.st_mode & 07777;
        return true;
    }
    return NewFileMode(mode);
}

// Puts the file from at to without replacing a file there.
int RenameKeepingExisting(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a hard link refuses an existing name.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

// Renames from to to; the errno value of a failure, else 0.
int RenameFile(const QString& from, const QString& to, WholeFile::Placing placing) {
    if (const int injected = InjectedError(WholeFile::Step::Rename))
        return injected;
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (placing == WholeFile::Placing::KeepExisting)
        return RenameKeepingExisting(source, target);
    return std::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

void SyncFolderOf(const QString& path) {
    WholeFile::SyncFolder(QFileInfo(path).absolutePath());
}

} // namespace

void WholeFile::SyncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

WholeFile::WholeFile(const QString& path, Placing placing) : m_path(path), m_placing(placing) {}

WholeFile::~WholeFile() {
    Cancel();
}

bool WholeFile::open(OpenMode mode) {
    if (isOpen() || (mode & ReadOnly) || !(mode & WriteOnly)) {
        setErrorString(QStringLiteral("A whole file is opened once, for writing only."));
        m_error = EINVAL;
        return false;
    }
    m_error = 0;
    m_target = m_path;
    m_direct = false;
    m_inPlace = leftovers::IsPassingName(m_path);
    if (m_inPlace)
        return OpenInPlace(mode);
    struct stat info {};
    mode_t keptMode = 0; // a replaced file's permissions stay
    const QByteArray name = QFile::encodeName(m_path);
    if (m_placing == Placing::Replace && ::stat(name.constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
            // A device or a pipe is no file to replace: it takes the bytes.
            m_direct = true;
            m_fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
            if (m_fd < 0)
                return Failed(errno);
            return QIODevice::open(WriteOnly | Unbuffered | (mode & Text));
        }
        // A link keeps linking: the file it names is the one replaced.
        const QString linked = QFileInfo(m_path).canonicalFilePath();
        if (!linked.isEmpty())
            m_target = linked;
        keptMode = info.st_mode & 07777;
    }
    leftovers::RemoveLeftoverTemporariesBeforeWriting(QFileInfo(m_target).absolutePath());
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = leftovers::TemporaryNameBeside(m_target);
        int error = InjectedError(Step::Create);
        if (error == 0) {
            m_fd = ::open(QFile::encodeName(m_temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            error = m_fd < 0 ? errno : 0;
        }
        if (error == EEXIST)
            continue;
        if (error != 0) {
            m_temporary.clear();
            return Failed(error);
        }
        if (keptMode != 0)
            ::fchmod(m_fd, keptMode);
        // Unbuffered: every write reaches writeData, which reports at once.
        return QIODevice::open(WriteOnly | Unbuffered | (mode & Text));
    }
    m_temporary.clear();
    return Failed(EEXIST);
}

bool WholeFile::OpenInPlace(OpenMode mode) {
    // A passing name is new and the program's own: a second hidden name
    // beside it would be one more leftover to a kill.
    leftovers::RemoveLeftoverTemporariesBeforeWriting(QFileInfo(m_path).absolutePath());
    int error = InjectedError(Step::Create);
    if (error == 0) {
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        error = m_fd < 0 ? errno : 0;
    }
    if (error != 0)
        return Failed(error);
    m_temporary = m_path; // removed with a failure
    return QIODevice::open(WriteOnly | Unbuffered | (mode & Text));
}

qint64 WholeFile::readData(char*, qint64) {
    return -1;
}

qint64 WholeFile::writeData(const char* data, qint64 size) {
    if (m_fd < 0)
        return -1;
    if (const int injected = InjectedError(Step::Write)) {
        Failed(injected);
        return -1;
    }
    qint64 done = 0;
    while (done < size) {
        const ssize_t written = ::write(m_fd, data + done, static_cast<size_t>(size - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            Failed(errno);
            return -1;
        }
        done += written;
    }
    return done;
}

bool WholeFile::Commit() {
    if (m_fd < 0)
        return Failed(m_error ? m_error : EBADF); // never opened, or failed already
    if (m_direct)
        return CommitDirect();
    // Bytes a writer put through the descriptor meet an injected write
    // failure here, where a real disk would report them at the latest.
    int error = ::lseek(m_fd, 0, SEEK_END) > 0 ? InjectedError(Step::Write) : 0;
    if (error == 0)
        error = InjectedError(Step::Sync);
    if (error == 0 && ::fsync(m_fd) != 0)
        error = errno;
    if (error != 0)
        return Failed(error);
    // close reports what the file system could not write (NFS, quotas).
    error = InjectedError(Step::Close);
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (error == 0 && closed != 0)
        error = errno;
    if (error != 0)
        return Failed(error);

    if (!m_inPlace) {
        error = RenameFile(m_temporary, m_target, m_placing);
        if (error != 0)
            return Failed(error);
    }
    m_temporary.clear();
    QIODevice::close();
    // A passing file's entry is made durable with the rename that gives
    // the file its name.
    if (!m_inPlace)
        SyncFolderOf(m_target);
    return true;
}

bool WholeFile::CommitDirect() {
    // A device need not sync (EINVAL); what it could not take, it refused
    // at the write.
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0)
        return Failed(errno);
    QIODevice::close();
    return true;
}

void WholeFile::Fail(int error) {
    Failed(error);
}

bool WholeFile::Failed(int error) {
    if (m_error == 0) {
        m_error = error;
        setErrorString(SystemText(error));
    }
    RemoveTemporary();
    return false;
}

void WholeFile::Cancel() {
    RemoveTemporary();
}

void WholeFile::close() {
    Cancel();
}

void WholeFile::RemoveTemporary() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        const int kept = errno; // callers read errno after a failure
        ::unlink(QFile::encodeName(m_temporary).constData());
        errno = kept;
        m_temporary.clear();
    }
    if (isOpen())
        QIODevice::close();
}

QString WholeFile::Failure() const {
    return QStringLiteral("Cannot write %1: %2").arg(m_path, SystemText(m_error ? m_error : EIO));
}

bool WholeFile::Write(const QString& path, const QByteArray& bytes, QString* failure, Placing placing) {
    WholeFile file(path, placing);
    const bool written = file.open(WriteOnly) && file.write(bytes) == bytes.size() && file.Commit();
    if (!written) {
        if (failure)
            *failure = file.Failure();
        errno = file.Error();
    }
    return written;
}

bool WholeFile::Copy(const QString& from, const QString& to, QString* failure, Placing placing) {
    const int source = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        const int error = errno;
        if (failure)
            *failure = QStringLiteral("Cannot read %1: %2").arg(from, SystemText(error));
        errno = error;
        return false;
    }
    WholeFile file(to, placing);
    bool copied = file.open(WriteOnly);
    int readError = 0;
    QByteArray block(1 << 20, Qt::Uninitialized);
    while (copied) {
        const ssize_t got = ::read(source, block.data(), static_cast<size_t>(block.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            readError = errno;
            file.Fail(readError);
            copied = false;
        } else if (got == 0) {
            break;
        } else {
            copied = file.write(block.constData(), got) == got;
        }
    }
    ::close(source);
    copied = copied && file.Commit();
    if (!copied) {
        if (failure)
            *failure =
                    readError ? QStringLiteral("Cannot read %1: %2").arg(from, SystemText(readError)) : file.Failure();
        errno = file.Error();
    }
    return copied;
}

bool WholeFile::Move(const QString& from, const QString& to, QString* failure, Placing placing) {
    // The file appears with the mode it would have had if written there.
    mode_t mode = 0;
    if (OutputMode(to, placing, mode))
        ::chmod(QFile::encodeName(from).constData(), mode);
    const int error = RenameFile(from, to, placing);
    if (error == 0) {
        SyncFolderOf(to);
        return true;
    }
    if (error == EXDEV) {
        if (!Copy(from, to, failure, placing))
            return false; // errno holds the copy's cause
        ::unlink(QFile::encodeName(from).constData());
        return true;
    }
    if (failure)
        *failure = QStringLiteral("Cannot move %1 to %2: %3").arg(from, to, SystemText(error));
    errno = error;
    return false;
}

int WholeFile::Rename(const QString& from, const QString& to, Placing placing) {
    return RenameFile(from, to, placing);
}

void WholeFile::InjectFailure(Step step, int error) {
    g_failingError.store(error);
    g_failingStep.store(static_cast<int>(step));
}

void WholeFile::ClearInjectedFailure() {
    g_failingStep.store(kNoStep);
    g_failingError.store(0);
}
