/*
 * Scans template folders and sorts the templates found into catalogues by kind, with a header
 * cache so that unchanged files are not read again. Rescan resolves the search folders and walks
 * them through ScanFolder and ScanFile; FileTemplate puts a newly read header into the catalogues
 * and pack lists, and PruneStale then drops what the walk did not meet. The sets data is built
 * aside and replaces the old at the end. Registered catalogues share one mutex-guarded list,
 * through which all of them are rescanned or emptied; change events are fired after that mutex is
 * released.
 */
#include "templates/Designs.h"

#include "base/FileUtils.h"
#include "base/PathUtils.h"
#include "base/ProgramEvents.h"
#include "base/SearchLists.h"
#include "templates/DesignSourceHeader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The mutex guards the set and is held for whole rescans of the registered catalogues. It is not
// recursive, so nothing called under it may create or destroy a registered catalogue or start
// RescanAll, as that would deadlock.
struct Registry {
    QMutex mutex;
    std::set<CTemplateDesigns*> catalogues;
};

// Never destroyed: catalogues held by other statics go at exit after it.
Registry& TheRegistry() {
    // A local static is initialised once even when several threads make the first call together.
    static auto* registry = new Registry;
    return *registry;
}

// An open folder, listed and its entries' times read by name within it
// rather than by walking each entry's full path again.
class FolderHandle {
public:
    // O_DIRECTORY makes the open fail for anything but a folder, and O_CLOEXEC keeps the
    // descriptor out of programs started meanwhile. A failure leaves -1, for which Entries returns
    // an empty list.
    explicit FolderHandle(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~FolderHandle() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    enum class EntryKind { Folder, File };
    struct Entry {
        QString name;
        EntryKind kind;
        qint64 lastWrite; // nanoseconds, for files
    };

    // The folders and regular files in the folder, links followed, in the
    // order the file system lists them; hidden entries (".name"), broken
    // links and other kinds of file are left out, as QDir lists them.
    // A file's time is read by the one stat that tells its kind.
    std::vector<Entry> Entries() const {
        std::vector<Entry> entries;
        // closedir also closes the descriptor given to fdopendir, while m_fd is still needed for
        // fstatat and the destructor; hence the duplicate. The two share one read position, so a
        // handle yields its listing once, and ScanFolder makes a new one for each folder.
        const int listing = m_fd >= 0 ? ::dup(m_fd) : -1;
        DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
        if (!dir) {
            if (listing >= 0)
                ::close(listing);
            return entries;
        }
        while (const dirent* entry = ::readdir(dir)) {
            // Also skips "." and "..", which would lead the scan back into the folder itself and
            // up to its parent.
            if (entry->d_name[0] == '.')
                continue;
            // A type of DT_DIR needs no stat. Links, and entries whose type the file system does
            // not report, go on to fstatat.
            if (entry->d_type == DT_DIR) {
                entries.push_back({QFile::decodeName(entry->d_name), EntryKind::Folder, -1});
                continue;
            }
            struct stat status;
            // A flags value of 0 follows links, so a link is judged by its target, and a broken
            // one fails here.
            if (::fstatat(m_fd, entry->d_name, &status, 0) != 0)
                continue;
            // A file's time joins seconds and nanoseconds into one number: 2 s and 5 ns give
            // 2000000005. Two writes within the same second can thus still be told apart.
            if (S_ISDIR(status.st_mode))
                entries.push_back({QFile::decodeName(entry->d_name), EntryKind::Folder, -1});
            else if (S_ISREG(status.st_mode))
                entries.push_back({QFile::decodeName(entry->d_name), EntryKind::File,
                                   qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec});
        }
        ::closedir(dir);
        return entries;
    }

private:
    int m_fd;
};

// The catalogues a rescan clears.
bool InScanList(int index) {
    // Package templates stay listed through a clearing rescan; PruneStale removes those whose
    // files are gone.
    return index != CatalogPackages;
}

// The catalogues ClearCatalogs and the settings save empty.
bool EmptiedOnRequest(int index) {
    // The ranges depend on the order of the catalogue constants. A constant inserted between the
    // named ends is emptied too.
    return index <= CatalogCompositeBoards || (index >= CatalogSheetLayouts && index <= CatalogOrderHeaders);
}

// The first match wins: a component that is also a compound or multi layout is listed as a
// component.
int PackLayoutSubKind(const DesignHeader& header) {
    if (header.flags & HeaderComponent)
        return SubKindComponent;
    if (header.IsCompoundLayout)
        return SubKindCompoundLayout;
    if (header.IsMultiLayout)
        return SubKindMultiLayout;
    return SubKindPlain;
}

} // namespace

