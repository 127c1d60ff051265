/*
 * Runs a print job through a printer plug-in: it asks for output values and paper once per job,
 * then turns each page or cut piece into one or more image files at paths the plug-in chooses.
 * Control falls from OutputPage through WritePieces or straight to WriteFile, which fits the image
 * and works out its key, and on to WritePass, which reuses or renders one file. BeginJob must
 * succeed first, because the later steps work from the plug-in pointer, output values, paper,
 * curves and sharpening it stores. The cutter, when on, is opened, fed and closed alongside the
 * plug-in, and a failure in either ends the page as failed for both.
 */
#include "print/plugins/PrintToBmpDump.h"

#include "base/errors/ErrorReport.h"
#include "base/FileUtils.h"
#include "base/archive/Md5.h"
#include "base/PathUtils.h"
#include "base/errors/SystemMessages.h"
#include "document/TheDocument.h"
#include "imaging/drawing/RenderTarget.h"
#include "imaging/persistence/Variant.h"
#include "pages/Page.h"
#include "pages/PageRenderKey.h"
#include "pages/PageRendering.h"
#include "platform/WholeFile.h"
#include "print/PrintAbort.h"
#include "print/backends/PrintBitmapDC.h"
#include "print/PrintPageCache.h"
#include "print/PrintProgress.h"
#include "print/PrintSettings.h"
#include "print/backends/PrintToFactory.h"
#include "print/PumpMessages.h"
#include "print/WrittenPageReuse.h"
#include "print/plugins/BmpDumpInfoSource.h"
#include "render/PluginComponents.h"
#include "render/RenderDevices.h"
#include "templates/layouts/CutMarks.h"

#include <QDir>
#include <QFile>
#include <QRect>
#include <QtEndian>

#include <cerrno>

using pmvImage::MeasuredSize;
using pmvImage::TPmvFrame;

namespace {

constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr int kDumpInterfaceFacility = 4;
// Facility 4 codes are defined by each interface for itself, except this low range, which the
// system keeps. Outside the range the system's text for the same number could describe something
// unrelated, so ReportPluginError does not ask for it.
constexpr std::uint32_t kDumpFirstInterfaceCode = 0x80040000u;
constexpr std::uint32_t kLastSystemInterfaceCode = 0x800401FFu;
constexpr int kLutBytes = 256 * 4;
const QString kCopyMark = QStringLiteral("#copy#");

// A length in inches; units that carry no length keep their numbers.
double DumpToInches(std::int32_t units, double value) {
    return pmvImage::ConvertUnits(value, units, pmvImage::UnitsInch);
}

// True for an empty key as well, since its count and its size are both 0.
bool IsZeroDumpKey(const QByteArray& key) {
    return key.count('\0') == key.size();
}

// Copies over any earlier file; the copy appears whole or not at all.
bool CopyInto(const QString& from, const QString& to) {
    return WholeFile::Copy(from, to);
}

// The digest of the output values that make cached files interchangeable,
// each as a 16-bit little-endian number.
QByteArray OutputDigest(const PluginOutputValues& values) {
    Md5Context md5;
    md5.Init();
    // The byte order is fixed so that the same settings give the same digest on any machine: 300
    // dpi goes in as the bytes 2C 01. The order of the three values is part of the result too.
    for (const std::int16_t value : {values.resolution, values.format, values.quality}) {
        const std::int16_t little = qToLittleEndian(value);
        md5.Update(&little, sizeof little);
    }
    unsigned char digest[16];
    md5.Final(digest);
    return QByteArray(reinterpret_cast<const char*>(digest), sizeof digest);
}

} // namespace

// One page or piece as written: its names, fitting, key and, for a piece
// with the cutter on, the strip left for the cutter's mark.
struct CPrintToBmpDump::Piece {
    // Null for a whole page. Otherwise it points into the list held by WritePieces, so a Piece
    // must not outlive that call.
    const CutStrip* strip = nullptr;
    // The piece's index on its page, or -1 for a whole page and for a page with a single piece.
    int section = -1;
    QString pageName;
    QString baseName;
    QString backprint;
    PaperFit fit;
    int pixelWidth = 0;
    int pixelHeight = 0;
    // The part of the bitmap, in pixels, that the image is drawn into; smaller than the bitmap
    // when a strip is left for the cutter's mark.
    QRect renderRect;
    QByteArray key = QByteArray(16, '\0');
    // With the cutter on.
    bool forCutter = false;
    int cutAxis = 0;
    int markCode = 0;
    QString cutterName;
    double length = 0; // along the paper feed, without the margin
};

