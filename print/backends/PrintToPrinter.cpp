/*
 * Draws pages, or the pieces of cut pages, on the sheets of a paper context's printer device.
 * BeginJob opens that context and EndJob releases it, so the page output in between depends on
 * both. OutputPage picks whole page or pieces, and each sheet is then set up, started, given its
 * cut positions and backprint text, drawn and ended. The two derived classes differ in where they
 * start and end the device document: around the whole run, or around each page or piece. Failures
 * are recorded where they are noticed and travel up as false. File output is written under a
 * passing name and gets its own name only after the device has finished the document.
 */
#include "print/backends/PrintToPrinter.h"

#include "base/errors/ErrorReport.h"
#include "base/PathUtils.h"
#include "document/TheDocument.h"
#include "imaging/drawing/RenderTarget.h"
#include "pages/Page.h"
#include "pages/PageRendering.h"
#include "print/PrintAbort.h"
#include "print/PrintProgress.h"
#include "print/PrintSettings.h"
#include "print/backends/PrintToFactory.h"
#include "print/PumpMessages.h"
#include "render/RenderDevices.h"

#include <QFileInfo>
#include <QMutex>

namespace {

constexpr double kMicrometresPerInch = 25400.0;
// Stands in for a failure that comes with code 0: HRESULT_FROM_WIN32(0) is S_OK, which would
// record the failure as a success.
constexpr int kErrorGenFailure = 31;

// Guards g_lastPrintToFile, which OpenDocument writes and LastPrintToFilePath copies out while
// holding the lock.
QMutex g_fileMutex;
QString g_lastPrintToFile;

pmvImage::MeasuredSize InchSize(double width, double height) {
    pmvImage::MeasuredSize size;
    size.units = pmvImage::UnitsInch;
    size.width = width;
    size.height = height;
    return size;
}

// The free space before a piece along the cut axis, by the print settings'
// placement codes: the cuts land where the piece is drawn.
double CutOffset(int align, int direction, double paperWidth, double paperHeight, double width, double height) {
    // The space left over is shared out by alignment. A 10 inch wide piece on 12 inch paper has 2
    // inches free: centred codes give an offset of 1, right-hand codes 2, and the others 0.
    const double freeWidth = paperWidth - width;
    const double freeHeight = paperHeight - height;
    // Direction 1 measures cuts across the width and direction 2 down the height, so the same code
    // can count as centred on one axis and as an edge on the other: 7 is right for the width and
    // centred for the height.
    if (direction == 1) {
        switch (align) {
        case 1: // centred
        case 8: // top centred
        case 9: // bottom centred
            return freeWidth / 2;
        case 4: // top right
        case 5: // bottom right
        case 7: // right centred
            return freeWidth;
        default:
            return 0;
        }
    }
    if (direction == 2) {
        switch (align) {
        case 1:
        case 6: // left centred
        case 7: // right centred
            return freeHeight / 2;
        case 3: // bottom left
        case 5: // bottom right
        case 9: // bottom centred
            return freeHeight;
        default:
            return 0;
        }
    }
    return 0;
}

} // namespace

// The piece count is tested first: marks that leave a single piece give mode 0 whatever their
// axis, while three pieces give 1 or 2.
int CutModeOf(const CCutMarks& marks, int pieces) {
    return pieces == 1 ? 0 : marks.alongHorizontal ? 1 : 2;
}

SheetCuts CutsOf(const CutStrip& piece) {
    SheetCuts cuts;
    cuts.positions = piece.softPositions;
    // Direction and positions stay in step: a piece without soft positions gets direction 0, which
    // PrintPieceSheet takes as the order to clear the driver's cut positions.
    cuts.direction = cuts.positions.isEmpty() ? 0 : piece.direction;
    return cuts;
}

QString LastPrintToFilePath() {
    QMutexLocker lock(&g_fileMutex);
    return g_lastPrintToFile;
}

CPrintToPrinter::CPrintToPrinter(CTheDocument* document, bool printToFile)
    : CPrintTo(document), m_toFile(printToFile) {}

CPrintToPrinter::~CPrintToPrinter() = default;

bool CPrintToPrinter::SetSystemError(int code) {
    return SetError(HRESULT_FROM_WIN32(code != 0 ? code : kErrorGenFailure), false);
}

