#pragma once
// CTemplateDesigns: the template catalogue behind the document's CDesigns.
// It walks template folders, reads only the header of each template file,
// caches the headers by path and modification time, and files every
// template by kind into its per-kind catalogue, feeding the pack collection
// with the pack layouts and plates on the way.
//
// The document's catalogues are registered process-wide (so that settings
// changes reach all of them); a private catalogue of a worker, filled with
// AddFolders, is not. The registry is guarded by a mutex; one catalogue is
// used by one thread at a time. Scans never change the working directory.
#include "base/Event.h"
#include "document/job/packs/DesignCatalogue.h"
#include "templates/DesignSets.h"

#include <QHash>
#include <QtGlobal>

#include <map>
#include <set>
#include <vector>

// Raised on ProgramEventSource() after a rescan of the registered catalogues
// that changed anything. A holder of a catalogue of its own (the production
// engine's) scans it again before it reads the lists anew.
class DesignsChange : public Event {};

class CTemplateDesigns : public CDesigns, public CDesignSets {
public:
    struct HeaderCacheEntry {
        qint64 lastWrite = 0; // modification time in nanoseconds since the epoch
        DesignHeader header;
        bool seen = false;
    };

    // What a scan found: the folders it entered and, per folder index, the
    // templates recorded in that folder itself.
    struct SetsData {
        struct Item {
            QString path;
            DesignHeader header;
        };
        QStringList folders;
        std::map<int, std::vector<Item>> items;

        void Record(int folder, const QString& path, const DesignHeader& header) {
            items[folder].push_back(Item{path, header});
        }
    };

    // registered: enters the process-wide registry until destroyed.
    explicit CTemplateDesigns(bool registered = false);
    ~CTemplateDesigns() override;

    bool IsRegistered() const { return m_registered; }

    // The catalogue behind a document's CDesigns; null for another one.
    static CTemplateDesigns* Of(CDesigns* designs) { return dynamic_cast<CTemplateDesigns*>(designs); }

    // CDesigns
    void UseStandardFolders() override;
    void ClearFolders() override;
    FolderMode GetFolderMode() const override { return m_mode; }
    const QStringList& Folders() const override { return m_sets.folders; }
    CPacks* GetPacks() override { return &m_packs; }

    // Scans the folders of the mode; with clear, the catalogues 0 to 14,
    // the packs and plate layouts and the header cache are emptied first.
    // True when anything was filed or pruned.
    bool Rescan(bool clear);
    // Scans the folders into the catalogue without clearing or pruning.
    void AddFolders(const QStringList& folders);
    // Empties catalogues 0 to 9 and 12 to 14.
    void ClearCatalogs();

    // CDesignSets
    QStringList GetSetNames() const override { return m_sets.folders; }
    int GetSetSize(int folder) const override;
    QString GetSetItemPath(int folder, int item) const override;
    DesignHeader GetSetItemHeader(int folder, int item) const override;

    const QHash<QString, HeaderCacheEntry>& HeaderCache() const { return m_cache; }

    // Every registered catalogue, with the registry locked; DesignsChange
    // follows (after the lock) when any of them changed.
    static bool RescanAll(bool clear);
    // Rescans, with clearing, the registered catalogues of mode Standard
    // (the workstation's template folders changed); DesignsChange follows
    // when any of them changed.
    static void RescanAllStandard();
    // Empties catalogues 0 to 9 and 12 to 14 of every registered catalogue.
    static void OnSettingsSaved();
    // Changes nothing.
    static void OnSettingsLoaded() {}

private:
    struct ScanState;

    bool ScanFolder(ScanState& scan, const QString& folder, const QString& setPrefix);
    bool ScanFile(ScanState& scan, int folder, const QString& path, const QString& setPrefix, qint64 lastWrite);
    bool FileTemplate(const DesignSource& source, const QString& set, const QString& name, const DesignHeader& header,
                      const QString& display);
    // cleared: the rescan emptied the cache first.
    bool PruneStale(bool cleared);

    bool m_registered;
    FolderMode m_mode = FolderMode::None;
    QHash<QString, HeaderCacheEntry> m_cache; // by full path
    SetsData m_sets;
};

// The absolute form of a template folder as the options or the job store
// it: a relative folder is taken below the executable's folder; the
// working directory is never used. Empty when the path cannot be resolved.
QString ResolveTemplateFolder(const QString& folder);

// Makes CDesigns::Create build a CTemplateDesigns, registered when made on
// the user-interface thread; the program calls it at start-up.
void RegisterTemplateCatalogue();
