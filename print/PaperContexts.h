#pragma once
// The paper of a printer job, sheet by sheet. A context holds the job's
// printer device context and a working copy of the printer's settings;
// before each sheet it sets the paper and orientation and resets the
// device. CDefaultPgContext keeps the queue's paper and turns it to the
// page; CPaperPickerPgContext takes the smallest defined paper that holds
// the sheet; CCustomSizerPgContext asks for a custom paper within the
// queue's limits. Sizes are inches, the driver's lengths tenths of a
// millimetre.
#include "print/backends/DriverEscapes.h"
#include "print/PrinterSettings.h"
#include "print/PrinterSystem.h"

#include <QVector>

#include <memory>
#include <optional>

// The cut positions of one sheet (inches from its first edge along the cut
// axis): direction 1 along the width, 2 along the height, 0 no cuts.
struct SheetCuts {
    int direction = 0;
    QVector<float> positions;
};

// System error codes the contexts record.
constexpr int kErrorInvalidData = 13;
constexpr int kErrorInvalidPrinterName = 1801;

class CPgContext {
public:
    CPgContext();
    virtual ~CPgContext();
    CPgContext(const CPgContext&) = delete;
    CPgContext& operator=(const CPgContext&) = delete;

    // Opens the print settings' printer; "Cannot open printer" is shown
    // when it cannot be opened.
    virtual bool Open();
    // Once per page before its sheets; mode 0 a whole page, 1 or 2 the
    // pieces of a cut page (by the axis of its marks).
    virtual bool Prepare(float width, float height, int cutMode) = 0;
    // Once per sheet: the device reset for it, or null on failure.
    virtual PrinterDC* SetupPage(float width, float height, int copies, const SheetCuts& cuts) = 0;

    PrinterDC* GetDC() const { return m_dc.get(); }
    // 0, or 0.75 when the sheet is turned against the printer's own
    // orientation (a cut-to-size driver's file is turned by it).
    double GetTurn() const { return m_turn; }
    const MakerDriver& Driver() const { return m_driver; }
    const SheetDevMode& DevMode() const { return m_devMode; }
    int GetDriverOrientation() const { return m_driverOrientation; }
    // The system error of the last failure.
    int LastError() const { return m_lastError; }

protected:
    // Copies and resolution of the sheet.
    void BeginSheet(int copies);
    bool Reset();
    // The turn of the default and picker contexts.
    void UpdateTurn();
    // Whether the maker's driver can cut a sheet in the direction (true
    // when it is not the maker's, cannot be asked or does not answer).
    bool IsCuttable(int direction) const;
    const QString& PrinterName() const { return m_printer.GetName(); }
    std::optional<PrinterCapabilities> Capabilities() const;

    CPrinterSettings m_printer;
    SheetDevMode m_devMode;
    int m_driverOrientation = 0;
    double m_turn = 0;
    int m_lastError = 0;
    std::shared_ptr<PrinterSystem> m_system;
    std::unique_ptr<PrinterDC> m_dc;
    MakerDriver m_driver;
};

class CDefaultPgContext : public CPgContext {
public:
    bool Prepare(float, float, int) override { return true; }
    PrinterDC* SetupPage(float width, float height, int copies, const SheetCuts& cuts) override;
    // The orientation to ask for a page (landscape or not): 0 keeps it.
    int GetTurnOrientation(bool pageIsLandscape);
};

struct PaperEntry {
    float width = 0; // inches
    float height = 0;
    int id = 0;
};

class CPaperPickerPgContext : public CPgContext {
public:
    bool Open() override;
    bool Prepare(float, float, int) override { return true; }
    PrinterDC* SetupPage(float width, float height, int copies, const SheetCuts& cuts) override;
    // Sets paper and orientation of the settings for the sheet; none when
    // no defined paper may be used (the driver keeps its own).
    std::optional<PaperEntry> ChoosePaper(float width, float height, SheetDevMode& settings, int direction);
    const QVector<PaperEntry>& Papers() const { return m_papers; }

private:
    QVector<PaperEntry> m_papers;
};

// The queue's custom paper limits.
struct PrinterExtents {
    int minWidth = 0; // tenths of a millimetre
    int minLength = 0;
    int maxWidth = 0;
    int maxLength = 0;
    float minWidthInches = 0;
    float minLengthInches = 0;
    float maxWidthInches = 0;
    float maxLengthInches = 0;
    bool wider = false; // the largest paper is wider than long
};

class CCustomSizerPgContext : public CPgContext {
public:
    bool Prepare(float width, float height, int cutMode) override;
    PrinterDC* SetupPage(float width, float height, int copies, const SheetCuts& cuts) override;

    PrinterExtents GetExtents() const;
    // Width and length in tenths of a millimetre, limited to 129 inches and
    // to the extents; true when nothing had to be limited.
    static bool ToDeviceSize(const PrinterExtents& extents, float width, float length, int& paperWidth,
                             int& paperLength);
    void FitCustomSize(float width, float height, SheetDevMode& settings, int direction);
    bool IsCutSupported(int direction) const { return IsCuttable(direction); }

    float FixedWidth() const { return m_fixedWidth; }
    float FixedLength() const { return m_fixedLength; }
    bool Swap() const { return m_swap; }

private:
    float m_fixedWidth = 0;
    float m_fixedLength = 0;
    bool m_swap = false;
};

// The context for the print settings' PickBestSize.
std::unique_ptr<CPgContext> MakePaperContext(int pickBestSize);
