#pragma once
// The window shown while the operator edits images in the external editor:
// "Editing image(s) ... when finished click on Continue" with the default
// button "Continue". The main window is disabled while it is up; the
// program's events keep running.
class QDialog;

// Returns when the operator clicks Continue or closes the window.
void RunEditWaitDialog();
// Installs RunEditWaitDialog as the edit batch's default wait.
void RegisterEditWaitDialog();

// The object name of the window, for tests that click it.
constexpr const char* kEditWaitDialogName = "EditWaitDialog";
