#pragma once
// What printer output asks of the print system, in the driver's own terms:
// the settings of one sheet (SheetDevMode), what a queue offers
// (PrinterCapabilities) and a printer device context that starts documents
// and sheets and draws them (PrinterDC). Production is QPrinterInfo and
// QPrinter on the CUPS queue (print/ui installs it); tests install a table.
#include <QSize>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

struct PrinterDevMode;
class QPainter;

// The fields of a sheet's settings that are set.
enum SheetField : int {
    kFieldOrientation = 0x1,
    kFieldPaperSize = 0x2,
    kFieldPaperLength = 0x4,
    kFieldPaperWidth = 0x8,
    kFieldCopies = 0x100,
    kFieldPrintQuality = 0x400,
    kFieldFormName = 0x10000,
};

enum SheetOrientation : int {
    kPortrait = 1,
    kLandscape = 2,
};

// The first paper id of the sizes the print system names no standard id.
constexpr int kFirstCustomPaperId = 256;

// The settings of one sheet; lengths in tenths of a millimetre.
struct SheetDevMode {
    int fields = 0;
    int orientation = 0;
    int paperSize = 0; // paper id; 0 with a paper width and length
    int paperLength = 0;
    int paperWidth = 0;
    int copies = 1;
    int printQuality = 0; // dots per inch

    bool Has(int field) const { return (fields & field) != 0; }
    bool operator==(const SheetDevMode& o) const {
        return fields == o.fields && orientation == o.orientation && paperSize == o.paperSize &&
               paperLength == o.paperLength && paperWidth == o.paperWidth && copies == o.copies &&
               printQuality == o.printQuality;
    }
};

// What a queue offers: its papers (ids and sizes in the queue's order), its
// smallest and largest custom paper, whether the orientation can be chosen.
struct PrinterCapabilities {
    QVector<int> paperIds;
    QVector<QSize> paperSizes; // tenths of a millimetre
    QSize minExtent;           // width x length; -1 x -1 when the queue tells none
    QSize maxExtent;
    bool orientationField = true;
};

// A printer device context: one at a time on one queue, reset sheet by
// sheet. Document and sheet steps answer false on failure; LastError then
// gives the system error code (Win32 numbering) of the failure, and
// LastErrorText the print system's own words for it where it has them.
// A document that was sent but will not print yet (it waits in a stopped
// queue) ends well, with a warning that TakeWarning hands over once.
class PrinterDC {
public:
    virtual ~PrinterDC() = default;
    // Applies the settings for the sheets that follow.
    virtual bool Reset(const SheetDevMode& settings) = 0;
    // The paper of the current settings, in device units, and the device's
    // resolution.
    virtual int PhysicalWidth() = 0;
    virtual int PhysicalHeight() = 0;
    virtual int DpiX() = 0;
    virtual int DpiY() = 0;
    // outputFile empty: to the printer.
    virtual bool StartDoc(const QString& documentName, const QString& outputFile) = 0;
    // The next sheet is drawn turned by the fraction of a turn (0 or 0.75),
    // its paper turned with it; the sheet's own coordinates stay.
    virtual void SetTurn(double /*turn*/) {}
    virtual bool StartPage() = 0;
    // The painter of the open sheet, with 0, 0 at the paper's corner.
    virtual QPainter* Painter() = 0;
    virtual bool EndPage() = 0;
    virtual bool EndDoc() = 0;
    virtual bool AbortDoc() = 0;
    virtual int LastError() { return 0; }
    // Empty when the system gives no text of its own.
    virtual QString LastErrorText() { return QString(); }
    // The warning of the last document ended, once; empty when none.
    virtual QString TakeWarning() { return QString(); }
};

class PrinterSystem {
public:
    virtual ~PrinterSystem() = default;
    // None when the queue is unknown.
    virtual std::optional<PrinterCapabilities> GetCapabilities(const QString& printer) = 0;
    // Null when the queue cannot be opened.
    virtual std::unique_ptr<PrinterDC> CreateDC(const QString& printer, const SheetDevMode& settings) = 0;
};

// The print system in use; without one installed no queue can be opened.
std::shared_ptr<PrinterSystem> CurrentPrinterSystem();
void SetPrinterSystem(std::shared_ptr<PrinterSystem> system);

// The sheet settings a queue's stored driver settings give.
SheetDevMode SheetDevModeFrom(const PrinterDevMode& stored);

// "Print to file": asks for the output file (title, filter, default
// extension, initial folder); empty when cancelled. Replaceable; until a
// dialog is installed the answer is empty.
using PrintFileChooser = std::function<QString(const QString& title, const QString& filter, const QString& extension,
                                               const QString& folder)>;
PrintFileChooser SetPrintFileChooser(PrintFileChooser chooser);
QString ChoosePrintFile(const QString& title, const QString& filter, const QString& extension, const QString& folder);
