/*
 * Opens the "@Images" storage of a template file as an image collection and gets, puts or removes
 * its items by name. The item functions work on a collection the caller already holds, and they
 * differ in how strictly they treat a bad name.
 */
#include "templates/DesignImages.h"

#include "base/errors/Exception.h"
#include "templates/DesignErrors.h"
#include "templates/TemplateFileErrors.h"
#include "templates/file/CompoundStorage.h"

const QString kImagesStorageName = QStringLiteral("@Images");

std::shared_ptr<pmvImage::ImageCollection> OpenImageCollection(cfile::CompoundStorage& storage, bool create) {
    pmvImage::Storage* images =
            create ? storage.createStorage(kImagesStorageName) : storage.openStorage(kImagesStorageName);
    // The file was found and opened: without its images it is damaged.
    if (!images)
        throw TemplateDamage(E_FILE_INVALID,
                             QStringLiteral("is damaged: it has no %1 storage").arg(kImagesStorageName));
    auto collection = pmvImage::ImageCollection::make();
    collection->attach(*images);
    return collection;
}

std::shared_ptr<pmvImage::IImage> GetCollectionItem(pmvImage::ImageCollection& collection, const QString& name) {
    // The empty test comes first, so lookup is not called with an empty name.
    if (name.isEmpty() || !collection.lookup(name).isOk())
        throw CMyException(E_INVALIDARG, "E_INVALIDARG", __FILE__, __LINE__);
    return collection.get(name);
}

void RemoveCollectionItem(pmvImage::ImageCollection& collection, const QString& name) {
    // Unlike GetCollectionItem, a missing item is no error, so callers can remove without checking
    // first.
    if (!name.isEmpty() && collection.lookup(name).isOk())
        collection.remove(name);
}

void PutCollectionItem(pmvImage::ImageCollection& collection, const QString& name,
                       const std::shared_ptr<const pmvImage::IImage>& object) {
    if (name.isEmpty())
        throw CMyException(E_INVALIDARG, "E_INVALIDARG", __FILE__, __LINE__);
    collection.put(name, object);
}
