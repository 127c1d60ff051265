#pragma once
// The module's saved-object format, "PMVO" (little-endian):
//   "PMVO", u16 major 1, u16 minor 0, u32 object count, u32 root index;
//   per object: 16-byte class GUID, u32 payload length, payload fields
//   {u16 tag, u32 length, bytes}.
// References between objects are u32 indexes into the table, so shared
// objects stay shared; cycles are refused. Unknown tags and unknown classes
// are kept as opaque bytes and written back.
//
// The stand-alone form (saveToStream/loadFromStream) is the root's class
// GUID followed by a PMVO document. Writing is deterministic: the same
// objects always give the same bytes.
#include "imaging/Error.h"
#include "imaging/persistence/ByteWriter.h"
#include "imaging/persistence/FieldBytes.h"
#include "imaging/persistence/ObjectIndex.h"
#include "imaging/design/Object.h"

#include <QByteArray>
#include <QHash>
#include <QUuid>
#include <QVarLengthArray>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace pmvImage {

class DocumentWriter;
class DocumentReader;
class IImage;

// One field of an object being read: its tag and a view of its bytes.
struct Field {
    std::uint16_t tag = 0;
    FieldBytes bytes;
};

} // namespace pmvImage

Q_DECLARE_TYPEINFO(pmvImage::Field, Q_PRIMITIVE_TYPE);

namespace pmvImage {

// The fields of one object being read, in their saved order; held on the
// reader's stack while the object loads. It remembers which tags it holds
// (folded onto 64 bits), so that looking up an absent field, the common
// case, needs no walk.
class FieldList {
public:
    void append(const Field& f) {
        m_fields.append(f);
        m_tags |= tagBit(f.tag);
    }
    // The first field with the tag, else null.
    const Field* find(std::uint16_t tag) const {
        if (!(m_tags & tagBit(tag)))
            return nullptr;
        for (const Field& f : m_fields)
            if (f.tag == tag)
                return &f;
        return nullptr;
    }
    int size() const { return m_fields.size(); }
    const Field* begin() const { return m_fields.cbegin(); }
    const Field* end() const { return m_fields.cend(); }

private:
    // Common tags are 1 to 9, a class's own 0xCCnn: both spread apart.
    static std::uint64_t tagBit(std::uint16_t tag) { return std::uint64_t(1) << ((tag + 13 * (tag >> 8)) & 63); }

    QVarLengthArray<Field, 16> m_fields;
    std::uint64_t m_tags = 0;
};

// Tags shared by every class.
enum CommonTag : std::uint16_t {
    TagSourceId = 0x0001,
    TagContentKey = 0x0002,
    TagNamedValues = 0x0003,
    TagSize = 0x0004,
    TagFillMode = 0x0005,
    TagFilterRef = 0x0006,
    TagMaskRef = 0x0007,
    TagEffectList = 0x0008,
    TagFlags = 0x0009,
};

constexpr std::uint32_t kNoReference = 0xFFFFFFFFu;
// A field's head: u16 tag, u32 length.
constexpr int kFieldHeaderSize = 6;

// An object that can be saved: it writes its payload as tagged fields and
// reads them back. Fields it does not know are kept and written back.
class Persistent : public Object {
public:
    virtual void saveFields(DocumentWriter& writer) const = 0;
    virtual void loadFields(DocumentReader& reader, const FieldList& fields) = 0;
    // This object as a design object, else null. The reader asks it of
    // every child a document names, where a cast would walk the bases.
    virtual IImage* asImage() { return nullptr; }

protected:
    // Remembers every field whose tag is not among `known`.
    void keepUnknownFields(const FieldList& fields, std::initializer_list<std::uint16_t> known);
    // Remembers every field for whose tag isKnown(tag) is false.
    template <class IsKnown>
    void keepFieldsUnless(const FieldList& fields, IsKnown isKnown) {
        m_unknownFields.clear();
        for (const Field& f : fields)
            if (!isKnown(f.tag))
                appendEncodedField(m_unknownFields, f);
    }
    void appendUnknownFields(DocumentWriter& writer) const;
    // A field as a document holds it: u16 tag, u32 length, its bytes.
    static void appendEncodedField(QByteArray& to, const Field& f);

private:
    QByteArray m_unknownFields; // encoded, in their saved order
};

// An object of a class this build does not know: its bytes survive a save.
class UnknownObject : public Persistent {
public:
    explicit UnknownObject(QUuid classId) : m_classId(classId) {}
    QUuid classId() const override { return m_classId; }
    void saveFields(DocumentWriter& writer) const override;
    void loadFields(DocumentReader&, const FieldList& fields) override;

private:
    QUuid m_classId;
    QByteArray m_fields; // encoded
};

class DocumentWriter {
public:
    // When digesting, identity fields (source id, explicit key) are left out
    // so that equal content gives equal digests.
    explicit DocumentWriter(bool forDigest = false) : m_forDigest(forDigest) {}

