/*
 * Draws each page at the settings' resolution and leaves the encoding to a background writer.
 * OutputPage passes the whole page or each of its cut pieces to WriteFile, which copies a file
 * already made for the same render key or calls Render, then makes numbered copies and lets
 * Remember note the result. The members m_written, from key to file, and m_writes, the queue of
 * writes and of steps that follow them, are shared by all of this. The order of queueing matters:
 * a page's files are noted first, and AnnounceWholePage comes last. CloseDocument has to wait for
 * the queue before the job can count as done.
 */
#include "print/backends/PrintToBitmap.h"

#include "base/FileUtils.h"
#include "base/archive/Md5.h"
#include "base/PathUtils.h"
#include "imaging/Error.h"
#include "imaging/drawing/RenderTarget.h"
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
#include "render/RenderDevices.h"
#include "templates/layouts/CutMarks.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

using pmvImage::MeasuredSize;
using pmvImage::TPmvFrame;

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kTwipsPerInch = 1440;

// A length in the units given, in inches; units other than millimetres and
// twips are taken as they are.
double ToInches(std::int32_t units, double value) {
    switch (units) {
    case pmvImage::UnitsMillimetre:
        return value / kMillimetresPerInch;
    case pmvImage::UnitsTwip:
        return value / kTwipsPerInch;
    default:
        return value;
    }
}

// An empty key also counts as zero, since both sides are then 0; WriteFile neither looks up nor
// remembers such a page.
bool IsZeroKey(const QByteArray& key) {
    return key.count('\0') == key.size();
}

// Copies over an existing file; the copy appears whole or not at all.
bool CopyOver(const QString& from, const QString& to) {
    return WholeFile::Copy(from, to);
}

} // namespace

// The map finds an earlier page by this order alone: two keys are one entry when neither sorts
// before the other, so the comparison must be a strict ordering.
bool CPrintToBitmap::KeyLess::operator()(const QByteArray& a, const QByteArray& b) const {
    return ComparePageKeys(a, b);
}

CPrintToBitmap::CPrintToBitmap(CTheDocument* document) : CPrintTo(document) {
    CPrint& settings = CPrint::Instance();
    if (!settings.LUT.isEmpty()) {
        for (const LutEntry& entry : settings.Luts.Entries())
            if (entry.Id == settings.LUT) {
                if (entry.Object)
                    m_lut = entry.Object->valuesVariant();
                // The first entry with the wanted Id ends the search even when it has no object;
                // m_lut then keeps its default value, as it does when no entry matches.
                break;
            }
    }
    m_sharpen = settings.Sharpen;
}

CPrintToBitmap::~CPrintToBitmap() = default;

QByteArray CPrintToBitmap::SettingsDigest(int dpi, int format, int quality) {
    Md5Context md5;
    md5.Init();
    // The three values go in as 12 bytes, in this order and in little-endian form, so the digest
    // does not depend on the machine: 300 is hashed as 2C 01 00 00 everywhere. Changing the order
    // or the width changes each digest.
    for (const qint32 value : {dpi, format, quality}) {
        const qint32 little = qToLittleEndian(value);
        md5.Update(&little, sizeof little);
    }
    unsigned char digest[16];
    md5.Final(digest);
    return QByteArray(reinterpret_cast<const char*>(digest), sizeof digest);
}

bool CPrintToBitmap::BeginJob(const QString&) {
    const CPrint& settings = CPrint::Instance();
    const QString folder = settings.GetOutputPath();
    if (!CreateFolderPath(folder))
        return SetLastError(QStringLiteral("Unable to create directory ") + folder);
    // Set ahead of the first page, because Remember goes to the cache with the page's key alone
    // and resolution, format and quality have to come from this prefix.
    PrintPageCache::Instance().SetKeyPrefix(
            SettingsDigest(settings.BitmapDPI, settings.BitmapFormat, settings.BitmapQuality));
    return true;
}

