#pragma once
// The free cells of a solved holder as rows of runs, and their reduction to
// exactly the number of portraits the holder receives. A run shrinks and
// grows about its centre, so rows that are not full stay centred.
#include <vector>

struct ArrangementRun {
    double centre = 0; // in cell widths from the grid's left edge
    int length = 0;    // places
    int initial = 0;   // length when built
    int spare = 0;     // a second working count, initially the length
};

struct ArrangementRow {
    std::vector<ArrangementRun> runs; // left to right
    bool hasGap = false;              // the row has blocked cells

    int Places() const;
};

struct ArrangementGrid {
    int cols = 0;
    int total = 0;                       // places in all rows
    std::vector<ArrangementRow> rowList; // top row first
    bool changed = false;                // some run has reached length 0

    int Rows() const { return static_cast<int>(rowList.size()); }
};

// Rows of runs from a row-major mask of rows x cols (non-zero = free).
ArrangementGrid BuildArrangementGrid(const std::vector<unsigned char>& mask, int rows, int cols);

// How far a row's content reaches right and left of the grid's centre, in
// cell widths. An end run of a broken row counts from its inner edge.
double RightMargin(const ArrangementRow& row, int cols);
double LeftMargin(const ArrangementRow& row, int cols);

struct PlacementRules {
    int flags = 0; // the arrangement's flags word (row type and removal order)
    int placeHead = 0;
    int placeFeet = 0;
    bool grouped = false; // the holder receives a group's portraits
};

// Reduces (or, for staggered and stepped rows, first reshapes) the grid to
// exactly k places; rows left without places and gaps are removed. Answers
// the largest length-to-initial ratio of the runs, 0 when no row remains.
double ReduceArrangementGrid(ArrangementGrid& grid, int k, const PlacementRules& rules);
