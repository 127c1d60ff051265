#include "imaging/persistence/Persistence.h"

#include <QCryptographicHash>
#include <QMutex>
#include <QtEndian>

#include <cstring>
#include <exception>
#include <new>

namespace pmvImage {

std::shared_ptr<Persistent> builtInObject(const QUuid& classId); // ClassRegistry.cpp

namespace {

constexpr quint16 kMajor = 1;
constexpr quint16 kMinor = 0;
constexpr int kObjectHeaderSize = 16;
// Deeper nesting than any design has; a hostile chain of references must
// not exhaust the stack.
constexpr int kMaxNesting = 512;

const QString kReader = QStringLiteral("DocumentReader");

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

// The fields between pos and end, so that a payload's list is allocated
// once; stops at damage, which the parse that follows reports.
int countFields(const char* p, int pos, int end) {
    int count = 0;
    while (end - pos >= 6) {
        const quint32 flen = qFromLittleEndian<quint32>(p + pos + 2);
        if (flen > quint32(end - pos - 6))
            break;
        pos += 6 + static_cast<int>(flen);
        ++count;
    }
    return count;
}

} // namespace

// ---- helpers ----

void writeGuid(const QUuid& id, char* to) {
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
    std::memcpy(&bits, &v, 8);
    uchar b[8];
    qToLittleEndian<quint64>(bits, b);
    return QByteArray(reinterpret_cast<const char*>(b), 8);
}

namespace {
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

double readF64(const Field& f, int at, int expectedSize) {
    checkSize(f, expectedSize);
    const quint64 bits = qFromLittleEndian<quint64>(f.bytes.constData() + at);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

const Field* findField(const FieldList& fields, std::uint16_t tag) {
    for (const Field& f : fields)
        if (f.tag == tag)
            return &f;
    return nullptr;
}

std::uint32_t referenceField(const FieldList& fields, std::uint16_t tag) {
    const Field* f = findField(fields, tag);
    return f ? readU32(*f) : kNoReference;
}

// ---- Persistent ----

void Persistent::keepUnknownFields(const FieldList& fields, std::initializer_list<std::uint16_t> known) {
    keepFieldsUnless(fields,
                     [&](std::uint16_t tag) { return std::find(known.begin(), known.end(), tag) != known.end(); });
}

void Persistent::keepUnknownFields(const FieldList& fields, const std::vector<std::uint16_t>& known) {
    keepFieldsUnless(fields,
                     [&](std::uint16_t tag) { return std::find(known.begin(), known.end(), tag) != known.end(); });
}

void Persistent::appendUnknownFields(FieldList& fields) const {
    fields += m_unknownFields;
}

void UnknownObject::loadFields(DocumentReader&, const FieldList& fields) {
    m_fields.clear();
    m_fields.reserve(fields.size());
    for (const Field& f : fields)
        m_fields.append(Field{f.tag, f.bytes.toByteArray()});
}

// ---- writer ----

std::uint32_t DocumentWriter::reference(const std::shared_ptr<const Persistent>& object) {
    if (!object)
        return kNoReference;
    const auto found = m_index.constFind(object.get());
    if (found != m_index.constEnd()) {
        if (!m_entries[*found].done)
            fail(E_INVALIDARG, QStringLiteral("DocumentWriter"),
                 QStringLiteral("The objects refer to each other in a cycle"));
        return *found;
    }
    const std::uint32_t index = static_cast<std::uint32_t>(m_entries.size());
    m_entries.push_back(Entry{object->classId(), QByteArray(), false});
    m_index.insert(object.get(), index);

    // One field list per nesting depth, kept for the next object at that
    // depth so that its capacity is reused.
    if (m_fieldLists.size() <= m_depth)
        m_fieldLists.emplace_back();
    FieldList& fields = m_fieldLists[m_depth];
    fields.clear();
    ++m_depth;
    try {
        object->saveFields(*this, fields);
    } catch (...) {
        --m_depth;
        throw;
    }
    --m_depth;

    int size = 0;
    for (const Field& f : fields)
        if (!leftOut(f))
            size += 6 + f.bytes.size();
    // One exact allocation per payload, from the small-block heap: a single
    // growing buffer for all of them would be fresh memory on every save.
    Entry& entry = m_entries[index];
    entry.payload = QByteArray(size, Qt::Uninitialized);
    char* out = entry.payload.data();
    for (const Field& f : fields) {
        if (leftOut(f))
            continue;
        qToLittleEndian<quint16>(f.tag, out);
        qToLittleEndian<quint32>(static_cast<quint32>(f.bytes.size()), out + 2);
        std::memcpy(out + 6, f.bytes.constData(), std::size_t(f.bytes.size()));
        out += 6 + f.bytes.size();
    }
    fields.clear();
    entry.done = true;
    return index;
}

bool DocumentWriter::leftOut(const Field& f) const {
    return m_forDigest && (f.tag == TagSourceId || f.tag == TagContentKey);
}

QByteArray DocumentWriter::document(const std::shared_ptr<const Persistent>& root, const QByteArray& prefix) {
    if (!root)
        fail(E_POINTER, QStringLiteral("DocumentWriter"), QStringLiteral("No object to save"));
    m_index.clear();
    m_entries.clear();
    m_depth = 0;
    const std::uint32_t rootIndex = reference(root);
    // The payloads were finished children first; the table lists them in
    // index order, so the document is laid out at the end, in one allocation.
    qsizetype total = prefix.size() + kObjectHeaderSize;
    for (const Entry& e : m_entries)
        total += 20 + e.payload.size();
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
    for (const Entry& e : m_entries) {
        writeGuid(e.classId, at);
        qToLittleEndian<quint32>(static_cast<quint32>(e.payload.size()), at + 16);
        std::memcpy(at + 20, e.payload.constData(), std::size_t(e.payload.size()));
        at += 20 + e.payload.size();
    }
    m_entries.clear();
    return out;
}

// ---- reader ----

DocumentReader::DocumentReader(const QByteArray& document, int offset) : m_document(document) {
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
    if (count > quint32(size - kObjectHeaderSize) / 20)
        damaged(QStringLiteral("Truncated imaging document"));
    int pos = kObjectHeaderSize;
    m_entries.resize(count);
    for (Entry& entry : m_entries) {
        if (size - pos < 20)
            damaged(QStringLiteral("Truncated imaging document"));
        entry.classId = guidFromBytes(p + pos);
        const quint32 length = qFromLittleEndian<quint32>(p + pos + 16);
        pos += 20;
        if (length > quint32(size - pos))
            damaged(QStringLiteral("Truncated imaging document"));
        const int end = pos + static_cast<int>(length);
        entry.fields.reserve(countFields(p, pos, end));
        while (pos < end) {
            if (end - pos < 6)
                damaged(QStringLiteral("Damaged field in the imaging document"));
            const quint16 tag = qFromLittleEndian<quint16>(p + pos);
            const quint32 flen = qFromLittleEndian<quint32>(p + pos + 2);
            pos += 6;
            if (flen > quint32(end - pos))
                damaged(QStringLiteral("Damaged field in the imaging document"));
            entry.fields.append(Field{tag, FieldBytes::view(p + pos, static_cast<int>(flen))});
            pos += static_cast<int>(flen);
        }
    }
}

QUuid DocumentReader::rootClassId() const {
    return m_entries[m_root].classId;
}

std::shared_ptr<Persistent> DocumentReader::object(std::uint32_t index) {
    if (index == kNoReference)
        return nullptr;
    if (index >= quint32(m_entries.size()))
        damaged(QStringLiteral("Reference %1 is outside the imaging document").arg(index));
    Entry& entry = m_entries[index];
    if (entry.object)
        return entry.object;
    if (entry.loading)
        damaged(QStringLiteral("The saved objects refer to each other in a cycle"));
    std::shared_ptr<Persistent> created = builtInObject(entry.classId);
    if (!created) {
        QMutexLocker lock(&registryMutex());
        const auto factory = extraClasses().value(entry.classId);
        if (factory)
            created = factory();
    }
    if (!created)
        created = std::make_shared<UnknownObject>(entry.classId);
    if (m_depth >= kMaxNesting)
        damaged(QStringLiteral("The saved objects are nested more than %1 deep").arg(kMaxNesting));
    entry.loading = true;
    ++m_depth;
    try {
        // The table is complete before the first object loads, so the entry
        // (and its fields) stay where they are while objects nest.
        created->loadFields(*this, entry.fields);
    } catch (const Error&) {
        --m_depth;
        throw;
    } catch (const std::bad_alloc&) {
        --m_depth;
        fail(E_OUTOFMEMORY, kReader, QStringLiteral("Not enough memory to read the imaging document"));
    } catch (const std::exception& e) {
        // Whatever else a damaged document makes a reader throw is this
        // reader's own error.
        --m_depth;
        damaged(QStringLiteral("Damaged imaging document: %1").arg(QString::fromUtf8(e.what())));
    }
    --m_depth;
    entry.loading = false;
    entry.object = created;
    return created;
}

void DocumentReader::registerClass(const QUuid& classId, Factory factory) {
    QMutexLocker lock(&registryMutex());
    extraClasses().insert(classId, std::move(factory));
}

// ---- stand-alone form ----

QByteArray saveToStream(const std::shared_ptr<const Persistent>& root) {
    if (!root)
        fail(E_POINTER, QStringLiteral("saveToStream"), QStringLiteral("No object to save"));
    DocumentWriter writer;
    return writer.document(root, guidBytes(root->classId()));
}

std::shared_ptr<Persistent> loadFromStream(const QByteArray& bytes) {
    if (bytes.size() < 16)
        fail(E_FAIL, kReader, QStringLiteral("Truncated imaging stream"));
    const QUuid classId = guidFromBytes(bytes.constData());
    DocumentReader reader(bytes, 16);
    if (reader.rootClassId() != classId)
        fail(E_FAIL, kReader, QStringLiteral("The stream's class id does not match its content"));
    return reader.root();
}

QByteArray contentDigest(const std::shared_ptr<const Persistent>& root) {
    DocumentWriter writer(true);
    return QCryptographicHash::hash(writer.document(root), QCryptographicHash::Md5);
}

} // namespace pmvImage