// Gathers the most specific account of a device failure: the device's own code replaces the paper
// context's when it is not zero, and the device's text, if there is one, is recorded with it.
// Without a text only the code is recorded. A missing paper context or device is allowed for.
bool CPrintToPrinter::SetDeviceError() {
    int code = m_paper ? m_paper->LastError() : 0;
    PrinterDC* dc = m_paper ? m_paper->GetDC() : nullptr;
    if (dc && dc->LastError() != 0)
        code = dc->LastError();
    QString text = dc ? dc->LastErrorText() : QString();
    // The empty check matters because QString::replace with an empty search string would insert
    // the shown name between all the characters of the message.
    if (!m_writtenFile.isEmpty())
        text.replace(m_writtenFile, m_shownFile);
    if (!text.isEmpty())
        return SetError(HRESULT_FROM_WIN32(code != 0 ? code : kErrorGenFailure), text, false);
    return SetSystemError(code);
}

// Needs an open paper context, which the callers have checked or used already. The warning is
// collected only after EndDoc succeeds; a failed end is reported as an error instead.
bool CPrintToPrinter::EndDeviceDocument() {
    PrinterDC* dc = m_paper->GetDC();
    if (!dc->EndDoc())
        return SetDeviceError();
    SetWarning(dc->TakeWarning());
    return true;
}

bool CPrintToPrinter::BeginJob(const QString&) {
    m_fitPaper.reset(); // the job's own context takes the printer
    m_paper = MakePaperContext(CPrint::Instance().PickBestSize);
    if (m_paper->Open())
        return true;
    // The code has to be read before the reset destroys the context that holds it. With m_paper
    // null afterwards, OutputPage refuses pages instead of using a printer that did not open.
    const int code = m_paper->LastError();
    m_paper.reset();
    return SetSystemError(code);
}

// Destroys the context whatever the result was. From here PaperContext() is null and OutputPage
// fails with E_UNEXPECTED until BeginJob succeeds again.
bool CPrintToPrinter::EndJob(bool) {
    m_paper.reset();
    return true;
}

bool CPrintToPrinter::OutputPage(PrintProgress* context, PrintablePage* page, int*, bool, int copies, int position) {
    if (!page || !page->GetPage() || !m_paper)
        return SetError(E_UNEXPECTED, false);
    const CCutMarks marks = page->GetCutMarks();
    // Both conditions are needed to cut: with the setting off, a page that has marks is still
    // printed whole.
    if (CPrint::Instance().CutMarksOn && !marks.IsEmpty())
        return PrintPieces(context, page, copies, position, marks);
    return PrintWhole(context, page, copies, position);
}

// Sets up the paper first, because SetupPage supplies the device that the turn and StartPage are
// applied to. The sizes are in inches. Once this succeeds the caller has a started page, which
// DrawAndEndSheet ends.
PrinterDC* CPrintToPrinter::StartSheet(float width, float height, int copies, const SheetCuts& cuts) {
    PrinterDC* dc = m_paper->SetupPage(width, height, copies, cuts);
    if (!dc) {
        SetDeviceError();
        return nullptr;
    }
    // The turn is set for each sheet, with an explicit 0 when it does not apply, so no sheet
    // depends on what the device was told before.
    dc->SetTurn(TurnsFiles() && m_toFile ? m_paper->GetTurn() : 0);
    if (!dc->StartPage()) {
        SetDeviceError();
        return nullptr;
    }
    return dc;
}

bool CPrintToPrinter::PrintWholePage(PrintablePage* page, int copies) {
    const pmvImage::MeasuredSize size = page->GetPageSize().ConvertUnits(pmvImage::UnitsInch);
    const auto w = static_cast<float>(size.width);
    const auto h = static_cast<float>(size.height);
    if (!m_paper->Prepare(w, h, 0))
        return false;
    PrinterDC* dc = StartSheet(w, h, copies, SheetCuts());
    if (!dc)
        return false;
    // The driver may still hold the positions of an earlier cut page, and a whole page must not be
    // cut at them.
    ClearCutPositions();
    SendBackprintText(GetBackprintText(page));
    return DrawAndEndSheet(*dc, page, nullptr);
}

