// The classes a saved document can hold, by class id.
#include "imaging/Graphics.h"
#include "imaging/KeyProfile.h"
#include "imaging/Lut.h"

namespace pmvImage {

std::shared_ptr<Persistent> builtInObject(const QUuid& classId) {
    if (classId == Dib::ClassId)
        return std::make_shared<Dib>();
    if (classId == Metafile::ClassId)
        return std::make_shared<Metafile>();
    if (classId == pmv::Lut::ClassId)
        return std::make_shared<pmv::Lut>();
    if (classId == BitmapGraphic::ClassId)
        return std::make_shared<BitmapGraphic>();
    if (classId == VectorGraphic::ClassId)
        return std::make_shared<VectorGraphic>();
    return nullptr;
}

} // namespace pmvImage
