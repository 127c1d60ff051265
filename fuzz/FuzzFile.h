#pragma once
// The fuzzer's bytes as a file, for readers that read only files: one file
// of each name in a temporary folder of the process, rewritten for every
// input.
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

inline QString fuzzFile(const std::uint8_t* data, std::size_t size, const QString& name) {
    static const QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

// Bytes a target wrote, as a file beside the input for a reader of files.
inline QString writtenFile(const QByteArray& bytes, const QString& name) {
    return fuzzFile(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()), name);
}
