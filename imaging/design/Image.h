#pragma once
// IImage: the common base of every design object (composites, holders,
// graphics, texts, barcodes, fills). It carries a size, a fill mode, named
// values, a content key, a persistent source id, a stored flag and "changed"
// observers, and knows how to copy itself deeply.
#include "imaging/Geometry.h"
#include "imaging/persistence/Persistence.h"
#include "imaging/persistence/Records.h"
#include "imaging/persistence/Variant.h"
#include "imaging/design/SourceId.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <functional>
#include <memory>
#include <memory_resource>
#include <type_traits>
#include <utility>
#include <vector>

namespace pmvImage {

class IImage;
class IRenderIcmCallback;
class RenderTarget;

// Told after every change to an object or to one of its children. Objects
// hold their observers weakly, so an observer never keeps its object alive
// through a reference cycle.
class ImageObserver {
public:
    virtual ~ImageObserver() = default;
    virtual void changed(IImage& source) = 0;
};

// One deep copy in progress: an object reached twice is copied once, so
// sharing inside the copied tree survives. An object whose pointer is its
// only owner cannot be reached twice, so it is copied without being looked
// up or remembered: pass the source object's own pointer, not a copy of it.
//
// With an arena, the copied objects are allocated from it (one bump of a
// pointer each, and nothing to give back one by one): the arena must then
// last until every copy is gone, as an undo state's arena does.
class CloneContext {
public:
    CloneContext() = default;
    explicit CloneContext(std::pmr::memory_resource* arena) : m_arena(arena) {}

    template <class T>
    std::shared_ptr<T> copy(const std::shared_ptr<T>& object);
    // A new object made by T's copy constructor, from the arena when there
    // is one.
    template <class T>
    std::shared_ptr<T> makeCopy(const T& source) const {
        return make<T>(source);
    }
    // A new T made from `args`, from the arena when there is one.
    template <class T, class... Args>
    std::shared_ptr<T> make(Args&&... args) const {
        if (m_arena)
            return std::allocate_shared<T>(std::pmr::polymorphic_allocator<T>(m_arena), std::forward<Args>(args)...);
        return std::make_shared<T>(std::forward<Args>(args)...);
    }

private:
    // The copy of an object that may be reached twice, made on the first
    // visit. Out of line, so that the common path of copy() stays small.
    std::shared_ptr<IImage> copyShared(const IImage& object);

    QHash<const IImage*, std::shared_ptr<IImage>> m_copies;
    std::pmr::memory_resource* m_arena = nullptr;
};

enum FillMode : int { FillFit = 1, FillFill = 2, FillStretch = 3 };

// While one lives, design objects made on this thread start without a
// source id: the document reader creating them gives them the saved one,
// and loadCommon makes a fresh one when the document has none. Making a
// fresh id costs a call to the system's random source.
class SourceIdFromDocument {
public:
    SourceIdFromDocument();
    ~SourceIdFromDocument();
    SourceIdFromDocument(const SourceIdFromDocument&) = delete;
    SourceIdFromDocument& operator=(const SourceIdFromDocument&) = delete;
};

class IImage : public Persistent {
public:
    IImage();
    IImage(const IImage& other);
    IImage& operator=(const IImage&) = delete;
    IImage* asImage() override { return this; }

    // The explicitly set size, else the natural size (relative 1 x 1 for
    // objects without one).
    MeasuredSize size() const;
    void setSize(const MeasuredSize& size);

    // 1 fit, 2 fill, 3 stretch.
    int fillMode() const { return m_fillMode; }
    void setFillMode(int mode);

    // An independent deep copy, never this object: it keeps the source id
    // and an explicit key; pixels are shared copy-on-write.
    std::shared_ptr<IImage> clone() const;
    virtual std::shared_ptr<IImage> cloneWith(CloneContext& context) const = 0;

    // Named values; an absent value is VT_EMPTY. Accepted types: I2, I4,
    // R8, BSTR, BOOL, byte arrays (VT_ARRAY|VT_UI1) and object references.
    Variant namedValue(const QString& name) const;
    void setNamedValue(const QString& name, const Variant& value);
    void removeNamedValue(const QString& name);
    QStringList namedValueNames() const;

