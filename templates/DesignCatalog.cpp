/*
 * Keeps named designs in one list of entries, with indexes by name, set and display name that hold
 * positions in that list, so an entry has to join and leave them together. A design is loaded when
 * first needed and stays in its entry until Add updates that entry. The image getters give copies,
 * while GetDesign hands out the shared design itself and so ends the reuse of the entry's
 * page-item lists. Iterators are started by Begin and stepped by Next, and hold positions too, so
 * they must not outlive the entry they stand on.
 */
#include "templates/DesignCatalog.h"

#include "base/errors/Exception.h"
#include "imaging/persistence/ParseList.h"
#include "templates/DesignLoader.h"

namespace {

// The catalogue's failures name this source and the line of the operation.
constexpr const char* kSource = "designs";
// Written out as constants, so the number a failure reports stays the same when code here moves.
enum ErrorLine : int {
    LineBadIterator = 103,
    LineIteratorKind = 113,
    LineGetDesign = 233,
    LineBeginKind = 264,
    LineNextKind = 292,
    LineOrientedImage = 327,
    LineImage = 355,
    LinePreviewImage = 383,
    LineCustomerImage = 408,
    LineCustomizeImage = 433,
    LineSourceText = 440,
    LineDisplayName = 458,
};

// Being noreturn, it can end a branch of a function that must return a value, as in
// Iterator::GetName.
[[noreturn]] void Fail(HRESULT hr, const char* name, int line) {
    throw CMyException(hr, name, kSource, line);
}

// The image itself; a missing one fails.
const DesignImage& Present(const DesignImage& image, int line) {
    if (!image)
        Fail(E_FAIL, "The design has no image to copy", line);
    return image;
}

// A copy the caller may change; a missing image fails.
DesignImage CopyOf(const DesignImage& image, int line) {
    // The cast is unchecked: it relies on the clone of a Composite being a Composite.
    return std::static_pointer_cast<pmvImage::Composite>(Present(image, line)->clone());
}

} // namespace

QString DesignSourceText(const DesignSource& source) {
    // Table T, key column Id, key 7 and column Data give "T:Id=7:Data"; the resource path a/b
    // gives "rc/a/b". A source of kind None gives a null string.
    switch (source.kind) {
    case DesignSource::File:
        return source.path;
    case DesignSource::Blob:
        return source.table + QLatin1Char(':') + source.keyColumn + QLatin1Char('=') + source.key + QLatin1Char(':') +
               source.column;
    case DesignSource::Resource:
        return QStringLiteral("rc/") + source.resourcePath;
    default:
        return QString();
    }
}

QString CDesignCatalog::Iterator::GetName() const {
    // Checked before any position is followed, since a walk that has run out stands at the end,
    // where there is no entry to read.
    if (!m_valid)
        Fail(E_HANDLE, "E_HANDLE", LineBadIterator);
    // Next moves only the position that belongs to the iterator's kind, so the name has to come
    // from that one.
    switch (m_kind) {
    case InInsertionOrder:
        return m_entry->name;
    case ByDisplayName:
        return m_display->second->name;
    case WithinSet:
        return m_set->second->name;
    default:
        Fail(E_UNEXPECTED, "E_UNEXPECTED", LineIteratorKind);
    }
}

bool CDesignCatalog::Contains(const QString& name) const {
    return m_byName.count(name) != 0;
}

// The pointer leads into m_entries, so it must not be used after Remove or Clear; null means an
// unknown name.
const CDesignCatalog::Entry* CDesignCatalog::Find(const QString& name) const {
    const auto found = m_byName.find(name);
    return found == m_byName.end() ? nullptr : &*found->second;
}

// `line` is the caller's own, so the failure for an unknown name tells which operation asked.
CDesignCatalog::Entry& CDesignCatalog::Required(const QString& name, int line) {
    const auto found = m_byName.find(name);
    if (found == m_byName.end())
        Fail(E_INVALIDARG, "E_INVALIDARG", line);
    return *found->second;
}

