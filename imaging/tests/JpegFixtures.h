#pragma once
// JPEG streams for the codec's tests, made by libjpeg-turbo's own tools and
// read back by djpeg, a reader we did not write.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QStringList>

namespace fixtures {

// What `program` writes to its standard output given `input`; empty when
// it fails.
inline QByteArray toolOutput(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

// The picture as a PPM file, for cjpeg.
inline QByteArray ppmOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "ppm").write(image.convertToFormat(QImage::Format_RGB32));
    return bytes;
}

// The pixels djpeg reads from a JPEG stream (grey or RGB).
inline QImage djpegPixels(const QByteArray& jpeg) {
    return QImage::fromData(toolOutput(QStringLiteral("djpeg"), {QStringLiteral("-pnm")}, jpeg));
}

} // namespace fixtures
