#pragma once
// The print command of the job document: shows the print dialog, makes the
// back-end, waits for the production engine, walks its orders, items and
// components (with order headers and item strips where the engine's options
// ask for them), hands every page to the back-end, and marks what was
// printed: output written as files of each page marks a component as soon
// as its files are whole (a failed run then keeps exactly those, and its
// message says how many), output as one job marks at the run's end. An
// aborted run asks whether to mark its pages only where they may have left
// the program (a printer's job); a file deleted with the abort marks
// nothing, and the message says so. The background-printing timer runs it
// without the dialog.
class CTheDocument;

// One run; false when it printed nothing or failed. A run with the dialog
// that finds nothing to print says so ("There is nothing to print."). A
// run whose pages are larger than the paper their printer gives them asks
// once, before any job starts, whether to print them so (PaperFitWarning.h);
// declined, it prints nothing and marks nothing. Without the dialog (the
// background timer's run) a page is asked about once while the program
// runs: the pages declined then wait in the later runs, and the rest print.
// Whatever ends it, the engine is released, the main window enabled and the
// queue view turned on again; an exception is passed on after that.
bool PrintDocument(CTheDocument& document, bool showDialog);

// "&Print": nothing while background printing runs; otherwise a run with
// the dialog whose errors are shown.
void OnPrintCommand(CTheDocument& document);
// "&Background printing": stops background printing, shows the dialog in
// background mode, and starts it again when the operator confirms.
void OnBackgroundPrintingCommand(CTheDocument& document);
// The background-printing timer's run.
void OnBackgroundPrintingTick(CTheDocument& document);

// Whether the print commands can run (an engine is registered).
bool CanPrint();