bool CPrintToBmpDump::KeyLess::operator()(const QByteArray& a, const QByteArray& b) const {
    return ComparePageKeys(a, b);
}

CPrintToBmpDump::CPrintToBmpDump(CTheDocument* document) : CPrintTo(document) {}

CPrintToBmpDump::~CPrintToBmpDump() {
    // The source is counted and the plug-in may hold a reference of its own, so it is released
    // here and not deleted.
    if (m_source)
        m_source->Release();
}

// Read from the settings at each use and not stored. The result can be null even with PrintCutter
// on, when GetCutter has none to give.
CCutter* CPrintToBmpDump::ActiveCutter() const {
    CPrint& settings = CPrint::Instance();
    return settings.PrintCutter ? settings.GetCutter() : nullptr;
}

// The facility sits in bits 16 to 28. For 0x80040154 it is 4 and the code lies in the system's
// range, so the system's text is tried; 0x80040200 lies above it, so without a description from
// the plug-in the box reads "Error 0x80040200".
void CPrintToBmpDump::ReportPluginError(HRESULT code) {
    QString text = m_plugin ? m_plugin->GetErrorDescription() : QString();
    const auto value = static_cast<std::uint32_t>(code);
    const bool interfaceCode = ((value >> 16) & 0x1FFF) == kDumpInterfaceFacility;
    if (text.isEmpty() && (!interfaceCode || (value >= kDumpFirstInterfaceCode && value <= kLastSystemInterfaceCode)))
        FormatSystemMessageW(text, value);
    if (text.isEmpty())
        text = QStringLiteral("Error 0x") + QString::number(value, 16).rightJustified(8, QLatin1Char('0')).toUpper();
    ErrorReporter::Report({ErrorReporter::ApplicationTitle(), text.trimmed(), ReportIcon::None});
}

// Shows the failure before recording it, and hands back SetError's result so that callers can
// return it directly.
bool CPrintToBmpDump::PluginFailed(HRESULT code) {
    ReportPluginError(code);
    return SetError(code, QString(), true);
}

