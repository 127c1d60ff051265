/*
 * Holds the print settings of the process in one CPrint object and moves them between the profile
 * and memory. Load resets the values to their defaults and then reads the profile over them;
 * KeepSetup writes them back, and Save does the same and then drops the cutter. The output type
 * selects which folder and which colour profile the getters and setters work on. The cutter is
 * made on demand by a registered maker, and only that maker is guarded by a mutex. The index
 * line's settings are a separate record with its own load and save.
 */
#include "print/PrintSettings.h"

#include "base/options/ProfileSection.h"

#include <QUuid>

#include <mutex>

namespace {

const QString kSection = QStringLiteral("Print");
const QString kPrinterSection = QStringLiteral("Print\\Printer");
const QString kDumpSection = QStringLiteral("Print\\BmpDump");
const QString kIndexLineSection = QStringLiteral("Index Line");
const QString kCurrentKey = QStringLiteral("Current");
// Values older profiles hold, read only as the defaults of their successors.
const QString kOldProfileKey = QStringLiteral("IcmProfile");
const QString kOldPathKey = QStringLiteral("FilenamePath");
const QString kOldBatchKey = QStringLiteral("Batch");
const QString kOldDraftsKey = QStringLiteral("UseDrafts");

// The highest values UpTo lets through when loading. An enum that gains a value needs its bound
// raised too, or the stored new value reads back as the fallback.
constexpr int kLastOutputType = kOutputPdf;
constexpr int kLastToFile = kToFilePerPage;
constexpr int kLastFilenameUse = kNameByTitle;
constexpr int kLastWhat = kPrintSpecificPages;
constexpr int kLastHeaders = kNoHeaders;
constexpr int kLastIndexLineChoice = 2;
// How many numbers of output files KeepNextFileNumber keeps ahead: a write
// of the profile syncs the whole file to the disk (some 15 ms), too much for
// every page, so a run killed later is followed by one that starts up to
// this many numbers after its last file.
constexpr int kNumbersKeptAhead = 50;

// A stored value above `last` (taken as unsigned) reads as `fallback`.
int UpTo(int stored, int last, int fallback) {
    // As unsigned, a negative number becomes a very large one, so a single comparison rejects both
    // ends: with last 4, both -1 and 5 give the fallback, while 0 to 4 pass.
    return static_cast<unsigned>(stored) <= static_cast<unsigned>(last) ? stored : fallback;
}

// Guards g_cutterMaker alone, not the cutter made from it.
std::mutex g_cutterMutex;
CutterMaker g_cutterMaker;

} // namespace

CPrint& CPrint::Instance() {
    return *Shared();
}

// Returns a shared owner, so a holder can keep the object alive even after this static is
// destroyed at exit.
std::shared_ptr<CPrint> CPrint::Shared() {
    // A function-local static is made once, also under concurrent first use.
    static const std::shared_ptr<CPrint> instance = std::make_shared<CPrint>();
    return instance;
}

CPrint::CPrint() = default;
// Defined here, where CCutter is a complete type, because deleting the cutter through its
// unique_ptr needs that.
CPrint::~CPrint() = default;

QString CPrint::GetDumpSection() {
    return kDumpSection;
}

