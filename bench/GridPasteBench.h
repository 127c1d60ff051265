#pragma once
// The paste benchmark of bench_grid (GridPasteBench.cpp).

// Makes the grid and the text, pastes once and checks that the grid holds
// the same cell texts as the bound's split; false (with a message) when not.
bool PreparePasteBench();
// Deletes the grid before the application goes.
void ReleasePasteBench();