    // The index of the object in the table, adding it (and saving it) on
    // first sight. Null gives kNoReference. A cycle throws Error
    // (E_INVALIDARG).
    template <class T>
    std::uint32_t reference(const std::shared_ptr<T>& object) {
        return object ? reference(static_cast<const Persistent*>(object.get()), object.use_count() == 1) : kNoReference;
    }
    // An object whose pointer is its only owner (`onlyOwner`) cannot be met
    // again, as only the root is ever handed over without its owners: it
    // is not remembered, which keeps the index small.
    std::uint32_t reference(const Persistent* object, bool onlyOwner = false);
    bool forDigest() const { return m_forDigest; }

    // The document, after `prefix` (the stand-alone form's class id).
    QByteArray document(const std::shared_ptr<const Persistent>& root, const QByteArray& prefix = QByteArray());
    // Gives back the memory of the writer's buffers when they hold more
    // than `capacity` bytes in all; else keeps them for its next document.
    void releaseBuffersBeyond(qint64 capacity);

    // The fields of the object being saved (only from its saveFields), each
    // written whole into the object's payload as {u16 tag, u32 length,
    // bytes}.
    void writeU16(std::uint16_t tag, std::uint16_t value) { writeRecord(tag, value); }
    void writeU32(std::uint16_t tag, std::uint32_t value) { writeRecord(tag, value); }
    void writeI32(std::uint16_t tag, std::int32_t value) { writeRecord(tag, value); }
    void writeBytes(std::uint16_t tag, const char* data, int size) {
        if (leftOut(tag))
            return;
        char* at = payload().extend(kFieldHeaderSize + size);
        qToLittleEndian<quint16>(tag, at);
        qToLittleEndian<quint32>(static_cast<quint32>(size), at + 2);
        if (size > 0)
            std::memcpy(at + kFieldHeaderSize, data, std::size_t(size));
    }
    void writeBytes(std::uint16_t tag, const QByteArray& bytes) { writeBytes(tag, bytes.constData(), bytes.size()); }
    // A value or record in its little-endian memory layout.
    template <class T>
    void writeRecord(std::uint16_t tag, const T& record) {
        static_assert(std::is_trivially_copyable<T>::value, "records are plain bytes");
        writeBytes(tag, reinterpret_cast<const char*>(&record), int(sizeof(T)));
    }
    // A field whose bytes take several writes: write(ByteWriter&) appends
    // them, and may save other objects meanwhile (reference).
    template <class Write>
    void writeField(std::uint16_t tag, Write write) {
        ByteBuffer& out = payload();
        const int start = out.size();
        out.extend(kFieldHeaderSize);
        ByteWriter bytes(out);
        write(bytes);
        closeField(out, start, tag);
    }
    // Fields already encoded, as a document holds them.
    void writeEncoded(const QByteArray& fields);

private:
    struct Entry {
        QUuid classId;
        int payloadAt = 0; // in m_finished
        int payloadSize = 0;
        bool done = false;
    };
    bool leftOut(std::uint16_t tag) const { return m_forDigest && (tag == TagSourceId || tag == TagContentKey); }
    ByteBuffer& payload() {
        Q_ASSERT(m_depth > 0); // only while an object saves its fields
        return m_payloads[m_depth - 1];
    }
    void closeField(ByteBuffer& out, int start, std::uint16_t tag) {
        if (leftOut(tag)) {
            out.truncate(start);
            return;
        }
        char* head = out.data() + start;
        qToLittleEndian<quint16>(tag, head);
        qToLittleEndian<quint32>(static_cast<quint32>(out.size() - start - kFieldHeaderSize), head + 2);
    }

