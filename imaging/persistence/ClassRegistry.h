#pragma once
// The classes a saved document can hold, by class id.
#include "imaging/persistence/Persistence.h"

namespace pmvImage {

// How an object of a class this build knows is made, else null. The
// object starts without a source id: loading gives it the saved one.
ObjectMaker builtInMaker(const QUuid& classId);
// A new object of a class this build knows, else null.
std::shared_ptr<Persistent> builtInObject(const QUuid& classId);

} // namespace pmvImage