// The pointers are cleared first, so a plug-in that cannot be created leaves m_plugin null and
// EndJob does not call it. A failure after m_plugin is set leaves it in place, and EndJob then
// still reaches the plug-in.
bool CPrintToBmpDump::BeginJob(const QString& name, CInfoSource* jobSource) {
    m_object = nullptr;
    m_plugin = nullptr;
    m_pageStart = nullptr;
    m_paperForSize = nullptr;
    m_paperForSize2 = nullptr;
    CPrint& settings = CPrint::Instance();
    const ComComponent& component = settings.GetDumpPlugin();
    QString error;
    QObject* object = CreatePluginObject(component, &error);
    auto* plugin = qobject_cast<PrinterPlugin*>(object);
    // qobject_cast gives null for a null object too, so this one test covers both a failed
    // creation and an object of the wrong kind; the message tells them apart.
    if (!plugin) {
        const QString named = component.name.isEmpty() ? component.classId.toString() : component.name;
        return SetError(REGDB_E_CLASSNOTREG,
                        object ? QStringLiteral("%1 is not a printer plug-in.").arg(named)
                               : (error.isEmpty() ? QStringLiteral("Cannot create printer plug-in.") : error),
                        false);
    }
    m_object = object;
    m_plugin = plugin;
    // The stored settings go into the object before it is asked for values and paper, so that its
    // answers can depend on them.
    ComComponent::LoadSettings(BmpDumpSection(), object);
    const QString title = ErrorReporter::ApplicationTitle();

    // Both the output values and the paper must come: a run without them
    // would write nothing sensible.
    m_values = PluginOutputValues();
    // Back to the defaults, because WriteFile lets the plug-in overwrite m_paper for each size. A
    // plug-in without PrinterPluginPaper starts the job with no fixed width and mode 0.
    m_paper = PluginPaper();
    HRESULT code = plugin->GetOutputValues(&m_values);
    if (SUCCEEDED(code))
        if (auto* paper = qobject_cast<PrinterPluginPaper*>(object))
            code = paper->GetPaper(&m_paper);
    if (FAILED(code))
        return PluginFailed(code);
    // The resolution scales inches to pixels and Render divides by it, so zero or less cannot be
    // used.
    if (m_values.resolution <= 0)
        return SetError(E_INVALIDARG,
                        QStringLiteral("The printer plug-in asks for a resolution of %1 dpi.").arg(m_values.resolution),
                        false);

    // These interfaces are optional: a null pointer means the plug-in lacks one, and the places
    // that use them test for that.
    m_pageStart = qobject_cast<PrinterPluginPageStart*>(object);
    m_paperForSize = qobject_cast<PrinterPluginPaperForSize*>(object);
    m_paperForSize2 = qobject_cast<PrinterPluginPaperForSize2*>(object);

    if (auto* user = qobject_cast<PrinterPluginFieldUser*>(object)) {
        // Made once and kept for later jobs; EndJob only resets it. It is filled before the
        // plug-in's BeginJob, so the job's fields can already be read there.
        if (!m_source)
            m_source = new CBmpDumpInfoSource;
        code = user->SetFieldSource(m_source);
        if (FAILED(code))
            return PluginFailed(code);
        if (CTheDocument* document = Document()) {
            m_source->SetValue(FieldJobKey, document->GetJobKey());
            m_source->SetValue(FieldJobName, document->GetJobName());
        }
        if (jobSource)
            m_source->UpdateFields(*jobSource);
    }

    code = plugin->BeginJob(title, name);
    if (FAILED(code))
        return PluginFailed(code);

    auto* pluginSettings = qobject_cast<PrinterPluginSettings*>(object);
    // Unlike the paper and field interfaces, this one is required; without it the job does not
    // start.
    if (!pluginSettings)
        return SetError(E_POINTER, QStringLiteral("The printer plug-in offers no settings."), false);
    QByteArray curves;
    code = pluginSettings->GetLutValue(&curves);
    if (FAILED(code))
        return PluginFailed(code);
    // Curves count only at exactly 1024 bytes, 256 entries of 4. An empty array or any other size
    // leaves m_lut empty.
    m_lut = curves.size() == kLutBytes ? pmvImage::bytesVariant(curves, 256, 4) : Variant();
    PluginSharpening sharpening;
    code = pluginSettings->GetSharpening(&sharpening);
    if (FAILED(code))
        return PluginFailed(code);
    if (sharpening.on != 0)
        m_sharpen = SharpenSettings{true, sharpening.kernel, sharpening.strength};

    if (CCutter* cutter = ActiveCutter())
        if (!cutter->Begin(name, false))
            return SetLastError();
    // Keeps cached files written with another resolution, format or quality from matching this
    // job's keys. It comes last, so a job that fails to start leaves the prefix as it was.
    PrintPageCache::Instance().SetKeyPrefix(OutputDigest(m_values));
    return true;
}

bool CPrintToBmpDump::BeginOrder(CInfoSource* order) {
    if (m_source && order)
        m_source->UpdateFields(*order);
    if (CCutter* cutter = ActiveCutter())
        return cutter->BeginOrder(order);
    return true;
}

bool CPrintToBmpDump::BeginItem(CInfoSource* item) {
    if (m_source && item)
        m_source->UpdateFields(*item);
    return true;
}

// WriteFile may replace m_paper for the size at hand, so the answer can change during a job.
double CPrintToBmpDump::GetHeaderWidth() {
    return m_paper.width;
}

// Prefers the interface that also takes the backprint text and the copies. S_FALSE counts as
// success here.
bool CPrintToBmpDump::BeginPluginPage(PrintablePage* page, int pieces, int copies) {
    const HRESULT code = m_pageStart ? m_pageStart->BeginPageWithBackprint(page->GetCaption(), pieces,
                                                                           GetBackprintText(page), copies)
                                     : m_plugin->BeginPage(page->GetCaption(), pieces);
    return SUCCEEDED(code) || PluginFailed(code);
}

