#pragma once
// Installs the job database's built-in dialogs (connect form, job selection
// and find forms, draft size) as the default runners of the document's
// dialog requests, and the main window's title setter. The program calls it once at start-up.
void RegisterJobDialogs();