bool CPrintToPrinter::PrintPieces(PrintProgress* context, PrintablePage* page, int copies, int position,
                                  const CCutMarks& marks) {
    const pmvImage::MeasuredSize size = page->GetPageSize().ConvertUnits(pmvImage::UnitsInch);
    const auto w = static_cast<float>(size.width);
    const auto h = static_cast<float>(size.height);
    const QVector<CutStrip> pieces = marks.Format(pmvImage::UnitsInch, w, h);
    // The paper context is prepared once with the size of the full page and the cut mode; the
    // sheets are then set up one by one with the sizes of their pieces.
    if (!m_paper->Prepare(w, h, CutModeOf(marks, pieces.size())))
        return false;
    // The first piece that fails ends the page. Pieces before it have already been handed to the
    // device, and with one job per piece their jobs are already closed.
    for (int i = 0; i < pieces.size(); ++i)
        if (!PrintPiece(context, page, copies, position, i, pieces[i], CutsOf(pieces[i])))
            return false;
    return true;
}

bool CPrintToPrinter::PrintPieceSheet(PrintablePage* page, const CutStrip& piece, int copies, const SheetCuts& cuts) {
    const pmvImage::TPmvFrame frame = piece.frame;
    const auto w = static_cast<float>(frame.width);
    const auto h = static_cast<float>(frame.height);
    PrinterDC* dc = StartSheet(w, h, copies, cuts);
    if (!dc)
        return false;
    // The paper size comes from the device after set-up, not from the piece, because the free
    // space around the piece decides where the cuts fall.
    const double paperWidth = static_cast<float>(double(dc->PhysicalWidth()) / dc->DpiX());
    const double paperHeight = static_cast<float>(double(dc->PhysicalHeight()) / dc->DpiY());
    if (cuts.direction == 0) {
        ClearCutPositions();
    } else if (m_paper->Driver().IsMakers()) {
        const std::optional<CutCapability> capability = m_paper->Driver().QueryCuts();
        // The driver's limit depends on the cut direction, so the count is compared with the
        // capability for this sheet's direction.
        if (capability && cuts.positions.size() <= capability->ForDirection(cuts.direction)) {
            const double offset = CutOffset(CPrint::Instance().Align, cuts.direction, paperWidth, paperHeight, w, h);
            QVector<quint32> micrometres;
            // Positions are relative to the piece and the driver needs them relative to the paper.
            // A cut at 4 inches in an 8 inch piece centred on 10 inch paper lies at 4 + 1 = 5
            // inches, sent as 127000. Adding 0.5 makes the cast round to the nearest micrometre
            // instead of cutting off the fraction.
            for (float position : cuts.positions)
                micrometres.append(static_cast<quint32>((position + offset) * kMicrometresPerInch + 0.5));
            m_paper->Driver().SendCutPositions(cuts.direction, micrometres);
        } else if (capability) {
            // Too many cuts for the driver: the sheet is left uncut rather
            // than cut at the previous sheet's places.
            m_paper->Driver().SendCutPositions(0, {});
        }
    }
    SendBackprintText(GetBackprintText(page));
    return DrawAndEndSheet(*dc, page, &piece);
}

bool CPrintToPrinter::DrawAndEndSheet(PrinterDC& dc, PrintablePage* page, const CutStrip* piece) {
    const int physicalWidth = dc.PhysicalWidth();
    const int physicalHeight = dc.PhysicalHeight();
    // The target is the whole physical sheet in device pixels and the paper is the same area in
    // inches: 4800 pixels at 600 dpi make 8 inches. The two must describe the same sheet for the
    // drawing to keep its scale.
    const pmvImage::Rect target{0, 0, physicalWidth, physicalHeight};
    const pmvImage::MeasuredSize paper = InchSize(static_cast<float>(double(physicalWidth) / dc.DpiX()),
                                                  static_cast<float>(double(physicalHeight) / dc.DpiY()));
    const CPrint& settings = CPrint::Instance();
    bool rendered = true;
    // Exceptions stop here so that EndPage still runs and the started page is not left open. The
    // render target and device also go out of scope inside this block, before the page ends.
    try {
        QPainter* painter = dc.Painter();
        if (!painter)
            throw std::runtime_error("The printer gave no sheet to draw on");
        pmvImage::RenderTarget renderTarget(*painter);
        ThePrinterDevice device(renderTarget, settings.Align);
        if (piece)
            RenderPageToDC(device, target, *page->GetPage(), paper, piece->frame, settings.Mirror);
        else
            RenderPageToBitmapDC(device, target, *page->GetPage(), paper, settings.Mirror, nullptr);
    } catch (...) {
        // Has to be called inside the handler, while the exception is still the current one.
        SetCaughtError();
        rendered = false;
    }
    // The spooler calls no abort procedure here: the pump runs after the
    // sheet is drawn, and the abort flag is read after it.
    PumpMessages();
    const bool ended = dc.EndPage();
    // All three must hold: a sheet that was drawn and ended still counts as failed once the run is
    // aborted, which makes the callers abandon the document.
    return ended && rendered && !IsPrintAborted();
}