bool CPrintToBmpDump::OutputPage(PrintProgress* context, PrintablePage* page, int*, bool, int copies, int position) {
    CPage* renderPage = page ? page->GetPage() : nullptr;
    if (!renderPage)
        return SetError(E_POINTER, QStringLiteral("The page cannot be drawn."), false);
    if (!m_plugin)
        return SetError(E_POINTER, QStringLiteral("No printer plug-in is running."), false);
    const CPrint& settings = CPrint::Instance();
    const CCutMarks marks = page->GetCutMarks();
    // Set before the page begins, so the plug-in can read this page's fields from its page start
    // call on.
    if (m_source)
        m_source->SetPageFields(*page);
    // With the cutter on, even a page without cut marks goes this way. With CutMarksOn off, the
    // page is written whole and the cutter gets no items from it.
    if (settings.CutMarksOn && (!marks.IsEmpty() || settings.PrintCutter))
        return WritePieces(context, page, *renderPage, copies, position);

    if (!BeginPluginPage(page, 1, copies))
        return false;
    ExpectPageFiles(FilePasses(copies));
    const bool ok = WriteFile(context, page, *renderPage, nullptr, copies, position, -1);
    m_plugin->EndPage(ok ? 1 : 0);
    return ok;
}

bool CPrintToBmpDump::WritePieces(PrintProgress* context, PrintablePage* page, CPage& renderPage, int copies,
                                  int position) {
    const MeasuredSize size = page->GetPageSize();
    const auto pieces =
            page->GetCutMarks().Format(pmvImage::UnitsInch, static_cast<float>(DumpToInches(size.units, size.width)),
                                       static_cast<float>(DumpToInches(size.units, size.height)));
    const int count = pieces.size();
    if (!BeginPluginPage(page, count, copies))
        return false;
    CCutter* cutter = ActiveCutter();
    // The plug-in's page is already open at this point, so a refusal by the cutter has to close it
    // as failed.
    if (cutter && !cutter->BeginPage(page->GetCaption(), count)) {
        m_plugin->EndPage(0);
        return SetLastError();
    }
    // With the cutter on it sees the pieces repeated copy by copy.
    const int passes = cutter ? std::max(copies, 1) : 1;
    const int passCopies = cutter ? 1 : copies;
    // For 3 copies of 4 pieces with the cutter on, there are 3 passes of 4 single-copy files, 12
    // in all. Without it there is one pass, and FilePasses(3) decides between 12 files and 4. The
    // count must match the number of WritePass calls the loops below lead to.
    ExpectPageFiles(passes * count * FilePasses(passCopies));
    for (int pass = 0; pass < passes; ++pass)
        for (int index = 0; index < count; ++index)
            if (!WriteFile(context, page, renderPage, &pieces[index], passCopies, position, count > 1 ? index : -1)) {
                if (cutter)
                    cutter->EndPage(false);
                m_plugin->EndPage(0);
                return false;
            }
    if (cutter)
        cutter->EndPage(true);
    m_plugin->EndPage(1);
    return true;
}