const CDesignCatalog::Entry& CDesignCatalog::Required(const QString& name, int line) const {
    // The other overload only looks up and changes nothing, so casting const away here merely
    // shares its code.
    return const_cast<CDesignCatalog*>(this)->Required(name, line);
}

std::shared_ptr<CDesign> CDesignCatalog::Loaded(Entry& entry) {
    // If loading throws, the entry stays without a design and the next call tries again.
    if (!entry.design)
        entry.design = std::shared_ptr<CDesign>(LoadDesign(entry.source));
    return entry.design;
}

// For the catalogue's own use: unlike GetDesign it does not mark the design as handed out, so
// page-item lists can still be kept.
std::shared_ptr<CDesign> CDesignCatalog::LoadedDesign(const QString& name) {
    return Loaded(Required(name, LineGetDesign));
}

// The three go together: the flag and the lists describe the design being dropped, and a newly
// loaded one is known to nobody outside. Callers that hold the old design keep it alive through
// their own pointer.
void CDesignCatalog::DropDesign(Entry& entry) {
    entry.design.reset();
    entry.designHandedOut = false;
    entry.listedPageItems.clear();
}

std::shared_ptr<CDesign> CDesignCatalog::GetDesign(const QString& name) {
    Entry& entry = Required(name, LineGetDesign);
    std::shared_ptr<CDesign> design = Loaded(entry);
    // Set only after loading has succeeded. From here on the caller can change the design without
    // the catalogue noticing, so lists made earlier are thrown away.
    entry.designHandedOut = true;
    entry.listedPageItems.clear();
    return design;
}

QString CDesignCatalog::GetDisplayName(const QString& name) const {
    return Required(name, LineDisplayName).displayName;
}

QString CDesignCatalog::GetSourceText(const QString& name) const {
    return DesignSourceText(Required(name, LineSourceText).source);
}

const CCutMarks& CDesignCatalog::GetCutMarks(const QString& name) {
    return LoadedDesign(name)->GetCutMarks();
}

bool CDesignCatalog::IsMultiLayout(const QString& name) {
    // No name means no design and is answered with false; any other unknown name fails in
    // Required.
    if (name.isEmpty())
        return false;
    return LoadedDesign(name)->IsMultiLayout();
}

bool CDesignCatalog::IsVersionOriented(const QString& name, int purpose) {
    return LoadedDesign(name)->IsVersionOriented(purpose);
}

bool CDesignCatalog::HasPreviewVersion(const QString& name) {
    return LoadedDesign(name)->HasVersion(VersionPreview);
}

bool CDesignCatalog::HasCustomerVersion(const QString& name) {
    return LoadedDesign(name)->HasVersion(VersionCustomer);
}

bool CDesignCatalog::HasCustomizeVersion(const QString& name) {
    return LoadedDesign(name)->HasVersion(VersionCustomize);
}

LayoutChoice CDesignCatalog::ChooseLayout(const QString& name, const std::vector<ImageSize>& images, ImageSize main) {
    return LoadedDesign(name)->ChooseLayout(images, main);
}

DesignImage CDesignCatalog::GetImage(const QString& name, bool editable) {
    return CopyOf(LoadedDesign(name)->GetImage(editable), LineImage);
}

DesignImage CDesignCatalog::GetOrientedVersionImage(const QString& name, bool horizontal, bool editable) {
    return CopyOf(SharedImage(name, VersionDefault, horizontal, editable), LineOrientedImage);
}

// Returns the image as the design gives it, without a copy; the public getters pass it through
// CopyOf.
DesignImage CDesignCatalog::SharedImage(const QString& name, int purpose, bool horizontal, bool editable) {
    return SharedImage(*LoadedDesign(name), purpose, horizontal, editable);
}