void CPrintToPrinter::ClearCutPositions() {
    if (m_paper)
        m_paper->Driver().ClearCutPositions();
}

void CPrintToPrinter::SendBackprintText(const QString& text) {
    if (m_paper)
        m_paper->Driver().SendBackprintText(text);
}

// ---- One print job ----------------------------------------------------------

bool CPrintToPrinterOne::OpenDocument(PrintProgress* context) {
    // Both names are cleared first so that a run to the printer, or one cancelled in the chooser,
    // keeps nothing from an earlier file. An empty passing name is what StartDoc gets for a
    // printer job.
    m_outputFile.clear();
    m_passingFile.clear();
    if (IsToFile()) {
        m_outputFile = ChoosePrintFile(QStringLiteral("Print to file"),
                                       QStringLiteral("Print Files  (*.prn)|*.prn|All Files (*.*)|*.*||"),
                                       QStringLiteral("prn"), CPrint::Instance().GetOutputPath());
        if (m_outputFile.isEmpty())
            return false; // cancelled: nothing to report
        {
            QMutexLocker lock(&g_fileMutex);
            g_lastPrintToFile = m_outputFile;
        }
        if (context)
            context->SetFileText(m_outputFile);
        // Written under a passing name, recorded, then named (CloseDocument).
        m_passingFile = PassingName(m_outputFile);
    }
    // Set before StartDoc so that a failure there already names the file the operator chose.
    ShowFileAs(m_passingFile, m_outputFile);
    const QString jobName = Document() ? Document()->GetJobName() : QString();
    const QString documentName = GetFileBaseName(jobName) + QStringLiteral(" - ") + ErrorReporter::ApplicationTitle();
    if (!PaperContext() || !PaperContext()->GetDC()->StartDoc(documentName, m_passingFile))
        return SetDeviceError();
    return true;
}

bool CPrintToPrinterOne::CloseDocument(PrintProgress*, bool ok) {
    // Without a context there is no device document to end or abort, so there is nothing that can
    // fail.
    if (!PaperContext())
        return true;
    // A successful abort returns true although the run failed: the result tells only whether the
    // closing worked.
    if (!ok)
        return PaperContext()->GetDC()->AbortDoc() || SetDeviceError();
    if (!EndDeviceDocument())
        return false;
    if (m_outputFile.isEmpty() || !QFileInfo::exists(m_passingFile))
        return true; // a printer's job, or a file of no sheet
    // The operator chose the name, and a file there, in the chooser.
    QString failure;
    try {
        if (PlaceJobFile(m_passingFile, m_outputFile, &failure, WholeFile::Placing::Replace))
            return true;
    } catch (...) {
        return SetCaughtError();
    }
    return SetLastError(failure);
}

bool CPrintToPrinterOne::PrintWhole(PrintProgress*, PrintablePage* page, int copies, int) {
    return PrintWholePage(page, copies);
}

bool CPrintToPrinterOne::PrintPiece(PrintProgress*, PrintablePage* page, int copies, int, int, const CutStrip& piece,
                                    const SheetCuts& cuts) {
    return PrintPieceSheet(page, piece, copies, cuts);
}

// ---- One print job per page or piece -----------------------------------------

