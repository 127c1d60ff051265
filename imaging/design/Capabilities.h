#pragma once
// Capabilities asked for by id, as a caller that holds only an interface id
// would: whether an object answers one, and the object a class id makes.
// In code the capability is asked for with query<...>() (Object.h).
#include "imaging/design/Object.h"

#include <QUuid>

#include <memory>

namespace pmvImage {

// Whether the object answers the capability of the id (Ids.h, or a class's
// InterfaceId); false for an id the module does not know.
bool answers(const Object* object, const QUuid& interfaceId);

// A new object of the class id: the design objects of saved documents,
// bitmaps, picture files, image collections and parse lists; null for a
// class the module does not make.
std::shared_ptr<Object> createObject(const QUuid& classId);

} // namespace pmvImage
