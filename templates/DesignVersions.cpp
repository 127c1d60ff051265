// The versions of a template and their images: names, the caching load,
// splitting, joining, adding and removing versions, and their place in the
// template file.
#include "templates/DesignImages.h"
#include "templates/DesignTemplate.h"

#include "base/errors/Exception.h"
#include "platform/ComError.h"
#include "templates/TemplateFileErrors.h"
#include "templates/file/CompoundFile.h"
#include "templates/file/CompoundStorage.h"

namespace {

// The three tables are indexed by the same purpose and must keep the same order. The strings are
// also the item names in the file's image collection, so a changed string would no longer find the
// images of existing files.
const char* const kBaseNames[kVersionCount] = {"Default", "Preview", "Customer", "Customize"};
const char* const kHorizontalNames[kVersionCount] = {"Horizontal", "Preview-Horizontal", "Customer-Horizontal",
                                                     "Customize-Horizontal"};
const char* const kVerticalNames[kVersionCount] = {"Vertical", "Preview-Vertical", "Customer-Vertical",
                                                   "Customize-Vertical"};

QString nameOf(const char* const (&names)[kVersionCount], int purpose) {
    // Out of range, such as -1, gives a null string, and callers test for it with isNull before
    // they touch an image.
    if (purpose < 0 || purpose >= kVersionCount)
        return QString();
    return QString::fromLatin1(names[purpose]);
}

// Clones, so that later changes to one version's image do not show in another. No image gives
// null, and so does a clone that is not a Composite.
DesignImage copyOf(const DesignImage& image) {
    return image ? std::dynamic_pointer_cast<pmvImage::Composite>(image->clone()) : nullptr;
}

} // namespace

QString CDesignTemplate::GetVersionName(int purpose) const {
    return nameOf(kBaseNames, purpose);
}

QString CDesignTemplate::GetHorizontalVersionName(int purpose) const {
    return nameOf(kHorizontalNames, purpose);
}

QString CDesignTemplate::GetVerticalVersionName(int purpose) const {
    return nameOf(kVerticalNames, purpose);
}

bool CDesignTemplate::IsVersionOriented(int purpose) const {
    // Searches with find because operator[] would add an empty entry, and an entry means that the
    // version exists. An absent version counts as not oriented.
    auto found = m_versions.find(purpose);
    return found != m_versions.end() && found->second.oriented;
}

DesignImage CDesignTemplate::GetVersionImage(int purpose, bool editable) {
    return versionImage(purpose, editable, ImageSlot::Base);
}

DesignImage CDesignTemplate::GetHorizontalVersionImage(int purpose, bool editable) {
    return versionImage(purpose, editable, ImageSlot::Horizontal);
}

DesignImage CDesignTemplate::GetVerticalVersionImage(int purpose, bool editable) {
    return versionImage(purpose, editable, ImageSlot::Vertical);
}

// Turns purpose and slot into an item name and a place in the entry. Purpose 1 with the Horizontal
// slot gives "Preview-Horizontal" and entry.horizontal; the first call loads the image, later
// calls return the same object. A result of null is not remembered, so the next call tries to load
// again.
DesignImage CDesignTemplate::versionImage(int purpose, bool editable, ImageSlot slot) {
    const QString name = slot == ImageSlot::Base         ? GetVersionName(purpose)
                         : slot == ImageSlot::Horizontal ? GetHorizontalVersionName(purpose)
                                                         : GetVerticalVersionName(purpose);
    if (name.isNull())
        return nullptr;
    // A template opened for reading gives callers that want to change an
    // image a copy of their own, and keeps the shared one unchanged.
    if (!m_editable && editable)
        return LoadVersionImage(name, true);
    auto found = m_versions.find(purpose);
    // Without a version there is nothing to keep the image in.
    if (found == m_versions.end())
        return LoadVersionImage(name, m_editable || editable);
    VersionEntry& entry = found->second;
    // A reference, so that the load below stores its result in the entry itself.
    DesignImage& cached = slot == ImageSlot::Base         ? entry.base
                          : slot == ImageSlot::Horizontal ? entry.horizontal
                                                          : entry.vertical;
    if (!cached)
        cached = LoadVersionImage(name, m_editable || editable);
    return cached;
}

DesignImage CDesignTemplate::LoadVersionImage(const QString& name, bool /*editable*/) {
    // Every load reads a new object; the entry keeps the one that is shared.
    return ReadTemplateSource(m_source, [&] {
        // The hold keeps the file open while the item is read. Inside an outer hold it reuses the
        // storage already open; otherwise the file is opened for this one load.
        StorageHold hold(*this);
        auto collection = OpenImageCollection(m_storage->root(), false);
        return std::dynamic_pointer_cast<pmvImage::Composite>(GetCollectionItem(*collection, name));
    });
}

