// The file operations of a template: new, open, save, save as and close,
// the header and attribute streams, and the hold on the file.
#include "templates/DesignTemplate.h"

#include "base/WaitCursor.h"
#include "base/archive/Archive.h"
#include "base/errors/Exception.h"
#include "base/options/Options.h"
#include "imaging/Error.h"
#include "templates/DesignErrors.h"
#include "templates/TemplateFileErrors.h"
#include "templates/layouts/NewTemplateSizes.h"
#include "templates/TemplateFileDialog.h"
#include "templates/file/CompoundFile.h"
#include "templates/file/CompoundStorage.h"

const QString kAttributesStreamName = QStringLiteral("@Attributes");

namespace {

bool metricUnits() {
    return GetOptions().UseMetricUnits;
}

// A pmvImage::Error of the file layer as the program's exception.
[[noreturn]] void rethrowFileError(const pmvImage::Error& error) {
    throw CMyException(error.hr(), error.text());
}

} // namespace

// The marks start in the unit system the options hold at this moment. NewFile resets them again,
// so an option changed in between counts from there on.
CDesignTemplate::CDesignTemplate() {
    m_cutMarks.Reset(metricUnits());
}

CDesignTemplate::~CDesignTemplate() = default;

// Copies the mark values field by field and not as a whole, because dirty must become true here
// and not take the caller's value. Marks equal to the present ones return early, so they neither
// set dirty nor mark the template as modified.
void CDesignTemplate::SetCutMarks(const CCutMarks& marks) {
    if (marks == m_cutMarks)
        return;
    m_cutMarks.alongHorizontal = marks.alongHorizontal;
    m_cutMarks.marks = marks.marks;
    m_cutMarks.units = marks.units;
    m_cutMarks.dirty = true;
    SetModified();
}

void CDesignTemplate::NewFile() {
    if (m_fileOpen) {
        DesignFileCloseEvent closing;
        Fire(closing);
        m_source = DesignSource();
        m_fileOpen = false;
    }
    const pmvImage::MeasuredSize size = GetNewTemplateSize(GetKind(), metricUnits());
    m_versions.clear();
    DesignImage page = pmvImage::Composite::make();
    page->setSize(size);
    // Default is the one version of a new template. Its page goes into the entry at once, so
    // versionImage finds it there and does not try to load it from a file that does not exist.
    m_versions[VersionDefault].base = page;

    m_source = DesignSource();
    Description.clear();
    Key.clear();
    PriceCode.clear();
    SizeCode.clear();
    ItemTags.clear();
    DefaultItem.clear();
    m_component = false;
    m_cutMarks.Reset(metricUnits());

    m_fileOpen = true;
    m_newFile = true;
    m_editable = true;
    m_readOnlyStorage = false;
    m_templateId = GUID::Create();
    // BuildHeader raises the counter before it writes it, so the first successful save of a new
    // template stores 1.
    m_saveCounter = 0;

    DesignFileCloseEvent closed;
    Fire(closed);
    DesignFileNewEvent created;
    Fire(created);
}

void CDesignTemplate::OpenFile(const DesignSource& source, bool readWrite) {
    const WaitCursor wait;
    // m_source and m_fileOpen are set only after readFile has returned, so an exception from it
    // leaves both as they were and no open event is fired. Images are loaded later through
    // m_source.
    ReadTemplateSource(source, [&] { readFile(source, readWrite); });
    m_source = source;
    m_fileOpen = true;
    m_newFile = false;
    DesignFileOpenEvent opened;
    Fire(opened);
}

