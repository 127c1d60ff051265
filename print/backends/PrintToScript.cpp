/*
 * Writes a print job into one compound file instead of printing it: a header stream with a record
 * per page, storages for the page designs and their bitmaps, and a cutter stream when a cutter is
 * active. BeginJob creates the file under a temporary name and starts the header in memory,
 * OutputPage appends a record and queues the page's design and preview, and EndJob completes or
 * discards the whole. Page and order counts are known only at the end, so places are reserved for
 * them and filled in later. The store queue works on its own thread and shares the file lock with
 * the bitmap storage. Drop is the common way out and releases everything in dependency order.
 */
#include "print/backends/PrintToScript.h"

#include "base/archive/Archive.h"
#include "base/errors/ErrorReport.h"
#include "base/FileUtils.h"
#include "base/PathUtils.h"
#include "base/SystemUtils.h"
#include "document/TheDocument.h"
#include "document/images/ColorProfileStreams.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/Error.h"
#include "imaging/design/ImageCollection.h"
#include "imaging/persistence/Persistence.h"
#include "pages/Page.h"
#include "pages/PageRendering.h"
#include "platform/ComError.h"
#include "platform/OleDate.h"
#include "platform/Variant.h"
#include "print/LockedStorage.h"
#include "print/PageStoreQueue.h"
#include "print/PrintProgress.h"
#include "print/PrintSettings.h"
#include "print/backends/PrintToFactory.h"
#include "print/backends/ScrCutter.h"
#include "templates/file/CompoundWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUuid>
#include <QtEndian>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <unistd.h>

namespace {

const char kMagic[] = "@qjx@";
const QString kKind = QStringLiteral("<print>");
const QString kHeaderStream = QStringLiteral("@Header");
const QString kImagesStorage = QStringLiteral("@Images");
const QString kBitmapsStorage = QStringLiteral("@Bitmaps");
const QString kCutterStream = QStringLiteral("@Cutter");
constexpr int kImageTypeGroup = -2;
constexpr int kImageTypeIndividual = -1;
// A colour space code, not an image type, though it has the same value as kImageTypeGroup. It
// tells WriteProfile that the profile's bytes follow the code.
constexpr int kStoredProfile = -2;
// Pixels of a 24-bit preview.
constexpr float kPreviewBytes = 524288.0f;
constexpr int kFinalImage = 2;
constexpr int kNormalImage = 1;

// Holds -1 until the setting has been read; NoPreview then keeps the value for the process until
// ReloadNoPreview puts -1 back.
std::atomic<int> g_noPreview{-1};

// Hands the job's profile bytes to the header.
class ProfileStreamWriter : public ColorProfile::ProfileStream {
public:
    explicit ProfileStreamWriter(Archive& archive) : m_archive(archive) {}
    bool Write(const char* data, std::int64_t length) override {
        while (length > 0) {
            // The 64-bit length is cut into blocks of at most 1 MiB, so each one fits the
            // archive's 32-bit count: 2.5 MiB go out as two full blocks and a half. A short write
            // ends the copy with false.
            const auto block = static_cast<std::uint32_t>(std::min<std::int64_t>(length, 1 << 20));
            if (m_archive.Write(data, block) != block)
                return false;
            data += block;
            length -= block;
        }
        return true;
    }

private:
    Archive& m_archive;
};

// The bits are copied through an integer so that the file holds little-endian doubles on any host.
void WriteDouble(Archive& archive, double value) {
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const quint64 little = qToLittleEndian(bits);
    archive.Write(&little, sizeof little);
}

// The GUID in its memory layout: 32-bit, 16-bit, 16-bit, 8 bytes.
QByteArray GuidBytes(const QUuid& id) {
    QByteArray bytes(16, '\0');
    // The first three fields are numbers and are stored little-endian; the last eight bytes have
    // no byte order and are copied as they are.
    qToLittleEndian<quint32>(id.data1, bytes.data());
    qToLittleEndian<quint16>(id.data2, bytes.data() + 4);
    qToLittleEndian<quint16>(id.data3, bytes.data() + 6);
    std::memcpy(bytes.data() + 8, id.data4, 8);
    return bytes;
}

// Adds the GUID's eight little-endian words, keeps the low 16 bits and mixes in both halves of the
// reserved value by XOR. With reserved 0 the result is the plain sum: words adding up to 0x12345
// give 0x2345. It must be given the same GUID bytes and reserved value that the header stores.
quint16 CheckWord(const QByteArray& guid, qint32 reserved) {
    quint32 sum = 0;
    for (int i = 0; i < 16; i += 2)
        sum += qFromLittleEndian<quint16>(guid.constData() + i);
    const auto value = static_cast<quint32>(reserved);
    return static_cast<quint16>((sum & 0xFFFFu) ^ (value >> 16) ^ (value & 0xFFFFu));
}

DATE LocalOleDate() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    DATE date = 0.0;
    if (!OleDateFromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), &date))
        return 0.0;
    // The conversion takes whole seconds only, so the milliseconds are added as a fraction of a
    // day's 86400000.
    return date + t.msec() / 86400000.0;
}

