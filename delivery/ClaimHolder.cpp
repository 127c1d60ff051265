#include "delivery/ClaimHolder.h"

#include "platform/ProcessMark.h"

#include <QStringList>

namespace delivery {

namespace {

// The queue's ClaimHolder column.
constexpr int kHolderColumnSize = 255;
constexpr QChar kSeparator = QLatin1Char('/');

enum HolderPart { kHost, kMachine, kBoot, kPid, kStart, kClaimant, kHolderParts };

} // namespace

QString ClaimHolderOf(const QString& claimant) {
    const processes::ProcessMark& self = processes::ThisProcess();
    if (self.machine.isEmpty() || self.boot.isEmpty() || self.start.isEmpty() || claimant.isEmpty())
        return QString();
    const QString holder = QStringList{self.host,
                                       QString::fromLatin1(self.machine),
                                       QString::fromLatin1(self.boot),
                                       QString::number(self.pid),
                                       QString::fromLatin1(self.start),
                                       claimant}
                                   .join(kSeparator);
    return holder.size() <= kHolderColumnSize ? holder : QString();
}

bool ClaimHolderEnded(const QString& claimant, const QString& holder) {
    // The claimant is last and may hold the separator itself.
    const QStringList parts = holder.split(kSeparator);
    if (parts.size() < kHolderParts || claimant.isEmpty() || parts.mid(kClaimant).join(kSeparator) != claimant)
        return false;
    processes::ProcessMark process;
    process.host = parts.at(kHost);
    process.machine = parts.at(kMachine).toLatin1();
    process.boot = parts.at(kBoot).toLatin1();
    bool pidRead = false;
    process.pid = parts.at(kPid).toLongLong(&pidRead);
    process.start = parts.at(kStart).toLatin1();
    // Each part must be there: an empty one would leave the question to what
    // the others say alone.
    if (process.host.isEmpty() || process.machine.isEmpty() || process.boot.isEmpty() || !pidRead ||
        process.start.isEmpty())
        return false;
    return processes::StateOf(process) == processes::ProcessState::Ended;
}

} // namespace delivery
