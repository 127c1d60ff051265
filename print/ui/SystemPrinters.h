#pragma once
// The printers of the print system (CUPS queues through QPrinterInfo) as
// the printer settings look them up; installed at start-up.
void InstallSystemPrinterLookup();
