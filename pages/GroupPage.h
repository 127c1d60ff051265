#pragma once
// CGroupPage: the page of a group photo (a class photo). The group page's
// first image is printed into the holes of the design its version names,
// the name lists of the design take the group page's rows of names in the
// version's name format, and the design's text fields are answered from the
// group page's folder, the job and the photo. An options text may hold a
// "resize" element "w:h:mode" (hundredths of a millimetre; 1 fit, 2 fill)
// that scales the design onto another page size.
#include "document/composites/GroupNames.h"
#include "document/composites/GroupPageRecords.h"
#include "document/details/DetailFields.h"
#include "pages/DefinitionPage.h"

#include <map>
#include <memory>

class CDesignCatalog;

namespace pmvImage {
class Composite;
class GroupNameList;
} // namespace pmvImage

// A group page and the sequence of one of its versions (0: the default).
struct GroupPageRef {
    QString pageId;
    int version = 0;
};

class CGroupPage : public CDefinitionPage {
public:
    // The options text is the product's settings text; only its "resize"
    // element is read.
    CGroupPage(CTheDocument* document, const GroupPageRef& page, const QString& options);
    CGroupPage(CTheDocument* document, const ObjectRef& owner, const GroupPageRef& page, const QString& options);
    ~CGroupPage() override;

    QByteArray GetHash() override;
    std::set<int> GetPageTypes() override { return {PageTypeGroup}; }
    ObjectRef GetOwner() override { return m_owner; }
    ObjectRef GetSubject() override { return m_owner; }
    QString GetCaption() override;
    QString GetImageNumber() override;
    QString GetImageTag() override;
    QString GetCorrections() override;
    QString GetDesignName() override { return m_designName; }
    QString GetDesignDescription() override;
    QString GetTypeText() override { return QStringLiteral("[group]"); }
    bool HasVersions() override { return true; }
    bool IsVersionSelected() override { return false; }
    bool IsVersionUnselected() override { return true; }
    int GetVersionCount() override { return 1; }
    int GetSelectedVersion() override { return 0; }
    int GetCopies() override { return 1; }
    bool IsValid() override;
    pmvImage::MeasuredSize GetPageSize() override;
    std::shared_ptr<pmvImage::IImage> GetImage(int kind) override;
    CCutMarks GetCutMarks() override;
    ImageKeySet GetObjects() override;
    int GetVersionPurpose() override { return 0; }

    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;

    // The mapping of the design (in the orientation) onto the resized page;
    // the identity without a resize text.
    ResizeTransform GetResizeTransform(bool landscape);
    // The design's image in the orientation; resized when asked and the
    // resize is not the identity.
    std::shared_ptr<pmvImage::Composite> GetDesignImage(bool resize, bool landscape, bool final);
    // Puts the group page's rows into the list, every place kept.
    void FillNameList(pmvImage::GroupNameList& list);

private:
    CDesignCatalog* Catalog();
    bool HasDesign();
    std::shared_ptr<pmvImage::IImage> RenderImage(int kind);
    void LoadRecords();
    bool RelationshipAnswer(const QString& name, const QString& field, int flags, VARIANT& result, int kind);
    bool FolderWalk(const QString& field, int flags, VARIANT& result, int kind);
    QString PrintedName(const GroupNameEntry& entry);

    QString m_pageId;
    int m_version = 0;
    QString m_designName;
    QString m_photoKey;
    GroupPageImages m_images;
    CGroupNames m_names;
    QString m_nameFormat;
    std::map<int, std::shared_ptr<pmvImage::IImage>> m_rendered;

    bool m_loaded = false;
    QString m_folderKey;
    DetailsRecord m_folderRecord;
    DetailsRecord m_jobRecord;
    DetailsRecord m_photoRecord;
};

// Makes the group pages that package pages embed, and hands composite pages
// on to the maker registered before it.
void RegisterGroupPageMaker();