void CPrint::Load() {
    // What the profile lacks takes its default; the extension keeps its
    // current value.
    const QString extension = FilenameExt;
    // Assigns the base part only: the printer, the plug-in, the cutter, Luts and IndexLine are not
    // touched. It must come before the reads below, since they pass each field's present value as
    // the default for a missing key.
    static_cast<PrintSettingsValues&>(*this) = PrintSettingsValues();
    FilenameExt = extension;

    m_printer.Load(kPrinterSection, QString());

    // Cleared first, so that a plug-in from an earlier load does not survive when the profile
    // names none. Empty or malformed text gives a null id, and then nothing is loaded.
    m_dumpPlugin = ComComponent();
    const QUuid plugin(ProfileSection(kDumpSection).Text(kCurrentKey));
    if (!plugin.isNull())
        m_dumpPlugin.Load(plugin);

    const ProfileSection p(kSection);
    OutputType = UpTo(p.Int(QStringLiteral("ToScript"), OutputType), kLastOutputType, kOutputPrinter);

    // One old entry stands in for three: a profile holding only the old key gives its value to all
    // three outputs, while a newer key, where present, wins for its own output.
    const QString oldProfile = p.Text(kOldProfileKey);
    IcmProfileWQD = p.Text(QStringLiteral("IcmProfileWQD"), oldProfile);
    IcmProfileBitmap = p.Text(QStringLiteral("IcmProfileBitmap"), oldProfile);
    IcmProfilePDF = p.Text(QStringLiteral("IcmProfilePDF"), oldProfile);

    PickBestSize = p.Int(QStringLiteral("PickBestSize"), PickBestSize);
    UseCustomSizesOnly = p.Bool(QStringLiteral("UseCustomSizesOnly"), UseCustomSizesOnly);
    SendSeparatePages = p.Bool(QStringLiteral("SendSeparatePages"), SendSeparatePages);
    Align = p.Int(QStringLiteral("Align"), Align);
    CutMarksOn = p.Bool(QStringLiteral("CutMarksOn"), CutMarksOn);
    BitmapDPI = p.Int(QStringLiteral("BitmapDPI"), BitmapDPI);
    BitmapFormat = p.Int(QStringLiteral("BitmapFormat"), BitmapFormat);
    BitmapQuality = p.Int(QStringLiteral("BitmapQuality"), BitmapQuality);
    // Keeps the low two bits, so the result is always 0 to 3: 4 becomes 0, 5 becomes 1 and -1
    // becomes 3.
    BitmapRotate = p.Int(QStringLiteral("BitmapRotate"), BitmapRotate) & 3;
    ToFile = UpTo(p.Int(QStringLiteral("ToFile"), ToFile), kLastToFile, kToPrinter);
    // The single old folder is the default for each of the four outputs that have one.
    const QString oldPath = p.Text(kOldPathKey);
    FilenamePathPrinter = p.Text(QStringLiteral("FilenamePathPrinter"), oldPath);
    FilenamePathWQD = p.Text(QStringLiteral("FilenamePathWQD"), oldPath);
    FilenamePathBitmap = p.Text(QStringLiteral("FilenamePathBitmap"), oldPath);
    FilenamePathPDF = p.Text(QStringLiteral("FilenamePathPDF"), oldPath);
    ToFileRerender = p.Bool(QStringLiteral("ToFileRerender"), ToFileRerender);
    ToFileCopies = p.Bool(QStringLiteral("ToFileCopies"), ToFileCopies);
    FilenamePre = p.Text(QStringLiteral("FilenamePre"));
    FilenameUse = UpTo(p.Int(QStringLiteral("FilenameUse"), FilenameUse), kLastFilenameUse, kNameBySequence);
    FilenamePost = p.Text(QStringLiteral("FilenamePost"));
    FilenameExt = p.Text(QStringLiteral("FilenameExt"), FilenameExt);
    FilenameNextNo = p.Int(QStringLiteral("FilenameNextNo"), FilenameNextNo);
    Mirror = p.Bool(QStringLiteral("Mirror"), Mirror);
    BackprintText = p.Text(QStringLiteral("BackprintText"), QStringLiteral("@page"));
    LUT = p.Text(QStringLiteral("LUT"));

    Luts.Load(kPrintLutListName);
    LoadSharpenSettings(kSection, Sharpen);

    What = UpTo(p.Int(QStringLiteral("What"), What), kLastWhat, kPrintAll);
    IgnoreUnmatched = p.Bool(QStringLiteral("IgnoreUnmatched"), IgnoreUnmatched);
    UnprintedOnly = p.Bool(QStringLiteral("UnprintedOnly"), UnprintedOnly);
    IncludeHeld = p.Bool(QStringLiteral("IncludeHeld"), IncludeHeld);
    Headers = UpTo(p.Int(QStringLiteral("Headers"), Headers), kLastHeaders, kWithHeaders);
    PrintDPI = p.Int(QStringLiteral("PrintDPI"), PrintDPI);
    UseDraftsPacks = p.Bool(QStringLiteral("UseDraftsPacks"), UseDraftsPacks);
    UseDraftsComposites = p.Bool(QStringLiteral("UseDraftsComposites"), UseDraftsComposites);
    UseDraftsGroups = p.Bool(QStringLiteral("UseDraftsGroups"), UseDraftsGroups);

    // The old number was switch and count in one. An old value of 12 gives BatchPrint 1 and
    // BatchCount 12; 0 or no value gives BatchPrint 0 and the default count of 20. The newer keys
    // take precedence over both.
    const int oldBatch = p.Int(kOldBatchKey, 0);
    BatchPrint = p.Int(QStringLiteral("BatchPrint"), oldBatch != 0 ? 1 : 0);
    BatchCount = p.Int(QStringLiteral("BatchCount"), oldBatch != 0 ? oldBatch : BatchCount);
    BatchPrintPreak = p.Int(QStringLiteral("BatchPrintPreak"), BatchPrintPreak);
    SetPrintPreak = p.Int(QStringLiteral("SetPrintPreak"), SetPrintPreak);
    PDF_DPI = p.Int(QStringLiteral("PDF_DPI"), PDF_DPI);
    PDF_References = p.Bool(QStringLiteral("PDF_References"), PDF_References);
    PrintCutter = p.Bool(QStringLiteral("PrintCutter"), PrintCutter);

    // Must follow the loading of the printer and the plug-in above, as these copies are taken from
    // them. GetIcmProfile answers from the copies without asking either again.
    m_printerProfile = m_printer.GetIcmProfile();
    m_pluginProfile = m_dumpPlugin.filled ? m_dumpPlugin.GetStringProperty() : QString();
}

