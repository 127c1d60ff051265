#pragma once
// The image collection of a template file: the "@Images" storage, whose
// items are the versions' images, named by the version names.
#include "imaging/design/ImageCollection.h"

#include <QString>

#include <memory>

namespace cfile {
class CompoundStorage;
}

extern const QString kImagesStorageName;

// The collection in "@Images"; with create the storage is made when
// missing, without it a missing storage raises TemplateDamage
// (E_FILE_INVALID, "is damaged: it has no @Images storage").
std::shared_ptr<pmvImage::ImageCollection> OpenImageCollection(cfile::CompoundStorage& storage, bool create);
// An editable copy of the item; an empty name or a missing item raises
// CMyException(E_INVALIDARG).
std::shared_ptr<pmvImage::IImage> GetCollectionItem(pmvImage::ImageCollection& collection, const QString& name);
// Nothing happens for an empty name or a missing item.
void RemoveCollectionItem(pmvImage::ImageCollection& collection, const QString& name);
// Replaces an item of the name; an empty name raises E_INVALIDARG.
void PutCollectionItem(pmvImage::ImageCollection& collection, const QString& name,
                       const std::shared_ptr<const pmvImage::IImage>& object);