void CDesignTemplate::readFile(const DesignSource& source, bool readWrite) {
    std::unique_ptr<cfile::CompoundFile> file = OpenDesignStorage(source, readWrite, true);
    cfile::CompoundStorage& root = file->root();
    const DesignHeader header = ReadDesignHeader(&root, true);
    // Opening a file of another kind into this object would change the
    // file's kind at the next save.
    if (header.kind != GetKind())
        throw TemplateDamage(E_FILE_INVALID,
                             QStringLiteral("is a template of kind %1, not %2").arg(header.kind).arg(GetKind()));
    Description = header.Description;
    Key = header.Key;
    PriceCode = header.PriceCode;
    SizeCode = header.SizeCode;
    ItemTags = header.ItemTags;
    DefaultItem = header.DefaultItem;
    // Of the header's flags only this one becomes a member. The orientation flag is checked
    // against the versions further down, and BuildHeader works it out again at each save.
    m_component = (header.flags & HeaderComponent) != 0;
    m_templateId = header.templateId;
    m_saveCounter = header.saveCounter;

    m_editable = readWrite;
    // Taken from the file that was really opened and not from readWrite: AcquireStorage uses it to
    // choose how to reopen the file, while m_editable decides in versionImage whether callers
    // share an image or get their own.
    m_readOnlyStorage = file->isReadOnly();
    // ReadVersionDirectory only adds entries, so versions of the template held before must go
    // first.
    m_versions.clear();
    ReadAttributes(root);

    // This check has to follow ReadAttributes, which fills m_versions. For example, a header with
    // the flag set over a file that holds a plain "Default" image gives true against false and is
    // refused. A missing Default version counts as not oriented.
    const bool headerOriented = (header.flags & HeaderDefaultOriented) != 0;
    if (headerOriented != IsVersionOriented(VersionDefault))
        throw TemplateDamage(
                E_FILE_INVALID,
                QStringLiteral("is damaged: its header and its versions differ on the page's orientation"));
}

void CDesignTemplate::CloseFile() {
    if (!m_fileOpen)
        return;
    DesignFileCloseEvent closing;
    // Fired before the members are reset, so listeners still find the source and the open state.
    // The versions and texts stay in memory until NewFile or readFile replaces them.
    Fire(closing);
    m_source = DesignSource();
    m_fileOpen = false;
}

void CDesignTemplate::ReadAttributes(cfile::CompoundStorage& storage) {
    const WaitCursor wait; // the version images are read here
    IStream* raw = nullptr;
    const HRESULT hr = storage.openStream(kAttributesStreamName, cfile::StreamAccess::Read, &raw);
    if (hr == STG_E_FILENOTFOUND)
        throw TemplateDamage(E_FILE_INVALID, QStringLiteral("has no @Attributes stream"));
    if (FAILED(hr))
        throw CMyException(hr, "hr", __FILE__, __LINE__);
    // From here the reference owns the stream, so the exceptions below do not leak it.
    StreamRef stream(raw);
    unsigned char version[2] = {};
    std::uint32_t read = 0;
    // The version is stored low byte first, so version[1] is its high byte. Only that byte has to
    // match; a file whose version differs in the low byte alone is accepted.
    if (FAILED(stream->Read(version, sizeof version, &read)) || read != sizeof version ||
        version[1] != (kAttributesVersion >> 8))
        throw TemplateDamage(E_FILE_INVALID, QStringLiteral("has a damaged @Attributes stream"));
    ReadVersionDirectory(storage);
    ReadCutMarks(&storage, m_cutMarks, metricUnits());
}

void CDesignTemplate::WriteAttributes(cfile::CompoundStorage& storage) {
    IStream* raw = nullptr;
    const HRESULT hr = storage.createStream(kAttributesStreamName, &raw);
    if (FAILED(hr))
        throw CMyException(hr, "hr", __FILE__, __LINE__);
    StreamRef stream(raw);
    ArchiveStream archive(stream.get());
    archive.WriteWord(kAttributesVersion);
}

// Raises m_saveCounter as a side effect, so it must run once per save. saveInto puts the old value
// back if a later step of the save fails.
void CDesignTemplate::BuildHeader(cfile::CompoundStorage& storage) {
    DesignHeader header;
    header.kind = GetKind();
    if (IsVersionOriented(VersionDefault))
        header.flags |= HeaderDefaultOriented;
    if (m_component)
        header.flags |= HeaderComponent;
    header.templateId = m_templateId;
    header.saveCounter = ++m_saveCounter;
    header.Description = Description;
    header.Key = Key;
    header.PriceCode = PriceCode;
    header.SizeCode = SizeCode;
    header.ItemTags = ItemTags;
    header.DefaultItem = DefaultItem;
    WriteDesignHeader(storage, header);
}

