#pragma once
// Installs the print dialog as the print commands' dialog (at start-up).
void InstallPrintDialogs();
