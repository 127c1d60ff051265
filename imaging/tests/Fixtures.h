#pragma once
// Small pictures and helpers shared by the imaging tests.
#include "imaging/bitmap/Dib.h"
#include "imaging/Error.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>

#include <ctime>

#include <gtest/gtest.h>

namespace fixtures {

// A 7 x 5 picture whose every pixel differs, so turns and mirrors show.
inline QImage colourPicture(int w = 7, int h = 5) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 30 + 5, y * 40 + 3, (x * 7 + y * 11) % 256));
    return image;
}

inline QImage alphaPicture(int w = 6, int h = 4) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 40, y * 60, 200, (x + y) * 30));
    return image;
}

inline QImage greyPicture(int w = 5, int h = 3) {
    QImage image(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.scanLine(y)[x] = static_cast<uchar>(x * 50 + y * 7);
    return image;
}

inline std::shared_ptr<pmvImage::Dib> dibOf(const QImage& image) {
    auto dib = pmvImage::Dib::make();
    dib->attachBitmap(image);
    return dib;
}

// Pixels compared as ARGB values (formats may differ).
inline bool samePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return false;
    const QImage ca = a.convertToFormat(QImage::Format_ARGB32);
    const QImage cb = b.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < ca.height(); ++y)
        for (int x = 0; x < ca.width(); ++x)
            if (ca.pixel(x, y) != cb.pixel(x, y))
                return false;
    return true;
}

struct ToolResult {
    int exitCode = -1;
    QString output;
};

inline ToolResult runTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    ToolResult result;
    if (!process.waitForFinished(30000))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

inline QString goldenPath(const QString& name) {
    return QStringLiteral(QUENVAR_SOURCE_DIR "/imaging/tests/golden/") + name;
}

// Set QUENVAR_REGENERATE_GOLDEN=1 to rewrite the golden files deliberately.
inline bool regenerateGolden() {
    return qEnvironmentVariableIntValue("QUENVAR_REGENERATE_GOLDEN") == 1;
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A field of /proc/self/status in bytes ("VmHWM", "VmRSS").
inline qint64 statusBytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// How much the resident size peaked above where it stood while `run` ran.
template <class F>
qint64 peakGrowth(F run) {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) // resets the peak
        return -1;
    clear.close();
    const qint64 before = statusBytes("VmRSS");
    run();
    return statusBytes("VmHWM") - before;
}

// The processor time the process spent while `run` ran, in seconds: what a
// load costs however busy the machine is.
template <class F>
double cpuSeconds(F run) {
    const std::clock_t start = std::clock();
    run();
    return double(std::clock() - start) / CLOCKS_PER_SEC;
}

// Whether a load was refused as damaged (E_FAIL) with a text that holds
// `says`.
inline ::testing::AssertionResult refusedSaying(const pmvImage::Status& status, const char* says) {
    if (status.hr() == E_FAIL && status.text().contains(QLatin1String(says)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not refused saying \"" << says << "\" but " << std::hex << status.hr()
                                         << ": " << status.text().toStdString();
}

// The code of the imaging error f throws; S_OK when it throws none.
template <class F>
HRESULT errorOf(F f) {
    try {
        f();
    } catch (const pmvImage::Error& e) {
        return e.hr();
    }
    return S_OK;
}

} // namespace fixtures