bool CPrintToBitmap::OutputPage(PrintProgress* context, PrintablePage* page, int*, bool, int copies, int position) {
    CPage* renderPage = page ? page->GetPage() : nullptr;
    if (!renderPage)
        return SetError(E_POINTER, QStringLiteral("The page cannot be drawn."), false);
    const CCutMarks marks = page->GetCutMarks();
    if (!CPrint::Instance().CutMarksOn || marks.IsEmpty()) {
        if (!WriteFile(context, page, *renderPage, nullptr, copies, position, -1))
            return false;
        AnnounceWholePage();
        return true;
    }

    const MeasuredSize size = page->GetPageSize();
    const auto pieces = marks.Format(pmvImage::UnitsInch, static_cast<float>(ToInches(size.units, size.width)),
                                     static_cast<float>(ToInches(size.units, size.height)));
    // The first piece that fails ends the page before AnnounceWholePage, so the pieces already
    // written are not declared a whole page.
    for (int section = 0; section < pieces.size(); ++section)
        if (!WriteFile(context, page, *renderPage, &pieces[section], copies, position, section))
            return false;
    AnnounceWholePage();
    return true;
}

bool CPrintToBitmap::WriteFile(PrintProgress* context, PrintablePage* page, CPage& renderPage, const CutStrip* piece,
                               int copies, int position, int section) {
    const CPrint& settings = CPrint::Instance();
    const QString path = MakeFilePath(page, copies, position, section);
    if (context)
        context->SetFileText(path);
    // Numbered copies: the written file is the first.
    const bool numbered = NumbersCopies(copies);
    const QString first = numbered ? NumberedCopyPath(path, 1) : path;
    const QString passing = PassingName(first);

    QByteArray key(16, '\0');
    // The frame is part of the key, so two pieces of one page do not pass for each other. When
    // pages are to be drawn afresh the key stays zero, which switches off both Reuse and Remember
    // for this file.
    if (!settings.ToFileRerender)
        key = GetPageRenderKey(renderPage, piece ? piece->frame : TPmvFrame::Make(pmvImage::UnitsRelative, 0, 0, 1, 1));
    const bool keyed = !IsZeroKey(key);

    // A reused copy is complete when Reuse returns, so it is noted at once; a rendered file is
    // noted by the step Render queues behind its write. A copy that fails is no error here, the
    // page is simply rendered.
    if (keyed && Reuse(key, passing))
        PageFileWritten(CurrentPageTicket(), passing, first);
    else if (!Render(renderPage, piece, passing, first))
        return false;

    if (numbered) {
        m_writes.Finish(); // the copies are made from the written file
        if (!MakeNumberedCopies(passing, path, copies))
            return false;
    }
    // Called before OutputPage queues the announcement, because the step queued for the cache
    // still reads the file under its passing name.
    if (keyed)
        Remember(renderPage, key, first, passing);
    PumpMessages();
    return !IsPrintAborted();
}

bool CPrintToBitmap::Reuse(const QByteArray& key, const QString& path) {
    // Waiting only when the key is known keeps drawing and writing overlapped for pages that are
    // new.
    if (m_written.count(key) != 0)
        m_writes.Finish(); // the file may be the one still being written
    return ReuseWrittenPage(m_written, key, path, CopyOver);
}

bool CPrintToBitmap::Render(CPage& page, const CutStrip* piece, const QString& passing, const QString& path) {
    const CPrint& settings = CPrint::Instance();
    const int dpi = settings.BitmapDPI;
    double width = 0, height = 0;
    if (piece) {
        width = ToInches(piece->frame.units, piece->frame.width);
        height = ToInches(piece->frame.units, piece->frame.height);
    } else {
        const MeasuredSize size = page.GetPageSize();
        width = ToInches(size.units, size.width);
        height = ToInches(size.units, size.height);
    }
    // Single precision, truncated toward zero.
    const int pixelWidth = static_cast<int>(static_cast<float>(width) * dpi);
    // For a sheet of 210 by 297 mm at 300 dpi, 8.2677 in gives 2480.3 and so 2480 pixels, and
    // 11.6929 in gives 3507.9 and so 3507, not 3508.
    const int pixelHeight = static_cast<int>(static_cast<float>(height) * dpi);

    CPrintTo::CBitmapDC bitmap;
    if (!bitmap.Create(dpi, dpi, pixelWidth, pixelHeight)) {
        // SetLastError gets no text here, so errno is set first to give the failure a cause.
        errno = ENOMEM;
        return SetLastError();
    }
    try {
        // The target and the device end with this block, before Take hands the picture they draw
        // on to the worker.
        pmvImage::RenderTarget target(*bitmap.Painter());
        ThePrinterDevice device(target, settings.Align);
        MeasuredSize paper;
        paper.units = pmvImage::UnitsInch;
        // The paper is worked out back from the whole pixels, so it matches the bitmap exactly:
        // 3507 pixels at 300 dpi make 11.69 in, slightly less than the 11.6929 in of the page.
        paper.width = double(pixelWidth) / dpi;
        paper.height = double(pixelHeight) / dpi;
        const pmvImage::Rect rect{0, 0, pixelWidth, pixelHeight};
        if (piece)
            RenderPageToDC(device, rect, page, paper, piece->frame, false);
        else
            RenderPageToBitmapDC(device, rect, page, paper, false, nullptr);
    } catch (...) {
        return SetCaughtError();
    }
    if (IsPrintAborted())
        return false;
    // The file is encoded and written whole on a worker while the next page
    // is drawn, under a hidden passing name beside its own; the page's files
    // take their names together on the print thread once they are all
    // written, right before its page is marked printed (AnnounceWholePage).
    // A failure to write is the page's: it reaches the driver as it is,
    // thrown from the next page's write or the document's end.
    const BitmapFileOptions options{
            m_lut, m_sharpen, settings.BitmapFormat, settings.BitmapQuality, settings.Mirror, settings.BitmapRotate};
    // The captures are by value or moved in, because this function's locals may be gone when the
    // worker runs.
    m_writes.Start([drawn = bitmap.Take(), passing, path, options]() mutable { drawn.Write(passing, options, path); });
    // The ticket is read now, while this page is current; read inside the step, it could already
    // be that of a later page.
    m_writes.AfterWrite(
            [this, passing, path, ticket = CurrentPageTicket()] { PageFileWritten(ticket, passing, path); });
    return true;
}

