#pragma once
// The pixel size of a picture file as its header gives it (no decoding,
// stored orientation: no EXIF turn), kept per file and read again when the
// file's modification time or length changed.
#include <QDateTime>
#include <QHash>
#include <QSize>
#include <QString>

class HeaderSizes {
public:
    // Invalid when the header cannot tell (missing file, unknown format).
    QSize FileSize(const QString& file);

private:
    struct Entry {
        QDateTime modified;
        qint64 length = -1;
        QSize size;
    };
    QHash<QString, Entry> m_files;
};

// The size in the header of encoded picture bytes; invalid when it cannot
// tell.
QSize HeaderSizeOfBytes(const QByteArray& bytes);
