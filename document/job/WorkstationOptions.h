#pragma once
// The workstation options that the job back-end reads, from the profile
// section "Settings"; loaded at start-up and held program-wide.
struct WorkstationOptions {
    bool PrimaryIsFirst = false;    // new back-ends and jobs put the primary image first
    bool MonitorMismatched = false; // new back-ends and jobs watch for mismatched images
    bool FileOnNew = false;         // closing skips the back-end's permission question
    bool ResizeDraftOnly = false;   // shrink bitmaps with the draft resize
    bool UseMetricUnits = false;    // new sizes and cut marks in millimetres, else inches
    bool SolidARLines = false;      // aspect-ratio lines drawn solid, else dotted
    bool MatchTableSlide = false;   // matching a matched image slides the run after it down
    int OrdersFilter = 0;           // the order view (OrdersFilter in orders/OrderRecords.h)
};

// The options in force (defaults until loaded).
WorkstationOptions& GetWorkstationOptions();
// Reads them from the program's settings and hands ResizeDraftOnly to the
// bitmap routines.
void LoadWorkstationOptions();
// Writes the options the program changes itself (SolidARLines).
void SaveWorkstationOptions();
