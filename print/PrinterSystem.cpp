/*
 * Translates a queue's stored driver settings into the settings of one sheet, and holds the print
 * system and the file chooser in use. One mutex guards both globals. Callers get their own shared
 * pointer to the system, so one that is replaced lives on while they use it.
 */
#include "print/PrinterSystem.h"

#include "print/PrinterSettings.h"

#include <QPageLayout>
#include <QPageSize>

#include <cmath>
#include <mutex>

namespace {

std::mutex g_printerSystemMutex;
std::shared_ptr<PrinterSystem> g_system;
PrintFileChooser g_chooser;

int TenthsOfMm(double mm) {
    // Rounds to the nearest tenth, so 215.9 mm gives 2159 even if the product falls just below it.
    return static_cast<int>(std::lround(mm * 10));
}

} // namespace

std::shared_ptr<PrinterSystem> CurrentPrinterSystem() {
    std::lock_guard<std::mutex> lock(g_printerSystemMutex);
    return g_system;
}

void SetPrinterSystem(std::shared_ptr<PrinterSystem> system) {
    std::lock_guard<std::mutex> lock(g_printerSystemMutex);
    g_system = std::move(system);
}

SheetDevMode SheetDevModeFrom(const PrinterDevMode& stored) {
    SheetDevMode sheet;
    sheet.fields = kFieldOrientation | kFieldCopies;
    sheet.orientation = stored.orientation == QPageLayout::Landscape ? kLandscape : kPortrait;
    sheet.copies = stored.copies > 0 ? stored.copies : 1;
    const QPageSize::PageSizeId id = static_cast<QPageSize::PageSizeId>(stored.pageSizeId);
    const int windowsId = id == QPageSize::Custom ? 0 : QPageSize::windowsId(id);
    // A standard paper goes by its id alone: A4 gives 9. A custom 610 x 914.4 mm paper has none
    // and gives width 6100 and length 9144. With neither, no paper field is set.
    if (windowsId > 0 && windowsId < kFirstCustomPaperId) {
        sheet.fields |= kFieldPaperSize;
        sheet.paperSize = windowsId;
    } else if (stored.pageWidthMm > 0 && stored.pageHeightMm > 0) {
        sheet.fields |= kFieldPaperWidth | kFieldPaperLength;
        sheet.paperWidth = TenthsOfMm(stored.pageWidthMm);
        sheet.paperLength = TenthsOfMm(stored.pageHeightMm);
    }
    if (stored.resolution > 0) {
        sheet.fields |= kFieldPrintQuality;
        sheet.printQuality = stored.resolution;
    }
    return sheet;
}

PrintFileChooser SetPrintFileChooser(PrintFileChooser chooser) {
    std::lock_guard<std::mutex> lock(g_printerSystemMutex);
    PrintFileChooser previous = std::move(g_chooser);
    g_chooser = std::move(chooser);
    return previous;
}

QString ChoosePrintFile(const QString& title, const QString& filter, const QString& extension, const QString& folder) {
    PrintFileChooser chooser;
    {
        std::lock_guard<std::mutex> lock(g_printerSystemMutex);
        chooser = g_chooser;
    }
    // Called outside the lock, so an open dialog does not block CurrentPrinterSystem, which takes
    // the same mutex.
    return chooser ? chooser(title, filter, extension, folder) : QString();
}
