/*
 * Turns what Qt reports about a named printer into the settings' queue record, and plugs that
 * lookup, the printer system, the file chooser and the printer output into the print code.
 */
#include "print/ui/SystemPrinters.h"

#include "print/backends/PrintToPrinter.h"
#include "print/PrinterSettings.h"
#include "print/ui/QueuePrinterSystem.h"

#include <QPageSize>
#include <QPrinterInfo>

namespace {

std::optional<PrinterQueueInfo> SystemPrinter(const QString& name) {
    if (name.isEmpty())
        return std::nullopt;
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return std::nullopt;
    PrinterQueueInfo queue;
    queue.name = info.printerName();
    queue.makeAndModel = info.makeAndModel();
    const QPageSize size = info.defaultPageSize();
    queue.defaults.pageSizeId = size.id();
    // The millimetres go along with the id because a custom size has no standard id to derive them
    // from.
    const QSizeF mm = size.size(QPageSize::Millimeter);
    queue.defaults.pageWidthMm = mm.width();
    queue.defaults.pageHeightMm = mm.height();
    queue.defaults.duplex = info.defaultDuplexMode();
    queue.defaults.colorMode = info.defaultColorMode();
    return queue;
}

} // namespace

void InstallSystemPrinterLookup() {
    SetPrinterLookup(&SystemPrinter);
    SetPrinterSystem(std::make_shared<QueuePrinterSystem>());
    SetPrintFileChooser(&ChoosePrintFileInDialog);
    RegisterPrinterOutput();
}