// Settles all that the passes share: names, paper, fit, pixel sizes, the cutter's part and the
// key. Each pass then only asks for a path and produces the file.
bool CPrintToBmpDump::WriteFile(PrintProgress* context, PrintablePage* page, CPage& renderPage, const CutStrip* strip,
                                int copies, int position, int section) {
    const CPrint& settings = CPrint::Instance();
    CCutter* cutter = strip ? ActiveCutter() : nullptr;
    Piece piece;
    piece.strip = strip;
    piece.section = section;
    piece.pageName = GetPageCaption(page, copies, position, section);
    piece.baseName = GetFileBaseName(MakeFilePath(page, copies, position, section));
    piece.backprint = GetBackprintText(page);

    float width = 0, height = 0;
    if (strip) {
        width = static_cast<float>(DumpToInches(strip->frame.units, strip->frame.width));
        height = static_cast<float>(DumpToInches(strip->frame.units, strip->frame.height));
    } else {
        const MeasuredSize size = page->GetPageSize();
        width = static_cast<float>(DumpToInches(size.units, size.width));
        height = static_cast<float>(DumpToInches(size.units, size.height));
    }
    // The paper for this size, the later interface first.
    HRESULT code = S_OK;
    if (m_paperForSize2)
        code = m_paperForSize2->GetPaperForSize(width, height, &m_paper);
    else if (m_paperForSize)
        code = m_paperForSize->GetPaperForSize(width, height, &m_paper);
    // With neither interface present the code stays S_OK and the paper from BeginJob is used.
    if (FAILED(code))
        return PluginFailed(code);

    const int dpi = m_values.resolution;
    const float margin = cutter ? static_cast<float>(cutter->GetMarkSize()) : 0.0f;
    bool marginOnWidth = false;
    piece.fit = cutter ? FitPieceForCutter(width, height, m_paper, strip->direction, margin, &marginOnWidth)
                       : FitToPluginPaper(width, height, m_paper, settings.PrintCutter);
    // Fractions of a pixel are cut off: 3.55 inches at 150 dpi is 532.5, so 532 pixels.
    piece.pixelWidth = static_cast<int>(piece.fit.bitmapWidth * dpi);
    piece.pixelHeight = static_cast<int>(piece.fit.bitmapHeight * dpi);
    piece.renderRect = QRect(0, 0, piece.pixelWidth, piece.pixelHeight);
    if (cutter) {
        piece.forCutter = true;
        piece.cutAxis = strip->direction;
        const bool otherSide = cutter->IsOtherSide();
        // The mark's strip lies on one side only: the near edge, or the far
        // one when the cutter reads the other side.
        const int free = static_cast<int>(margin * dpi);
        // With a margin of 0.5 inch at 300 dpi, free is 150. A bitmap 1950 pixels wide then has
        // its image at x 0 to 1799 and the strip at 1800 to 1949; when IsOtherSide holds, the
        // strip is at 0 to 149 and the image starts at 150.
        if (marginOnWidth)
            piece.renderRect = QRect(otherSide ? free : 0, 0, piece.pixelWidth - free, piece.pixelHeight);
        else
            piece.renderRect = QRect(0, otherSide ? free : 0, piece.pixelWidth, piece.pixelHeight - free);
        const bool acrossFeed = piece.cutAxis == 2;
        piece.markCode = acrossFeed ? (otherSide ? 8 : 9) : (otherSide ? 6 : 7);
        const bool across = m_paper.mode == PaperModeAcross;
        // In mode 1 the paper's width runs across the image, so the feed runs along its height; a
        // quarter turn swaps the two. Not turned in mode 1, or turned in another mode, gives the
        // height, and the remaining cases give the width. The margin is then taken off: 6.5 inches
        // with a margin of 0.5 leaves 6.
        piece.length = across != piece.fit.turned ? piece.fit.bitmapHeight : piece.fit.bitmapWidth;
        piece.length -= margin;
        // Without file names the section is left out, so the pieces of one page share the page's
        // caption.
        piece.cutterName = cutter->UsesFileNames() ? piece.pageName : GetPageCaption(page, copies, position, -1);
    }

    if (m_source)
        m_source->RefreshFields(*page);
    // Cutter pieces get no key because a reused file skips Render, and with it the cutter's item
    // line and marks. A whole page is keyed by the relative frame from 0,0 with width and height
    // 1.
    if (!settings.ToFileRerender && !cutter)
        piece.key = GetPageRenderKey(renderPage,
                                     strip ? strip->frame : TPmvFrame::Make(pmvImage::UnitsRelative, 0, 0, 1, 1));

    const int passes = FilePasses(copies);
    // When each copy is a file of its own, a pass stands for one copy. With a key, the first pass
    // records its file, and later passes can copy it instead of rendering again.
    for (int pass = 0; pass < passes; ++pass)
        if (!WritePass(context, page, renderPage, piece, passes > 1 ? 1 : copies))
            return false;
    return !IsPrintAborted();
}

