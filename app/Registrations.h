#pragma once
// What the workstation plugs into the layers below it at start-up: the job
// database's dialogs, the Options sheet, the refresh warning window, the
// template catalogue and the controls that dialogs place by name. Start-up
// and the app's tests call it, so both run the program's real parts.
void RegisterWorkstationParts();

// Reads the options (GetOptions), the colour-management settings, the print
// settings with the index line and the new-template sizes from the program's
// settings, once at start-up, after the organisation and application names
// are set.
void LoadStartupOptions();

// Writes back what the program keeps for the next start (the new-template
// sizes, the options, the colour-management settings, the print settings
// with their LUT list and the index line), once as it ends, and empties the
// template catalogues.
void SaveShutdownSettings();