void CDesignTemplate::WriteFileTo(cfile::CompoundStorage& storage) {
    const WaitCursor wait;
    BuildHeader(storage);
    WriteAttributes(storage);
    SaveVersionImages(storage);
    WriteCutMarks(&storage, m_cutMarks, false);
}

// Holds can be nested: the first opens the file, further ones only count. With a hold taken inside
// another, the count goes 1, 2, 1, 0 and the file is opened once and dropped at 0.
void CDesignTemplate::AcquireStorage() {
    if (m_storageUse++ > 0)
        return;
    try {
        m_storage = OpenDesignStorage(m_source, !m_readOnlyStorage, true);
    } catch (...) {
        // The count was raised before the opening. Left at 1 after a failure, it would make the
        // next call return early with no storage open.
        --m_storageUse;
        throw;
    }
}

void CDesignTemplate::ReleaseStorage() {
    // The test for a positive count makes a surplus release do nothing instead of taking the count
    // below zero.
    if (m_storageUse > 0 && --m_storageUse == 0)
        m_storage.reset();
}

void CDesignTemplate::saveInto(cfile::CompoundFile& file) {
    // A failed save keeps what the template knows: the counter it had and
    // its marks still to be written.
    const std::int32_t counter = m_saveCounter;
    const bool marksDirty = m_cutMarks.dirty;
    try {
        WriteFileTo(file.root());
        file.save();
    } catch (const pmvImage::Error& error) {
        m_saveCounter = counter;
        m_cutMarks.dirty = marksDirty;
        rethrowFileError(error);
    } catch (...) {
        m_saveCounter = counter;
        m_cutMarks.dirty = marksDirty;
        throw;
    }
}

// Returns false when no file is open or the user chose no file; a failed write is reported by an
// exception. The modified flag is cleared and the event fired only after a successful write.
bool CDesignTemplate::SaveFile(QWidget* parent) {
    if (!m_fileOpen)
        return false;
    // Only a template file of its own can be saved in place; one read from
    // a blob, a resource or memory is saved as a new file.
    if (m_source.kind != DesignSource::File)
        return SaveFileAs(parent);
    {
        // The inner block ends this hold before the save event is fired.
        StorageHold hold(*this);
        saveInto(*m_storage);
    }
    SetModified(false);
    DesignFileSaveEvent saved;
    Fire(saved);
    return true;
}

bool CDesignTemplate::SaveFileAs(QWidget* parent) {
    if (!m_fileOpen)
        return false;
    DesignSource chosen;
    if (!ChooseTemplateFile(parent, kSaveTemplateTitle, GetKind(), true, chosen))
        return false;
    SaveFileTo(chosen.path);
    return true;
}

void CDesignTemplate::SaveFileTo(const QString& path) {
    const DesignSource chosen = DesignSource::FromFile(path);
    if (m_source.kind != DesignSource::None) {
        // The held file is the old one; saved to the new path it keeps
        // every stream and image item it does not rewrite, byte for byte.
        StorageHold hold(*this);
        if (m_source != chosen)
            m_storage->setTarget(path);
        else if (m_storage->isReadOnly())
            throw CMyException(STG_E_ACCESSDENIED, QStringLiteral("The template file %1 cannot be written.").arg(path));
        // Compared before m_source takes the new value at the end, since afterwards the two would
        // be equal.
        const bool copy = m_source != chosen;
        const bool marksDirty = m_cutMarks.dirty;
        if (copy)
            m_cutMarks.dirty = true; // a copy always gets its marks
        try {
            saveInto(*m_storage);
        } catch (...) {
            // saveInto restores the flag it found on entry, which is already the forced true for a
            // copy. The value from before the forcing has to be put back here.
            m_cutMarks.dirty = marksDirty;
            throw;
        }
    } else {
        std::unique_ptr<cfile::CompoundFile> file;
        try {
            file = cfile::CompoundFile::create(path);
        } catch (const pmvImage::Error& error) {
            rethrowFileError(error);
        }
        m_cutMarks.dirty = true;
        saveInto(*file);
    }
    // The template now belongs to a file that was just written, so the next hold may open it for
    // writing.
    m_readOnlyStorage = false;
    m_source = chosen;
    SetModified(false);
    DesignFileSaveEvent saved;
    Fire(saved);
}
