// The classes a saved document can hold, by class id.
#include "imaging/BarcodesFills.h"
#include "imaging/Composite.h"
#include "imaging/Effects.h"
#include "imaging/Graphics.h"
#include "imaging/Holders.h"
#include "imaging/Text.h"
#include "imaging/KeyProfile.h"
#include "imaging/Lut.h"

namespace pmvImage {

namespace {

template <class... Classes>
std::shared_ptr<Persistent> makeOneOf(const QUuid& classId) {
    std::shared_ptr<Persistent> made;
    ((made || classId != Classes::ClassId ? void() : void(made = std::make_shared<Classes>())), ...);
    return made;
}

std::shared_ptr<Persistent> designObject(const QUuid& classId) {
    return makeOneOf<Composite, Holder, LabeledHolder, PageArea, BlockAreaHolder, MainBlockHolder,
                     UnfeaturedNamesHolder, FeaturedNamesHolder, SpacerHolder, GroupNameList, Text, CurvedText, Barcode,
                     Barcode2D, Fill, BlackWhiteFilter, SepiaFilter, CrossProcessFilter, DropShadowEffect,
                     OuterGlowEffect, InnerGlowEffect, OutlineEffect, BevelEmbossEffect>(classId);
}

} // namespace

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
    return designObject(classId);
}

} // namespace pmvImage
