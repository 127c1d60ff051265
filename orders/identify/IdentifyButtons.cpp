/*
 * Derives the button states from counts and flags; with two or more rows selected, confirm and
 * unidentify no longer look at the current row, and accept is off.
 */
#include "orders/identify/IdentifyButtons.h"

IdentifyButtons ComputeIdentifyButtons(const IdentifySelection& s) {
    IdentifyButtons b;
    b.confirm = s.selectedRows > 1 || (s.hasCurrentRow && s.currentSuggested);
    b.unidentify = s.selectedRows > 1 || (s.hasCurrentRow && s.currentIdentified);
    b.accept = s.selectedRows <= 1 && s.hasCurrentRow && s.foundHasCurrent;
    b.createDeferVoid = s.selectedRows >= 1;
    b.nextPrevious = s.rowCount > 0;
    b.find = s.selectedRows == 1;
    return b;
}
