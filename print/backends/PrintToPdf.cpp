/*
 * Collects the pages of a job as JPEG pictures in one PDF file, built under a temporary name and
 * moved to its chosen name at the end. CPrintToPdf faces the print driver and turns exceptions
 * into recorded errors, while CPdf holds the open document. Open has to come before OutputPage,
 * which renders a sheet, stores its picture and adds a PDF page showing it; Close then names and
 * places the file, or drops it. Repeated sheets share one picture, found by render key before
 * drawing or by pixel digest after it. These tables hold references into the open document, so
 * they are emptied with it.
 */
#include "print/backends/PrintToPdf.h"

#include "base/errors/Exception.h"
#include "base/FileUtils.h"
#include "base/archive/Md5.h"
#include "base/PathUtils.h"
#include "base/SystemUtils.h"
#include "document/TheDocument.h"
#include "document/images/ColorProfileStreams.h"
#include "document/images/resources/ImageResourceOps.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/drawing/RenderTarget.h"
#include "pages/Page.h"
#include "pages/PageRenderKey.h"
#include "pages/PageRendering.h"
#include "print/PrintAbort.h"
#include "print/backends/FilePlacing.h"
#include "print/backends/PrintBitmapDC.h"
#include "print/PrintProgress.h"
#include "print/PrintSettings.h"
#include "print/backends/PrintToFactory.h"
#include "print/PumpMessages.h"
#include "print/pdf/Content.h"
#include "print/pdf/Document.h"
#include "render/RenderDevices.h"
#include "templates/layouts/CutMarks.h"

#include <QFile>

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <mutex>

using pmvImage::MeasuredSize;
using pmvImage::TPmvFrame;

QString PdfFileExtension() {
    return QStringLiteral("pdf");
}

namespace {

const QString kPdfTempPrefix = QStringLiteral("~qj");
const QString kPdfExtension = QLatin1Char('.') + PdfFileExtension();
constexpr double kPdfVersion = 1.5;
constexpr double kPointsPerInch = 72;
constexpr int kLastNameCounter = 10000;
constexpr int kRandomSuffixLimit = 9999;
constexpr int kJpegFormat = pmvImage::FormatJpeg;
constexpr int kJpegQualityCode = 2;

std::mutex g_jpegObserverMutex;
PdfJpegObserver g_jpegObserver;
constexpr int kBatchWithSubject = 3;

[[noreturn]] void ThrowLastError(const QString& what) {
    // Read first, because the string work below may change errno. A full disk gets a code of its
    // own, and other causes share one.
    const int error = errno;
    throw CMyException(HRESULT_FROM_WIN32(error == ENOSPC ? 112 : 31),
                       what + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(error)));
}

// The frame in inches: millimetres by 25.4, twips by 1440.
TPmvFrame InInches(const TPmvFrame& frame) {
    return frame.ConvertTo(pmvImage::UnitsInch);
}

TPmvFrame PageFrame(PrintablePage& page) {
    const MeasuredSize size = page.GetPageSize();
    // The position is the middle of the sheet: a page of 210 by 297 gives 105 and 148.5, followed
    // by the full size.
    return TPmvFrame::Make(size.units, size.width / 2, size.height / 2, size.width, size.height);
}

bool IsZeroPdfKey(const QByteArray& key) {
    return key.count('\0') == key.size();
}

// Deletes a temporary file when it goes out of scope.
class TempFile {
public:
    TempFile() : m_path(MakeTempFileName(QString(), kPdfTempPrefix)) {
        // When this throws, the destructor does not run, so the removal there always has a path to
        // work on.
        if (m_path.isEmpty())
            ThrowLastError(QStringLiteral("Cannot make a temporary file"));
    }
    ~TempFile() { QFile::remove(m_path); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const QString& Path() const { return m_path; }

private:
    QString m_path;
};

// Collects a stored colour profile's bytes.
class ProfileBytes : public ColorProfile::ProfileStream {
public:
    QByteArray bytes;
    bool Write(const char* data, std::int64_t length) override {
        // The profile may arrive in several calls; the parts are joined in the order they come.
        bytes.append(data, int(length));
        return true;
    }
};

} // namespace

// ---- CPdf -------------------------------------------------------------------------

