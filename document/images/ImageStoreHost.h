#pragma once
// ImageStoreHost: what the image stores ask of the back-end that binds the
// open job's auxiliary store and reads its folders: the store opened for one
// piece of work, the job's image sizes, its search folders and the signal
// that colour settings changed.
#include "document/images/ImageOps.h"

#include <QStringList>

#include <memory>

class AuxiliaryStore;

class ImageStoreHost {
public:
    // The job's auxiliary store opened for one piece of work; none when the
    // job has none.
    virtual std::unique_ptr<AuxiliaryStore> OpenImageAuxiliary(bool writable) = 0;
    // The image sizes of a type as the bound auxiliary store gave them.
    virtual ImageSizes BoundImageSizes(int imageType) = 0;
    // The job's folders, in search order.
    virtual QStringList ImageSearchFolders() = 0;
    virtual QStringList BackgroundSearchFolders() = 0;
    virtual QStringList GraphicSearchFolders() = 0;
    // Colour management's settings changed (the back-end's icmChanged).
    virtual void NotifyColorSettingsChanged() = 0;

protected:
    ~ImageStoreHost() = default;
};
