#pragma once
// The print system of printer output on CUPS: a queue's papers and limits
// through QPrinterInfo (each size by its standard id when it has one from 1
// to 255, else an id from 256 in the queue's order), and a QPrinter in
// full-page mode as the printer device context, whose page size and
// orientation are set sheet by sheet. A sheet of several copies is repeated
// in its job (or file), each copy a page: the job's own copy count stays 1,
// as it would hold for every sheet. Printed to file, the PDF appears whole
// under its name when the document ends, or not at all: a failure to write
// it fails the document with the file's name and the system's cause.
#include "print/PrinterSystem.h"

class QueuePrinterSystem : public PrinterSystem {
public:
    std::optional<PrinterCapabilities> GetCapabilities(const QString& printer) override;
    std::unique_ptr<PrinterDC> CreateDC(const QString& printer, const SheetDevMode& settings) override;
};

// "Print to file" as a save dialog.
QString ChoosePrintFileInDialog(const QString& title, const QString& filter, const QString& extension,
                                const QString& folder);
