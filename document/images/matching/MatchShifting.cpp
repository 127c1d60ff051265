// Shifting runs of matches one image along the match sequence (the images of
// type -2 in number order). Changes are batched and written by the flush.
// A shift that finds no free image for its last match is refused before
// anything changes.
#include "document/images/ImageEvents.h"
#include "document/images/matching/ImageMatching.h"

#include <stdexcept>
#include <utility>

namespace {

// Moves the matches of neighbouring images by one place, towards the end of the sequence (down) or
// its start (up). SequenceIndexOf turns an image id into a position, WalkBack or WalkForward may
// move it to the edge of the surrounding run, and ShiftRun does the exchange for both directions.
// The CanShift checks look at position and lock only, so ShiftRun can still refuse for want of a
// free image.
bool IsFree(const MatchInfo& match) {
    return !match.IsMatched();
}

} // namespace

// An empty id means the place after the last image, so the result can equal the sequence size. An
// id outside the sequence gives -1.
long long ImageMatching::SequenceIndexOf(const QString& imageId) {
    const IdList sequence = GetMatchImages();
    if (imageId.isEmpty())
        return sequence.size();
    return sequence.indexOf(imageId);
}

bool ImageMatching::ShiftDown(long long start, CarriedMatch carried) {
    return ShiftRun(start, +1, std::move(carried));
}

// The image at the boundary stays put: boundary 5 shifts from index 4 towards 0.
bool ImageMatching::ShiftUp(long long boundary, CarriedMatch carried) {
    return ShiftRun(boundary - 1, -1, std::move(carried));
}

// Puts carried into the first image and hands each displaced match on in the direction of step.
// With A, B, C, free, D and an empty carried, a shift from 0 by +1 stops at index 3 and leaves
// free, A, B, C, D. Both events fire even when the shift is refused.
bool ImageMatching::ShiftRun(long long first, int step, CarriedMatch carried) {
    FireEvents<MatchMovingEvent>();
    const IdList sequence = GetMatchImages();
    const long long length = sequence.size();
    const auto inside = [length](long long index) { return index >= 0 && index < length; };
    QStringList changed;
    bool done = false;
    if (inside(first)) {
        // Find the free image that takes the run's last match first.
        long long end = first;
        while (inside(end)) {
            const MatchInfo& match = MatchRecord(sequence[static_cast<int>(end)]);
            if (IsFree(match) || match.IsLockedMatch())
                break;
            end += step;
        }
        // The walk may also have stopped at a locked match or left the sequence; then nothing is
        // written.
        if (inside(end) && IsFree(MatchRecord(sequence[static_cast<int>(end)]))) {
            m_matchState.match.batching = true;
            try {
                for (long long i = first; i != end + step; i += step) {
                    const QString& imageId = sequence[static_cast<int>(i)];
                    // A copy whose old contents go into next before they are overwritten. Only
                    // kind, key and text travel; the flags stay with the image.
                    MatchInfo match = MatchRecord(imageId);
                    CarriedMatch next{match.Kind, match.ObjectKey, match.Miscellaneous};
                    match.Kind = carried.Kind;
                    match.ObjectKey = carried.ObjectKey;
                    match.Miscellaneous = carried.Miscellaneous;
                    SetMatchInfo(imageId, match);
                    changed.append(imageId);
                    carried = next;
                }
                done = true;
            } catch (...) {
            }
            // Placed after the catch so that batching is switched off when a write throws, too.
            m_matchState.match.batching = false;
        }
    }
    for (const QString& imageId : changed) {
        MatchChangedEvent event(imageId);
        FireEvent(event);
    }
    m_context.ScheduleFlush();
    FireEvents<MatchMovedEvent>();
    return done;
}

bool ImageMatching::CanShiftDownAt(long long index) {
    const IdList sequence = GetMatchImages();
    return index >= 0 && index < sequence.size() && !MatchRecord(sequence[static_cast<int>(index)]).IsLockedMatch();
}

bool ImageMatching::ShiftDownAt(long long index) {
    if (!CanShiftDownAt(index))
        return false;
    return ShiftDown(index, CarriedMatch{});
}

bool ImageMatching::ShiftUpBefore(long long index) {
    const IdList sequence = GetMatchImages();
    if (index == 0)
        return false;
    if (index < 0 || index > sequence.size())
        ThrowNoSuchPosition("match sequence", index, sequence.size());
    if (MatchRecord(sequence[static_cast<int>(index - 1)]).IsLockedMatch())
        return false;
    return ShiftUp(index, CarriedMatch{});
}

// Finds the start of the run that ends just before index, without looking at index itself. With A,
// free, B, C and index 4 the result is 2; if the image before index is free or locked, index comes
// back unchanged.
long long ImageMatching::WalkBack(long long index) {
    const IdList sequence = GetMatchImages();
    if (index < 0 || index > sequence.size())
        ThrowNoSuchPosition("match sequence", index, sequence.size());
    while (index > 0) {
        const MatchInfo& match = MatchRecord(sequence[static_cast<int>(index - 1)]);
        if (match.IsLockedMatch() || IsFree(match))
            break;
        --index;
    }
    return index;
}

// Unlike WalkBack, this tests the image at index first. The result is the position after the run,
// which may be the sequence size.
long long ImageMatching::WalkForward(long long index) {
    const IdList sequence = GetMatchImages();
    if (index < 0 || index > sequence.size())
        ThrowNoSuchPosition("match sequence", index, sequence.size());
    while (index != sequence.size()) {
        const MatchInfo& match = MatchRecord(sequence[static_cast<int>(index)]);
        if (match.IsLockedMatch() || IsFree(match))
            break;
        ++index;
    }
    return index;
}

bool ImageMatching::CanShiftMatchesUp(const QString& imageId) {
    const long long index = SequenceIndexOf(imageId);
    const IdList sequence = GetMatchImages();
    if (index == 0)
        return false;
    if (index < 0 || index > sequence.size())
        ThrowNoSuchPosition("match sequence", index, sequence.size());
    return !MatchRecord(sequence[static_cast<int>(index - 1)]).IsLockedMatch();
}

bool ImageMatching::CanShiftFollowingMatchesUp(const QString& imageId) {
    const long long end = WalkForward(SequenceIndexOf(imageId));
    const IdList sequence = GetMatchImages();
    // If the walk advanced, the image before end is already known to be unlocked, so the lock test
    // matters only when end is still the starting position.
    return end != 0 && !MatchRecord(sequence[static_cast<int>(end - 1)]).IsLockedMatch();
}

bool ImageMatching::CanShiftMatchesDown(const QString& imageId) {
    return CanShiftDownAt(SequenceIndexOf(imageId));
}

bool ImageMatching::CanShiftPrecedingMatchesDown(const QString& imageId) {
    return CanShiftDownAt(WalkBack(SequenceIndexOf(imageId)));
}

bool ImageMatching::ShiftMatchesUp(const QString& imageId) {
    return ShiftUpBefore(SequenceIndexOf(imageId));
}

bool ImageMatching::ShiftFollowingMatchesUp(const QString& imageId) {
    return ShiftUpBefore(WalkForward(SequenceIndexOf(imageId)));
}

bool ImageMatching::ShiftMatchesDown(const QString& imageId) {
    return ShiftDownAt(SequenceIndexOf(imageId));
}

bool ImageMatching::ShiftPrecedingMatchesDown(const QString& imageId) {
    return ShiftDownAt(WalkBack(SequenceIndexOf(imageId)));
}
