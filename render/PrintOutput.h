#pragma once
// What rendering asks of the print output: the output type and the colour
// profile of each type, the printer's and the bitmap-dump plug-in's names,
// where a page sits on the paper, mirroring, and the index line. The print
// output registers its implementation (the print settings) at start-up;
// until it does, a default answers the printer output with the profiles it
// is told, keeping nothing.
#include "render/colour/LutList.h"

#include <QString>

#include <memory>

enum PrintOutputType : int {
    kOutputPrinter = 0,
    kOutputPrintJobFile = 1,
    kOutputBitmapFiles = 2,
    kOutputBitmapDump = 3,
    kOutputPdf = 4,
};

// Where the index line goes and how it is aligned (0 to 2 each).
struct IndexLineSettings {
    int height = 12;  // points
    int gap = 50;     // percent of the line height
    int position = 0; // 0 anywhere, 1 right or left, 2 below or above
    int align = 0;    // 0 left, 1 right, 2 centred
    QString text;     // with "@" fields
};

class PrintOutput {
public:
    virtual ~PrintOutput() = default;

    virtual int GetOutputType() = 0;
    // The profile name of an output type; empty for a type without one.
    virtual QString GetIcmProfile(int outputType) = 0;
    // False when the name could not be stored (an output type without a
    // profile of its own, a profile that cannot be written).
    virtual bool SetIcmProfile(int outputType, const QString& name) = 0;
    // Of the current output type.
    QString GetIcmProfile() { return GetIcmProfile(GetOutputType()); }
    bool SetIcmProfile(const QString& name) { return SetIcmProfile(GetOutputType(), name); }

    virtual QString GetPrinterName() = 0;
    // The chosen bitmap-dump plug-in's registered name and ProgID.
    virtual QString GetDumpPluginName() = 0;
    virtual QString GetDumpPluginProgId() = 0;
    // The page's place on the paper, 1 to 9 (1 centred).
    virtual int GetAlign() = 0;
    virtual bool GetMirror() = 0;
    // Whether the print run draws the index line (set by the print dialog).
    virtual bool GetIndexLine() = 0;
    virtual void SetIndexLine(bool on) = 0;
    virtual IndexLineSettings GetIndexLineSettings() = 0;
    // The print settings' look-up tables, loaded and saved under the value
    // name kPrintLutListName.
    virtual LutList& GetLutList() = 0;
};

inline const QString kPrintLutListName = QStringLiteral("Print");

// The registered print output, else the default.
std::shared_ptr<PrintOutput> CurrentPrintOutput();
// Registers the print output (null goes back to the default).
void SetPrintOutput(std::shared_ptr<PrintOutput> output);