// One rescan's state: the sets data being built and the canonical paths of
// the folders entered, so that a folder reached again through a link or a
// loop is scanned once.
struct CTemplateDesigns::ScanState {
    SetsData sets;
    std::set<QString> visited;
};

// Gives the absolute form of a folder, or a null string if there is none. A relative "abc/"
// becomes "abc" below the program's folder. Dropping the trailing separator lets two spellings of
// one folder compare equal in the list of scanned folders.
QString ResolveTemplateFolder(const QString& folder) {
    QString path = ToLocalPath(folder);
    if (path.isEmpty())
        return QString();
    if (!IsAbsolutePath(path))
        path = CombinePath(GetExeFolder(), path);
    if (!MakeFullPath(path))
        return QString();
    return RemoveTrailingSeparator(path);
}

CTemplateDesigns::CTemplateDesigns(bool registered) : CDesignSets(this), m_registered(registered) {
    if (m_registered) {
        QMutexLocker lock(&TheRegistry().mutex);
        TheRegistry().catalogues.insert(this);
    }
}

CTemplateDesigns::~CTemplateDesigns() {
    if (m_registered) {
        // Waits for a running RescanAll to finish, so this catalogue's members are not destroyed
        // while it is being scanned.
        QMutexLocker lock(&TheRegistry().mutex);
        TheRegistry().catalogues.erase(this);
    }
}

void CTemplateDesigns::UseStandardFolders() {
    m_mode = FolderMode::Standard;
    Rescan(true);
}

void CTemplateDesigns::ClearFolders() {
    // The entries stay for now. The next Rescan walks no folder in this mode, so every cached file
    // counts as unseen and is pruned.
    m_mode = FolderMode::None;
}

// Returns whether the listing changed. With clear, the cache is emptied as well and each template
// is read afresh; without it, only new files and those with another write time are read.
bool CTemplateDesigns::Rescan(bool clear) {
    if (clear) {
        m_packs.ClearPacks();
        m_packs.ClearPlateLayouts();
        for (int i = 0; i < kDesignCatalogCount; ++i) {
            if (InScanList(i))
                Catalog(i).Clear();
        }
        m_cache.clear();
    }
    // ScanFile sets the mark again for each file it meets; what is still unmarked after the walk
    // is gone.
    for (HeaderCacheEntry& cached : m_cache)
        cached.seen = false;

    ScanState scan;
    bool changed = false;
    if (m_mode == FolderMode::Standard) {
        for (const QString& folder : SearchLists::Folders(SearchKind::Templates)) {
            const QString full = ResolveTemplateFolder(folder);
            // A search folder below an earlier one has already been reached by recursion and is
            // skipped.
            if (full.isEmpty() || scan.sets.folders.contains(full))
                continue;
            changed |= ScanFolder(scan, full, QString());
        }
    }
    // Must wait until all folders are walked, or files in folders still to come would look
    // deleted.
    changed |= PruneStale(clear);
    m_sets = std::move(scan.sets);
    return changed;
}

// Adds the folders' templates to the catalogues without clearing or pruning, while the sets data
// is replaced and then covers these folders only. The folders are not remembered: a later Rescan
// prunes their templates unless the standard search also reaches them.
void CTemplateDesigns::AddFolders(const QStringList& folders) {
    ScanState scan;
    for (const QString& folder : folders) {
        const QString full = ResolveTemplateFolder(folder);
        if (!full.isEmpty())
            ScanFolder(scan, full, QString());
    }
    m_sets = std::move(scan.sets);
}

// Leaves m_cache alone. A plain Rescan takes unchanged files from the cache without filing them
// again, so filling the emptied catalogues takes Rescan(true).
void CTemplateDesigns::ClearCatalogs() {
    for (int i = 0; i < kDesignCatalogCount; ++i) {
        if (EmptiedOnRequest(i))
            Catalog(i).Clear();
    }
}

// Walks a folder and its subfolders. setPrefix is the path below the search folder: empty at the
// top, "a" in its subfolder a, "a/b" one level further down. It becomes the set name of the
// templates found there.
bool CTemplateDesigns::ScanFolder(ScanState& scan, const QString& folder, const QString& setPrefix) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist. The insertion both tests and
    // records the visit, so a link back to a parent ends here instead of recursing for ever.
    if (canonical.isEmpty() || !scan.visited.insert(canonical).second || scan.sets.folders.contains(folder))
        return false;
    // Taken before the append, so it is this folder's place in the list. Files are recorded under
    // it, and the GetSet methods look them up by it.
    const int index = scan.sets.folders.size();
    scan.sets.folders.append(folder);

    bool changed = false;
    // The root folder "/" already ends in a separator; adding another would give "//name", which
    // would not match the cached paths.
    const QString stem = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (const FolderHandle::Entry& entry : FolderHandle(folder).Entries()) {
        const QString path = stem + entry.name;
        if (entry.kind == FolderHandle::EntryKind::Folder)
            changed |= ScanFolder(scan, path,
                                  setPrefix.isEmpty() ? entry.name : setPrefix + QLatin1Char('/') + entry.name);
        else
            changed |= ScanFile(scan, index, path, setPrefix, entry.lastWrite);
    }
    return changed;
}

