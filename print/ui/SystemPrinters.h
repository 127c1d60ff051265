#pragma once
// The printers of the print system (CUPS queues through QPrinterInfo) as
// the printer settings look them up and printer output prints on them, the
// "Print to file" dialog and the printer back-ends; installed at start-up.
void InstallSystemPrinterLookup();