// The order matters: path, folder, file under the passing name, final name, FileDone, numbered
// copies, and only then the record for reuse.
bool CPrintToBmpDump::WritePass(PrintProgress* context, PrintablePage*, CPage& renderPage, const Piece& piece,
                                int copies) {
    QString path;
    HRESULT code = m_plugin->GetFilePath(piece.pageName, piece.baseName, piece.backprint, piece.fit.outputWidth,
                                         piece.fit.outputHeight, copies, &path);
    if (FAILED(code))
        return PluginFailed(code);
    // A relative path would depend on the current directory. An empty answer is caught here too.
    if (!QDir::isAbsolutePath(path))
        return SetError(E_INVALIDARG,
                        QStringLiteral("The printer plug-in gave \"%1\", which is not a full file path.").arg(path),
                        false);
    if (context)
        context->SetFileText(path);
    const QString folder = GetFolderPart(path);
    if (!CreateFolderPath(folder))
        return SetLastError(QStringLiteral("Unable to create directory ") + folder);

    CCutter* cutter = piece.forCutter ? ActiveCutter() : nullptr;
    const bool keyed = !IsZeroDumpKey(piece.key);
    // Written whole under a passing name beside its own, recorded, then
    // named: the plug-in hears of the file only once it has its name.
    const QString passing = PassingName(path);
    // Reuse is tried only for a keyed piece without a cutter; if it yields nothing, the piece is
    // rendered. Either way the file ends up under the passing name, so Place treats both alike.
    if (!(keyed && !cutter && Reuse(piece.key, passing)) && !Render(renderPage, piece, passing, path))
        return false;
    if (!Place(passing, path))
        return false;

    code = m_plugin->FileDone(path, 1);
    if (FAILED(code))
        return PluginFailed(code);
    // FileDone has been told the path with "#copy#" still in it; the numbered files come after.
    // From here path names the first copy, since the marked name no longer exists.
    if (copies > 1 && path.contains(kCopyMark)) {
        const QString first = MakeCopyFiles(path, copies);
        if (!first.isEmpty())
            path = first;
    }
    // The plug-in may have moved or deleted the file during FileDone, and a failed copy step may
    // have renamed it, so only a file still at its path is recorded.
    if (keyed && QFile::exists(path))
        Remember(renderPage, piece.key, path);
    PumpMessages();
    return true;
}

bool CPrintToBmpDump::Reuse(const QByteArray& key, const QString& path) {
    return ReuseWrittenPage(m_written, key, path, CopyInto);
}

// With ToFileCopies on and ToFileRerender off, 3 copies give 3 passes. Other settings, or a count
// of 1 or less, give 1.
int CPrintToBmpDump::FilePasses(int copies) {
    const CPrint& settings = CPrint::Instance();
    return !settings.ToFileRerender && settings.ToFileCopies && copies > 1 ? copies : 1;
}

bool CPrintToBmpDump::Place(const QString& passing, const QString& path) {
    QString failure;
    try {
        if (PlaceFile(passing, path, &failure))
            return true;
        SetLastError(failure);
    } catch (...) {
        SetCaughtError();
    }
    // Reached after a refused move and after an exception alike, so the plug-in hears that the
    // file will not come. Exceptions stop here and become a recorded error.
    m_plugin->FileDone(path, 0);
    return false;
}

