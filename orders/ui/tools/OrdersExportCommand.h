#pragma once
// The Export orders command of the Orders screen: a save-file dialog with
// the delimiter choice ("Comma" or "Semicolon"), then the orders export file
// of the engine's tree. The folder and the delimiter are remembered in the
// options "Orders Export Path" and "Orders Export Semicolon". Failures are
// shown in an error box: the file that cannot be written with its path and
// reason, the job that cannot be opened with the item's key.
#include <QString>

class CQuenvar;
class QWidget;

// The whole command; enabled only while the engine's tree holds items.
void RunOrdersExport(CQuenvar& engine, QWidget* parent);

// After the dialog: ".txt" appended to a name without extension, the folder
// created and remembered with the delimiter, the file written. True when the
// whole file was written.
bool ExportOrdersTo(CQuenvar& engine, const QString& chosenPath, bool semicolon);