void CPrint::KeepNextFileNumber(int next) {
    ProfileSection p(kSection);
    // With 0 in the profile, next 1 stores 50; calls with 2 to 50 then return here without a
    // write, and 51 stores 100.
    if (p.Int(QStringLiteral("FilenameNextNo"), 0) >= next)
        return;
    // FilenameNextNo in memory is left alone, so a later KeepSetup or Save replaces the number
    // kept ahead with the field's own value.
    p.SetInt(QStringLiteral("FilenameNextNo"), next + kNumbersKeptAhead - 1);
    p.Flush();
}

void CPrint::Save() {
    KeepSetup();
    // Destroys the cutter, so pointers got from GetCutter end here; a later GetCutter makes a new
    // one.
    m_cutter.reset();
}

void CPrint::KeepSetup() {
    m_printer.Save(kPrinterSection, QString());
    {
        ProfileSection dump(kDumpSection);
        // Only the class id is kept, in the braced form that Load parses back. Without a usable id
        // the key is removed, so the next Load finds no plug-in instead of an earlier choice.
        if (m_dumpPlugin.filled && !m_dumpPlugin.classId.isNull())
            dump.SetText(kCurrentKey, m_dumpPlugin.classId.toString(QUuid::WithBraces).toUpper());
        else
            dump.Remove(kCurrentKey);
    }

    ProfileSection p(kSection);
    p.SetInt(QStringLiteral("ToScript"), OutputType);
    // The old key can go because its three successors are written right after it; the old folder
    // and batch keys below are retired in the same way.
    p.Remove(kOldProfileKey);
    p.SetText(QStringLiteral("IcmProfileWQD"), IcmProfileWQD);
    p.SetText(QStringLiteral("IcmProfileBitmap"), IcmProfileBitmap);
    p.SetText(QStringLiteral("IcmProfilePDF"), IcmProfilePDF);
    p.SetInt(QStringLiteral("PickBestSize"), PickBestSize);
    p.SetBool(QStringLiteral("UseCustomSizesOnly"), UseCustomSizesOnly);
    p.SetBool(QStringLiteral("SendSeparatePages"), SendSeparatePages);
    p.SetInt(QStringLiteral("Align"), Align);
    p.SetBool(QStringLiteral("CutMarksOn"), CutMarksOn);
    p.SetInt(QStringLiteral("BitmapDPI"), BitmapDPI);
    p.SetInt(QStringLiteral("BitmapFormat"), BitmapFormat);
    p.SetInt(QStringLiteral("BitmapRotate"), BitmapRotate);
    p.SetInt(QStringLiteral("ToFile"), ToFile);
    p.Remove(kOldPathKey);
    p.SetText(QStringLiteral("FilenamePathPrinter"), FilenamePathPrinter);
    p.SetText(QStringLiteral("FilenamePathWQD"), FilenamePathWQD);
    p.SetText(QStringLiteral("FilenamePathBitmap"), FilenamePathBitmap);
    p.SetText(QStringLiteral("FilenamePathPDF"), FilenamePathPDF);
    p.SetBool(QStringLiteral("ToFileRerender"), ToFileRerender);
    p.SetBool(QStringLiteral("ToFileCopies"), ToFileCopies);
    p.SetText(QStringLiteral("FilenamePre"), FilenamePre);
    p.SetInt(QStringLiteral("FilenameUse"), FilenameUse);
    p.SetText(QStringLiteral("FilenamePost"), FilenamePost);
    p.SetText(QStringLiteral("FilenameExt"), FilenameExt);
    p.SetInt(QStringLiteral("FilenameNextNo"), FilenameNextNo);
    p.SetBool(QStringLiteral("Mirror"), Mirror);
    p.SetText(QStringLiteral("BackprintText"), BackprintText);
    p.SetText(QStringLiteral("LUT"), LUT);

    Luts.Save(kPrintLutListName);
    SaveSharpenSettings(kSection, Sharpen);

    p.SetInt(QStringLiteral("What"), What);
    p.SetBool(QStringLiteral("IgnoreUnmatched"), IgnoreUnmatched);
    p.SetBool(QStringLiteral("UnprintedOnly"), UnprintedOnly);
    p.SetBool(QStringLiteral("IncludeHeld"), IncludeHeld);
    p.SetInt(QStringLiteral("Headers"), Headers);
    p.Remove(kOldDraftsKey);
    p.SetBool(QStringLiteral("UseDraftsPacks"), UseDraftsPacks);
    p.SetBool(QStringLiteral("UseDraftsComposites"), UseDraftsComposites);
    p.SetBool(QStringLiteral("UseDraftsGroups"), UseDraftsGroups);
    p.Remove(kOldBatchKey);
    p.SetInt(QStringLiteral("BatchPrint"), BatchPrint);
    p.SetInt(QStringLiteral("BatchCount"), BatchCount);
    p.SetInt(QStringLiteral("BatchPrintPreak"), BatchPrintPreak);
    p.SetInt(QStringLiteral("SetPrintPreak"), SetPrintPreak);
    p.SetInt(QStringLiteral("PDF_DPI"), PDF_DPI);
    p.SetBool(QStringLiteral("PDF_References"), PDF_References);
    p.SetBool(QStringLiteral("PrintCutter"), PrintCutter);
    // Flushed once after the whole group of keys, since each sync to the disk is slow.
    p.Flush();
}