bool CTemplateDesigns::ScanFile(ScanState& scan, int folder, const QString& path, const QString& setPrefix,
                                qint64 lastWrite) {
    const auto cached = m_cache.find(path);
    if (cached != m_cache.end()) {
        // Set before the file is read: if a known file fails below, its cache entry stays with the
        // old time, so PruneStale keeps its listing and the next scan reads it again.
        cached->seen = true;
        // Tests for any difference, not for a later time, so a file replaced by an older one is
        // read again as well.
        if (cached->lastWrite == lastWrite) {
            scan.sets.Record(folder, path, cached->header);
            return false;
        }
    }
    try {
        const QString name = GetFileBaseName(path);
        if (name.isEmpty())
            return false;
        const DesignHeader header = ReadDesignSourceHeader(path);
        // Files that are not templates are not cached, so their headers are read at every scan.
        if (!header.IsTemplate() || (header.flags & HeaderNotATemplate))
            return false;
        // Cached before it is filed, because PruneStale drops catalogue entries whose source is
        // not in the cache.
        m_cache[path] = HeaderCacheEntry{lastWrite, header, true};
        scan.sets.Record(folder, path, header);
        const QString display = header.Description.isEmpty() ? name : header.Description;
        return FileTemplate(DesignSource::FromFile(path), setPrefix, name, header, display);
    } catch (...) {
        // A file that cannot be read is left out and looked at again by the
        // next scan.
        return false;
    }
}

// Sorts a template by its header's kind and returns whether it was filed; an unknown kind or an
// exception gives false. Pack layouts and pack plates also go into m_packs, from where PruneStale
// removes them by path.
bool CTemplateDesigns::FileTemplate(const DesignSource& source, const QString& set, const QString& name,
                                    const DesignHeader& h, const QString& display) {
    const QString path = source.kind == DesignSource::File ? source.path : QString();
    // The two flags decide whether the item tags and the default item are passed on; kinds filed
    // without them get null strings there.
    const auto add = [&](int catalog, bool itemTags, bool defaultItem, int subKind) {
        Catalog(catalog).Add(name, source, set, display, h.Key, h.PriceCode, h.SizeCode,
                             itemTags ? h.ItemTags : QString(), defaultItem ? h.DefaultItem : QString(), subKind);
    };
    const int component = (h.flags & HeaderComponent) ? SubKindComponent : SubKindPlain;
    try {
        switch (h.kind) {
        case DesignKindPackLayout:
            add(CatalogPackLayouts, true, true, PackLayoutSubKind(h));
            m_packs.AddPack({path, name, display, h.Key, h.PriceCode, h.SizeCode, h.DefaultItem});
            return true;
        case DesignKindPackPlate:
        case DesignKindPackPlateSized:
            add(CatalogPlates, true, true, component);
            // Plates are listed twice: among all plates with tags and default item, and here among
            // those of their own kind without them.
            add(h.kind == DesignKindPackPlate ? CatalogPackPlates : CatalogSizedPackPlates, false, false, SubKindPlain);
            m_packs.AddPlateLayout({path, name, display, h.Key, h.PriceCode, h.SizeCode});
            return true;
        case DesignKindGroup:
            add(CatalogGroupPages, true, true, SubKindPlain);
            return true;
        case DesignKindCompositePage:
            add(CatalogCompositePages, true, true, SubKindPlain);
            return true;
        case DesignKindCompositeBlock:
            add(CatalogCompositeBlocks, true, true, SubKindPlain);
            return true;
        case DesignKindCompositeBoard:
            add(CatalogCompositeBoards, true, true, SubKindPlain);
            return true;
        case DesignKindOrderItemStrip:
            add(CatalogOrderItemStrips, true, true, SubKindPlain);
            return true;
        case DesignKindOrderHeader:
            add(CatalogOrderHeaders, true, true, SubKindPlain);
            return true;
        case DesignKindSheetLayout:
            add(CatalogSheetLayouts, true, false, SubKindPlain);
            return true;
        case DesignKindPackage:
            add(CatalogPackages, true, false, SubKindPlain);
            return true;
        default:
            return false;
        }
    } catch (...) {
        return false;
    }
}

