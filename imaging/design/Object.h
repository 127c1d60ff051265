#pragma once
// The root of the module's reference-counted objects and the capability
// query that stands for QueryInterface: an object's kind is found by asking
// for a capability, and a missing capability gives null.
#include "platform/Variant.h"

#include <QUuid>

#include <memory>

namespace pmvImage {

// Objects are IUnknowns so that a VT_UNKNOWN variant can refer to them.
class Object : public IUnknown {
public:
    // The class id, which is also the object's type id in saved documents.
    virtual QUuid classId() const = 0;
};

template <class Capability, class From>
std::shared_ptr<Capability> query(const std::shared_ptr<From>& object) {
    return std::dynamic_pointer_cast<Capability>(object);
}

template <class Capability, class From>
Capability* query(From* object) {
    return dynamic_cast<Capability*>(object);
}

} // namespace pmvImage
