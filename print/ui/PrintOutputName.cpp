/*
 * Picks a display text by the output type in the settings.
 */
#include "print/ui/PrintOutputName.h"

#include "print/PrintSettings.h"

QString PrintOutputName(const CPrint& settings) {
    switch (settings.OutputType) {
    case kOutputPrintJobFile:
        return QStringLiteral("Brevamont Print Job file");
    case kOutputBitmapFiles:
        return QStringLiteral("Bitmap file");
    case kOutputBitmapDump: {
        const ComComponent& plugin = settings.GetDumpPlugin();
        return plugin.name.isEmpty() ? plugin.progId : plugin.name;
    }
    case kOutputPdf:
        return QStringLiteral("PDF file");
    // Besides the printer itself, a type without a case above ends here and shows the printer's
    // name.
    default:
        return settings.GetPrinter().GetName();
    }
}
