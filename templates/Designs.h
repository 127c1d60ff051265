#pragma once
// CTemplateDesigns: the template catalogue of the template model, behind the
// document's CDesigns interface.
#include "document/job/DesignCatalogue.h"

class CTemplateDesigns : public CDesigns {
public:
    void UseStandardFolders() override;
    void ClearFolders() override;

    FolderMode GetFolderMode() const override { return m_mode; }
    const QStringList& Folders() const override { return m_folders; }

    CPacks* GetPacks() override { return &m_packs; }

protected:
    // The folders of the standard list; none until the template search list
    // is available.
    virtual QStringList StandardFolders() const { return QStringList(); }

private:
    FolderMode m_mode = FolderMode::None;
    QStringList m_folders;
    CPacks m_packs;
};

// Makes CDesigns::Create build this catalogue; the program calls it at
// start-up.
void RegisterTemplateCatalogue();
