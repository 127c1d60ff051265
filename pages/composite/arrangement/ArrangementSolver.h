#pragma once
// The search for the largest portrait cell at which all portraits of an
// arrangement fit into its holders, every holder using the same cell, each
// group's portraits in the holders reserved for it, and the board, obstacle,
// overlap and head and feet row rules kept. Every holder in turn leads: its
// grid grows finer until the other holders, fitted with its cell, hold all
// portraits; a later lead wins only with a strictly larger cell at its first
// fit. The portraits are then shared out and each holder emits its frames.
#include "pages/composite/arrangement/ArrangementRecords.h"

#include <QString>

#include <functional>

// The failure when no cell size lets every portrait in.
extern const char* const kNoCellSizeMessage;

struct SolveOutcome {
    bool ok = false;
    QString message; // empty on success and after a stop
};

// Polled between steps; true ends the search as stopped.
using StopPoll = std::function<bool()>;

// Writes one result per holder into results on success; after a stop the
// results may be partly written.
SolveOutcome SolveArrangement(const ArrangementInput& input, const StopPoll& stopRequested,
                              ArrangementResults& results);
