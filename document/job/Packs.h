#pragma once
// The pack collection of the template catalogue: pack and plate-layout
// records and the pack sets that group them for a job.
#include <QList>
#include <QString>

// A reference to a pack or plate layout: a non-empty name decides, else the
// index (-1 for none).
struct PackRef {
    int Index = -1;
    QString Name;
};

class CPacks {
public:
    struct PackRecord {
        QString Name;
    };
    struct PlateLayoutRecord {
        QString Name;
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
        QString Name;
        QString Description;

        void AddInclude(const QString& layout, const QString& description, const QString& keyCode);
        const QList<Include>& Includes() const { return m_includes; }

    private:
        QList<Include> m_includes;
    };

    // Position of the pack the reference names: by name without regard to
    // case when it has one, else its index; -1 when none matches.
    int FindPack(const PackRef& ref) const;
    bool HasPack(const PackRef& ref) const { return FindPack(ref) != -1; }
    // The same over the plate layouts; "no plate layout" (index -1, no name)
    // counts as present.
    int FindPlateLayout(const PackRef& ref) const;
    bool HasPlateLayout(const PackRef& ref) const;

    void ClearPackSets();
    void AddPackSet(const CSet& set);
    const QList<CSet>& PackSets() const { return m_packSets; }

    QList<PackRecord>& Packs() { return m_packs; }
    const QList<PackRecord>& Packs() const { return m_packs; }
    QList<PlateLayoutRecord>& PlateLayouts() { return m_plateLayouts; }
    const QList<PlateLayoutRecord>& PlateLayouts() const { return m_plateLayouts; }

private:
    // Implicitly shared: copies of the collection share their lists until one
    // of them changes.
    QList<PackRecord> m_packs;
    QList<PlateLayoutRecord> m_plateLayouts;
    QList<CSet> m_packSets;
};
