#pragma once
// CDesigns: the template catalogue of a job back-end: the folders it scans
// for templates and the pack collection of the job.
#include "templates/Packs.h"

#include <QStringList>

#include <memory>

class CDesigns {
public:
    enum class FolderMode { None, Standard };

    virtual ~CDesigns();

    // A new, empty catalogue for a job back-end.
    static std::unique_ptr<CDesigns> Create();

    // Switches to the standard folder list and rescans it.
    virtual void UseStandardFolders();
    // Forgets the folder list and the mode (the job closed).
    virtual void ClearFolders();

    FolderMode GetFolderMode() const { return m_mode; }
    const QStringList& Folders() const { return m_folders; }

    // Never null.
    CPacks* GetPacks() { return &m_packs; }

protected:
    CDesigns() = default;
    // The folders of the standard list; none until the template search list
    // is available.
    virtual QStringList StandardFolders() const { return QStringList(); }

private:
    FolderMode m_mode = FolderMode::None;
    QStringList m_folders;
    CPacks m_packs;
};