[[noreturn]] void Raise(HRESULT hr) {
    throw ComError(hr);
}

} // namespace

CPrintToScript::CPrintToScript(CTheDocument* document)
    : CPrintTo(document), m_random([](int n) { return RandomInt(n, true); }) {}

CPrintToScript::~CPrintToScript() {
    // A job destroyed before it was finished is abandoned here with its temporary file.
    Drop();
}

bool CPrintToScript::PreviewSize(float widthInches, float heightInches, int& width, int& height) {
    // Scales the page so that its preview takes about kPreviewBytes at three bytes a pixel. For 8
    // x 10 inches n is 240 and s about 46.74, giving 373 x 467 pixels or 522573 bytes. Since n is
    // cut to a whole number, a page below a third of a square inch gives 0 and gets no preview.
    const int n = static_cast<int>(widthInches * heightInches * 3.0f);
    if (n <= 0)
        return false;
    const float s = std::sqrt(kPreviewBytes / static_cast<float>(n));
    width = static_cast<int>(widthInches * s);
    height = static_cast<int>(heightInches * s);
    // A very narrow page can have one side rounded down to 0 pixels, which is refused as well.
    return width > 0 && height > 0;
}

bool CPrintToScript::NoPreview() {
    int flag = g_noPreview.load();
    if (flag < 0) {
        const QSettings system(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Brevamont"),
                               QStringLiteral("Quenvar"));
        bool ok = false;
        const int value = system.value(QStringLiteral("PrintJobFlags/NoPreview")).toInt(&ok);
        flag = ok ? value : 0;
        g_noPreview.store(flag);
    }
    return flag != 0;
}

void CPrintToScript::ReloadNoPreview() {
    g_noPreview.store(-1);
}

CCutter* CPrintToScript::ActiveCutter() const {
    // m_cutterOn is fixed when the file is created, so switching the cutter setting during a job
    // does not start or stop the cutter records halfway.
    return m_cutterOn ? CPrint::Instance().GetCutter() : nullptr;
}

// Call it only from a catch block, since it works on the exception being handled. The exception is
// shown at once, so the recorded error carries neither code nor text.
bool CPrintToScript::FailWithCurrentException() {
    ShowCurrentException();
    return SetError(S_OK, QString(), true);
}

// ---- The job -------------------------------------------------------------------------

bool CPrintToScript::BeginJob(const QString& /*name*/) {
    const QString folder = CPrint::Instance().FilenamePathWQD;
    if (!CreateFolderPath(folder))
        return SetError(STG_E_PATHNOTFOUND, QStringLiteral("Unable to create directory %1").arg(folder), false);
    if (!CreateFile())
        return false;
    m_pageCount = 0;
    m_orderCount = 0;
    return true;
}

