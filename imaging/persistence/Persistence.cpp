/*
 * Turns a graph of saved objects into one flat byte document and back. Saving walks the graph from
 * the root: each object gets its table index when first met, writes its fields into a buffer for
 * its nesting depth, and its finished payload joins one common buffer, from which the document is
 * laid out at the end. Loading checks the entire table and its field lengths first, then builds
 * objects on demand, each one loading what it refers to through the same reader. Classes are made
 * by built-in makers, then by registered factories, else as opaque objects. The stand-alone form
 * and the digest share one pair of writers per thread.
 */
#include "imaging/persistence/Persistence.h"

#include "imaging/persistence/ClassRegistry.h"

#include <QCryptographicHash>
#include <QMutex>
#include <QtEndian>

#include <cstring>
#include <exception>
#include <new>

namespace pmvImage {

namespace {

// The reader refuses a higher major number. The minor number is written but not looked at on load,
// so a change that older readers cannot read must raise the major.
constexpr quint16 kMajor = 1;
constexpr quint16 kMinor = 0;
// The header of the document, not of an object: 4 bytes of "PMVO", two u16 versions, a u32 count
// and a u32 root index. The head of a table entry is 20 bytes: 16 for the class id and 4 for the
// payload length.
constexpr int kObjectHeaderSize = 16;
// Deeper nesting than any design has; a hostile chain of references must
// not exhaust the stack.
constexpr int kMaxNesting = 512;

const QString kReader = QStringLiteral("DocumentReader");

// Built on first use, so a class can be registered from another file's static initialiser. Hold
// registryMutex() around every use of the table.
QHash<QUuid, DocumentReader::Factory>& extraClasses() {
    static QHash<QUuid, DocumentReader::Factory> classes;
    return classes;
}

QMutex& registryMutex() {
    static QMutex mutex;
    return mutex;
}

// Does not return, so the code after a failed check can rely on the condition having held.
[[noreturn]] void damaged(const QString& what) {
    fail(E_FAIL, kReader, what);
}

} // namespace

// ---- helpers ----

void writeGuid(const QUuid& id, char* to) {
    // The first three groups are swapped to little-endian one by one and the last 8 bytes are
    // copied as they stand: data1 0x305D0C96 is stored as 96 0C 5D 30.
    qToLittleEndian<quint32>(id.data1, to);
    qToLittleEndian<quint16>(id.data2, to + 4);
    qToLittleEndian<quint16>(id.data3, to + 6);
    std::memcpy(to + 8, id.data4, 8);
}

QByteArray guidBytes(const QUuid& id) {
    char b[16];
    writeGuid(id, b);
    return QByteArray(b, 16);
}

QUuid guidFromBytes(const char* bytes) {
    const uchar* b = reinterpret_cast<const uchar*>(bytes);
    return QUuid(qFromLittleEndian<quint32>(b), qFromLittleEndian<quint16>(b + 4), qFromLittleEndian<quint16>(b + 6),
                 b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

QByteArray fieldU16(std::uint16_t v) {
    uchar b[2];
    qToLittleEndian<quint16>(v, b);
    return QByteArray(reinterpret_cast<const char*>(b), 2);
}

QByteArray fieldU32(std::uint32_t v) {
    uchar b[4];
    qToLittleEndian<quint32>(v, b);
    return QByteArray(reinterpret_cast<const char*>(b), 4);
}

QByteArray fieldI32(std::int32_t v) {
    return fieldU32(static_cast<std::uint32_t>(v));
}

QByteArray fieldF64(double v) {
    quint64 bits;
    // Copies the bit pattern, since reading a double through an integer pointer is undefined in
    // C++.
    std::memcpy(&bits, &v, 8);
    uchar b[8];
    qToLittleEndian<quint64>(bits, b);
    return QByteArray(reinterpret_cast<const char*>(b), 8);
}

namespace {
// The length must match exactly; a longer field is refused as well as a shorter one.
void checkSize(const Field& f, int size) {
    if (f.bytes.size() != size)
        damaged(QStringLiteral("Field 0x%1 has %2 bytes, expected %3")
                        .arg(f.tag, 4, 16, QLatin1Char('0'))
                        .arg(f.bytes.size())
                        .arg(size));
}
} // namespace

std::uint16_t readU16(const Field& f) {
    checkSize(f, 2);
    return qFromLittleEndian<quint16>(f.bytes.constData());
}

std::uint32_t readU32(const Field& f) {
    checkSize(f, 4);
    return qFromLittleEndian<quint32>(f.bytes.constData());
}

std::int32_t readI32(const Field& f) {
    return static_cast<std::int32_t>(readU32(f));
}

// Reads one double out of a field that may hold several. The size check covers the whole field, so
// the caller must keep at + 8 within expectedSize: the second of two doubles is at 8 with an
// expected size of 16.
double readF64(const Field& f, int at, int expectedSize) {
    checkSize(f, expectedSize);
    const quint64 bits = qFromLittleEndian<quint64>(f.bytes.constData() + at);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// An absent field and a stored kNoReference give the same result, which the reader turns into a
// null object.
std::uint32_t referenceField(const FieldList& fields, std::uint16_t tag) {
    const Field* f = findField(fields, tag);
    return f ? readU32(*f) : kNoReference;
}

// ---- Persistent ----

void Persistent::keepUnknownFields(const FieldList& fields, std::initializer_list<std::uint16_t> known) {
    keepFieldsUnless(fields,
                     [&](std::uint16_t tag) { return std::find(known.begin(), known.end(), tag) != known.end(); });
}

// The kept fields land after whatever the object has written so far, so the place of this call in
// saveFields sets their order in the payload. They pass through writeEncoded, which applies the
// digest's rules to them too.
void Persistent::appendUnknownFields(DocumentWriter& writer) const {
    writer.writeEncoded(m_unknownFields);
}

// Tag 9 with 4 bytes of data becomes 10 bytes: 09 00, then 04 00 00 00, then the data.
void Persistent::appendEncodedField(QByteArray& to, const Field& f) {
    char head[kFieldHeaderSize];
    qToLittleEndian<quint16>(f.tag, head);
    qToLittleEndian<quint32>(static_cast<quint32>(f.bytes.size()), head + 2);
    to.append(head, kFieldHeaderSize);
    to.append(f.bytes.constData(), f.bytes.size());
}

void UnknownObject::saveFields(DocumentWriter& writer) const {
    writer.writeEncoded(m_fields);
}

// The fields are views into the reader's document, so their bytes are copied here to outlive it.
void UnknownObject::loadFields(DocumentReader&, const FieldList& fields) {
    m_fields.clear();
    for (const Field& f : fields)
        appendEncodedField(m_fields, f);
}

// ---- writer ----

std::uint32_t DocumentWriter::reference(const Persistent* object, bool onlyOwner) {
    if (!object)
        return kNoReference;
    const std::uint32_t found = m_index.find(object);
    if (found != ObjectIndex::kAbsent) {
        // An entry that is known but not done belongs to an object further up the call stack,
        // whose saveFields led back here.
        if (!m_entries[found].done)
            fail(E_INVALIDARG, QStringLiteral("DocumentWriter"),
                 QStringLiteral("The objects refer to each other in a cycle"));
        return found;
    }
    // The index is taken before the object's children are saved, so a parent comes before the
    // children it adds. With A referring to B and B to C, the indexes are 0, 1 and 2, while the
    // payloads finish as C, B, A.
    const std::uint32_t index = static_cast<std::uint32_t>(m_entries.size());
    m_entries.push_back(Entry{object->classId()});
    if (!onlyOwner)
        m_index.insert(object, index);

    // Depth grows by one at a time, so one new buffer is enough. The buffer is reused by each
    // later object at this depth, hence the clear.
    if (m_payloads.size() <= m_depth)
        m_payloads.emplace_back();
    ByteBuffer& fields = m_payloads[m_depth];
    fields.clear();
    // Must be raised before saveFields, as payload() picks the buffer at m_depth - 1.
    ++m_depth;
    try {
        object->saveFields(*this);
    } catch (...) {
        // Without this, a caller that caught the error and went on writing would fill the buffer
        // of the wrong object.
        --m_depth;
        throw;
    }
    --m_depth;

    // Looked up again by index, because saving the children may have grown the vector and moved
    // its entries.
    Entry& entry = m_entries[index];
    entry.payloadAt = m_finished.size();
    entry.payloadSize = fields.size();
    if (fields.size() > 0)
        std::memcpy(m_finished.extend(fields.size()), fields.constData(), std::size_t(fields.size()));
    entry.done = true;
    return index;
}

void DocumentWriter::writeEncoded(const QByteArray& fields) {
    if (fields.isEmpty())
        return;
    // A plain save copies the block whole. A digest has to walk it field by field, so that
    // writeBytes can drop the source id and content key among the kept fields.
    if (!m_forDigest) {
        std::memcpy(payload().extend(fields.size()), fields.constData(), std::size_t(fields.size()));
        return;
    }
    const char* p = fields.constData();
    for (int pos = 0; pos + kFieldHeaderSize <= fields.size();) {
        const quint16 tag = qFromLittleEndian<quint16>(p + pos);
        const int size = static_cast<int>(qFromLittleEndian<quint32>(p + pos + 2));
        writeBytes(tag, p + pos + kFieldHeaderSize, size);
        pos += kFieldHeaderSize + size;
    }
}

QByteArray DocumentWriter::document(const std::shared_ptr<const Persistent>& root, const QByteArray& prefix) {
    if (!root)
        fail(E_POINTER, QStringLiteral("DocumentWriter"), QStringLiteral("No object to save"));
    // A save that threw leaves its entries and index behind. The index is keyed by address, so an
    // old key could match a new object placed at the same address.
    m_index.clear();
    m_entries.clear();
    m_finished.clear();
    m_depth = 0;
    // Passed as a raw pointer, so onlyOwner stays false and the root is remembered; a reference
    // back to it is then found as a cycle.
    const std::uint32_t rootIndex = reference(root.get());
    // The payloads were finished children first; the table lists them in
    // index order, so the document is laid out at the end, in one allocation.
    qsizetype total = prefix.size() + kObjectHeaderSize;
    // Each entry adds its 20-byte head and its payload. A 16-byte prefix, the 16-byte header and
    // two objects with payloads of 10 and 0 bytes make 82.
    for (const Entry& e : m_entries)
        total += 20 + e.payloadSize;
    QByteArray out(static_cast<int>(total), Qt::Uninitialized);
    char* at = out.data();
    std::memcpy(at, prefix.constData(), std::size_t(prefix.size()));
    at += prefix.size();
    std::memcpy(at, "PMVO", 4);
    qToLittleEndian<quint16>(kMajor, at + 4);
    qToLittleEndian<quint16>(kMinor, at + 6);
    qToLittleEndian<quint32>(static_cast<quint32>(m_entries.size()), at + 8);
    qToLittleEndian<quint32>(rootIndex, at + 12);
    at += kObjectHeaderSize;
    const char* finished = m_finished.constData();
    for (const Entry& e : m_entries) {
        writeGuid(e.classId, at);
        qToLittleEndian<quint32>(static_cast<quint32>(e.payloadSize), at + 16);
        if (e.payloadSize > 0)
            std::memcpy(at + 20, finished + e.payloadAt, std::size_t(e.payloadSize));
        at += 20 + e.payloadSize;
    }
    m_entries.clear();
    m_finished.clear();
    return out;
}

// ---- reader ----

DocumentReader::DocumentReader(const QByteArray& document, int offset) : m_document(document) {
    // An offset outside the document gives -1, which the size check below turns into the ordinary
    // error.
    const int size = offset >= 0 && offset <= document.size() ? document.size() - offset : -1;
    const char* p = m_document.constData() + (size >= 0 ? offset : 0);
    if (size < kObjectHeaderSize || std::memcmp(p, "PMVO", 4) != 0)
        damaged(QStringLiteral("Not an imaging document"));
    const quint16 major = qFromLittleEndian<quint16>(p + 4);
    if (major > kMajor)
        damaged(QStringLiteral("Imaging document version %1 is a newer imaging format").arg(major));
    const quint32 count = qFromLittleEndian<quint32>(p + 8);
    m_root = qFromLittleEndian<quint32>(p + 12);
    if (count == 0 || m_root >= count)
        damaged(QStringLiteral("The imaging document has no root object"));
    // An entry takes at least 20 bytes, so the count is checked against the space left before it
    // sizes the table. With 40 bytes after the header, a count of 3 is refused.
    if (count > quint32(size - kObjectHeaderSize) / 20)
        damaged(QStringLiteral("Truncated imaging document"));
    // Every field is checked here, before the first object loads; loading
    // reads them again from the checked bytes.
    int pos = kObjectHeaderSize;
    m_entries.resize(count);
    for (Entry& entry : m_entries) {
        if (size - pos < 20)
            damaged(QStringLiteral("Truncated imaging document"));
        entry.classId = guidFromBytes(p + pos);
        const quint32 length = qFromLittleEndian<quint32>(p + pos + 16);
        pos += 20;
        // Compared with the bytes left rather than added to pos, so a huge length cannot overflow.
        // Past this check it fits an int.
        if (length > quint32(size - pos))
            damaged(QStringLiteral("Truncated imaging document"));
        const int end = pos + static_cast<int>(length);
        // Counted from the start of m_document, offset included, whereas pos counts from the
        // "PMVO" mark.
        entry.payloadAt = int(p - m_document.constData()) + pos;
        entry.payloadSize = static_cast<int>(length);
        // The fields must fill the payload exactly: 1 to 5 bytes left at its end cannot hold a
        // field head and are refused.
        while (pos < end) {
            if (end - pos < kFieldHeaderSize)
                damaged(QStringLiteral("Damaged field in the imaging document"));
            const quint32 flen = qFromLittleEndian<quint32>(p + pos + 2);
            pos += kFieldHeaderSize;
            if (flen > quint32(end - pos))
                damaged(QStringLiteral("Damaged field in the imaging document"));
            pos += static_cast<int>(flen);
        }
    }
}

// Checks no lengths, as the constructor has done so for every entry. The views point into
// m_document, so an object must copy the bytes it wants to keep beyond the reader's life.
void DocumentReader::readFields(const Entry& entry, FieldList& fields) const {
    const char* p = m_document.constData() + entry.payloadAt;
    for (int pos = 0; pos < entry.payloadSize;) {
        const quint16 tag = qFromLittleEndian<quint16>(p + pos);
        const int flen = static_cast<int>(qFromLittleEndian<quint32>(p + pos + 2));
        pos += kFieldHeaderSize;
        fields.append(Field{tag, FieldBytes::view(p + pos, flen)});
        pos += flen;
    }
}

QUuid DocumentReader::rootClassId() const {
    return m_entries[m_root].classId;
}

std::shared_ptr<Persistent> DocumentReader::create(const QUuid& classId) {
    // The order decides who makes a class: a built-in maker wins over a factory registered for the
    // same id, and only built-in makers are remembered in this list.
    for (const KnownClass& known : m_knownClasses)
        if (known.classId == classId)
            return known.maker();
    if (const ObjectMaker maker = builtInMaker(classId)) {
        // Only the first few are remembered: a damaged or hostile document
        // may name a new class for every object.
        if (m_knownClasses.size() < m_knownClasses.capacity())
            m_knownClasses.append(KnownClass{classId, maker});
        return maker();
    }
    {
        // The lock is still held while the factory runs, and the mutex is not recursive, so a
        // factory must not call registerClass or load objects that need this lookup.
        QMutexLocker lock(&registryMutex());
        const auto factory = extraClasses().value(classId);
        if (factory)
            return factory();
    }
    return std::make_shared<UnknownObject>(classId);
}

const std::shared_ptr<Persistent>& DocumentReader::loaded(std::uint32_t index) {
    // Gives the null case something lasting to refer to, since the function returns a reference.
    static const std::shared_ptr<Persistent> none;
    if (index == kNoReference)
        return none;
    if (index >= quint32(m_entries.size()))
        damaged(QStringLiteral("Reference %1 is outside the imaging document").arg(index));
    Entry& entry = m_entries[index];
    // Each entry is loaded once; later references get the same object, which is how sharing
    // survives a save and load.
    if (entry.object)
        return entry.object;
    // The object is stored in its entry only after its fields have loaded, so meeting the mark
    // here means a child refers back to an object still loading.
    if (entry.loading)
        damaged(QStringLiteral("The saved objects refer to each other in a cycle"));
    std::shared_ptr<Persistent> created = create(entry.classId);
    if (!created)
        created = std::make_shared<UnknownObject>(entry.classId);
    // Objects at depths 0 to 511 load; one more inside them is refused.
    if (m_depth >= kMaxNesting)
        damaged(QStringLiteral("The saved objects are nested more than %1 deep").arg(kMaxNesting));
    entry.loading = true;
    ++m_depth;
    try {
        // The table is complete before the first object loads, so the entry
        // stays where it is while objects nest.
        FieldList fields;
        readFields(entry, fields);
        created->loadFields(*this, fields);
    } catch (const Error&) {
        --m_depth;
        throw;
    } catch (const std::bad_alloc&) {
        --m_depth;
        // bad_alloc is itself a std::exception, so it is handled first and lack of memory is not
        // reported as damage.
        fail(E_OUTOFMEMORY, kReader, QStringLiteral("Not enough memory to read the imaging document"));
    } catch (const std::exception& e) {
        // Whatever else a damaged document makes a reader throw is this
        // reader's own error.
        --m_depth;
        damaged(QStringLiteral("Damaged imaging document: %1").arg(QString::fromUtf8(e.what())));
    }
    --m_depth;
    entry.loading = false;
    entry.object = std::move(created);
    return entry.object;
}

void DocumentReader::registerClass(const QUuid& classId, Factory factory) {
    QMutexLocker lock(&registryMutex());
    // A second registration for the same class replaces the first.
    extraClasses().insert(classId, std::move(factory));
}

// ---- stand-alone form ----

namespace {

// A writer whose buffers hold more than this in all gives them back after
// a save rather than keep them for the next (a design holding pictures
// saves megabytes).
constexpr qint64 kKeptCapacity = 2 << 20;

// The thread's writer of each kind, kept between saves so that its
// buffers keep their capacity: a save then writes into memory it has
// written before. A save made while it is busy (one inside another) gets
// a writer of its own.
QByteArray saveWithThreadWriter(bool forDigest, const std::shared_ptr<const Persistent>& root,
                                const QByteArray& prefix) {
    struct Kept {
        DocumentWriter writer;
        bool busy = false;
    };
    // Slot 0 writes documents and slot 1 digests, because a writer's mode is fixed when it is
    // made. Being per thread, they need no lock.
    thread_local Kept kept[2] = {{DocumentWriter(false)}, {DocumentWriter(true)}};
    Kept& mine = kept[forDigest ? 1 : 0];
    // Happens when a saveFields itself asks for a save or digest of the same kind. Reusing the
    // busy writer would clear the tables of the outer save.
    if (mine.busy) {
        DocumentWriter own(forDigest);
        return own.document(root, prefix);
    }
    mine.busy = true;
    try {
        QByteArray document = mine.writer.document(root, prefix);
        mine.writer.releaseBuffersBeyond(kKeptCapacity);
        mine.busy = false;
        return document;
    } catch (...) {
        mine.writer.releaseBuffersBeyond(kKeptCapacity);
        // Reset on failure too, or each later save on this thread would get a temporary writer.
        mine.busy = false;
        throw;
    }
}

} // namespace

void DocumentWriter::releaseBuffersBeyond(qint64 capacity) {
    // Counts what is allocated, not what is in use. Above the limit all the payload buffers go,
    // not just the excess, and the next save adds them again.
    qint64 held = m_finished.capacity();
    for (const ByteBuffer& payload : m_payloads)
        held += payload.capacity();
    if (held <= capacity)
        return;
    m_payloads.clear();
    m_finished.release();
}

QByteArray saveToStream(const std::shared_ptr<const Persistent>& root) {
    if (!root)
        fail(E_POINTER, QStringLiteral("saveToStream"), QStringLiteral("No object to save"));
    return saveWithThreadWriter(false, root, guidBytes(root->classId()));
}

std::shared_ptr<Persistent> loadFromStream(const QByteArray& bytes) {
    if (bytes.size() < 16)
        fail(E_FAIL, kReader, QStringLiteral("Truncated imaging stream"));
    const QUuid classId = guidFromBytes(bytes.constData());
    DocumentReader reader(bytes, 16);
    // Both ids must name the root's class. This is checked from the table, before any object is
    // made.
    if (reader.rootClassId() != classId)
        fail(E_FAIL, kReader, QStringLiteral("The stream's class id does not match its content"));
    return reader.root();
}

QByteArray contentDigest(const std::shared_ptr<const Persistent>& root) {
    // Class ids and the table's shape are hashed along with the fields. One child shared by two
    // parents therefore gives another digest than two equal copies, which take two entries.
    return QCryptographicHash::hash(saveWithThreadWriter(true, root, QByteArray()), QCryptographicHash::Md5);
}

} // namespace pmvImage
