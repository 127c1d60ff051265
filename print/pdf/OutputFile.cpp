#include "print/pdf/OutputFile.h"

#include "print/pdf/Error.h"

#include <QFile>

namespace pdf {

namespace {

// Object texts are small; picture bytes larger than this go straight to the file.
constexpr int kBufferSize = 256 * 1024;

} // namespace

OutputFile::OutputFile(const QString& path) : m_path(path), m_file(path) {
    if (!m_file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Cannot create the PDF file %1: %2").arg(path, m_file.errorString()));
    m_buffer.reserve(kBufferSize);
}

OutputFile::~OutputFile() = default;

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
    // The bytes reach the disk before the name does (see WholeFile).
    if (!m_file.Commit())
        RaiseWriteError(m_file.errorString());
}

void OutputFile::Discard() {
    m_buffer.resize(0);
    m_file.Cancel();
    QFile::remove(m_path);
}

void OutputFile::RaiseWriteError(const QString& reason) const {
    throw Error(QStringLiteral("Writing the PDF file %1 failed: %2").arg(m_path, reason));
}

} // namespace pdf