    bool m_forDigest;
    ObjectIndex m_index;
    std::vector<Entry> m_entries;
    // The payload of the object being saved at each nesting depth; a deque
    // keeps them in place while deeper ones are added. Each keeps its
    // capacity for the next object at its depth.
    std::deque<ByteBuffer> m_payloads;
    std::size_t m_depth = 0;
    // Finished payloads, children first; the document lists them in index
    // order at the end.
    ByteBuffer m_finished;
};

// Makes a new object of one class.
using ObjectMaker = std::shared_ptr<Persistent> (*)();

class DocumentReader {
public:
    using Factory = std::function<std::shared_ptr<Persistent>()>;

    // Parses the table; throws Error on a foreign, newer or damaged document.
    // The document starts at `offset` (after a stand-alone form's class id).
    explicit DocumentReader(const QByteArray& document, int offset = 0);

    std::shared_ptr<Persistent> root() { return object(m_root); }
    // The object at an index (null for kNoReference); throws on a bad index
    // or a cycle.
    std::shared_ptr<Persistent> object(std::uint32_t index) { return loaded(index); }
    template <class T>
    std::shared_ptr<T> objectAs(std::uint32_t index, const char* what);

    QUuid rootClassId() const;

    static void registerClass(const QUuid& classId, Factory factory);

private:
    struct Entry {
        QUuid classId;
        int payloadAt = 0; // in m_document
        int payloadSize = 0;
        std::shared_ptr<Persistent> object;
        bool loading = false;
    };
    // The classes met so far and how they are made: a document names a
    // few classes over and over.
    struct KnownClass {
        QUuid classId;
        ObjectMaker maker;
    };
    // The reader's own pointer to the object at an index, so that handing
    // it on costs one count change.
    const std::shared_ptr<Persistent>& loaded(std::uint32_t index);
    std::shared_ptr<Persistent> create(const QUuid& classId);
    void readFields(const Entry& entry, FieldList& fields) const;

    QByteArray m_document; // the fields are views into it
    std::vector<Entry> m_entries;
    QVarLengthArray<KnownClass, 8> m_knownClasses;
    std::uint32_t m_root = 0;
    int m_depth = 0; // objects being loaded, one inside the other
};

template <class T>
std::shared_ptr<T> DocumentReader::objectAs(std::uint32_t index, const char* what) {
    const std::shared_ptr<Persistent>& o = loaded(index);
    if (!o)
        return nullptr;
    T* typed;
    if constexpr (std::is_same_v<T, IImage>)
        typed = o->asImage();
    else
        typed = dynamic_cast<T*>(o.get());
    if (!typed)
        fail(E_FAIL, QStringLiteral("DocumentReader"),
             QStringLiteral("The saved %1 reference names an object of another kind").arg(QLatin1String(what)));
    return std::shared_ptr<T>(o, typed);
}

// The stand-alone form of one object graph.
QByteArray saveToStream(const std::shared_ptr<const Persistent>& root);
std::shared_ptr<Persistent> loadFromStream(const QByteArray& bytes);
// MD5 of the object's content (its document without identity fields).
QByteArray contentDigest(const std::shared_ptr<const Persistent>& root);

// GUIDs in their Windows memory layout (first three groups little-endian).
QByteArray guidBytes(const QUuid& id);
void writeGuid(const QUuid& id, char* to); // 16 bytes
QUuid guidFromBytes(const char* bytes);

// Little field-building helpers.
QByteArray fieldU16(std::uint16_t v);
QByteArray fieldU32(std::uint32_t v);
QByteArray fieldI32(std::int32_t v);
QByteArray fieldF64(double v);
// Field readers; throw Error when the field has the wrong length.
std::uint16_t readU16(const Field& f);
std::uint32_t readU32(const Field& f);
std::int32_t readI32(const Field& f);
double readF64(const Field& f, int at = 0, int expectedSize = 8);
inline const Field* findField(const FieldList& fields, std::uint16_t tag) {
    return fields.find(tag);
}
// The u32 reference a field holds, kNoReference when the field is absent.
std::uint32_t referenceField(const FieldList& fields, std::uint16_t tag);

// A shared pointer that does not own: for handing `this` to the document
// writer during one call.
template <class T>
std::shared_ptr<const Persistent> borrowed(const T* object) {
    return std::shared_ptr<const Persistent>(object, [](const Persistent*) {});
}

} // namespace pmvImage
