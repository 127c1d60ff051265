#pragma once
// CDesignCatalog: the templates of one kind that a catalogue scan found,
// found by name (the file name less extension, without regard to case) and
// listed in insertion order, by display name or by set (the sub-folder they
// were found in). Each entry loads its design on first use and shares it
// with every caller.
#include "base/TextUtils.h"
#include "imaging/persistence/ParseList.h"
#include "templates/Design.h"
#include "templates/DesignSource.h"

#include <QString>
#include <QStringList>

#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

// What sort of pack layout or plate an entry is.
enum DesignSubKind : int {
    SubKindPlain = 0,
    SubKindComponent = 1, // header flag "component"
    SubKindCompoundLayout = 2,
    SubKindMultiLayout = 3,
};

// The text that names a source: a file's path; table, key and column of a
// database row joined with ":"; "rc/" and a resource's path; empty otherwise.
QString DesignSourceText(const DesignSource& source);

class CDesignCatalog {
public:
    // The page items listed from one of a design's shared images, with the
    // image they were listed from.
    struct ListedPageItems {
        DesignImage image;
        std::vector<pmvImage::PageItemRecord> items;
    };

    struct Entry {
        std::shared_ptr<CDesign> design; // empty until first use
        QString name;
        QString displayName;
        DesignSource source;
        QString setName; // the sub-folder below the scanned folder, "/"-joined
        QString key;
        QString priceCode;
        QString sizeCode;
        QString itemTags;
        QString defaultItem;
        int subKind = SubKindPlain;
        // Set once GetDesign handed the design out: whoever holds it may
        // change its images in place, so its page items are listed anew.
        bool designHandedOut = false;
        // By purpose and orientation (2 * purpose + horizontal); dropped
        // with the design.
        std::map<int, ListedPageItems> listedPageItems;
    };

    enum IterationKind : int {
        InInsertionOrder = 0,
        ByDisplayName = 1,
        WithinSet = 2,
    };

    class Iterator {
    public:
        bool IsValid() const { return m_valid; }
        // The entry's name; E_HANDLE when not valid.
        QString GetName() const;

    private:
        friend class CDesignCatalog;
        bool m_valid = false;
        int m_kind = InInsertionOrder;
        std::list<Entry>::const_iterator m_entry;
        std::multimap<QString, std::list<Entry>::iterator, CaseInsensitiveLess>::const_iterator m_display;
        std::multimap<QString, std::list<Entry>::iterator, CaseInsensitiveLess>::const_iterator m_set;
        const CDesignCatalog* m_catalog = nullptr;
        QString m_setName;
    };

    CDesignCatalog() = default;
    CDesignCatalog(const CDesignCatalog&) = delete;
    CDesignCatalog& operator=(const CDesignCatalog&) = delete;

    bool Contains(const QString& name) const;
    int Count() const { return static_cast<int>(m_entries.size()); }
    // Null for a missing name.
    const Entry* Find(const QString& name) const;
    const std::list<Entry>& Entries() const { return m_entries; }
    QStringList SetNames() const { return QStringList(m_setNames.begin(), m_setNames.end()); }

    // A missing name raises CMyException(E_INVALIDARG); loading passes on
    // what the design loader raises. The design is the one the catalogue
    // shares: from then on its page items are no longer kept.
    std::shared_ptr<CDesign> GetDesign(const QString& name);
    QString GetDisplayName(const QString& name) const;
    QString GetSourceText(const QString& name) const;

    const CCutMarks& GetCutMarks(const QString& name);
    // False for an empty name without a look-up.
    bool IsMultiLayout(const QString& name);
    bool IsVersionOriented(const QString& name, int purpose);
    bool HasPreviewVersion(const QString& name);
    bool HasCustomerVersion(const QString& name);
    bool HasCustomizeVersion(const QString& name);
    LayoutChoice ChooseLayout(const QString& name, const std::vector<ImageSize>& images, ImageSize main);

    // Copies of the design's images, which the caller may change. A missing
    // image raises CMyException(E_FAIL).
    DesignImage GetImage(const QString& name, bool editable);
    // The horizontal or vertical image of an oriented design, else the
    // Default one.
    DesignImage GetOrientedVersionImage(const QString& name, bool horizontal, bool editable);
    DesignImage GetPreviewImage(const QString& name, bool horizontal, bool editable);
    DesignImage GetCustomerImage(const QString& name, bool horizontal, bool editable);
    DesignImage GetCustomizeImage(const QString& name, bool horizontal, bool editable);
    // The page items of the image GetOrientedVersionImage (purpose 0) or the
    // version's Get...Image (purposes 1 to 3) copies, listed from the
    // design's own image; a missing image fails as those do. The list is
    // kept while the design and that image of it stay the same.
    std::vector<pmvImage::PageItemRecord> ListPageItems(const QString& name, int purpose, bool horizontal);

    void Clear();
    // A new name is appended. A known one keeps its source and set (the
    // first file found for a name goes on giving the design) but takes the
    // display name, texts and sub-kind, and drops its loaded design; unless
    // exactly one of the two sources is empty, which changes nothing.
    void Add(const QString& name, const DesignSource& source, const QString& set, const QString& display,
             const QString& key, const QString& priceCode, const QString& sizeCode, const QString& itemTags,
             const QString& defaultItem, int subKind);
    // Removes the entry of that name (nothing when missing); the set-name
    // list is not updated.
    void Remove(const QString& name);
    // Removes every entry the predicate accepts; true when any was removed.
    template <class Predicate>
    bool RemoveIf(Predicate remove);

    // Kinds 0 and 1; any other raises CMyException(E_INVALIDARG).
    Iterator Begin(int kind) const;
    void Next(Iterator& iterator) const;

private:
    using Position = std::list<Entry>::iterator;
    using Index = std::multimap<QString, Position, CaseInsensitiveLess>;

    Entry& Required(const QString& name, int line);
    // The entry's design, loaded on first use, without handing it out.
    static std::shared_ptr<CDesign> Loaded(Entry& entry);
    // The same by the design's name (a missing name raises as GetDesign does).
    std::shared_ptr<CDesign> LoadedDesign(const QString& name);
    static void DropDesign(Entry& entry);
    const Entry& Required(const QString& name, int line) const;
    static void Unlink(Index& index, const QString& key, Position entry);
    void Erase(Position entry);
    DesignImage VersionImage(const QString& name, int purpose, bool horizontal, bool editable, int line);
    // The design's own image of the purpose (0: the oriented Default one),
    // shared with every caller; null when the version has none.
    DesignImage SharedImage(const QString& name, int purpose, bool horizontal, bool editable);
    static DesignImage SharedImage(CDesign& design, int purpose, bool horizontal, bool editable);

    std::list<Entry> m_entries;
    std::map<QString, Position, CaseInsensitiveLess> m_byName;
    Index m_bySet;
    Index m_byDisplay;
    std::set<QString, CaseInsensitiveLess> m_setNames;
};

template <class Predicate>
bool CDesignCatalog::RemoveIf(Predicate remove) {
    bool removed = false;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        auto next = std::next(it);
        if (remove(static_cast<const Entry&>(*it))) {
            Erase(it);
            removed = true;
        }
        it = next;
    }
    return removed;
}