// Gives the address of the field so that reading and setting share one mapping from type to
// folder. The bitmap dump and unknown types have no folder and give null, which callers must test
// for.
QString* CPrint::OutputPathOf(int outputType) {
    switch (outputType) {
    case kOutputPrinter:
        return &FilenamePathPrinter;
    case kOutputPrintJobFile:
        return &FilenamePathWQD;
    case kOutputBitmapFiles:
        return &FilenamePathBitmap;
    case kOutputPdf:
        return &FilenamePathPDF;
    default:
        return nullptr;
    }
}

QString CPrint::GetOutputPath() const {
    // The cast only lets the non-const lookup be reused; the field is copied and never changed
    // here.
    const QString* path = const_cast<CPrint*>(this)->OutputPathOf(OutputType);
    return path ? *path : QString();
}

// Tells whether a folder is needed, not whether one is set: a printer that prints on paper or to
// one file has a path field too, yet gives false.
bool CPrint::WritesIntoOutputPath() const {
    switch (OutputType) {
    case kOutputPrintJobFile:
    case kOutputBitmapFiles:
    case kOutputPdf:
        return true;
    case kOutputPrinter:
        return ToFile == kToFilePerPage; // one file asks for its own name
    default:
        return false;
    }
}

void CPrint::SetOutputPath(const QString& path) {
    // For an output type without a folder the path is dropped silently.
    if (QString* target = OutputPathOf(OutputType))
        *target = path;
}

