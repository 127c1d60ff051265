#pragma once
// Job back-end operations of the image store that the job core, the folder,
// subject and family stores and the document call: image names and numbers,
// sizes and draft sizes, colour spaces, graphics, matches and poses.
#include "document/images/ObjectCaches.h"
#include "document/sql/StoreTypes.h"
#include "platform/Variant.h"

#include <QList>

#include <memory>

// Three 16-byte measurement blocks of an image; the subject order reads the
// first double (the relative height).
struct ImageMeasurements {
    double Values[6] = {};
};

// The match of one image from the job's image-match cache.
struct ImageMatchInfo {
    enum : int { IsLocked = 0x1, IsPrimary = 0x8000 };
    bool Matched = false; // the match names an object
    int Flags = 0;
};

class ImageOps {
public:
    virtual ~ImageOps() = default;

    virtual bool GetMonitorMismatched() = 0;
    virtual void SetMonitorMismatched(bool flag) = 0;
    virtual int GetDefaultImageType() = 0;

    virtual bool IsImage(const QString& imageId) = 0;
    virtual QString GetImageFileName(const QString& imageId, bool withExtension) = 0;
    virtual int GetImageNumber(const QString& imageId) = 0;
    virtual QString GetImageDisplayName(const QString& imageId) = 0;
    virtual ImageMeasurements GetImageMeasurements(const QString& imageId) = 0;

    virtual QList<int> GetImageSizes(int imageType) = 0;
    virtual int GetDraftSize(int imageType) = 0;
    virtual void SetDraftSize(int size, int imageType) = 0;
    virtual int GetColorSpace(int imageType) = 0;
    virtual bool SetColorSpace(int colorSpace, int imageType) = 0;

    // A graphic of the job by its code; an empty record (kind NoGraphic) when
    // the code names none. The base answers none.
    virtual GraphicInfo LookupGraphic(const QString& code, bool print) = 0;

    virtual ImageMatchInfo GetMatchInfo(const QString& imageId) = 0;
    virtual IdList GetFolderMatchedImages(const QString& folderId) = 0;
    virtual IdList GetSubjectMatchedImages(const QString& subjectId) = 0;
    virtual IdList GetFamilyMatchedImages(const QString& familyId) = 0;
    virtual PoseSet GetImagePoses(const QString& imageId) = 0;
};