// An unoriented design or version ignores `horizontal`. A version the design does not have gives
// null, which Present turns into E_FAIL with the line of the operation.
DesignImage CDesignCatalog::SharedImage(CDesign& design, int purpose, bool horizontal, bool editable) {
    if (purpose == VersionDefault) {
        if (!design.IsOriented())
            return design.GetDefaultImage(editable);
        return horizontal ? design.GetHorizontalImage(editable) : design.GetVerticalImage(editable);
    }
    if (design.IsVersionOriented(purpose))
        return horizontal ? design.GetHorizontalVersionImage(purpose, editable)
                          : design.GetVerticalVersionImage(purpose, editable);
    if (design.HasVersion(purpose))
        return design.GetVersionImage(purpose, false);
    return nullptr;
}

DesignImage CDesignCatalog::VersionImage(const QString& name, int purpose, bool horizontal, bool editable, int line) {
    return CopyOf(SharedImage(name, purpose, horizontal, editable), line);
}

std::vector<pmvImage::PageItemRecord> CDesignCatalog::ListPageItems(const QString& name, int purpose, bool horizontal) {
    static const int lines[] = {LineOrientedImage, LinePreviewImage, LineCustomerImage, LineCustomizeImage};
    // The table is indexed by purpose, so its order must follow DesignVersion: 0 reports 327, 1
    // reports 383, 2 reports 408 and 3 reports 433. Any other purpose reports 327.
    const int line = purpose >= VersionDefault && purpose <= VersionCustomize ? lines[purpose] : LineOrientedImage;
    // Listing reads the image, so the shared one serves without a copy.
    Entry& entry = Required(name, LineGetDesign);
    // Held by value because Present returns a reference to its argument, here a temporary that is
    // gone after this statement.
    const DesignImage image = Present(SharedImage(*Loaded(entry), purpose, horizontal, false), line);
    // A caller holding the design may alter the items inside the same image. Comparing pointers
    // would miss that, so the image is parsed every time.
    if (entry.designHandedOut)
        return pmvImage::ListPageItems(image);
    // Parsing the layout is what costs; the design keeps the image it
    // shares, so while it gives the same one the list still holds.
    ListedPageItems& listed = entry.listedPageItems[2 * purpose + (horizontal ? 1 : 0)];
    // Each purpose has two slots, vertical at 2 * purpose and horizontal one above: horizontal
    // Preview is 3, vertical Customize is 6. A new slot holds no image, so its first use always
    // parses.
    if (listed.image != image) {
        // The items come first: if listing throws, the slot does not yet name the new image and
        // the next call parses again. Keeping the image also stops another one from appearing at
        // the same address.
        listed.items = pmvImage::ListPageItems(image);
        listed.image = image;
    }
    return listed.items;
}

DesignImage CDesignCatalog::GetPreviewImage(const QString& name, bool horizontal, bool editable) {
    return VersionImage(name, VersionPreview, horizontal, editable, LinePreviewImage);
}

DesignImage CDesignCatalog::GetCustomerImage(const QString& name, bool horizontal, bool editable) {
    return VersionImage(name, VersionCustomer, horizontal, editable, LineCustomerImage);
}

DesignImage CDesignCatalog::GetCustomizeImage(const QString& name, bool horizontal, bool editable) {
    return VersionImage(name, VersionCustomize, horizontal, editable, LineCustomizeImage);
}

void CDesignCatalog::Clear() {
    // The indexes hold positions in m_entries, so they are emptied before the list is.
    m_byName.clear();
    m_bySet.clear();
    m_byDisplay.clear();
    m_setNames.clear();
    m_entries.clear();
}