CPdf::CPdf(CTheDocument* document) : m_document(document) {}

CPdf::~CPdf() {
    // A document still open here was not finished, so it is aborted and no file is placed.
    if (m_pdf)
        Close(false);
}

QByteArray CPdf::PixelDigest(const QImage& image) {
    Md5Context md5;
    md5.Init();
    // Size and format are hashed ahead of the pixels, so pictures of 2 by 8 and 4 by 4 with the
    // same 16 bytes get different digests.
    const qint32 header[3] = {image.width(), image.height(), qint32(image.format())};
    md5.Update(header, sizeof header);
    // Only the bytes that hold pixels count, since Qt pads its scan lines to 4 bytes: an 8-bit row
    // 5 pixels wide takes 8 bytes, and the 3 of padding could differ between equal pictures.
    const int rowBytes = image.width() * image.depth() / 8;
    for (int y = 0; y < image.height(); ++y)
        md5.Update(image.constScanLine(y), std::size_t(rowBytes));
    unsigned char digest[16];
    md5.Final(digest);
    return QByteArray(reinterpret_cast<const char*>(digest), sizeof digest);
}

void CPdf::Open() {
    if (m_pdf)
        Close(false);
    const QString path = MakeTempFileName(QString(), kPdfTempPrefix);
    if (path.isEmpty())
        ThrowLastError(QStringLiteral("Cannot make a temporary file"));
    m_tempPath = path;
    try {
        m_pdf = std::make_unique<pdf::Document>(path, kPdfVersion);
        AddColourProfiles();
    } catch (...) {
        // The document is released before its file is removed, and Reset leaves m_pdf null, so a
        // Close after a failed Open returns at once.
        m_pdf.reset();
        QFile::remove(path);
        Reset();
        throw;
    }
}

// The job's stored profiles are written once each (nothing refers to them:
// the page images are in the output's device colour space).
void CPdf::AddColourProfiles() {
    if (!m_document || !m_document->GetBackend())
        return;
    for (const int type : CTheDocument::GetColorManagedImageTypes()) {
        if (m_document->GetColorSpace(type) != kColorSpaceStoredProfile)
            continue;
        ProfileBytes profile;
        // A profile that cannot be read or is empty is left out without failing the job.
        if (!m_document->WriteColorProfile(profile, type) || profile.bytes.isEmpty())
            continue;
        unsigned char digest[16];
        Md5Digest(digest, profile.bytes.constData(), std::size_t(profile.bytes.size()));
        // Two image types with the same profile give the same digest; insert then reports false
        // and the second is skipped.
        if (!m_profiles.insert(QByteArray(reinterpret_cast<const char*>(digest), 16)).second)
            continue;
        m_pdf->AddICCColorSpace(profile.bytes.constData(), std::uint32_t(profile.bytes.size()));
    }
}

void CPdf::OutputPage(CPage& page, const TPmvFrame& pieceFrame, int copies) {
    const TPmvFrame frame = InInches(pieceFrame);
    // The page is cut down to whole points: 210 by 297 mm is 595.28 by 841.89 points and becomes
    // 595 by 841. The picture is rendered from the uncut frame and drawn to fill this size.
    const double width = std::trunc(frame.width * kPointsPerInch);
    const double height = std::trunc(frame.height * kPointsPerInch);
    const pdf::ImageRef image = RenderPageImage(page, pieceFrame);
    pdf::Page pdfPage(width, height);
    pdfPage.DrawXObject(image.object, 0, 0, width, height, 0);
    // A count below 1 is taken as 1. The copies are a matter of the page only, so the picture is
    // rendered and stored once for any count.
    m_pdf->AddPage(pdfPage, unsigned(std::max(copies, 1)));
    const ObjectRef owner = page.GetOwner();
    // Owners and subjects are gathered for ChooseName, which uses their texts only when the set
    // has exactly one; objects without a kind or a key must not add to that count.
    if (owner.kind != ObjectKindNone && !owner.key.isEmpty())
        m_owners.insert(owner);
    const ObjectRef subject = page.GetSubject();
    if (subject.kind != ObjectKindNone && !subject.key.isEmpty())
        m_subjects.insert(subject);
}

