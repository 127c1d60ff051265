#pragma once
// Composite: a page of named children, each with a frame in the
// composite's space, a clip placement and the object it shows, stacked
// bottom first; plus named contents ("default", "bitmap", "image") that
// holders are bound to. A composite can never contain itself.
#include "imaging/design/Image.h"
#include "imaging/persistence/Records.h"

#include <QString>
#include <QUuid>

#include <memory>
#include <type_traits>
#include <vector>

namespace pmvImage {

// Names a child: by index, by object (compared by identity) or by name.
class ChildRef {
public:
    ChildRef(int index) : m_kind(Index), m_index(index) {}
    ChildRef(const QString& name) : m_kind(Name), m_name(name) {}
    ChildRef(const char* name) : m_kind(Name), m_name(QString::fromUtf8(name)) {}
    template <class T, class = std::enable_if_t<std::is_base_of<IImage, T>::value>>
    ChildRef(std::shared_ptr<T> object) : m_kind(Object), m_object(std::move(object)) {}
    // VT_I2/VT_I4 index, VT_UNKNOWN object or VT_BSTR name; anything else
    // throws E_INVALIDARG.
    static ChildRef fromVariant(const Variant& value);

    enum Kind { Index, Name, Object };
    Kind kind() const { return m_kind; }
    int index() const { return m_index; }
    const QString& name() const { return m_name; }
    const IImage* object() const { return m_object.get(); }

private:
    Kind m_kind;
    int m_index = -1;
    QString m_name;
    std::shared_ptr<IImage> m_object;
};

// A child's clip placement, held small: the head of the record inline, and
// the whole record, which only frame lists need, in a block that copies of
// the child share (it is never changed, only replaced). Reads as the
// ClipRecord it was made from.
class ChildPlacement {
public:
    ChildPlacement() = default;
    // A placement whose record is its head alone (the rest a fresh record's).
    static ChildPlacement fromHead(std::int32_t kind, std::int32_t pad, const TPmvFrame& frame) {
        return ChildPlacement(kind, pad, frame);
    }
    // Implicit both ways: callers read and write a child's placement as
    // the record it is.
    ChildPlacement(const ClipRecord& record);
    operator ClipRecord() const;
    // As a saved child holds it: u32 size, then the record's bytes.
    void writeTo(ByteWriter& out) const;

    std::int32_t kind() const { return m_kind; }
    std::uint16_t count() const { return m_count; }

private:
    ChildPlacement(std::int32_t kind, std::int32_t pad, const TPmvFrame& frame)
        : m_kind(kind), m_pad(pad), m_frame(frame) {}

    std::int32_t m_kind = ClipRecord::kWhole;
    std::int32_t m_pad = 0;
    TPmvFrame m_frame = ClipRecord::wholeFrame();
    std::uint16_t m_count = 0;
    std::shared_ptr<const ClipRecord> m_whole; // null when the head says it all
};

struct CompositeChild {
    CompositeChild() = default;
    CompositeChild(const QString& name, const TPmvFrame& frame, const ChildPlacement& placement,
                   std::shared_ptr<IImage> object)
        : name(name), frame(frame), placement(placement), object(std::move(object)) {}

    QString name;
    TPmvFrame frame;
    ChildPlacement placement;
    std::shared_ptr<IImage> object;
};

class Composite : public IImage {
public:
    static const QUuid ClassId;         // {305D0C8E-B6B2-11D0-B5D8-A0332E90214F}
    static const QUuid InterfaceId;     // IImageComposite {305D0C53-B6B2-11D0-B5D8-A0332E90214F}
    static const QUuid KeysInterfaceId; // IImageCompositeKeys {305D0C70-B6B2-11D0-B5D8-A0332E90214F}
    QUuid classId() const override { return ClassId; }
    static std::shared_ptr<Composite> make() { return std::make_shared<Composite>(); }
    Composite() = default;
    // Copies what every object has; cloneWith copies the children.
    Composite(const Composite& other) : IImage(other) {}

    // Appends on top. The child's name is the first of key and name that is
    // not empty. Returns the new child's index.
    int addChild(const QString& key, const QString& name, const TPmvFrame& frame, const ClipRecord& placement,
                 std::shared_ptr<IImage> object);
    // Inserts before index `at` (at == count appends).
    int insertChild(int at, const QString& name, const TPmvFrame& frame, const ClipRecord& placement,
                    std::shared_ptr<IImage> object);
    void removeChild(const ChildRef& ref);
    void removeAll();
    void moveDown(const ChildRef& ref);
    void moveUp(const ChildRef& ref);
    void moveToBottom(const ChildRef& ref);
    void moveToTop(const ChildRef& ref);

    int childCount() const { return static_cast<int>(m_children.size()); }
    // Throws E_INVALIDARG when there is no such child.
    std::shared_ptr<IImage> child(const ChildRef& ref) const;
    int indexOf(const ChildRef& ref) const; // -1 when absent
    // Keeps name, frame and placement.
    void replaceChild(const ChildRef& ref, std::shared_ptr<IImage> object);
    QString childName(const ChildRef& ref) const;
    QString childKey(const ChildRef& ref) const { return childName(ref); }
    void setChildName(const ChildRef& ref, const QString& name);
    TPmvFrame childFrame(const ChildRef& ref) const;
    void setChildFrame(const ChildRef& ref, const TPmvFrame& frame);
    ClipRecord childPlacement(const ChildRef& ref) const;
    void setChildPlacement(const ChildRef& ref, const ClipRecord& placement);
    const CompositeChild& childAt(int index) const;

    // Registers (or, with null, removes) a named content.
    void defineNamedContent(const QString& name, int reserved, std::shared_ptr<IImage> object);
    std::shared_ptr<IImage> namedContent(const QString& name) const;
    QStringList namedContentNames() const;
    // The first child of that name, then the named content; null when absent.
    std::shared_ptr<IImage> findItem(const QString& name) const;

    std::shared_ptr<IImage> cloneWith(CloneContext& context) const override;
    void collectReferences(std::vector<std::shared_ptr<IImage>>& out) const override;
    void saveFields(DocumentWriter& writer) const override;
    void loadFields(DocumentReader& reader, const FieldList& fields) override;

protected:
    void watchChildren() override;

private:
    int required(const ChildRef& ref, const char* operation) const;
    void checkFrame(const TPmvFrame& frame, const char* operation) const;
    void move(const ChildRef& ref, int to);

    std::vector<CompositeChild> m_children;
    std::vector<std::pair<QString, std::shared_ptr<IImage>>> m_named; // sorted by name
};

} // namespace pmvImage
