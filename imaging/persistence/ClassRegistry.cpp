#include "imaging/persistence/ClassRegistry.h"

#include "imaging/design/BarcodesFills.h"
#include "imaging/design/Composite.h"
#include "imaging/design/Effects.h"
#include "imaging/design/Graphics.h"
#include "imaging/design/Holders.h"
#include "imaging/design/Text.h"
#include "imaging/bitmap/KeyProfile.h"
#include "imaging/bitmap/Lut.h"

#include <QHash>

namespace pmvImage {

namespace {

using Maker = ObjectMaker;

template <class T>
std::shared_ptr<Persistent> makeOne() {
    // The reader gives the object its saved source id.
    SourceIdFromDocument idFromDocument;
    return std::make_shared<T>();
}

template <class... Classes>
QHash<QUuid, Maker> makers() {
    return QHash<QUuid, Maker>{{Classes::ClassId, &makeOne<Classes>}...};
}

// Built once: a document names a class per object, so a large one would
// otherwise compare every id against the whole list again and again.
const QHash<QUuid, Maker>& builtInClasses() {
    static const QHash<QUuid, Maker> classes =
            makers<Dib, Metafile, pmv::Lut, BitmapGraphic, VectorGraphic, Composite, Holder, LabeledHolder, PageArea,
                   BlockAreaHolder, MainBlockHolder, UnfeaturedNamesHolder, FeaturedNamesHolder, SpacerHolder,
                   GroupNameList, Text, CurvedText, Barcode, Barcode2D, Fill, BlackWhiteFilter, SepiaFilter,
                   CrossProcessFilter, DropShadowEffect, OuterGlowEffect, InnerGlowEffect, OutlineEffect,
                   BevelEmbossEffect>();
    return classes;
}

} // namespace

ObjectMaker builtInMaker(const QUuid& classId) {
    return builtInClasses().value(classId);
}

std::shared_ptr<Persistent> builtInObject(const QUuid& classId) {
    const ObjectMaker make = builtInMaker(classId);
    return make ? make() : nullptr;
}

} // namespace pmvImage