// Replaces the base image by a horizontal and a vertical one: a blank page and a copy of the
// content. The base image must be loaded already, or ComError is thrown before anything changes.
// An unknown version is ignored.
void CDesignTemplate::SplitVersion(int purpose, bool swap) {
    auto found = m_versions.find(purpose);
    if (found == m_versions.end())
        return;
    VersionEntry& entry = found->second;
    if (!entry.base)
        throw ComError(E_POINTER);
    pmvImage::MeasuredSize size = entry.base->size();
    if (swap)
        std::swap(size.width, size.height);
    DesignImage fresh = pmvImage::Composite::make();
    fresh->setSize(size);
    DesignImage content = copyOf(entry.base);
    // The blank page's size picks its slot and the content takes the other. A base of 100 by 60
    // with swap makes a blank page of 60 by 100, which becomes vertical, and the content becomes
    // horizontal. A square blank page counts as horizontal.
    if (size.width >= size.height) {
        entry.horizontal = fresh;
        entry.vertical = content;
    } else {
        entry.vertical = fresh;
        entry.horizontal = content;
    }
    entry.base.reset();
    entry.oriented = true;
    SetModified();
}

void CDesignTemplate::JoinVersionFromHorizontal(int purpose) {
    joinVersion(purpose, ImageSlot::Horizontal);
}

void CDesignTemplate::JoinVersionFromVertical(int purpose) {
    joinVersion(purpose, ImageSlot::Vertical);
}

// Makes a copy of the chosen image the base and drops both oriented ones. The chosen image must be
// loaded; the check comes before any change, so a failure leaves the version as it was.
void CDesignTemplate::joinVersion(int purpose, ImageSlot from) {
    auto found = m_versions.find(purpose);
    if (found == m_versions.end())
        return;
    VersionEntry& entry = found->second;
    const DesignImage& source = from == ImageSlot::Horizontal ? entry.horizontal : entry.vertical;
    if (!source)
        throw ComError(E_POINTER);
    // source refers to one of the two images reset below, so the copy has to come first.
    entry.base = copyOf(source);
    entry.horizontal.reset();
    entry.vertical.reset();
    entry.oriented = false;
    SetModified();
}

void CDesignTemplate::addVersionCopy(int purpose) {
    const auto found = m_versions.find(VersionDefault);
    // The copies are gathered here before m_versions is touched, so an exception while cloning
    // adds no half-filled version. Without a Default version the new one gets no images and is not
    // oriented.
    VersionEntry copy;
    if (found != m_versions.end()) {
        const VersionEntry& source = found->second;
        copy.oriented = source.oriented;
        copy.base = copyOf(source.base);
        copy.horizontal = copyOf(source.horizontal);
        copy.vertical = copyOf(source.vertical);
    }
    VersionEntry& entry = m_versions[purpose];
    entry.oriented = copy.oriented;
    // Images of Default that are not loaded are not copied.
    if (copy.base)
        entry.base = copy.base;
    if (copy.horizontal)
        entry.horizontal = copy.horizontal;
    if (copy.vertical)
        entry.vertical = copy.vertical;
    SetModified();
}

void CDesignTemplate::removeVersion(int purpose) {
    // Removes the entry from memory only. The file keeps the images until SaveVersionImages finds
    // no entry for this purpose and removes its three items.
    m_versions.erase(purpose);
    SetModified();
}

// Looks up names only; the images stay unread until versionImage asks for them. The plain name
// wins over the oriented pair, and one half of a pair alone makes no version.
void CDesignTemplate::ReadVersionDirectory(cfile::CompoundStorage& storage) {
    auto collection = OpenImageCollection(storage, false);
    const auto has = [&](const QString& name) { return collection->lookup(name).isOk(); };
    for (int purpose = 0; purpose < kVersionCount; ++purpose) {
        const QString base = GetVersionName(purpose);
        if (base.isNull())
            continue;
        if (has(base)) {
            m_versions[purpose] = VersionEntry();
        } else if (has(GetHorizontalVersionName(purpose)) && has(GetVerticalVersionName(purpose))) {
            VersionEntry entry;
            entry.oriented = true;
            m_versions[purpose] = entry;
        }
    }
}

// Brings the collection in line with m_versions: loaded images are written, and the items of
// absent versions and of the layout not in use are removed.
void CDesignTemplate::SaveVersionImages(cfile::CompoundStorage& storage) {
    auto collection = OpenImageCollection(storage, true);
    for (int purpose = 0; purpose < kVersionCount; ++purpose) {
        const QString base = GetVersionName(purpose);
        if (base.isNull())
            continue;
        const QString horizontal = GetHorizontalVersionName(purpose);
        const QString vertical = GetVerticalVersionName(purpose);
        const auto found = m_versions.find(purpose);
        if (found == m_versions.end()) {
            RemoveCollectionItem(*collection, base);
            RemoveCollectionItem(*collection, horizontal);
            RemoveCollectionItem(*collection, vertical);
            continue;
        }
        // Images that are not loaded stay as the file holds them.
        const VersionEntry& entry = found->second;
        if (entry.oriented) {
            if (entry.horizontal)
                PutCollectionItem(*collection, horizontal, entry.horizontal);
            if (entry.vertical)
                PutCollectionItem(*collection, vertical, entry.vertical);
            // The plain item must go: left beside the pair, it would win in ReadVersionDirectory,
            // the version would come back as not oriented, and for Default readFile would refuse
            // the file because the header says otherwise.
            RemoveCollectionItem(*collection, base);
        } else {
            if (entry.base)
                PutCollectionItem(*collection, base, entry.base);
            // A version joined since the last save may still have its oriented pair in the file.
            RemoveCollectionItem(*collection, horizontal);
            RemoveCollectionItem(*collection, vertical);
        }
    }
}