QString CPrint::GetIcmProfile(int outputType) {
    switch (outputType) {
    case kOutputPrinter:
        // The copy last read, so a profile changed inside the printer's settings by other means
        // shows only after Load or SetPrinter.
        return m_printerProfile;
    case kOutputPrintJobFile:
        return IcmProfileWQD;
    case kOutputBitmapFiles:
        return IcmProfileBitmap;
    case kOutputBitmapDump:
        return m_pluginProfile;
    case kOutputPdf:
        return IcmProfilePDF;
    default:
        return QString();
    }
}

bool CPrint::SetIcmProfile(int outputType, const QString& name) {
    switch (outputType) {
    case kOutputPrinter:
        // The copy and the printer are changed together; otherwise GetIcmProfile would go on
        // answering with the former name. The plug-in's case below follows the same rule.
        m_printerProfile = name;
        m_printer.SetIcmProfile(name);
        return true;
    case kOutputPrintJobFile:
        IcmProfileWQD = name;
        return true;
    case kOutputBitmapFiles:
        IcmProfileBitmap = name;
        return true;
    case kOutputBitmapDump:
        m_pluginProfile = name;
        m_dumpPlugin.PutStringProperty(name);
        return true;
    case kOutputPdf:
        IcmProfilePDF = name;
        return true;
    default:
        return false;
    }
}

void CPrint::SetPrinter(const CPrinterSettings& printer) {
    m_printer = printer;
    // Refreshes the copy, which would otherwise still name the former printer's profile.
    m_printerProfile = m_printer.GetIcmProfile();
}

void CPrint::SetDumpPlugin(const ComComponent& plugin) {
    m_dumpPlugin = plugin;
    // The plug-in is asked for its text only when one is loaded; otherwise the copy becomes empty,
    // and nothing of the former plug-in remains.
    m_pluginProfile = m_dumpPlugin.filled ? m_dumpPlugin.GetStringProperty() : QString();
}

IndexLineSettings CPrint::GetIndexLineSettings() {
    // Returns a copy, so changing the result has no effect on the shared record.
    return TheIndexLineSettings();
}

// CPrint owns the cutter; callers must not delete it or hold the pointer beyond Save. When no
// maker is registered, or the maker returns null, nothing is remembered and the next call tries
// again.
CCutter* CPrint::GetCutter() {
    if (!m_cutter) {
        CutterMaker maker;
        {
            std::lock_guard<std::mutex> lock(g_cutterMutex);
            // Copied under the lock but called after its release, so a maker that itself calls
            // SetCutterMaker does not deadlock.
            maker = g_cutterMaker;
        }
        if (maker)
            m_cutter = maker();
    }
    return m_cutter.get();
}

void SetCutterMaker(CutterMaker maker) {
    std::lock_guard<std::mutex> lock(g_cutterMutex);
    // Affects only cutters made from now on: one that exists stays in use until Save drops it. An
    // empty function unregisters the maker.
    g_cutterMaker = std::move(maker);
}

IndexLineSettings& TheIndexLineSettings() {
    static IndexLineSettings settings;
    return settings;
}

void LoadIndexLineSettings() {
    const ProfileSection p(kIndexLineSection);
    IndexLineSettings& line = TheIndexLineSettings();
    // The record's present values are the defaults here, with no reset first as in CPrint::Load,
    // so a missing key leaves its field as it was.
    line.height = p.Int(QStringLiteral("Height"), line.height);
    line.gap = p.Int(QStringLiteral("Gap"), line.gap);
    // A stored 3 or -1 reads as 0, while 0 to 2 are taken as they are.
    line.position = UpTo(p.Int(QStringLiteral("Position"), line.position), kLastIndexLineChoice, 0);
    line.align = UpTo(p.Int(QStringLiteral("Align"), line.align), kLastIndexLineChoice, 0);
    line.text = p.Text(QStringLiteral("Text"), line.text);
}

void SaveIndexLineSettings() {
    // The key names must stay the same as in LoadIndexLineSettings, or a value would be written
    // and never read back.
    ProfileSection p(kIndexLineSection);
    const IndexLineSettings& line = TheIndexLineSettings();
    p.SetInt(QStringLiteral("Height"), line.height);
    p.SetInt(QStringLiteral("Gap"), line.gap);
    p.SetInt(QStringLiteral("Position"), line.position);
    p.SetInt(QStringLiteral("Align"), line.align);
    p.SetText(QStringLiteral("Text"), line.text);
}
