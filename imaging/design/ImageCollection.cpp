/*
 * Keeps named design objects, each with an optional preview, as numbered streams in a storage,
 * with a directory stream that maps names to numbers. attach must come first: it reads the
 * directory into m_entries, which the other methods search. Storing and removing change the item
 * streams, then m_entries, then rewrite the whole directory. getReadOnly keeps loaded objects in
 * m_shared, so whatever changes an item must also drop its cached object.
 */
#include "imaging/design/ImageCollection.h"

#include "imaging/persistence/ByteCursor.h"

#include <QSet>

#include <algorithm>

namespace pmvImage {

const QUuid ImageCollection::ClassId{"{305D0CA6-B6B2-11D0-B5D8-A0332E90214F}"};
const QUuid ImageCollection::InterfaceId{"{305D0CA7-B6B2-11D0-B5D8-A0332E90214F}"};
const QUuid ImageCollection::ReadOnlyInterfaceId{"{916CFD02-2A0A-11D3-BD11-00608C84C060}"};
const QString ImageCollection::DirectoryStream = QStringLiteral("@Dir");

namespace {
// Directories up to this version are read; a higher one is refused, as its layout is unknown here.
constexpr std::uint16_t kDirectoryVersion = 1;
// u16 name length + u32 number + u8 preview flag.
constexpr std::uint32_t kMinEntrySize = 7;
} // namespace

// Item 7 becomes "I00007". Five digits are a minimum width, so 123456 gives "I123456" and names
// stay distinct.
QString itemStreamName(std::uint32_t number) {
    return QStringLiteral("I%1").arg(number, 5, 10, QLatin1Char('0'));
}

QString previewStreamName(std::uint32_t number) {
    return QStringLiteral("P%1").arg(number, 5, 10, QLatin1Char('0'));
}

// The collection keeps just a pointer to the storage given to attach, so that storage must outlive
// its use here.
Storage& ImageCollection::storage(const char* operation) const {
    if (!m_storage)
        fail(E_UNEXPECTED, QLatin1String(operation), QStringLiteral("The image collection has no storage"));
    return *m_storage;
}

// "@Dir": u16 version, u32 count, then {u16 length + UTF-16 name, u32 number,
// u8 has-preview}.
std::vector<ImageCollection::Entry> ImageCollection::readDirectory(const QByteArray& bytes) {
    ByteCursor c(bytes, QStringLiteral("image collection directory"));
    const std::uint16_t version = c.u16();
    if (version > kDirectoryVersion)
        fail(E_FAIL, QStringLiteral("ImageCollection::attach"),
             QStringLiteral("Image collection version %1 is a newer imaging format").arg(version));
    // The smallest entry has an empty name: 2 + 4 + 1 = 7 bytes.
    const std::uint32_t count = c.count(kMinEntrySize);
    std::vector<Entry> entries;
    entries.reserve(count);
    QSet<QString> names;
    QSet<std::uint32_t> numbers;
    for (std::uint32_t i = 0; i < count; ++i) {
        Entry e;
        e.name = c.shortText();
        e.number = c.u32();
        e.hasPreview = c.u8() != 0;
        // Names must be unique for find() to be clear, and numbers because two entries with one
        // number would share, and overwrite, the same streams.
        if (names.contains(e.name) || numbers.contains(e.number))
            c.damaged(QStringLiteral("the item \"%1\" is listed twice").arg(e.name));
        names.insert(e.name);
        numbers.insert(e.number);
        entries.push_back(e);
    }
    return entries;
}

void ImageCollection::writeDirectory() {
    ByteWriter w;
    w.u16(kDirectoryVersion).u32(static_cast<std::uint32_t>(m_entries.size()));
    for (const Entry& e : m_entries)
        w.shortText(e.name).u32(e.number).u8(e.hasPreview ? 1 : 0);
    storage("ImageCollection").writeStream(DirectoryStream, w.bytes());
}

// The directory is read into a local first, so a damaged one throws while the collection still has
// its old storage and entries. A storage without a directory counts as an empty collection. The
// cache belongs to the former storage and must go.
void ImageCollection::attach(Storage& storage) {
    std::vector<Entry> entries;
    if (storage.hasStream(DirectoryStream))
        entries = readDirectory(storage.readStream(DirectoryStream));
    m_storage = &storage;
    m_entries = std::move(entries);
    m_shared.clear();
}

// The pointer leads into m_entries, so it is valid just until an entry is added or erased.
const ImageCollection::Entry* ImageCollection::find(const QString& name) const {
    for (const Entry& e : m_entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

// The storage is checked first, so a collection that was not attached reports E_UNEXPECTED rather
// than a missing image.
const ImageCollection::Entry& ImageCollection::required(const QString& name, const char* operation) const {
    storage(operation);
    const Entry* e = find(name);
    if (!e)
        fail(E_INVALIDARG, QLatin1String(operation), QStringLiteral("There is no image \"%1\"").arg(name));
    return *e;
}

void ImageCollection::put(const QString& name, const std::shared_ptr<const IImage>& object,
                          const std::shared_ptr<const Dib>& preview) {
    storage("ImageCollection::put");
    if (!object)
        fail(E_POINTER, QStringLiteral("ImageCollection::put"), QStringLiteral("No image to store"));
    // A null preview is passed on as empty bytes, which makes putSaved delete any preview stored
    // earlier under this name.
    putSaved(name, saveToStream(object), preview ? preview->saveBytes(FormatPmvb) : QByteArray());
}

void ImageCollection::putSaved(const QString& name, const QByteArray& bytes, const QByteArray& previewBytes) {
    Storage& s = storage("ImageCollection::put");
    if (bytes.isEmpty())
        fail(E_POINTER, QStringLiteral("ImageCollection::put"), QStringLiteral("No image to store"));
    // The directory stores the length of a name as a u16, so 65535 UTF-16 units is the most it can
    // hold.
    if (name.size() > 0xFFFF)
        fail(E_INVALIDARG, QStringLiteral("ImageCollection::put"), QStringLiteral("The image name is too long"));
    const bool hasPreview = !previewBytes.isEmpty();
    Entry entry;
    entry.name = name;
    // A known name keeps its number and so overwrites its own streams. A new one gets the highest
    // number plus one: with 0, 1 and 4 in use it is 5, the gap is not filled, and an empty
    // collection starts at 0.
    if (const Entry* existing = find(name)) {
        entry.number = existing->number;
    } else {
        std::uint32_t next = 0;
        for (const Entry& e : m_entries)
            next = std::max(next, e.number + 1);
        entry.number = next;
    }
    entry.hasPreview = hasPreview;
    // The streams are written before m_entries and the directory change, so if writing a new item
    // throws, no entry points to a stream that is not there.
    s.writeStream(itemStreamName(entry.number), bytes);
    if (hasPreview)
        s.writeStream(previewStreamName(entry.number), previewBytes);
    else if (s.hasStream(previewStreamName(entry.number)))
        s.remove(previewStreamName(entry.number));
    // A replaced item keeps its place in the order that names() returns; a new one goes to the
    // end.
    auto at = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.name == name; });
    if (at == m_entries.end())
        m_entries.push_back(entry);
    else
        *at = entry;
    // The next getReadOnly then loads the new content, while callers still holding the old object
    // keep it unchanged.
    m_shared.remove(name);
    writeDirectory();
}

void ImageCollection::remove(const QString& name) {
    Storage& s = storage("ImageCollection::remove");
    auto at = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.name == name; });
    if (at == m_entries.end())
        return;
    // Both streams are removed before the erase, which would invalidate `at` and the number read
    // through it.
    s.remove(itemStreamName(at->number));
    s.remove(previewStreamName(at->number));
    m_entries.erase(at);
    m_shared.remove(name);
    writeDirectory();
}

