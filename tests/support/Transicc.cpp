#include "tests/support/Transicc.h"

#include <QProcess>

#include <cmath>
#include <cstdlib>

namespace fixtures {

namespace {
constexpr int kChartColours = 256;
constexpr int kChartSide = 16;
constexpr int kTimeoutMs = 30000;
} // namespace

QRgb chartColour(int i) {
    return qRgb((i % kChartSide) * 17, (i / kChartSide) * 17, (i * 37 + 11) % 256);
}

std::vector<QRgb> chartColours() {
    std::vector<QRgb> colours;
    for (int i = 0; i < kChartColours; ++i)
        colours.push_back(chartColour(i));
    return colours;
}

std::vector<std::array<double, 3>> transicc(const QStringList& arguments, const std::vector<QRgb>& colours) {
    QProcess process;
    process.start(QStringLiteral("transicc"), arguments + QStringList{QStringLiteral("-n")});
    process.waitForStarted();
    for (QRgb c : colours)
        process.write(QStringLiteral("%1 %2 %3\n").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).toLatin1());
    process.closeWriteChannel();
    process.waitForFinished(kTimeoutMs);
    std::vector<std::array<double, 3>> out;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() == 3)
            out.push_back({parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble()});
    }
    return out;
}

bool withinLevels(QRgb ours, const std::array<double, 3>& theirs, int levels) {
    return std::abs(qRed(ours) - std::lround(theirs[0])) <= levels &&
           std::abs(qGreen(ours) - std::lround(theirs[1])) <= levels &&
           std::abs(qBlue(ours) - std::lround(theirs[2])) <= levels;
}

} // namespace fixtures