void CPrintToBitmap::AnnounceWholePage() {
    // After the page's last write and the steps that note its files.
    m_writes.AfterWrite([this, ticket = CurrentPageTicket()] { PageFilesWhole(ticket); });
}

void CPrintToBitmap::Remember(CPage& page, const QByteArray& key, const QString& path, const QString& written) {
    // For a key already present emplace changes nothing, so the first file made for it stays the
    // source of later copies.
    m_written.emplace(key, path);
    if (!page.IsShareable())
        return;
    if (PrintPageCache::Instance().Contains(key))
        return;
    // Before the page's files take their names: the file is still at written.
    m_writes.AfterWrite([key, written] {
        PrintPageCache& pages = PrintPageCache::Instance();
        // Asked again because the step runs later, when an earlier step may have stored the same
        // key.
        if (pages.Contains(key))
            return;
        const QString cached = pages.NewFile(key);
        // A failed copy takes the key out again, so the cache keeps no entry without its file; the
        // page itself does not fail for it.
        if (!cached.isEmpty() && !CopyOver(written, cached))
            pages.Remove(key);
    });
}

bool CPrintToBitmap::CloseDocument(PrintProgress* context, bool ok) {
    try {
        // The last write may still be running, and a failure in it is thrown here and recorded.
        m_writes.Finish();
    } catch (...) {
        return SetCaughtError();
    }
    return CPrintTo::CloseDocument(context, ok);
}

bool CPrintToBitmap::MakeNumberedCopies(const QString& written, const QString& path, int copies) {
    // Starts at 2 since the written file is copy 1: with copies at 3, this makes 2 and 3.
    for (int n = 2; n <= copies; ++n) {
        const QString copy = NumberedCopyPath(path, n);
        const QString passing = PassingName(copy);
        if (!WholeFile::Copy(written, passing)) {
            SetLastError(QStringLiteral("Cannot write %1: %2").arg(copy, QString::fromLocal8Bit(std::strerror(errno))));
            return false;
        }
        PageFileWritten(CurrentPageTicket(), passing, copy);
    }
    return true;
}

bool CPrintToBitmap::NumbersCopies(int copies) const {
    const CPrint& settings = CPrint::Instance();
    return !settings.ToFileRerender && settings.ToFileCopies && copies > 1;
}

bool CPrintToBitmap::EndPage(PrintProgress*, bool ok) {
    CPrint& settings = CPrint::Instance();
    // The number moves on once for a page that ended well, however many pieces or copies it made;
    // a failed page leaves it unchanged.
    if (settings.FilenameUse == kNameBySequence && ok)
        ++settings.FilenameNextNo;
    return true;
}

void RegisterBitmapPrintTo() {
    // The print-to-file flag is ignored: ChoosePrintTo gives false for this class in any case.
    RegisterPrintTo(PrintToClass::Bitmap, [](CTheDocument* document, bool) -> std::unique_ptr<CPrintTo> {
        return std::make_unique<CPrintToBitmap>(document);
    });
}