pdf::ImageRef CPdf::RenderPageImage(CPage& page, const TPmvFrame& pieceFrame) {
    const CPrint& settings = CPrint::Instance();
    QByteArray key(16, '\0');
    // With ToFileRerender the key stays zero and the sheet is drawn each time, yet AddImage still
    // shares the stored picture when the pixels come out the same.
    if (!settings.ToFileRerender)
        key = GetPageRenderKey(page, pieceFrame);
    const bool keyed = !IsZeroPdfKey(key);
    if (keyed) {
        const auto found = m_pages.find(key);
        if (found != m_pages.end())
            return found->second;
    }
    const int dpi = settings.PDF_DPI;
    const TPmvFrame inches = InInches(pieceFrame);
    // Truncated like the bitmap output: 210 mm at 150 dpi is 1240.16 and so 1240 pixels, and the
    // paper below is then 1240 / 150 = 8.2667 in.
    const int pixelWidth = static_cast<int>(static_cast<float>(dpi) * static_cast<float>(inches.width));
    const int pixelHeight = static_cast<int>(static_cast<float>(dpi) * static_cast<float>(inches.height));
    CPrintTo::CBitmapDC bitmap;
    // The resolution is tested first, as it is also the divisor for the paper size below.
    if (dpi <= 0 || !bitmap.Create(dpi, dpi, pixelWidth, pixelHeight))
        throw CMyException(E_OUTOFMEMORY, QStringLiteral("The page's bitmap cannot be made."));
    {
        // The braces end the target and the device before DetachBitmap takes away the bitmap they
        // draw on.
        pmvImage::RenderTarget target(*bitmap.Painter());
        ThePrinterDevice device(target, settings.Align);
        MeasuredSize paper;
        paper.units = pmvImage::UnitsInch;
        paper.width = static_cast<float>(pixelWidth) / static_cast<float>(dpi);
        paper.height = static_cast<float>(pixelHeight) / static_cast<float>(dpi);
        RenderPageToDC(device, pmvImage::Rect{0, 0, pixelWidth, pixelHeight}, page, paper, pieceFrame, false);
    }
    QImage pixels;
    bitmap.DetachBitmap(&pixels);
    pmvImage::Dib image;
    image.attachBitmap(pixels);
    image.setResolution(dpi, dpi);
    const pdf::ImageRef ref = AddImage(image);
    // Reached only when the picture has been stored, so a failure leaves no entry behind.
    if (keyed)
        m_pages.emplace(key, ref);
    return ref;
}

pdf::ImageRef CPdf::AddImage(const pmvImage::Dib& image) {
    if (image.isNull())
        throw CMyException(E_NOINTERFACE, "E_NOINTERFACE", __FILE__, __LINE__);
    const QByteArray digest = PixelDigest(image.image());
    const auto found = m_images.find(digest);
    if (found != m_images.end())
        return found->second;
    pdf::ImageOptions options;
    const QImage mask = image.alphaMask();
    // The mask is stored before the picture, whose options have to name its object. Without an
    // alpha mask the picture gets no soft mask.
    if (!mask.isNull())
        options.softMask = AddMask(mask);
    const pdf::ImageRef ref = AddJpegOf(image, options);
    m_images.emplace(digest, ref);
    return ref;
}

pdf::ObjectRef CPdf::AddMask(const QImage& mask) {
    // The digest is taken before the change to grey, so a repeated mask is found without
    // converting it. Pictures with different colours but the same transparency share one mask
    // object.
    const QByteArray digest = PixelDigest(mask);
    const auto found = m_masks.find(digest);
    if (found != m_masks.end())
        return found->second;
    pmvImage::Dib grey;
    grey.attachBitmap(mask);
    grey.makeGrey();
    const pdf::ObjectRef ref = AddJpegOf(grey, pdf::ImageOptions()).object;
    m_masks.emplace(digest, ref);
    return ref;
}

PdfJpegObserver SetPdfJpegObserver(PdfJpegObserver observer) {
    std::lock_guard<std::mutex> lock(g_jpegObserverMutex);
    // The swap hands back the former observer, so that a caller can put it back later; an empty
    // observer turns the watching off.
    std::swap(g_jpegObserver, observer);
    return observer;
}

