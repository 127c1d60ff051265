#pragma once
// The folder of golden template files the tests read, and a file's bytes.
#include <QByteArray>
#include <QFile>
#include <QString>

inline const QString kTemplatesGolden = QStringLiteral(QUENVAR_TEMPLATES_GOLDEN);

// The file's bytes; none when it cannot be read.
inline QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
