#pragma once
// Job back-end operations of composite pages: their definitions (selection,
// copy settings, labels, versions), the tweaks of a version's design, the
// arrangements the builder solved, and the pages that show a subject. Pages
// are named by their id (CompositePageID as text).
#include "document/composites/CompositeRecords.h"
#include "document/model/StoreTypes.h"

#include <memory>

namespace pmvImage {
class Composite;
}

// An item group of a composite design (its named items and their frames).
using CompositeItemGroup = std::shared_ptr<pmvImage::Composite>;

class CompositeOps {
public:
    virtual ~CompositeOps() = default;

    virtual IdList GetCompositePages() = 0;
    // The new page's id.
    virtual QString AddCompositePage(const CompositeDescription& description, const CompositeObjects& objects,
                                     const CompositeVersions& versions) = 0;
    virtual void RemoveCompositePage(const QString& pageId) = 0;
    virtual QString LookupCompositePageKey(const QString& pageId) = 0;
    // Gives the page a new key and answers it.
    virtual QString SetCompositePageKey(const QString& pageId) = 0;
    virtual QString GetCompositePageKey(const QString& pageId) = 0;
    // The id of the job's page with that key; empty when none.
    virtual QString FindCompositePage(const QString& key) = 0;
    virtual CompositeDescription GetCompositeDescription(const QString& pageId) = 0;
    virtual void SetCompositeDescription(const QString& pageId, const CompositeDescription& description) = 0;
    virtual CompositeObjects GetCompositeObjects(const QString& pageId) = 0;
    virtual void SetCompositeObjects(const QString& pageId, const CompositeObjects& objects) = 0;
    virtual CompositeVersions GetCompositeVersions(const QString& pageId) = 0;
    virtual void SetCompositeVersions(const QString& pageId, const CompositeVersions& versions) = 0;
    virtual CompositeSubjects GetCompositeSubjects(const QString& pageId) = 0;
    // Stores the frames of the named items of staticSource (the design as it
    // is) and rotatedSource (its rotated form); a null source leaves its
    // tweaks as they are. The other two groups are not read.
    virtual void SetCompositeVersionTweak(const QString& pageId, const QString& versionKey,
                                          const CompositeItemGroup& staticGroup, const CompositeItemGroup& staticSource,
                                          const CompositeItemGroup& rotatedGroup,
                                          const CompositeItemGroup& rotatedSource) = 0;
    // Applies the stored tweaks to the groups; a null group is skipped.
    virtual void GetCompositeVersionTweaks(const QString& pageId, const QString& versionKey,
                                           const CompositeItemGroup& staticTarget,
                                           const CompositeItemGroup& rotatedTarget) = 0;
    virtual bool HasCompositeVersionTweaks(const QString& pageId, const QString& versionKey) = 0;
    virtual void RemoveCompositeVersionTweaks(const QString& pageId, const QString& versionKey) = 0;
    // A back-end without the store builds composites without stored
    // arrangements.
    virtual QString LoadCompositeArrangement(const QString&) { return QString(); }
    virtual void StoreCompositeArrangement(const QString&, const QString&) {}
    // The pages that show the subject: of that subtype (an empty subtype: the
    // pages without one), or of any subtype.
    virtual IdList GetCompositePagesFor(const QString& subjectId, const QString& subType) = 0;
    virtual IdList GetCompositePagesFor(const QString& subjectId) = 0;

    // A folder or subject was removed: cached definitions forget it.
    virtual void NoteCompositesFolderRemoved(const QString&) {}
    virtual void NoteCompositesSubjectRemoved(const QString&) {}
};
