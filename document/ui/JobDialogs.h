#pragma once
// Installs the document's own dialogs (draft size, the unreadable-picture
// prompt) as the default runners of its dialog requests, and the main
// window's title setter. The program calls it once at start-up; the
// connect, job selection and find dialogs come from the application shell.
void RegisterJobDialogs();
