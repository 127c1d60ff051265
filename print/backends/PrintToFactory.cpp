/*
 * Turns the print settings into a back-end object. RegisterPrintTo fills a table of makers keyed
 * by class; CreatePrintTo asks ChoosePrintTo for the class and the flag, then runs the maker found
 * under that class. A maker has to be registered before the first CreatePrintTo that needs it, and
 * one mutex guards the table.
 */
#include "print/backends/PrintToFactory.h"

#include "print/PrintSettings.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_factoryMutex;
std::map<PrintToClass, PrintToMaker> g_makers;

} // namespace

PrintToChoice ChoosePrintTo(const CPrint& settings) {
    switch (settings.OutputType) {
    case kOutputPrintJobFile:
        return {PrintToClass::Script, false};
    case kOutputBitmapFiles:
        return {PrintToClass::Bitmap, false};
    case kOutputBitmapDump:
        return {PrintToClass::BmpDump, false};
    case kOutputPdf:
        return {PrintToClass::Pdf, false};
    default:
        break;
    }
    // The order of the tests decides: the driver mark is asked about before kToOneFile, so a
    // marked driver set to one file still gets PrinterIndividual.
    if (settings.ToFile == kToFilePerPage || settings.GetPrinter().HasZDriverMark())
        return {PrintToClass::PrinterIndividual, true};
    if (settings.ToFile == kToOneFile)
        return {PrintToClass::PrinterOne, true};
    if (settings.SendSeparatePages)
        return {PrintToClass::PrinterIndividual, false};
    return {PrintToClass::PrinterOne, false};
}

QString PrintToClassName(PrintToClass backEnd) {
    switch (backEnd) {
    case PrintToClass::PrinterOne:
        return QStringLiteral("CPrintToPrinterOne");
    case PrintToClass::PrinterIndividual:
        return QStringLiteral("CPrintToPrinterIndividual");
    case PrintToClass::Script:
        return QStringLiteral("CPrintToScript");
    case PrintToClass::Bitmap:
        return QStringLiteral("CPrintToBitmap");
    case PrintToClass::BmpDump:
        return QStringLiteral("CPrintToBmpDump");
    case PrintToClass::Pdf:
        return QStringLiteral("CPrintToPdf");
    }
    return QString();
}

void RegisterPrintTo(PrintToClass backEnd, PrintToMaker maker) {
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    if (maker)
        g_makers[backEnd] = std::move(maker);
    else
        g_makers.erase(backEnd);
}

std::unique_ptr<CPrintTo> CreatePrintTo(CTheDocument* document) {
    const PrintToChoice choice = ChoosePrintTo(CPrint::Instance());
    PrintToMaker maker;
    {
        // The maker is copied under the lock and run after its release, so a maker that itself
        // registers another does not lock the mutex twice.
        std::lock_guard<std::mutex> lock(g_factoryMutex);
        const auto found = g_makers.find(choice.backEnd);
        if (found != g_makers.end())
            maker = found->second;
    }
    return maker ? maker(document, choice.printToFile) : nullptr;
}
