#pragma once
// CDesigns: the template catalogue a job back-end works with: the folders it
// scans for templates (the program-wide template search lists, in mode
// Standard) and the pack collection of the job. The document owns
// the interface; the template model implements it and registers its factory
// at start-up, the way the back-end factory is registered.
#include "document/job/packs/Packs.h"

#include <QStringList>

#include <functional>
#include <memory>

class CDesigns {
public:
    enum class FolderMode { None, Standard };

    using Factory = std::function<std::unique_ptr<CDesigns>()>;

    virtual ~CDesigns();

    // Installs the factory of new catalogues and returns the previous one.
    static Factory SetFactory(Factory factory);
    // A new, empty catalogue for a job back-end, made by the registered
    // factory; throws when none is registered.
    static std::unique_ptr<CDesigns> Create();

    // Switches to the standard folder lists and rescans them from scratch.
    virtual void UseStandardFolders() = 0;
    // Leaves mode Standard (the job closed); what was found stays.
    virtual void ClearFolders() = 0;

    virtual FolderMode GetFolderMode() const = 0;
    // The folders the last scan entered.
    virtual const QStringList& Folders() const = 0;

    // Never null.
    virtual CPacks* GetPacks() = 0;
};
