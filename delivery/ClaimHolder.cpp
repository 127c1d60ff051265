#include "delivery/ClaimHolder.h"

#include "platform/ProcessMark.h"

namespace delivery {

namespace {

// The queue's ClaimHolder column.
constexpr int kHolderColumnSize = 255;
constexpr QChar kSeparator = QLatin1Char('/');
// Between the mark and the claimant of a claim held for a pending e-mail:
// a sixth part, so the mark never reads as one.
const QString kEmailPending = QStringLiteral("e-mail pending");

} // namespace

QString ClaimHolderOf(const QString& claimant, bool emailPending) {
    const QString mark = processes::MarkText(processes::ThisProcess());
    if (mark.isEmpty() || claimant.isEmpty())
        return QString();
    const QString holder = mark + kSeparator + (emailPending ? kEmailPending + kSeparator : QString()) + claimant;
    return holder.size() <= kHolderColumnSize ? holder : QString();
}

bool ClaimHolderEnded(const QString& claimant, const QString& holder) {
    // The mark's five parts come first; the claimant is last and may hold
    // the separator itself.
    if (claimant.isEmpty() || !holder.endsWith(kSeparator + claimant))
        return false;
    const std::optional<processes::ProcessMark> mark =
            processes::MarkOfText(holder.left(holder.size() - claimant.size() - 1));
    return mark && processes::StateOf(*mark) == processes::ProcessState::Ended;
}

} // namespace delivery
