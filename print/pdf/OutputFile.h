#pragma once
// The byte stream a PDF document is written to: a new file, written from
// front to back through a buffer of its own, that appears under its name
// only when finished whole (see WholeFile). Every failure raises, so a file
// is never taken for complete when a write was lost.
#include "platform/WholeFile.h"

#include <QByteArray>
#include <QString>

namespace pdf {

class OutputFile {
public:
    // Creates the file, replacing one of that name. Raises when it cannot.
    explicit OutputFile(const QString& path);
    // Drops an unfinished file, without raising; Finish or Discard first.
    ~OutputFile();

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(const char* data, qint64 size);
    void Write(const QByteArray& bytes) { Write(bytes.constData(), bytes.size()); }
    // The number of bytes written so far: the position of the next byte.
    qint64 Position() const { return m_flushed + m_buffer.size(); }

    // Writes out what is buffered, makes it durable and closes the file.
    void Finish();
    // Closes the file and deletes it; never raises.
    void Discard();

    const QString& Path() const { return m_path; }

private:
    void Flush();
    [[noreturn]] void RaiseWriteError(const QString& reason) const;

    QString m_path;
    WholeFile m_file;
    QByteArray m_buffer;
    qint64 m_flushed = 0;
};

} // namespace pdf
