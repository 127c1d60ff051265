#pragma once
// CPrint: the print settings, one object per process. Load fills it from the
// profile at start-up (section "Print" unless named), Save writes it back at
// exit; the dialogs change fields in between and the back-ends and the
// driver read them while a job runs. It is also the print output that
// rendering asks (render/PrintOutput.h).
#include "base/options/SharpenSettings.h"
#include "print/PrintablePage.h"
#include "print/PrinterSettings.h"
#include "render/colour/LutList.h"
#include "render/PluginComponents.h"
#include "render/PrintOutput.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

class CCutter;
class CInfoSource;
class QPainter;
class QRect;
class QWidget;

// What the print command prints.
enum PrintWhat : int {
    kPrintAll = 0,
    kPrintSelectedOrders = 2,
    kPrintSelectedPackages = 3,
    kPrintSpecificPages = 4,
};

// Order headers and item strips.
enum PrintHeaders : int {
    kWithHeaders = 0,
    kHeadersOnly = 1,
    kNoHeaders = 2,
};

// What names an output file.
enum FilenameUse : int {
    kNameByImageNumber = 0,
    kNameByImageTag = 1,
    kNameBySequence = 2,
    kNameByDescription = 3,
    kNameByTitle = 4,
};

// Printer output to files.
enum PrintToFile : int {
    kToPrinter = 0,
    kToOneFile = 1,
    kToFilePerPage = 2,
};

// The paper choice of printer output.
enum PickBestSize : int {
    kDriverDefaultSize = 0,
    kBestDefinedSize = 1,
    kCutToSize = 2,
};

// The print settings' values, as the dialogs and back-ends read and set
// them; a new record holds the defaults.
struct PrintSettingsValues {
    int OutputType = kOutputPrinter;
    QString IcmProfileWQD;
    QString IcmProfileBitmap;
    QString IcmProfilePDF;
    int PickBestSize = kDriverDefaultSize;
    bool UseCustomSizesOnly = false;
    bool SendSeparatePages = false;
    int Align = 1;
    bool CutMarksOn = true;
    int BitmapDPI = 300;
    int BitmapFormat = 10;
    int BitmapQuality = 2;
    int BitmapRotate = 0;
    int ToFile = kToPrinter;
    // Output folders of output types 0, 1, 2 and 4.
    QString FilenamePathPrinter;
    QString FilenamePathWQD;
    QString FilenamePathBitmap;
    QString FilenamePathPDF;
    bool ToFileRerender = false;
    bool ToFileCopies = false;
    QString FilenamePre;
    int FilenameUse = kNameBySequence;
    QString FilenamePost;
    QString FilenameExt = QStringLiteral("jpg");
    int FilenameNextNo = 1;
    bool Mirror = false;
    QString BackprintText = QStringLiteral("@page");
    QString LUT;
    SharpenSettings Sharpen{false, 3, 100};
    int What = kPrintAll;
    bool IgnoreUnmatched = false;
    bool UnprintedOnly = true;
    bool IncludeHeld = false;
    int Headers = kWithHeaders;
    int PrintDPI = -1;
    bool UseDraftsPacks = false;
    bool UseDraftsComposites = false;
    bool UseDraftsGroups = false;
    int BatchPrint = 0;
    int BatchPrintPreak = 0;
    int BatchCount = 20;
    int SetPrintPreak = 2;
    bool PrintCutter = false;
    int PDF_DPI = 300;
    bool PDF_References = true;
};

class CPrint : public PrintOutput, public PrintSettingsValues {
public:
    // The one instance, made on first use (safe from several threads).
    static CPrint& Instance();
    static std::shared_ptr<CPrint> Shared();

    CPrint();
    ~CPrint() override;
    CPrint(const CPrint&) = delete;
    CPrint& operator=(const CPrint&) = delete;

    void Load();
    // Writes the settings back and drops the cutter (which writes its own).
    void Save();
    // Writes the settings at once, the cutter kept: a run keeps the setup
    // the operator chose for it as it starts, so that a program killed
    // during the run starts the next with that setup rather than with the
    // one its last exit saved.
    void KeepSetup();
    // Keeps in the profile at once, that key alone (the rest waits for
    // Save), a number at least next for the next numbered output file: when
    // the profile holds a smaller one, a block of numbers from next on is
    // written ahead. A run killed later is followed by one that goes on
    // after the files it named.
    void KeepNextFileNumber(int next);