bool CPrintToScript::CreateFile() {
    // Anything left of a previous job goes first, as the members below are about to be filled
    // again.
    Drop();
    CPrint& settings = CPrint::Instance();
    const QString folder = ToLocalPath(settings.FilenamePathWQD);
    const QDir dir(folder);
    const QString jobName = Document() ? Document()->GetJobName() : QString();
    const QString stem = QLatin1Char('@') + MakeValidFileName(GetFileBaseName(jobName)) + QLatin1Char('_');
    // Numbers are padded to four digits: job "Smith" with number 42 becomes @Smith_0042.wqd.
    auto nameFor = [&](int number) { return stem + QStringLiteral("%1.wqd").arg(number, 4, 10, QLatin1Char('0')); };

    // Random numbers first; when they keep meeting taken names, every number
    // once, so the search ends.
    int chosen = 0;
    std::set<int> tried;
    for (int i = 0; i < kRandomNameTries && !chosen; ++i) {
        const int number = m_random(kMaxFileNumber);
        // A number out of range uses up one of the tries but is not remembered as tried.
        if (number < 1 || number > kMaxFileNumber)
            continue;
        if (!QFileInfo::exists(dir.filePath(nameFor(number))))
            chosen = number;
        tried.insert(number);
    }
    // Goes through the numbers not yet tried, so the name search fails only when every number was
    // found taken.
    for (int number = 1; number <= kMaxFileNumber && !chosen; ++number)
        if (!tried.count(number) && !QFileInfo::exists(dir.filePath(nameFor(number))))
            chosen = number;
    if (!chosen)
        return SetError(cfile::STG_E_FILEALREADYEXISTS,
                        QStringLiteral("Every print-job file name of \"%1\" is taken in %2.")
                                .arg(stem + QStringLiteral("nnnn.wqd"), folder),
                        false);
    m_path = dir.filePath(nameFor(chosen));

    try {
        m_file = cfile::CompoundWriter::createTemporary(m_path);
    } catch (const pmvImage::Error& error) {
        return SetError(error.hr(), false);
    }

    // From here a file exists, so each failure has to reach the Drop below; the catch reports it
    // and lets control fall through.
    try {
        m_cutterOn = settings.PrintCutter && settings.GetCutter();
        cfile::CompoundWriterStorage& root = m_file->root();
        cfile::CompoundWriterStorage* images = root.createStorage(kImagesStorage);
        m_bitmaps = root.createStorage(kBitmapsStorage);
        m_header = std::make_unique<ArchiveMemory>();
        WriteHeader(*m_header);
        // Remembers where the page count belongs. The 0 holds the place until Complete writes the
        // final number, and the page records follow directly after it.
        m_pageCountPosition = m_header->Seek(0, 1);
        m_header->WriteInt(0);
        if (CCutter* cutter = ActiveCutter()) {
            m_cutter = std::make_unique<ArchiveMemory>();
            m_cutter->WriteString(cutter->GetName());
            m_cutter->WriteString(cutter->GetInfoString());
            m_orderCountPosition = m_cutter->Seek(0, 1);
            m_cutter->WriteInt(0);
        }
        m_images = pmvImage::ImageCollection::make();
        m_images->attach(*images);
        // The bitmap storage and the store queue are given the same lock because pages are drawn
        // while earlier ones are being stored in the same file.
        m_lockedBitmaps = std::make_shared<LockedStorage>(*m_bitmaps, m_fileLock);
        m_store = std::make_unique<PageStoreQueue>(*m_images, m_fileLock, kPagesWaitingToBeStored, kPackingsRunning);
        return true;
    } catch (...) {
        FailWithCurrentException();
    }
    // A file that could not be started is not left behind.
    Drop();
    return false;
}

void CPrintToScript::WriteHeader(Archive& archive) {
    CTheDocument* document = Document();
    // Five bytes, without the terminating zero of the array.
    archive.Write(kMagic, 5);
    archive.WriteString(kKind);
    // A colour space code of 0 means there is no profile for that image type. The two flags choose
    // the header version and, further down, whether a profile block follows, so both places must
    // use the same test.
    const bool group = document && document->GetColorSpace(kImageTypeGroup) != 0;
    const bool individual = document && document->GetColorSpace(kImageTypeIndividual) != 0;
    archive.WriteWord(group || individual ? kHeaderVersionWithProfiles : kHeaderVersion);
    const QByteArray guid = GuidBytes(QUuid::createUuid());
    const qint32 reserved = 0;
    archive.Write(guid.constData(), 16);
    archive.WriteInt(reserved);
    archive.WriteString(GetUserNameText());
    archive.WriteString(GetComputerNameText());
    WriteDouble(archive, LocalOleDate());
    archive.WriteString(ErrorReporter::ApplicationTitle());
    archive.WriteString(document ? document->GetJobName() : QString());
    archive.WriteWord(CheckWord(guid, reserved));
    // Two profiles are written with their image types; a single one is written with type 0 in
    // place of its own, whichever of the two it is.
    if (group && individual) {
        archive.WriteInt(2);
        archive.WriteInt(kImageTypeGroup);
        WriteProfile(archive, kImageTypeGroup);
        archive.WriteInt(kImageTypeIndividual);
        WriteProfile(archive, kImageTypeIndividual);
    } else if (group || individual) {
        archive.WriteInt(1);
        archive.WriteInt(0);
        WriteProfile(archive, group ? kImageTypeGroup : kImageTypeIndividual);
    }
}