void CDesignCatalog::Add(const QString& name, const DesignSource& source, const QString& set, const QString& display,
                         const QString& key, const QString& priceCode, const QString& sizeCode, const QString& itemTags,
                         const QString& defaultItem, int subKind) {
    const auto found = m_byName.find(name);
    if (found == m_byName.end()) {
        // Added at the end, which is what makes the list the insertion order. The values are
        // matched to Entry's fields by position, so a new field must be added here in the same
        // place.
        const Position entry = m_entries.insert(m_entries.end(), Entry{nullptr,
                                                                       name,
                                                                       display,
                                                                       source,
                                                                       set,
                                                                       key,
                                                                       priceCode,
                                                                       sizeCode,
                                                                       itemTags,
                                                                       defaultItem,
                                                                       subKind,
                                                                       false,
                                                                       {}});
        m_byName.emplace(name, entry);
        m_bySet.emplace(set, entry);
        m_byDisplay.emplace(display, entry);
        m_setNames.insert(set);
        return;
    }
    Entry& entry = *found->second;
    // An entry without a source and one with a source do not replace each other: if exactly one of
    // the two has none, the call changes nothing and gives no error.
    if ((entry.source.kind == DesignSource::None) != (source.kind == DesignSource::None))
        return;
    if (entry.displayName != display) {
        // Must run before displayName is overwritten below, because the old text is the key under
        // which the index still holds the entry.
        Unlink(m_byDisplay, entry.displayName, found->second);
        m_byDisplay.emplace(display, found->second);
    }
    entry.displayName = display;
    entry.key = key;
    entry.priceCode = priceCode;
    entry.sizeCode = sizeCode;
    entry.itemTags = itemTags;
    entry.defaultItem = defaultItem;
    entry.subKind = subKind;
    // A design loaded earlier is let go, so the next use loads it again.
    DropDesign(entry);
}

// Several entries can share a key, so the one at this position is looked for among them; erasing
// by key would drop the others too. It returns right after the erase, which makes `it` unusable.
void CDesignCatalog::Unlink(Index& index, const QString& key, Position entry) {
    const auto range = index.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == entry) {
            index.erase(it);
            return;
        }
    }
}

// The list entry goes last, since its name, set and display name are the keys for the three
// indexes.
void CDesignCatalog::Erase(Position entry) {
    m_byName.erase(entry->name);
    Unlink(m_bySet, entry->setName, entry);
    Unlink(m_byDisplay, entry->displayName, entry);
    m_entries.erase(entry);
}

// A name that is not in the catalogue is ignored.
void CDesignCatalog::Remove(const QString& name) {
    const auto found = m_byName.find(name);
    if (found != m_byName.end())
        Erase(found->second);
}

CDesignCatalog::Iterator CDesignCatalog::Begin(int kind) const {
    // WithinSet is refused because such a walk needs a set name, which this call does not take.
    if (kind != InInsertionOrder && kind != ByDisplayName)
        Fail(E_INVALIDARG, "E_INVALIDARG", LineBeginKind);
    Iterator iterator;
    iterator.m_catalog = this;
    iterator.m_kind = kind;
    iterator.m_entry = m_entries.begin();
    iterator.m_display = m_byDisplay.begin();
    iterator.m_set = m_bySet.begin();
    // Every entry has one place in the display index, so a filled list means that both orders have
    // a first element.
    iterator.m_valid = !m_entries.empty();
    return iterator;
}

// Stepping an iterator that has run out does nothing; only GetName fails on it.
void CDesignCatalog::Next(Iterator& iterator) const {
    switch (iterator.m_kind) {
    case InInsertionOrder:
        if (iterator.m_valid)
            iterator.m_valid = ++iterator.m_entry != m_entries.end();
        return;
    case ByDisplayName:
        if (iterator.m_valid)
            iterator.m_valid = ++iterator.m_display != m_byDisplay.end();
        return;
    case WithinSet:
        if (iterator.m_valid) {
            ++iterator.m_set;
            // Entries of one set lie next to each other in the index, so the first other set name
            // ends the walk. The end is tested first because there is no entry to read there.
            iterator.m_valid = iterator.m_set != m_bySet.end() &&
                               iterator.m_set->second->setName.compare(iterator.m_setName, Qt::CaseInsensitive) == 0;
        }
        return;
    default:
        Fail(E_INVALIDARG, "E_INVALIDARG", LineNextKind);
    }
}
