/*
 * Decides whether a row shows and walks to the next one wanted; FindRow knows nothing of filters
 * and leaves that choice to its predicate.
 */
#include "orders/identify/IdentifyFilter.h"

#include "orders/identify/IdentifyRow.h"

bool PassesFilter(const IdentifyRow& row, const IdentifyFilter& filter) {
    const int state = row.state;
    const bool identified = state == IdentifyStatusIdentified;
    const bool voided = state == IdentifyStatusVoided;
    // Unidentified is tested by exclusion, so an unknown state such as 7 passes there, and a
    // deferred row passes under either of two flags.
    const bool statePasses = (filter.unidentified && !identified && !voided) ||
                             (filter.deferred && state == IdentifyStatusDeferred) || (filter.voided && voided) ||
                             (filter.identified && identified);
    return statePasses && (filter.onlyKind == 0 || row.SuppliedKind() == filter.onlyKind);
}

bool MatchesSearch(const QStringList& cellTexts, const QString& search) {
    for (const QString& text : cellTexts) {
        if (text.contains(search, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

int FindRow(int rowCount, int current, WalkDirection direction, const std::function<bool(int)>& accept) {
    const int step = direction == WalkDirection::Forward ? 1 : -1;
    // With 4 rows and no current one the walk starts at 0 or 3; forward from row 3 it starts at 4
    // and ends at once.
    int row = current < 0 ? (direction == WalkDirection::Forward ? 0 : rowCount - 1) : current + step;
    for (; row >= 0 && row < rowCount; row += step) {
        if (accept(row))
            return row;
    }
    return -1;
}
