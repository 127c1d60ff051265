#pragma once
// The pack collection of a template catalogue: one pack record per pack
// layout and one plate-layout record per pack plate that the catalogue's
// scans found, and the pack sets that group packs for a job. Packs and plate
// layouts are found by a PackRef (a name, else an index).
#include <QList>
#include <QString>

#include <utility>

class CDesigns;

// A record of a collection kept by its place in a copy of the collection's
// list: one reference count where a copy of the record would copy each of
// its texts. The list is implicitly shared, so a later change of the
// collection leaves the kept record as it was. An empty handle gives a
// record of empty strings.
template <class Record>
class KeptRecord {
public:
    KeptRecord() = default;
    // A record of its own, for pages made from explicit data.
    explicit KeptRecord(const Record& record) : m_list{record}, m_index(0) {}
    KeptRecord(const QList<Record>& list, int index) : m_list(list), m_index(index) {}

    const Record& operator*() const { return m_index < 0 ? Empty() : m_list.at(m_index); }
    const Record* operator->() const { return &**this; }

private:
    static const Record& Empty() {
        static const Record none;
        return none;
    }

    QList<Record> m_list;
    int m_index = -1;
};

// A reference to a pack or plate layout: a non-empty name decides, else the
// index (-1 for none).
struct PackRef {
    int Index = -1;
    QString Name;

    bool IsNameEmpty() const { return Name.isEmpty(); }
};

class CPacks {
public:
    struct PackRecord {
        QString Path; // the template file
        QString Name; // the template's identifier: its file name less extension
        QString DisplayName;
        QString Key;
        QString PriceCode;
        QString SizeCode;
        QString DefaultItem;
    };
    struct PlateLayoutRecord {
        QString Path;
        QString Name;
        QString DisplayName;
        QString Key;
        QString PriceCode;
        QString SizeCode;
    };

    // A named group of pack includes. Copying shares the include list until
    // one of the copies changes it.
    class CSet {
    public:
        struct Include {
            QString Layout;
            QString Description;
            QString KeyCode;
        };

        int Number = 0;
        QString Name; // the pack set's identifier
        QString Description;

        void AddInclude(const QString& layout, const QString& description, const QString& keyCode);
        const QList<Include>& Includes() const { return m_includes; }

    private:
        QList<Include> m_includes;
    };

    explicit CPacks(CDesigns* owner = nullptr) : m_owner(owner) {}

    CDesigns* Owner() const { return m_owner; }

    // Replaces the record of the same name (without regard to case), else
    // appends it.
    void AddPack(const PackRecord& record);
    void AddPlateLayout(const PlateLayoutRecord& record);
    void AddPackSet(const CSet& set);
    void ClearPacks();
    void ClearPlateLayouts();
    void ClearPackSets();
    // Removes every pack and plate-layout record of that file (path compared
    // without regard to case), keeping the order of the others.
    void RemoveByPath(const QString& path);

    // Position of the pack the reference names: by name without regard to
    // case when it has one (-1 when none matches), else its index unchecked.
    int FindPack(const PackRef& ref) const;
    bool HasPack(const PackRef& ref) const { return FindPack(ref) != -1; }
    // The same over the plate layouts; "no plate layout" (index -1, no name)
    // counts as present.
    int FindPlateLayout(const PackRef& ref) const;
    bool HasPlateLayout(const PackRef& ref) const;

    // The record the reference finds; std::out_of_range when it finds none.
    const PackRecord& GetPack(const PackRef& ref) const;
    // The record at the place FindPack / FindPlateLayout gave, kept (an
    // empty handle for -1); std::out_of_range for another place.
    KeptRecord<PackRecord> KeepPack(int index) const;
    KeptRecord<PlateLayoutRecord> KeepPlateLayout(int index) const;
    // "No plate layout" gives a record of empty strings.
    const PlateLayoutRecord& GetPlateLayout(const PackRef& ref) const;

    // How many packs have the code as Key (without regard to case), and the
    // name of the first of them (empty when none).
    std::pair<int, QString> CountPacksByCode(const QString& code) const;
    std::pair<int, QString> CountPlateLayoutsByCode(const QString& code) const;

    const QList<PackRecord>& Packs() const { return m_packs; }
    const QList<PlateLayoutRecord>& PlateLayouts() const { return m_plateLayouts; }
    const QList<CSet>& PackSets() const { return m_packSets; }

private:
    CDesigns* m_owner; // not owned: the collection lives inside its catalogue
    // Implicitly shared: copies of the collection share their lists until one
    // of them changes.
    QList<PackRecord> m_packs;
    QList<PlateLayoutRecord> m_plateLayouts;
    QList<CSet> m_packSets;
};