    // The explicit key when set, else the MD5 of the saved content without
    // identity fields.
    QByteArray key() const;
    // 16 bytes; an empty array removes the explicit key.
    void setKey(const QByteArray& key);
    bool hasExplicitKey() const { return !m_key.isEmpty(); }

    QByteArray sourceId() const;

    // Puts the object back into its default placement (holders).
    virtual void resetPlacement() {}

    // Draws the object (a composite with its whole tree) into the target;
    // see Renderer.h. Throws Error on failure.
    void render(RenderTarget& target, const FrameMapping& mapping, const TPmvFrame& frame, const ClipRecord& clip,
                int flags);
    // The same, asking the colour hook (ColourHook.h) once for every leaf.
    void renderWithCallback(RenderTarget& target, const FrameMapping& mapping, const TPmvFrame& frame,
                            const ClipRecord& clip, int flags, IRenderIcmCallback* hook);

    // Stored only; no flag changes the drawing.
    void setFlag(int flag);
    int flag() const { return m_flag; }

    void addObserver(const std::shared_ptr<ImageObserver>& observer);
    void removeObserver(const ImageObserver* observer);

    // The objects this one refers to directly (children, held images,
    // named contents, object-valued named values).
    virtual void collectReferences(std::vector<std::shared_ptr<IImage>>& out) const;

protected:
    virtual MeasuredSize naturalSize() const;
    void notifyChanged();
    // Forwards a child's changes to this object's observers. An object
    // nobody observes has no one to tell, so it starts watching only with
    // its first observer (watchChildren): a copy nobody observes, such as
    // an undo state, costs no relay.
    void watch(const std::shared_ptr<IImage>& child);
    void unwatch(const std::shared_ptr<IImage>& child);
    // Watches every child whose changes the object forwards.
    virtual void watchChildren() {}
    // Refuses `candidate` as a child when it is this object or reaches it.
    void refuseCycle(const std::shared_ptr<IImage>& candidate, const QString& operation) const;

    void saveCommon(DocumentWriter& writer) const;
    void loadCommon(DocumentReader& reader, const FieldList& fields);
    // Deep-copies the object-valued named values (design objects and
    // bitmaps) into a fresh copy; inline, as most objects have none.
    void cloneNamedValuesInto(IImage& copy, CloneContext& context) const {
        if (!m_values.isEmpty())
            cloneObjectValuesInto(copy, context);
    }
    // Keeps the fields that are neither common nor among the class's own.
    void keepUnknown(const FieldList& fields, std::initializer_list<std::uint16_t> own,
                     const std::vector<std::uint16_t>& moreOwn = {});

private:
    void cloneObjectValuesInto(IImage& copy, CloneContext& context) const;
    class Relay;
    SourceId m_sourceId;
    QByteArray m_key;
    MeasuredSize m_size;
    bool m_hasSize = false;
    int m_fillMode = FillFit;
    int m_flag = 0;
    QMap<QString, Variant> m_values; // sorted, so saving is deterministic
    // Nearly every object has one observer, its parent: kept inline, a
    // deep copy needs no allocation for it.
    QVarLengthArray<std::weak_ptr<ImageObserver>, 1> m_observers;
    std::shared_ptr<Relay> m_relay;
    bool m_watching = false; // since the first observer came
};

// True when `target` is `from` or can be reached from it.
bool reaches(const IImage* from, const IImage* target);

template <class T>
std::shared_ptr<T> CloneContext::copy(const std::shared_ptr<T>& object) {
    if (!object)
        return nullptr;
    // Cast only where the type asks for it: a cast copies the pointer, which
    // costs two atomic count changes per object.
    const auto typed = [](std::shared_ptr<IImage> copy) {
        if constexpr (std::is_same_v<T, IImage>)
            return copy;
        else
            return std::dynamic_pointer_cast<T>(copy);
    };
    if (object.use_count() == 1)
        return typed(object->cloneWith(*this));
    return typed(copyShared(*object));
}

} // namespace pmvImage