// Draws in the image's own orientation; the quarter turns, mirroring, curves and sharpening are
// handed to the writer at the end.
bool CPrintToBmpDump::Render(CPage& renderPage, const Piece& piece, const QString& passing, const QString& path) {
    const CPrint& settings = CPrint::Instance();
    const int dpi = m_values.resolution;
    CPrintTo::CBitmapDC bitmap;
    if (!bitmap.Create(dpi, dpi, piece.pixelWidth, piece.pixelHeight)) {
        // Create gives only true or false, so errno is set by hand to give SetLastError a reason
        // to record.
        errno = ENOMEM;
        return SetLastError();
    }
    MeasuredSize target;
    target.units = pmvImage::UnitsInch;
    // Worked back from whole pixels, so the size matches the rectangle drawn into and not the
    // unrounded fit: 532 pixels at 150 dpi is about 3.547 inches, not 3.55.
    target.width = double(piece.renderRect.width()) / dpi;
    target.height = double(piece.renderRect.height()) / dpi;
    bool rendered = true;
    try {
        pmvImage::RenderTarget renderTarget(*bitmap.Painter());
        ThePrinterDevice device(renderTarget, settings.Align);
        const QRect& r = piece.renderRect;
        // QRect::right() is left + width - 1, so the edges are added up here. A rectangle from 150
        // with width 1800 ends at 1950, where right() would give 1949.
        const pmvImage::Rect rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        if (piece.strip)
            RenderPageToDC(device, rect, renderPage, target, piece.strip->frame, false);
        else
            RenderPageToBitmapDC(device, rect, renderPage, target, false, nullptr);
    } catch (...) {
        SetCaughtError();
        // Kept in a flag and not returned at once, so the cutter's item line below is still
        // written for a piece that failed to draw.
        rendered = false;
    }
    if (piece.forCutter) {
        CCutter* cutter = ActiveCutter();
        if (!cutter->WriteItemLine(piece.cutterName, piece.length, 1))
            return SetLastError();
        cutter->DrawMarks(*bitmap.Painter(), piece.renderRect, target.width, target.height, piece.markCode);
    }
    // Tested before writing, so an abort or a failed drawing leaves no new file under the passing
    // name.
    if (!rendered || IsPrintAborted())
        return false;

    try {
        // The file appears under its passing name whole or not at all; a
        // failure names it by its own.
        bitmap.Take().Write(
                passing, {m_lut, m_sharpen, m_values.format, m_values.quality, settings.Mirror, piece.fit.quarterTurns},
                path);
    } catch (...) {
        m_plugin->FileDone(path, 0);
        throw;
    }
    return true;
}

void CPrintToBmpDump::Remember(CPage& renderPage, const QByteArray& key, const QString& path) {
    // emplace keeps an entry that is already there, so the first file written for a key stays the
    // one reused.
    m_written.emplace(key, path);
    if (!renderPage.IsShareable())
        return;
    PrintPageCache& cache = PrintPageCache::Instance();
    if (cache.Contains(key))
        return;
    const QString cached = cache.NewFile(key);
    if (cached.isEmpty())
        return;
    // QFile::copy does not overwrite, so a leftover under the cache name has to go first. If the
    // copy fails, the entry is removed again so that it does not stand for a file that was never
    // made.
    QFile::remove(cached);
    if (!QFile::copy(path, cached))
        cache.Remove(key);
}

// With 3 copies, "card#copy#.jpg" is moved to "card1.jpg" and then copied to "card2.jpg" and
// "card3.jpg". A failure part way leaves the files made so far.
QString CPrintToBmpDump::MakeCopyFiles(const QString& path, int copies) {
    const auto nameOf = [&](int n) { return QString(path).replace(kCopyMark, QString::number(n)); };
    const QString first = nameOf(1);
    QString failure;
    if (!WholeFile::Move(path, first, &failure)) {
        SetLastError(failure);
        return QString();
    }
    for (int n = 2; n <= copies; ++n)
        if (!WholeFile::Copy(first, nameOf(n), &failure)) {
            SetLastError(failure);
            return QString();
        }
    return first;
}

// The cutter is closed first, so its failure can turn the plug-in's EndJob into a failed one. The
// result tells whether closing went well, not whether the job did: it can be true when ok is
// false.
bool CPrintToBmpDump::EndJob(bool ok) {
    bool result = true;
    if (CCutter* cutter = ActiveCutter())
        result = cutter->End(ok);
    if (!m_plugin)
        return result;
    const HRESULT code = m_plugin->EndJob(ok && result ? 1 : 0);
    if (FAILED(code)) {
        PluginFailed(code);
        result = false;
    }
    // The second call belongs to the plug-in's contract for a job that did not succeed, so with ok
    // false it receives EndJob(0) twice. The answer to this one is not looked at.
    if (!ok || !result)
        m_plugin->EndJob(0);
    if (m_source)
        m_source->Reset();
    return result;
}

void RegisterBmpDumpPrintTo() {
    RegisterPrintTo(PrintToClass::BmpDump, [](CTheDocument* document, bool) -> std::unique_ptr<CPrintTo> {
        return std::make_unique<CPrintToBmpDump>(document);
    });
}
