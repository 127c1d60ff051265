#pragma once
// CreatePrintTo: the back-end of the configured output type. Each concrete
// back-end registers its maker under its class; the factory decides the
// class and the print-to-file flag from the print settings.
#include "print/backends/PrintTo.h"

#include <QString>

#include <functional>
#include <memory>

class CPrint;
class CTheDocument;

enum class PrintToClass {
    PrinterOne,        // CPrintToPrinterOne: the pages in one spooler job
    PrinterIndividual, // CPrintToPrinterIndividual: one spooler job a page
    Script,            // CPrintToScript: a print-job file
    Bitmap,            // CPrintToBitmap: bitmap files
    BmpDump,           // CPrintToBmpDump: a printer plug-in
    Pdf,               // CPrintToPdf: PDF files
};

struct PrintToChoice {
    PrintToClass backEnd = PrintToClass::PrinterOne;
    bool printToFile = false;
};

// The class for the settings' output type; printer output goes to one file
// or a file per page by ToFile, and a cut-to-size driver ("(Z)") always
// takes one job, and one file, a page.
PrintToChoice ChoosePrintTo(const CPrint& settings);
// The class's name, for messages and tests.
QString PrintToClassName(PrintToClass backEnd);

using PrintToMaker = std::function<std::unique_ptr<CPrintTo>(CTheDocument* document, bool printToFile)>;
// Registers (or, with an empty maker, removes) the maker of a class.
void RegisterPrintTo(PrintToClass backEnd, PrintToMaker maker);

// The back-end the settings choose; null when its class has no maker.
std::unique_ptr<CPrintTo> CreatePrintTo(CTheDocument* document);