// Drops cached files the scan did not meet, then the catalogue entries without a cached file.
// After a clearing rescan the cache holds nothing stale, yet package entries were kept, so cleared
// forces the second step.
bool CTemplateDesigns::PruneStale(bool cleared) {
    bool changed = false;
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (it->seen) {
            ++it;
            continue;
        }
        m_packs.RemoveByPath(it.key());
        // erase returns the next position, so the iterator is advanced by hand only for entries
        // that stay.
        it = m_cache.erase(it);
        changed = true;
    }
    // Every entry's file is in the cache after a pruning, and entries are
    // filed only once their file is: unless the cache lost entries, there is
    // nothing to look for.
    if (!changed && !cleared)
        return false;
    // Package templates are pruned too, so a deleted one does not stay
    // listed for good.
    for (CDesignCatalog& catalog : m_catalogs) {
        changed |= catalog.RemoveIf([this](const CDesignCatalog::Entry& entry) {
            // Relies on DesignSourceText giving, for a file source, the same path ScanFile used as
            // the key; any difference would drop live entries.
            return !m_cache.contains(DesignSourceText(entry.source));
        });
    }
    return changed;
}

// The folder number is its place in the latest scan and can mean another folder after a rescan. An
// unknown number gives 0.
int CTemplateDesigns::GetSetSize(int folder) const {
    const auto found = m_sets.items.find(folder);
    return found == m_sets.items.end() ? 0 : static_cast<int>(found->second.size());
}

// Returns a null string for an unknown folder or an item outside 0 to size - 1.
QString CTemplateDesigns::GetSetItemPath(int folder, int item) const {
    const auto found = m_sets.items.find(folder);
    if (found == m_sets.items.end() || item < 0 || item >= static_cast<int>(found->second.size()))
        return QString();
    return found->second[static_cast<size_t>(item)].path;
}

DesignHeader CTemplateDesigns::GetSetItemHeader(int folder, int item) const {
    const auto found = m_sets.items.find(folder);
    if (found == m_sets.items.end() || item < 0 || item >= static_cast<int>(found->second.size()))
        return DesignHeader();
    return found->second[static_cast<size_t>(item)].header;
}

namespace {

// The program's events belong to the main thread; a rescan elsewhere
// raises nothing.
void RaiseDesignsChange() {
    const QCoreApplication* application = QCoreApplication::instance();
    // Without an application object there is no main thread to compare with, and the event is
    // fired on the calling thread.
    if (application && QThread::currentThread() != application->thread())
        return;
    DesignsChange change;
    ProgramEventSource().Fire(change);
}

} // namespace

bool CTemplateDesigns::RescanAll(bool clear) {
    bool changed = false;
    {
        QMutexLocker lock(&TheRegistry().mutex);
        // One catalogue's change is enough to report a change, yet the rest are still rescanned,
        // since |= does not short-circuit.
        for (CTemplateDesigns* designs : TheRegistry().catalogues)
            changed |= designs->Rescan(clear);
    }
    // The sinks may read any catalogue: the registry is free again.
    if (changed)
        RaiseDesignsChange();
    return changed;
}

void CTemplateDesigns::RescanAllStandard() {
    bool changed = false;
    {
        QMutexLocker lock(&TheRegistry().mutex);
        for (CTemplateDesigns* designs : TheRegistry().catalogues) {
            // Catalogues in another mode are passed over, because a clearing rescan would empty
            // them and find no folders to fill them from.
            if (designs->GetFolderMode() == FolderMode::Standard)
                changed |= designs->Rescan(true);
        }
    }
    if (changed)
        RaiseDesignsChange();
}

void CTemplateDesigns::OnSettingsSaved() {
    QMutexLocker lock(&TheRegistry().mutex);
    for (CTemplateDesigns* designs : TheRegistry().catalogues)
        designs->ClearCatalogs();
}

void RegisterTemplateCatalogue() {
    CDesigns::SetFactory([] {
        // A worker's back-end keeps its catalogue to itself: the settings
        // rescan only the catalogues of the user-interface thread.
        const QCoreApplication* application = QCoreApplication::instance();
        // Evaluated at each creation and not once at registration, so the thread that makes the
        // catalogue decides. Without an application object it stays unregistered.
        const bool onUiThread = application && QThread::currentThread() == application->thread();
        return std::make_unique<CTemplateDesigns>(onUiThread);
    });
}
