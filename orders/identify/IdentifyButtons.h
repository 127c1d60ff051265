#pragma once
// Which buttons of the identification dialog are enabled, from the
// selection alone.

struct IdentifySelection {
    int selectedRows = 0;
    bool hasCurrentRow = false;    // the dialog's current item row is not -1
    bool currentSuggested = false; // it carries a suggestion
    bool currentIdentified = false;
    bool foundHasCurrent = false;
    int rowCount = 0;
};

struct IdentifyButtons {
    bool confirm = false;
    bool unidentify = false;
    bool accept = false;
    bool createDeferVoid = false;
    bool nextPrevious = false;
    bool find = false; // the find pages and the found list
};

IdentifyButtons ComputeIdentifyButtons(const IdentifySelection& s);