void CPrintToScript::WriteProfile(Archive& archive, int imageType) {
    CTheDocument* document = Document();
    if (!document)
        Raise(E_UNEXPECTED);
    const int code = document->GetColorSpace(imageType);
    // WriteHeader calls this only for types whose code is not 0, so a 0 here means the document no
    // longer agrees with the version already written.
    if (code == 0)
        Raise(E_FAIL);
    archive.WriteInt(code);
    if (code != kStoredProfile)
        return;
    // The length is not known before the profile is written, so a 0 is stored, the bytes follow,
    // and the difference of the two positions replaces it. Bytes from position 104 to 604 give a
    // length of 500.
    const std::uint32_t lengthAt = archive.Seek(0, 1);
    archive.WriteInt(0);
    const std::uint32_t start = archive.Seek(0, 1);
    ProfileStreamWriter writer(archive);
    if (!document->WriteColorProfile(writer, imageType))
        Raise(E_FAIL);
    const std::uint32_t end = archive.Seek(0, 1);
    archive.Seek(static_cast<std::int32_t>(lengthAt), 0);
    archive.WriteInt(static_cast<std::int32_t>(end - start));
    // Back to the end, or the next write would overwrite the profile.
    archive.Seek(0, 2);
}

bool CPrintToScript::OpenDocument(PrintProgress* context) {
    if (context)
        context->SetFileText(m_path);
    return true;
}

bool CPrintToScript::BeginOrder(CInfoSource* order) {
    CCutter* cutter = ActiveCutter();
    if (!cutter || !m_cutter)
        return true;
    if (!cutter->BeginOrder(order))
        return false;
    try {
        // An order is tied to its pages by the index of the first: if three pages are already out,
        // it stores 3, and the next page is Page3.
        m_cutter->WriteInt(m_pageCount);
        m_cutter->WriteString(cutter->GetOrderLines());
    } catch (...) {
        return FailWithCurrentException();
    }
    // Counted only after the whole record is written, since Complete stores this number as the
    // count of records in the stream.
    ++m_orderCount;
    return true;
}

bool CPrintToScript::OutputPage(PrintProgress*, PrintablePage* page, int*, bool countOnly, int copies, int) {
    if (countOnly)
        return true;
    if (!m_file || !m_header || !m_store)
        return SetError(E_UNEXPECTED, false);
    CPage* base = page ? page->GetPage() : nullptr;
    if (!base)
        return SetError(S_OK, QString(), false);
    // The page keeps the storage only while it is written.
    struct StorageScope {
        CPage* page;
        // Runs on every way out of OutputPage, including early returns and exceptions, so the page
        // does not keep a reference to the job's storage.
        ~StorageScope() { page->SetImageStorage(nullptr); }
    } scope{base};
    try {
        const QString caption = GetPageCaption(page, -1, -1, -1);
        base->SetImageStorage(m_lockedBitmaps);
        const std::shared_ptr<pmvImage::IImage> finalImage = base->GetImage(kFinalImage);
        const std::shared_ptr<pmvImage::IImage> normalImage = base->GetImage(kNormalImage);
        if (!finalImage || !normalImage)
            return SetError(S_OK, QString(), false);
        const pmvImage::MeasuredSize size = page->GetPageSize().ConvertUnits(pmvImage::UnitsInch);
        // A page without area could not be scaled for a preview or placed on paper, so it is
        // refused before anything is written or queued.
        if (size.width == 0 || size.height == 0)
            return SetError(S_OK, QString(), false);

        // The final design is saved (its pictures packed) on the thread pool
        // while the preview is drawn from the normal design, and stored by
        // the store's thread while the next pages are drawn; the final
        // design is only read meanwhile.
        PageStoreQueue::Page pending;
        pending.name = QStringLiteral("Page%1").arg(m_pageCount);
        // The lambda holds its own reference to the design, which therefore lives until the
        // packing is done even if the page lets go of it.
        pending.item = m_store->pack([finalImage] { return pmvImage::saveToStream(finalImage); });
        int previewWidth = 0;
        int previewHeight = 0;
        if (!NoPreview() &&
            PreviewSize(static_cast<float>(size.width), static_cast<float>(size.height), previewWidth, previewHeight)) {
            std::shared_ptr<pmvImage::Dib> preview =
                    RenderJobPreview(DocumentOf(page), normalImage, previewWidth, previewHeight);
            if (!preview)
                Raise(E_POINTER);
            preview->setFlags(1, 2);
            pending.preview =
                    m_store->pack([preview = std::move(preview)] { return preview->saveBytes(pmvImage::FormatPmvb); });
        }

        const bool composite = base->IsMultiVersion();
        // Refers into pending, so it must not be used after the push below moves that object away.
        const QString& name = pending.name;
        Archive& record = *m_header;
        // The order and types of these fields are the file format; a reader has no other way to
        // find the next record.
        record.WriteWord(composite ? kCompositePageKind : kPageKind);
        record.WriteInt(composite ? 1 : 0);
        record.WriteString(caption);
        record.WriteString(name);
        record.WriteInt(copies);
        WriteDouble(record, size.width);
        WriteDouble(record, size.height);
        base->GetCutMarks().Write(record);
        record.WriteInt(CPrint::Instance().Align);
        record.WriteInt(0);
        record.WriteVariant(Variant());

        try {
            m_store->push(std::move(pending));
        } catch (const pmvImage::Error& error) {
            return SetError(error.hr(), false);
        }
        // Raised only once the queue has accepted the page, so names run from Page0 without gaps
        // and the count matches the pages stored.
        ++m_pageCount;
        return true;
    } catch (...) {
        return FailWithCurrentException();
    }
}

