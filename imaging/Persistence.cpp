/*
 * Turns a graph of persistent objects into a flat table of entries and builds the graph again from
 * it. When saving, DocumentWriter::document() calls reference() on the root, and each object's
 * saveFields() may call reference() on its children, so the table fills by recursion and parents
 * store children as table indexes. When loading, the DocumentReader constructor checks and splits
 * the whole table first. object() then creates entries on demand, again by recursion through
 * loadFields(). The stand-alone stream puts the root's class id in front of the document, and the
 * content digest hashes the document without it.
 */
#include "imaging/Persistence.h"

#include <QCryptographicHash>
#include <QMutex>
#include <QtEndian>

#include <cstring>

namespace pmvImage {

// Returns null for a class it does not know; object() relies on that to go on to the registered
// factories.
std::shared_ptr<Persistent> builtInObject(const QUuid& classId); // ClassRegistry.cpp

namespace {

// The reader refuses only a higher major number. The minor is written but not looked at on
// loading.
constexpr quint16 kMajor = 1;
constexpr quint16 kMinor = 0;
// "PMVO" (4), major and minor (2 each), entry count (4) and root index (4).
constexpr int kHeaderSize = 16;
// Deeper nesting than any design has; a hostile chain of references must
// not exhaust the stack.
constexpr int kMaxNesting = 512;

const QString kReader = QStringLiteral("DocumentReader");

// Built on first use, so a class can be registered from a static initialiser in another source
// file. Every access must hold registryMutex().
QHash<QUuid, DocumentReader::Factory>& extraClasses() {
    static QHash<QUuid, DocumentReader::Factory> classes;
    return classes;
}

QMutex& registryMutex() {
    static QMutex mutex;
    return mutex;
}

[[noreturn]] void damaged(const QString& what) {
    fail(E_FAIL, kReader, what);
}

} // namespace

// ---- helpers ----

QByteArray guidBytes(const QUuid& id) {
    // The first three groups are stored little-endian and the last eight bytes in reading order.
    // So {A572BAD3-E936-11D0-B5D8-A0332E90214F} starts D3 BA 72 A5 36 E9 D0 11 B5 D8.
    // guidFromBytes() must mirror this exactly.
    uchar b[16];
    qToLittleEndian<quint32>(id.data1, b);
    qToLittleEndian<quint16>(id.data2, b + 4);
    qToLittleEndian<quint16>(id.data3, b + 6);
    std::memcpy(b + 8, id.data4, 8);
    return QByteArray(reinterpret_cast<const char*>(b), 16);
}

// Reads 16 bytes without a length check; the callers make sure they are there.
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

// Keeps the two's complement bits, so -1 is stored as FF FF FF FF and readI32() gets it back.
QByteArray fieldI32(std::int32_t v) {
    return fieldU32(static_cast<std::uint32_t>(v));
}

QByteArray fieldF64(double v) {
    quint64 bits;
    // Copies the bit pattern, so every value, NaN and negative zero included, comes back bit for
    // bit.
    std::memcpy(&bits, &v, 8);
    uchar b[8];
    qToLittleEndian<quint64>(bits, b);
    return QByteArray(reinterpret_cast<const char*>(b), 8);
}

namespace {
// The size must match exactly: a longer field is refused just like a shorter one, so a known field
// cannot grow under its old tag.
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

// A field may hold several doubles: the second of two is read with at = 8 and expectedSize = 16.
// Only the total size is checked, so at + 8 must not exceed expectedSize.
double readF64(const Field& f, int at, int expectedSize) {
    checkSize(f, expectedSize);
    const quint64 bits = qFromLittleEndian<quint64>(f.bytes.constData() + at);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// The first match wins when a tag is repeated. The result points into the list, so it must not
// outlive it.
const Field* findField(const FieldList& fields, std::uint16_t tag) {
    for (const Field& f : fields)
        if (f.tag == tag)
            return &f;
    return nullptr;
}

// A missing field reads as "no reference", which object() turns into a null pointer. Optional
// children therefore need no special case.
std::uint32_t referenceField(const FieldList& fields, std::uint16_t tag) {
    const Field* f = findField(fields, tag);
    return f ? readU32(*f) : kNoReference;
}

// ---- Persistent ----

void Persistent::keepUnknownFields(const FieldList& fields, std::initializer_list<std::uint16_t> known) {
    keepUnknownFields(fields, std::vector<std::uint16_t>(known));
}

void Persistent::keepUnknownFields(const FieldList& fields, const std::vector<std::uint16_t>& known) {
    // Cleared first, so loading into the same object again does not pile up fields from the
    // earlier load.
    m_unknownFields.clear();
    for (const Field& f : fields)
        if (std::find(known.begin(), known.end(), f.tag) == known.end())
            m_unknownFields.append(f);
}

void Persistent::appendUnknownFields(FieldList& fields) const {
    fields += m_unknownFields;
}

// ---- writer ----

std::uint32_t DocumentWriter::reference(const std::shared_ptr<const Persistent>& object) {
    if (!object)
        return kNoReference;
    // An object reached by several paths is written once and shares one index. An entry that is
    // found but not yet done is still inside its own saveFields(), so the reference leads back to
    // an ancestor. The index is keyed by address, so objects must stay alive until the document is
    // finished.
    const auto found = m_index.constFind(object.get());
    if (found != m_index.constEnd()) {
        if (!m_entries[static_cast<int>(*found)].done)
            fail(E_INVALIDARG, QStringLiteral("DocumentWriter"),
                 QStringLiteral("The objects refer to each other in a cycle"));
        return *found;
    }
    // The slot is taken before the fields are saved, so a parent comes before its children and a
    // cycle back to it can be noticed.
    const std::uint32_t index = static_cast<std::uint32_t>(m_entries.size());
    m_entries.append(Entry{object->classId(), QByteArray(), false});
    m_index.insert(object.get(), index);

    FieldList fields;
    object->saveFields(*this, fields);
    QByteArray payload;
    for (const Field& f : fields) {
        if (m_forDigest && (f.tag == TagSourceId || f.tag == TagContentKey))
            continue;
        payload += fieldU16(f.tag);
        payload += fieldU32(static_cast<std::uint32_t>(f.bytes.size()));
        payload += f.bytes;
    }
    // Looked up only now, by index: saveFields() may have appended entries for children and moved
    // the table, so a reference taken earlier would dangle.
    Entry& entry = m_entries[static_cast<int>(index)];
    entry.payload = payload;
    entry.done = true;
    return index;
}

QByteArray DocumentWriter::document(const std::shared_ptr<const Persistent>& root, const QByteArray& prefix) {
    if (!root)
        fail(E_POINTER, QStringLiteral("DocumentWriter"), QStringLiteral("No object to save"));
    // Starts afresh, so one writer can make several documents and addresses from the last one are
    // not matched.
    m_index.clear();
    m_entries.clear();
    const std::uint32_t rootIndex = reference(root);
    // One allocation for the whole document: large designs would otherwise
    // be copied again at every growth step.
    qsizetype total = prefix.size() + kHeaderSize;
    // Each entry has a class id (16) and a payload length (4) before its payload.
    for (const Entry& e : m_entries)
        total += 20 + e.payload.size();
    QByteArray out;
    out.reserve(static_cast<int>(total));
    out += prefix;
    out.append("PMVO", 4);
    out += fieldU16(kMajor);
    out += fieldU16(kMinor);
    out += fieldU32(static_cast<std::uint32_t>(m_entries.size()));
    out += fieldU32(rootIndex);
    for (const Entry& e : m_entries) {
        out += guidBytes(e.classId);
        out += fieldU32(static_cast<std::uint32_t>(e.payload.size()));
        out += e.payload;
    }
    return out;
}

// ---- reader ----

DocumentReader::DocumentReader(const QByteArray& document, int offset) {
    // An offset outside the data gives size -1, which fails the test below before p is read.
    const int size = offset >= 0 && offset <= document.size() ? document.size() - offset : -1;
    const char* p = document.constData() + (size >= 0 ? offset : 0);
    if (size < kHeaderSize || std::memcmp(p, "PMVO", 4) != 0)
        damaged(QStringLiteral("Not an imaging document"));
    const quint16 major = qFromLittleEndian<quint16>(p + 4);
    if (major > kMajor)
        damaged(QStringLiteral("Imaging document version %1 is a newer imaging format").arg(major));
    const quint32 count = qFromLittleEndian<quint32>(p + 8);
    m_root = qFromLittleEndian<quint32>(p + 12);
    if (count == 0 || m_root >= count)
        damaged(QStringLiteral("The imaging document has no root object"));
    // Every entry takes at least 20 bytes, so this bounds the count before memory is reserved for
    // it. A 56-byte document has room for (56 - 16) / 20 = 2 entries.
    if (count > quint32(size - kHeaderSize) / 20)
        damaged(QStringLiteral("Truncated imaging document"));
    int pos = kHeaderSize;
    m_entries.reserve(static_cast<int>(count));
    for (quint32 i = 0; i < count; ++i) {
        if (size - pos < 20)
            damaged(QStringLiteral("Truncated imaging document"));
        Entry entry;
        entry.classId = guidFromBytes(p + pos);
        const quint32 length = qFromLittleEndian<quint32>(p + pos + 16);
        pos += 20;
        // The check above left at least 20 bytes at pos, so size - pos is not negative and the
        // unsigned comparison holds. It also proves that length fits an int.
        if (length > quint32(size - pos))
            damaged(QStringLiteral("Truncated imaging document"));
        const int end = pos + static_cast<int>(length);
        while (pos < end) {
            // Fields must fill the payload exactly; a rest too short for a tag (2) and a length
            // (4) counts as damage.
            if (end - pos < 6)
                damaged(QStringLiteral("Damaged field in the imaging document"));
            Field f;
            f.tag = qFromLittleEndian<quint16>(p + pos);
            const quint32 flen = qFromLittleEndian<quint32>(p + pos + 2);
            pos += 6;
            if (flen > quint32(end - pos))
                damaged(QStringLiteral("Damaged field in the imaging document"));
            f.bytes = QByteArray(p + pos, static_cast<int>(flen));
            pos += static_cast<int>(flen);
            entry.fields.append(f);
        }
        m_entries.append(entry);
    }
}

QUuid DocumentReader::rootClassId() const {
    // Needs no check, as the constructor refuses a root index outside the table.
    return m_entries[static_cast<int>(m_root)].classId;
}

std::shared_ptr<Persistent> DocumentReader::object(std::uint32_t index) {
    if (index == kNoReference)
        return nullptr;
    if (index >= quint32(m_entries.size()))
        damaged(QStringLiteral("Reference %1 is outside the imaging document").arg(index));
    const int i = static_cast<int>(index);
    // Returns the same object for every reference to an entry, so sharing in the saved graph
    // survives loading.
    if (m_entries[i].object)
        return m_entries[i].object;
    if (m_entries[i].loading)
        damaged(QStringLiteral("The saved objects refer to each other in a cycle"));
    std::shared_ptr<Persistent> created = builtInObject(m_entries[i].classId);
    if (!created) {
        // Built-in classes come first, so a registered factory cannot replace one. The factory
        // runs under this lock, and the mutex is not recursive, so it must not call
        // registerClass().
        QMutexLocker lock(&registryMutex());
        const auto factory = extraClasses().value(m_entries[i].classId);
        if (factory)
            created = factory();
    }
    // A class nobody knows still gets an object, so the rest of the document can load.
    if (!created)
        created = std::make_shared<UnknownObject>(m_entries[i].classId);
    // m_depth counts the loads in progress above this one: 512 nested objects load, the 513th is
    // refused.
    if (m_depth >= kMaxNesting)
        damaged(QStringLiteral("The saved objects are nested more than %1 deep").arg(kMaxNesting));
    m_entries[i].loading = true;
    ++m_depth;
    const FieldList fields = m_entries[i].fields;
    try {
        created->loadFields(*this, fields);
    } catch (...) {
        --m_depth;
        throw;
    }
    --m_depth;
    m_entries[i].loading = false;
    // Stored only after loadFields() succeeded, so a half-loaded object is never handed out from
    // the table.
    m_entries[i].object = created;
    return created;
}

void DocumentReader::registerClass(const QUuid& classId, Factory factory) {
    QMutexLocker lock(&registryMutex());
    // Registering the same class id again replaces the earlier factory.
    extraClasses().insert(classId, std::move(factory));
}

// ---- stand-alone form ----

QByteArray saveToStream(const std::shared_ptr<const Persistent>& root) {
    if (!root)
        fail(E_POINTER, QStringLiteral("saveToStream"), QStringLiteral("No object to save"));
    DocumentWriter writer;
    // An object without fields or children makes 16 + 16 + 20 = 52 bytes: prefix, header and one
    // entry.
    return writer.document(root, guidBytes(root->classId()));
}

std::shared_ptr<Persistent> loadFromStream(const QByteArray& bytes) {
    if (bytes.size() < 16)
        fail(E_FAIL, kReader, QStringLiteral("Truncated imaging stream"));
    const QUuid classId = guidFromBytes(bytes.constData());
    DocumentReader reader(bytes, 16);
    // The class id is stored twice, in the prefix and in the root's entry, and the two must agree.
    if (reader.rootClassId() != classId)
        fail(E_FAIL, kReader, QStringLiteral("The stream's class id does not match its content"));
    return reader.root();
}

QByteArray contentDigest(const std::shared_ptr<const Persistent>& root) {
    // In digest mode the writer leaves out TagSourceId and TagContentKey in every object, not just
    // the root, so objects that differ only in those get the same digest.
    DocumentWriter writer(true);
    return QCryptographicHash::hash(writer.document(root), QCryptographicHash::Md5);
}

} // namespace pmvImage