    QString GetOutputPath() const;
    // Whether the current output writes its files into the output path
    // (print job, bitmap and PDF files, and a printer's file per page),
    // where an empty path would mean the program's working folder.
    bool WritesIntoOutputPath() const;
    void SetOutputPath(const QString& path);
    // The profile of the current output type (PrintOutput's own forms):
    // GetIcmProfile() and SetIcmProfile(name).
    using PrintOutput::GetIcmProfile;
    using PrintOutput::SetIcmProfile;
    void SetPrinter(const CPrinterSettings& printer);
    const CPrinterSettings& GetPrinter() const { return m_printer; }
    void SetDumpPlugin(const ComComponent& plugin);
    const ComComponent& GetDumpPlugin() const { return m_dumpPlugin; }
    static QString GetDumpSection();
    int GetPrintDpi() const { return PrintDPI; }
    // Made on first use (the cutter's own code registers its maker); null
    // while none is registered.
    CCutter* GetCutter();

    // The index line's switch, never kept in the profile.
    bool IndexLine = false;

    // ---- PrintOutput --------------------------------------------------------
    int GetOutputType() override { return OutputType; }
    QString GetIcmProfile(int outputType) override;
    bool SetIcmProfile(int outputType, const QString& name) override;
    QString GetPrinterName() override { return m_printer.GetName(); }
    QString GetDumpPluginName() override { return m_dumpPlugin.name; }
    QString GetDumpPluginProgId() override { return m_dumpPlugin.progId; }
    int GetAlign() override { return Align; }
    bool GetMirror() override { return Mirror; }
    bool GetIndexLine() override { return IndexLine; }
    void SetIndexLine(bool on) override { IndexLine = on; }
    IndexLineSettings GetIndexLineSettings() override;
    LutList& GetLutList() override { return Luts; }

    LutList Luts;

private:
    QString* OutputPathOf(int outputType);

    CPrinterSettings m_printer;
    ComComponent m_dumpPlugin;
    std::unique_ptr<CCutter> m_cutter;
    QString m_printerProfile; // the printer's profile, as last read
    QString m_pluginProfile;  // the plug-in's text, as last read
};

// The cutter the print settings make on first use; the cutter's own code
// registers the maker. The back-ends talk to it per batch: Begin, per order
// BeginOrder, per page BeginPage .. EndPage, per piece WriteItemLine and
// DrawMarks, and End. The base answers as a cutter that does nothing.
class CCutter {
public:
    virtual ~CCutter() = default;
    virtual QString GetName() = 0;
    // Runs the cutter's setup dialog; false when it has none.
    virtual bool RunSetup(QWidget* /*parent*/) { return false; }
    // The width in inches of the barcode strip the back-ends leave free.
    virtual double GetMarkSize() { return 0.0; }
    // The barcode goes on the opposite edge.
    virtual bool IsOtherSide() { return false; }
    // The page that heads a batch on paper of that width (0: the cutter's
    // own); none when the cutter wants none. The cutter keeps it until the
    // next one or the end of the batch.
    virtual PrintablePagePtr MakeBatchHeaderPage(double /*paperWidth*/) { return nullptr; }
    // Item lines are named by output file names rather than page captions.
    virtual bool UsesFileNames() { return true; }
    virtual bool Begin(const QString& /*jobName*/, bool /*toMemory*/) { return true; }
    virtual bool End(bool ok) { return ok; }
    virtual bool BeginOrder(CInfoSource* /*order*/) { return true; }
    virtual bool BeginPage(const QString& /*caption*/, int /*pieces*/) { return true; }
    virtual void EndPage(bool /*ok*/) {}
    virtual bool WriteItemLine(const QString& /*name*/, double /*lengthInches*/, int /*copies*/) { return true; }
    // Draws the mark of the current piece beside the rectangle (device
    // pixels) of a target measured in inches; codes 6 left, 7 right, 8 above,
    // 9 below.
    virtual void DrawMarks(QPainter& /*painter*/, const QRect& /*rect*/, double /*targetWidth*/,
                           double /*targetHeight*/, int /*markCode*/) {}
    virtual bool IsToMemory() { return false; }
    // The cutter's description and the current order's lines, as print-job
    // files keep them.
    virtual QString GetInfoString() { return QString(); }
    virtual QString GetOrderLines() { return QString(); }
};
using CutterMaker = std::function<std::unique_ptr<CCutter>()>;
void SetCutterMaker(CutterMaker maker);

// The index line's settings (section "Index Line"), one record per process.
IndexLineSettings& TheIndexLineSettings();
// Position and Align outside 0 to 2 read as 0.
void LoadIndexLineSettings();
void SaveIndexLineSettings();