// A missing name is an ordinary answer here, not an exception as in get(); a missing storage still
// throws.
Status ImageCollection::lookup(const QString& name) const {
    storage("ImageCollection::lookup");
    return find(name) ? Status::ok() : Status::notThisKind(QStringLiteral("There is no image \"%1\"").arg(name));
}

// Loads a new object on each call, so the caller may change it without affecting the cache; the
// change is stored only by another put.
std::shared_ptr<IImage> ImageCollection::get(const QString& name) const {
    const Entry& e = required(name, "ImageCollection::get");
    auto image = std::dynamic_pointer_cast<IImage>(loadFromStream(m_storage->readStream(itemStreamName(e.number))));
    if (!image)
        fail(E_FAIL, QStringLiteral("ImageCollection::get"),
             QStringLiteral("The stored item \"%1\" is not a design object").arg(name));
    return image;
}

// The two numbers are ignored, so one cached object per name serves whatever values are passed. It
// is shared between callers, hence const; use get() for an object to edit.
std::shared_ptr<const IImage> ImageCollection::getReadOnly(const QString& name, int, int) {
    const auto cached = m_shared.constFind(name);
    if (cached != m_shared.constEnd())
        return *cached;
    std::shared_ptr<const IImage> image = get(name);
    m_shared.insert(name, image);
    return image;
}

// Null means the item has no preview; a preview that is listed but cannot be read throws instead.
std::shared_ptr<Dib> ImageCollection::preview(const QString& name) const {
    const Entry& e = required(name, "ImageCollection::preview");
    if (!e.hasPreview)
        return nullptr;
    auto dib = Dib::make();
    const Status status = dib->loadBytes(m_storage->readStream(previewStreamName(e.number)));
    // A status can be neither ok nor a failure; E_FAIL then stands in, so that the error does not
    // carry a success code.
    if (!status.isOk())
        fail(status.failed() ? status.hr() : E_FAIL, QStringLiteral("ImageCollection::preview"),
             QStringLiteral("The preview of \"%1\" cannot be read: %2").arg(name, status.text()));
    return dib;
}

QStringList ImageCollection::names() const {
    QStringList out;
    for (const Entry& e : m_entries)
        out << e.name;
    return out;
}

} // namespace pmvImage
