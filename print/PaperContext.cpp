// The paper context's opening, the sheet's common steps and the default
// context.
#include "base/errors/ErrorReport.h"
#include "print/PaperContexts.h"
#include "print/PrintSettings.h"

namespace {

const char kCannotOpenPrinter[] = "Cannot open printer";

} // namespace

// m_dc and m_system stay null until Open succeeds in setting them, and Reset and the SetupPage
// methods use m_dc unchecked, so a context must be opened before any sheet.
CPgContext::CPgContext() = default;
CPgContext::~CPgContext() = default;

std::optional<PrinterCapabilities> CPgContext::Capabilities() const {
    return m_system ? m_system->GetCapabilities(PrinterName()) : std::nullopt;
}

bool CPgContext::Open() {
    m_printer = CPrint::Instance().GetPrinter();
    // Settings that are not loaded yet are requested once; if there are still none, the context
    // starts from an empty SheetDevMode.
    if (!m_printer.GetDevMode())
        m_printer.RefreshDevMode(nullptr);
    m_devMode = m_printer.GetDevMode() ? SheetDevModeFrom(*m_printer.GetDevMode()) : SheetDevMode();
    // Taken before any sheet changes m_devMode.orientation, because UpdateTurn compares each sheet
    // with it. It is 0, and the turn then stays 0, unless the printer has the driver mark and its
    // settings name an orientation.
    m_driverOrientation = m_printer.HasZDriverMark() && m_devMode.Has(kFieldOrientation) ? m_devMode.orientation : 0;
    m_turn = 0;
    m_system = CurrentPrinterSystem();
    m_dc = m_system && !PrinterName().isEmpty() ? m_system->CreateDC(PrinterName(), m_devMode) : nullptr;
    if (!m_dc) {
        m_lastError = kErrorInvalidPrinterName;
        ErrorReporter::Report(
                {ErrorReporter::ApplicationTitle(), QString::fromLatin1(kCannotOpenPrinter), ReportIcon::Error});
        return false;
    }
    m_driver = MakerDriver(PrinterName());
    return true;
}

void CPgContext::BeginSheet(int copies) {
    m_devMode.fields |= kFieldCopies;
    m_devMode.copies = copies;
    const int dpi = CPrint::Instance().GetPrintDpi();
    // -1 leaves the resolution of the working copy as it is.
    if (dpi != -1)
        m_devMode.printQuality = dpi;
}

bool CPgContext::Reset() {
    if (m_dc->Reset(m_devMode))
        return true;
    m_lastError = m_dc->LastError();
    return false;
}

void CPgContext::UpdateTurn() {
    m_turn = 0;
    if (!m_devMode.Has(kFieldOrientation))
        return;
    // Portrait against landscape, either way round, gives 0.75; a driver orientation of 0 matches
    // neither case.
    if ((m_driverOrientation == kPortrait && m_devMode.orientation == kLandscape) ||
        (m_driverOrientation == kLandscape && m_devMode.orientation == kPortrait))
        m_turn = 0.75;
}

bool CPgContext::IsCuttable(int direction) const {
    if (direction != 1 && direction != 2)
        return true;
    if (!Capabilities())
        return true; // the driver cannot be asked
    // Only an answer of 0 for the direction refuses the cut.
    const std::optional<CutCapability> capability = m_driver.QueryCuts();
    return !capability || capability->ForDirection(direction) != 0;
}

int CDefaultPgContext::GetTurnOrientation(bool pageIsLandscape) {
    const bool deviceIsLandscape = m_dc->PhysicalWidth() > m_dc->PhysicalHeight();
    if (pageIsLandscape == deviceIsLandscape)
        return 0;
    const std::optional<PrinterCapabilities> capabilities = Capabilities();
    if (!capabilities || !capabilities->orientationField)
        return 0;
    // The current orientation gave the wrong shape, so the opposite one is asked for, whatever
    // shape this printer gives to portrait.
    if (m_devMode.Has(kFieldOrientation) && m_devMode.orientation == kPortrait)
        return kLandscape;
    if (m_devMode.Has(kFieldOrientation) && m_devMode.orientation == kLandscape)
        return kPortrait;
    // With no orientation set, the device's shape decides: a wide device facing a tall page is
    // asked for portrait.
    return deviceIsLandscape ? kPortrait : kLandscape;
}

PrinterDC* CDefaultPgContext::SetupPage(float width, float height, int copies, const SheetCuts&) {
    BeginSheet(copies);
    const bool landscape = width > height;
    int orientation = GetTurnOrientation(landscape);
    if (orientation != 0) {
        m_devMode.fields |= kFieldOrientation;
        m_devMode.orientation = orientation;
    }
    if (!Reset())
        return nullptr;
    // The reset device is measured again, since the first request may not have turned it. For a
    // tall page on a wide device without an orientation, portrait is tried first; if the device is
    // still wide, landscape follows. There is no third try.
    if (orientation != 0) {
        orientation = GetTurnOrientation(landscape);
        if (orientation != 0) {
            m_devMode.fields |= kFieldOrientation;
            m_devMode.orientation = orientation;
            if (!Reset())
                return nullptr;
        }
    }
    UpdateTurn();
    // The context keeps ownership of the device.
    return m_dc.get();
}

std::unique_ptr<CPgContext> MakePaperContext(int pickBestSize) {
    switch (pickBestSize) {
    case kCutToSize:
        return std::make_unique<CCustomSizerPgContext>();
    case kBestDefinedSize:
        return std::make_unique<CPaperPickerPgContext>();
    default:
        return std::make_unique<CDefaultPgContext>();
    }
}
