#pragma once
// JPEG streams for the codec's tests: made by hand where no encoder writes
// them, by libjpeg-turbo's own tools where one does, and read back by
// djpeg, a reader we did not write.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QStringList>
#include <QtEndian>

namespace fixtures {

inline QByteArray jpegSegment(uchar marker, const QByteArray& payload) {
    QByteArray segment(4, '\0');
    segment[0] = char(0xFF);
    segment[1] = char(marker);
    qToBigEndian<quint16>(quint16(payload.size() + 2), segment.data() + 2);
    return segment + payload;
}

// A mid-grey progressive picture of side x side pixels (a power of two
// from 8 to 32,768) in `scans` scans: its DC coefficients, a first scan of
// its AC band, then refinements of that band again and again. Every band
// is empty, so each AC scan is a few runs of end-of-band codes reaching over
// up to 16,384 blocks each, and costs a few bytes however many blocks it
// passes over.
inline QByteArray greyProgressiveJpeg(int side, int scans) {
    const qint64 blocks = qint64(side / 8) * (side / 8);
    int runBits = 0; // an end-of-band run of 2^runBits blocks, its extra bits all zero
    while (runBits < 14 && (qint64(2) << runBits) <= blocks)
        ++runBits;
    const QByteArray dcScanData(int((blocks + 7) / 8), '\0'); // one bit a block
    const QByteArray acScanData(int(((blocks >> runBits) * (1 + runBits) + 7) / 8), '\0');
    // Tables of one code of one bit: a DC difference of 0, an end-of-band run.
    const auto oneCode = [](uchar symbol) {
        return QByteArray(1, '\x01') + QByteArray(15, '\0') + QByteArray(1, char(symbol));
    };
    QByteArray frame("\x08\0\0\0\0\x01\x01\x11\x00", 9);
    qToBigEndian<quint16>(quint16(side), frame.data() + 1);
    qToBigEndian<quint16>(quint16(side), frame.data() + 3);
    QByteArray jpeg("\xFF\xD8", 2);
    jpeg += jpegSegment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\x01'));
    jpeg += jpegSegment(0xC2, frame);
    jpeg += jpegSegment(0xC4,
                        QByteArray(1, '\x00') + oneCode(0) + QByteArray(1, '\x10') + oneCode(uchar(runBits << 4)));
    jpeg += jpegSegment(0xDA, QByteArray("\x01\x01\x00\x00\x00\x00", 6)) + dcScanData;
    for (int i = 1; i < scans; ++i) {
        const char* refinement = i == 1 ? "\x01\x01\x00\x01\x3F\x01" : "\x01\x01\x00\x01\x3F\x10";
        jpeg += jpegSegment(0xDA, QByteArray(refinement, 6)) + acScanData;
    }
    return jpeg + QByteArray("\xFF\xD9", 2);
}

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
