#pragma once
// PackSetStore: the template catalogue of the back-end (made on first use and
// kept until destruction), its packs with the laboratory-wide pack sets read
// from the job database, and the template folder. Implements that part of
// PackSetOps over PackSetStoreState.
#include "document/job/JobOps.h"
#include "document/sql/SqlStore.h"

#include <QString>

#include <memory>

struct PackSetStoreState {
    QString TemplateFolder;
    std::unique_ptr<CDesigns> Designs;
    bool PackSetsStale = true; // the catalogue's pack sets are read again on next use

    PackSetStoreState();
    ~PackSetStoreState();
};

class PackSetStore : public PackSetOps, protected SqlStore {
public:
    explicit PackSetStore(StoreContext& context);

    void SetTemplateFolder(const QString& folder) override { m_packSets.TemplateFolder = folder; }
    QString GetTemplateFolder() override { return m_packSets.TemplateFolder; }
    const QString& TemplateFolder() const { return m_packSets.TemplateFolder; }

    CDesigns* GetDesigns() override;
    CPacks* GetPacks() override;
    bool HasPack(const QString& name) override;
    QString GetPackDisplayName(const QString& name) override;
    bool HasPlateLayout(const QString& name) override;

    // Replaces the collection's pack sets by the laboratory-wide ones.
    void LoadPackSets(CPacks& packs);

private:
    PackSetStoreState m_packSets;
};