bool CPrintToScript::EndJob(bool ok) {
    if (CCutter* cutter = ActiveCutter())
        ok = cutter->End(ok) && ok;
    return Finish(ok);
}

bool CPrintToScript::Finish(bool ok) {
    bool kept = false;
    if (m_file && ok) {
        try {
            Complete();
            kept = true;
        } catch (...) {
            FailWithCurrentException();
        }
    }
    // Needed after success as well: Complete has released the file by then, so nothing is
    // abandoned and only the remaining buffers go.
    Drop();
    return kept;
}

void CPrintToScript::Complete() {
    if (m_store)
        m_store->finish();
    m_store.reset();
    m_lockedBitmaps.reset();
    m_header->Seek(static_cast<std::int32_t>(m_pageCountPosition), 0);
    m_header->WriteInt(m_pageCount);
    cfile::CompoundWriterStorage& root = m_file->root();
    root.writeStream(kHeaderStream,
                     QByteArray(reinterpret_cast<const char*>(m_header->Data()), static_cast<int>(m_header->Length())));
    if (m_cutter) {
        m_cutter->Seek(static_cast<std::int32_t>(m_orderCountPosition), 0);
        m_cutter->WriteInt(m_orderCount);
        root.writeStream(kCutterStream, QByteArray(reinterpret_cast<const char*>(m_cutter->Data()),
                                                   static_cast<int>(m_cutter->Length())));
    }
    // The image collection is attached to a storage of the file and m_bitmaps points into it, so
    // both are let go before the file is closed.
    m_images.reset();
    m_bitmaps = nullptr;
    m_file->close();
    const QString written = m_file->path();
    if (!PlaceJobFile(written, m_path, nullptr)) {
        // errno is turned into text before the removal, which could change it.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(written);
        pmvImage::fail(STG_E_ACCESSDENIED, QStringLiteral("save"),
                       QStringLiteral("Cannot name the print-job file %1: %2").arg(m_path, reason));
    }
    m_file.reset();
}

void CPrintToScript::Drop() {
    // The order matters: the queue uses the image collection and the file lock, and the collection
    // uses the file's storages, so each goes before what it depends on. Every step accepts members
    // that are already empty, so a second call does no harm.
    m_store.reset(); // waits for the packing of the pages it holds
    m_lockedBitmaps.reset();
    m_images.reset();
    m_bitmaps = nullptr;
    if (m_file)
        m_file->abandon();
    m_file.reset();
    m_header.reset();
    m_cutter.reset();
}

void RegisterPrintJobFileOutput() {
    RegisterPrintTo(PrintToClass::Script,
                    [](CTheDocument* document, bool) { return std::make_unique<CPrintToScript>(document); });
    SetCutterMaker([] { return std::make_unique<CSCRCutter>(); });
}
