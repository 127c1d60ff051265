#include "print/pdf/OutputFile.h"

#include "print/pdf/Error.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pdf {

namespace {

// Object texts are small; picture bytes larger than this go straight to the file.
constexpr int kBufferSize = 256 * 1024;

} // namespace

OutputFile::OutputFile(const QString& path) : m_path(path), m_file(path) {
    // Our own buffer stands in front of the file, so QFile keeps none.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw Error(QStringLiteral("Cannot create the PDF file %1: %2").arg(path, m_file.errorString()));
    m_buffer.reserve(kBufferSize);
}

OutputFile::~OutputFile() {
    m_file.close();
}

void OutputFile::Write(const char* data, qint64 size) {
    if (!m_file.isOpen())
        RaiseWriteError(QStringLiteral("the file is closed"));
    if (m_buffer.size() + size <= kBufferSize) {
        m_buffer.append(data, static_cast<int>(size));
        return;
    }
    Flush();
    if (size < kBufferSize) {
        m_buffer.append(data, static_cast<int>(size));
        return;
    }
    if (m_file.write(data, size) != size)
        RaiseWriteError(m_file.errorString());
    m_flushed += size;
}

void OutputFile::Flush() {
    if (m_buffer.isEmpty())
        return;
    if (m_file.write(m_buffer) != m_buffer.size())
        RaiseWriteError(m_file.errorString());
    m_flushed += m_buffer.size();
    m_buffer.resize(0); // keeps the reserved space
}

void OutputFile::Finish() {
    Flush();
    // The caller moves a finished file into place: its bytes must be on disk
    // before its name is, or a crash leaves an empty file under that name.
    if (::fsync(m_file.handle()) != 0)
        RaiseWriteError(QString::fromLocal8Bit(std::strerror(errno)));
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        RaiseWriteError(m_file.errorString());
}

void OutputFile::Discard() {
    m_buffer.resize(0);
    m_file.close();
    QFile::remove(m_path);
}

void OutputFile::RaiseWriteError(const QString& reason) const {
    throw Error(QStringLiteral("Writing the PDF file %1 failed: %2").arg(m_path, reason));
}

} // namespace pdf
