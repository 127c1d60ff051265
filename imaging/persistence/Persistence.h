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
#include "imaging/persistence/FieldBytes.h"
#include "imaging/design/Object.h"

#include <QByteArray>
#include <QHash>
#include <QUuid>
#include <QVector>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace pmvImage {

class DocumentWriter;
class DocumentReader;

struct Field {
    std::uint16_t tag = 0;
    FieldBytes bytes;
};
using FieldList = QVector<Field>;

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

// An object that can be saved: it writes its payload as tagged fields and
// reads them back. Fields it does not know are kept and written back.
class Persistent : public Object {
public:
    virtual void saveFields(DocumentWriter& writer, FieldList& fields) const = 0;
    virtual void loadFields(DocumentReader& reader, const FieldList& fields) = 0;

protected:
    // Remembers every field whose tag is not among `known`.
    void keepUnknownFields(const FieldList& fields, std::initializer_list<std::uint16_t> known);
    void keepUnknownFields(const FieldList& fields, const std::vector<std::uint16_t>& known);
    // Remembers every field for whose tag isKnown(tag) is false.
    template <class IsKnown>
    void keepFieldsUnless(const FieldList& fields, IsKnown isKnown) {
        m_unknownFields.clear();
        for (const Field& f : fields)
            if (!isKnown(f.tag))
                m_unknownFields.append(Field{f.tag, f.bytes.toByteArray()});
    }
    void appendUnknownFields(FieldList& fields) const;

private:
    FieldList m_unknownFields;
};

// An object of a class this build does not know: its bytes survive a save.
class UnknownObject : public Persistent {
public:
    explicit UnknownObject(QUuid classId) : m_classId(classId) {}
    QUuid classId() const override { return m_classId; }
    void saveFields(DocumentWriter&, FieldList& fields) const override { fields = m_fields; }
    void loadFields(DocumentReader&, const FieldList& fields) override;

private:
    QUuid m_classId;
    FieldList m_fields;
};

class DocumentWriter {
public:
    // When digesting, identity fields (source id, explicit key) are left out
    // so that equal content gives equal digests.
    explicit DocumentWriter(bool forDigest = false) : m_forDigest(forDigest) {}

    // The index of the object in the table, adding it on first sight. Null
    // gives kNoReference. A cycle throws Error (E_INVALIDARG).
    std::uint32_t reference(const std::shared_ptr<const Persistent>& object);
    bool forDigest() const { return m_forDigest; }

    // The document, after `prefix` (the stand-alone form's class id).
    QByteArray document(const std::shared_ptr<const Persistent>& root, const QByteArray& prefix = QByteArray());

private:
    struct Entry {
        QUuid classId;
        QByteArray payload;
        bool done = false;
    };
    bool leftOut(const Field& f) const;

    bool m_forDigest;
    QHash<const Persistent*, std::uint32_t> m_index;
    std::vector<Entry> m_entries;
    std::deque<FieldList> m_fieldLists; // by depth; a deque keeps them in place
    std::size_t m_depth = 0;
};

class DocumentReader {
public:
    using Factory = std::function<std::shared_ptr<Persistent>()>;

    // Parses the table; throws Error on a foreign, newer or damaged document.
    // The document starts at `offset` (after a stand-alone form's class id).
    explicit DocumentReader(const QByteArray& document, int offset = 0);

    std::shared_ptr<Persistent> root() { return object(m_root); }
    // The object at an index (null for kNoReference); throws on a bad index
    // or a cycle.
    std::shared_ptr<Persistent> object(std::uint32_t index);
    template <class T>
    std::shared_ptr<T> objectAs(std::uint32_t index, const char* what);

    QUuid rootClassId() const;

    static void registerClass(const QUuid& classId, Factory factory);

private:
    struct Entry {
        QUuid classId;
        FieldList fields;
        std::shared_ptr<Persistent> object;
        bool loading = false;
    };
    QByteArray m_document; // the fields are views into it
    std::vector<Entry> m_entries;
    std::uint32_t m_root = 0;
    int m_depth = 0; // objects being loaded, one inside the other
};

template <class T>
std::shared_ptr<T> DocumentReader::objectAs(std::uint32_t index, const char* what) {
    std::shared_ptr<Persistent> o = object(index);
    if (!o)
        return nullptr;
    auto typed = std::dynamic_pointer_cast<T>(o);
    if (!typed)
        fail(E_FAIL, QStringLiteral("DocumentReader"),
             QStringLiteral("The saved %1 reference names an object of another kind").arg(QLatin1String(what)));
    return typed;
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
const Field* findField(const FieldList& fields, std::uint16_t tag);
// The u32 reference a field holds, kNoReference when the field is absent.
std::uint32_t referenceField(const FieldList& fields, std::uint16_t tag);

// A shared pointer that does not own: for handing `this` to the document
// writer during one call.
template <class T>
std::shared_ptr<const Persistent> borrowed(const T* object) {
    return std::shared_ptr<const Persistent>(object, [](const Persistent*) {});
}

} // namespace pmvImage