bool CPrintToPrinterIndividual::OutputPage(PrintProgress* context, PrintablePage* page, int* pieceCounter,
                                           bool countOnly, int copies, int position) {
    // The base class prints the page or all its pieces first. Only when every one has succeeded
    // are the files noted under this page's ticket declared whole.
    if (!CPrintToPrinter::OutputPage(context, page, pieceCounter, countOnly, copies, position))
        return false;
    if (IsToFile())
        PageFilesWhole(CurrentPageTicket());
    return true;
}

bool CPrintToPrinterIndividual::EndPage(PrintProgress*, bool ok) {
    CPrint& settings = CPrint::Instance();
    // The number moves on once per successful page, not per piece, so the pieces of a page share
    // it and a failed page does not use it up.
    if (IsToFile() && settings.FilenameUse == kNameBySequence && ok)
        ++settings.FilenameNextNo;
    return true;
}

bool CPrintToPrinterIndividual::StartPageDocument(PrintProgress* context, PrintablePage* page, int copies, int position,
                                                  int index) {
    const QString name = GetPageCaption(page, copies, position, index);
    // The index is part of both caption and path, so the pieces of one page can be told apart;
    // PrintWhole passes -1 for a page without pieces.
    const QString path = MakeFilePath(page, copies, position, index);
    // A file is written under a passing name and takes its own with the
    // page's other files once they are all written.
    m_passingFile.clear();
    if (IsToFile()) {
        m_outputFile = path;
        m_passingFile = PassingName(path);
        if (context)
            context->SetFileText(path);
    }
    ShowFileAs(m_passingFile, m_outputFile);
    if (!PaperContext()->GetDC()->StartDoc(name, m_passingFile))
        return SetDeviceError();
    return true;
}

// Returns false in every case, so a failed page stays failed even when the abort succeeds, and the
// callers can return the result directly.
bool CPrintToPrinterIndividual::AbortPageDocument() {
    if (!PaperContext()->GetDC()->AbortDoc())
        SetDeviceError();
    return false;
}

bool CPrintToPrinterIndividual::EndPageDocument(PrintProgress* context, bool ok) {
    if (!ok)
        return PaperContext()->GetDC()->AbortDoc() || SetDeviceError();
    if (!EndDeviceDocument())
        return false;
    // Only noted here, after the device has closed the file; OutputPage releases the page's files
    // together once the last piece is done.
    if (!m_outputFile.isEmpty())
        PageFileWritten(CurrentPageTicket(), m_passingFile, m_outputFile);
    if (m_outputFile.isEmpty() || PaperContext()->GetTurn() == 0)
        return true;
    // The turned sheet went into its file turned (StartSheet); the file line
    // says so.
    if (context) {
        context->SetFileText(m_outputFile + QStringLiteral(", 90\u00B0"));
        context->Repaint();
    }
    return true;
}

bool CPrintToPrinterIndividual::PrintWhole(PrintProgress* context, PrintablePage* page, int copies, int position) {
    if (!StartPageDocument(context, page, copies, position, -1))
        return false;
    if (!PrintWholePage(page, copies))
        return AbortPageDocument();
    return EndPageDocument(context, true);
}

bool CPrintToPrinterIndividual::PrintPiece(PrintProgress* context, PrintablePage* page, int copies, int position,
                                           int index, const CutStrip& piece, const SheetCuts& cuts) {
    if (!StartPageDocument(context, page, copies, position, index))
        return false;
    // The document is open at this point, so a failed sheet must be aborted before returning;
    // otherwise the next StartDoc would meet an unfinished one.
    if (!PrintPieceSheet(page, piece, copies, cuts))
        return AbortPageDocument();
    return EndPageDocument(context, true);
}

void RegisterPrinterOutput() {
    RegisterPrintTo(PrintToClass::PrinterOne, [](CTheDocument* document, bool toFile) -> std::unique_ptr<CPrintTo> {
        return std::make_unique<CPrintToPrinterOne>(document, toFile);
    });
    RegisterPrintTo(PrintToClass::PrinterIndividual,
                    [](CTheDocument* document, bool toFile) -> std::unique_ptr<CPrintTo> {
                        return std::make_unique<CPrintToPrinterIndividual>(document, toFile);
                    });
}