pdf::ImageRef CPdf::AddJpegOf(const pmvImage::Dib& image, const pdf::ImageOptions& options) {
    // The file is deleted when this method ends, also by an exception, so AddJpeg must have
    // finished with it by the time it returns.
    const TempFile jpeg;
    image.saveFile(jpeg.Path(), kJpegFormat, image.bitsPerPixel() == 8 ? 0 : 24, kJpegQualityCode);
    PdfJpegObserver observer;
    {
        std::lock_guard<std::mutex> lock(g_jpegObserverMutex);
        // Copied under the lock and called outside it, so an observer may itself call
        // SetPdfJpegObserver. It gets empty bytes when the file cannot be opened.
        observer = g_jpegObserver;
    }
    if (observer) {
        QFile file(jpeg.Path());
        observer(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    const pdf::ImageRef ref = m_pdf->AddJpeg(jpeg.Path(), false, options);
    // Throwing here keeps a null reference out of the tables, which the callers fill only after
    // this method returns.
    if (ref.object.IsNull())
        throw CMyException(E_FAIL, QStringLiteral("The page's picture could not be stored in the PDF file."));
    return ref;
}

QString CPdf::Close(bool keep) {
    if (!m_pdf)
        return QString();
    QString path;
    try {
        if (!keep) {
            m_pdf->Abort();
        } else {
            // The document is finished before a name is chosen, so a failure while finishing uses
            // up no file number.
            m_pdf->Close();
            path = ChooseName();
            const CPrintTo::JobFileName nextName = [this] { return ChooseName(); };
            // The path goes to the placer by reference and may come back as another name from
            // nextName, so the message and the returned value use it as it stands after the call.
            if (!(m_place ? m_place(m_tempPath, path, nextName) : MoveFileWithoutReplacing(m_tempPath, path)))
                ThrowLastError(QStringLiteral("Cannot move the PDF file to ") + path);
            // Passed on only once the file is in place. If 7.pdf was taken and 8.pdf was free,
            // ChooseName has left the number at 9.
            if (CPrint::Instance().FilenameUse == kNameBySequence)
                CPrint::Instance().KeepNextFileNumber(CPrint::Instance().FilenameNextNo);
        }
    } catch (...) {
        QFile::remove(m_tempPath);
        Reset();
        throw;
    }
    // Has to come before Reset, which clears the path; when the file was moved there is nothing
    // left to remove.
    QFile::remove(m_tempPath);
    Reset();
    return path;
}

void CPdf::Reset() {
    // References and digests go together with the document: a picture found in a stale table would
    // name an object the next document does not have.
    m_pdf.reset();
    m_tempPath.clear();
    m_owners.clear();
    m_subjects.clear();
    m_pages.clear();
    m_images.clear();
    m_masks.clear();
    m_profiles.clear();
}

QString CPdf::ChooseName() {
    CPrint& settings = CPrint::Instance();
    const QString folder = AddTrailingSeparator(settings.GetOutputPath());
    if (settings.FilenameUse == kNameBySequence) {
        for (;;) {
            // The number moves on for taken names too, so each further call, such as one from the
            // placer, offers a new name.
            const QString name = folder + QString::number(settings.FilenameNextNo++) + kPdfExtension;
            if (!NameTaken(name))
                return name;
        }
    }
    QString suffix;
    if (m_owners.size() == 1) {
        const ObjectRef& owner = *m_owners.begin();
        QString label = m_document ? m_document->GetObjectText(owner) : QString();
        if (settings.BatchPrint == kBatchWithSubject && m_subjects.size() == 1) {
            const ObjectRef& subject = *m_subjects.begin();
            // The subject is added only when it is another object than the owner; otherwise the
            // same text would appear twice.
            if (subject.kind != owner.kind || subject.key != owner.key)
                label = QStringLiteral("%1 - %2").arg(label,
                                                      m_document ? m_document->GetObjectText(subject) : QString());
        }
        // Texts of the job's objects are data: no separator or ".." may
        // take the file out of the folder.
        suffix = QStringLiteral(" (") + MakeValidFileName(label) + QLatin1Char(')');
    } else {
        // With no owner or with several, no single text fits the job, so a number padded to four
        // digits is used: 37 gives "_0037".
        suffix = QStringLiteral("_%1").arg(RandomInt(kRandomSuffixLimit, true), 4, 10, QLatin1Char('0'));
    }
    const QString jobName = m_document && m_document->GetBackend() ? m_document->GetJobName() : QString();
    const QString base = folder + MakeValidFileName(GetFileBaseName(jobName)) + suffix;
    // The first try has no counter; the next ones put 2, 3 and so on right before the extension,
    // up to 10000.
    for (int counter = 1; counter <= kLastNameCounter; ++counter) {
        const QString name = base + (counter > 1 ? QString::number(counter) : QString()) + kPdfExtension;
        if (!NameTaken(name))
            return name;
    }
    throw CMyException(HRESULT_FROM_WIN32(80), // ERROR_FILE_EXISTS
                       QStringLiteral("Every name for the PDF file %1 is taken.").arg(base + kPdfExtension));
}

// ---- CPrintToPdf -----------------------------------------------------------------

CPrintToPdf::CPrintToPdf(CTheDocument* document) : CPrintTo(document), m_pdf(document) {
    m_pdf.SetPlacer([this](const QString& written, QString& path, const JobFileName& nextName) {
        // A file already under the name is kept, and the placer turns to nextName. Capturing this
        // is sound because the placer runs only in a Close that keeps the file, not in the one
        // made by the destructor of CPdf.
        return PlaceJobFile(written, path, nullptr, WholeFile::Placing::KeepExisting, nextName);
    });
}

CPrintToPdf::~CPrintToPdf() = default;

bool CPrintToPdf::BeginJob(const QString&) {
    const QString folder = CPrint::Instance().GetOutputPath();
    // The file arrives here only at the end, but a folder that cannot be made stops the job before
    // a page is drawn.
    if (!CreateFolderPath(folder))
        return SetLastError(QStringLiteral("Unable to create directory ") + folder);
    return true;
}

bool CPrintToPdf::OpenDocument(PrintProgress*) {
    try {
        m_pdf.Open();
        return true;
    } catch (...) {
        return SetCaughtError();
    }
}

bool CPrintToPdf::OutputPage(PrintProgress*, PrintablePage* page, int*, bool, int copies, int) {
    CPage* renderPage = page ? page->GetPage() : nullptr;
    if (!renderPage)
        return SetError(E_POINTER, QStringLiteral("The page cannot be drawn."), false);
    const CPrint& settings = CPrint::Instance();
    const CCutMarks marks = page->GetCutMarks();
    // With PrintCutter set, a page without cut marks also goes through Format below instead of
    // being put out directly.
    if (!settings.CutMarksOn || (marks.IsEmpty() && !settings.PrintCutter))
        return OutputSheet(*renderPage, PageFrame(*page), copies);

    const TPmvFrame whole = InInches(PageFrame(*page));
    for (const CutStrip& piece :
         marks.Format(pmvImage::UnitsInch, static_cast<float>(whole.width), static_cast<float>(whole.height)))
        if (!OutputSheet(*renderPage, piece.frame, copies))
            return false;
    return true;
}

bool CPrintToPdf::OutputSheet(CPage& page, const TPmvFrame& frame, int copies) {
    // An abort is looked for before drawing, after it and after the message pump; it returns false
    // without recording an error.
    if (IsPrintAborted())
        return false;
    try {
        m_pdf.OutputPage(page, frame, copies);
    } catch (...) {
        return SetCaughtError();
    }
    if (IsPrintAborted())
        return false;
    PumpMessages();
    return !IsPrintAborted();
}

bool CPrintToPdf::CloseDocument(PrintProgress* context, bool ok) {
    try {
        // The name is chosen inside Close, so it can be shown only now. When ok is false the
        // document is dropped and the result stays false, even if the clean-up succeeds.
        const QString path = m_pdf.Close(ok);
        if (ok && context)
            context->SetFileText(path);
        return ok;
    } catch (...) {
        return SetCaughtError();
    }
}

void RegisterPdfPrintTo() {
    // As for bitmaps, the print-to-file flag is ignored; until this has run, CreatePrintTo returns
    // null for the PDF output type.
    RegisterPrintTo(PrintToClass::Pdf, [](CTheDocument* document, bool) -> std::unique_ptr<CPrintTo> {
        return std::make_unique<CPrintToPdf>(document);
    });
}
