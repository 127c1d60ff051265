// The printer back-ends' measure of a page against its paper before the
// job: each sheet set up on a paper context of its own, as the job would set
// it up, and compared with the paper the device then has.
#include "print/backends/PrintToPrinter.h"
#include "print/PrintSettings.h"

#include <algorithm>

namespace {

// The sheet against the paper the context sets up for it; none when it fits
// or the context gives no device.
std::optional<SheetOnPaper> Misfit(CPgContext& context, float width, float height, const SheetCuts& cuts) {
    PrinterDC* dc = context.SetupPage(width, height, 1, cuts);
    if (!dc || dc->DpiX() <= 0 || dc->DpiY() <= 0)
        return std::nullopt;
    const QSizeF sheet(width, height);
    const QSizeF paper(double(dc->PhysicalWidth()) / dc->DpiX(), double(dc->PhysicalHeight()) / dc->DpiY());
    if (!SheetOutgrowsPaper(sheet, paper, std::min(dc->DpiX(), dc->DpiY())))
        return std::nullopt;
    return SheetOnPaper{sheet, paper};
}

} // namespace

CPgContext* CPrintToPrinter::FitContext() {
    if (m_fitOpened)
        return m_fitPaper.get();
    m_fitOpened = true;
    // A queue the print system does not know is not opened here: the job
    // shows "Cannot open printer" once, when it begins.
    const QString printer = CPrint::Instance().GetPrinter().GetName();
    const std::shared_ptr<PrinterSystem> system = CurrentPrinterSystem();
    if (printer.isEmpty() || !system || !system->GetCapabilities(printer))
        return nullptr;
    std::unique_ptr<CPgContext> context = MakePaperContext(CPrint::Instance().PickBestSize);
    if (context->Open())
        m_fitPaper = std::move(context);
    return m_fitPaper.get();
}

std::optional<SheetOnPaper> CPrintToPrinter::FindPaperMisfit(PrintablePage* page) {
    if (!page || !page->GetPage() || m_paper)
        return std::nullopt;
    CPgContext* context = FitContext();
    if (!context)
        return std::nullopt;
    try {
        const pmvImage::MeasuredSize size = page->GetPageSize().ConvertUnits(pmvImage::UnitsInch);
        const auto w = static_cast<float>(size.width);
        const auto h = static_cast<float>(size.height);
        const CCutMarks marks = page->GetCutMarks();
        if (!CPrint::Instance().CutMarksOn || marks.IsEmpty())
            return context->Prepare(w, h, 0) ? Misfit(*context, w, h, SheetCuts()) : std::nullopt;
        const QVector<CutStrip> pieces = marks.Format(pmvImage::UnitsInch, w, h);
        if (!context->Prepare(w, h, CutModeOf(marks, pieces.size())))
            return std::nullopt;
        for (const CutStrip& piece : pieces) {
            const std::optional<SheetOnPaper> misfit = Misfit(*context, static_cast<float>(piece.frame.width),
                                                              static_cast<float>(piece.frame.height), CutsOf(piece));
            if (misfit)
                return misfit;
        }
    } catch (...) {
        // The page's output meets the same failure and reports it.
    }
    return std::nullopt;
}
