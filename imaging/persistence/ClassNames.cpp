/*
 * Pairs the id of each listed class with its bare name and its name under the "pmvImage." prefix.
 * The table is built on the first call and every caller gets a reference to that same vector, so a
 * lookup by id is a scan that the caller makes itself.
 */
#include "imaging/persistence/ClassNames.h"

#include "imaging/design/BarcodesFills.h"
#include "imaging/design/Composite.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Effects.h"
#include "imaging/design/Graphics.h"
#include "imaging/design/Holders.h"
#include "imaging/design/ImageCollection.h"
#include "imaging/codecs/ImageFile.h"
#include "imaging/bitmap/KeyProfile.h"
#include "imaging/bitmap/Lut.h"
#include "imaging/codecs/Metafile.h"
#include "imaging/persistence/ParseList.h"
#include "imaging/design/Text.h"

namespace pmvImage {

const std::vector<ClassName>& classNames() {
// Both strings come from the class's identifier: Text gives Text::ClassId, "Text" and
// "pmvImage.Text", so renaming a class changes its published names too. Lut is written out by hand
// because its qualified name would give "pmv::Lut" here.
#define PMV_CLASS_NAME(Name)                                                                                           \
    { Name::ClassId, QStringLiteral(#Name), QStringLiteral("pmvImage." #Name) }
    // Entries copy ids such as ParseList::ClassId, which are globals set up in other source files,
    // so the first call belongs after those are initialised.
    static const std::vector<ClassName> names{
            PMV_CLASS_NAME(Barcode),
            PMV_CLASS_NAME(Barcode2D),
            PMV_CLASS_NAME(Fill),
            PMV_CLASS_NAME(Composite),
            PMV_CLASS_NAME(Dib),
            PMV_CLASS_NAME(BlackWhiteFilter),
            PMV_CLASS_NAME(SepiaFilter),
            PMV_CLASS_NAME(CrossProcessFilter),
            PMV_CLASS_NAME(DropShadowEffect),
            PMV_CLASS_NAME(OuterGlowEffect),
            PMV_CLASS_NAME(InnerGlowEffect),
            PMV_CLASS_NAME(OutlineEffect),
            PMV_CLASS_NAME(BevelEmbossEffect),
            PMV_CLASS_NAME(BitmapGraphic),
            PMV_CLASS_NAME(VectorGraphic),
            PMV_CLASS_NAME(Holder),
            PMV_CLASS_NAME(LabeledHolder),
            PMV_CLASS_NAME(PageArea),
            PMV_CLASS_NAME(BlockAreaHolder),
            PMV_CLASS_NAME(MainBlockHolder),
            PMV_CLASS_NAME(UnfeaturedNamesHolder),
            PMV_CLASS_NAME(FeaturedNamesHolder),
            PMV_CLASS_NAME(SpacerHolder),
            PMV_CLASS_NAME(GroupNameList),
            PMV_CLASS_NAME(ImageCollection),
            PMV_CLASS_NAME(ImageFile),
            PMV_CLASS_NAME(KeyProfile),
            {pmv::Lut::ClassId, QStringLiteral("Lut"), QStringLiteral("pmvImage.Lut")},
            PMV_CLASS_NAME(Metafile),
            PMV_CLASS_NAME(ParseList),
            PMV_CLASS_NAME(Text),
            PMV_CLASS_NAME(CurvedText),
    };
#undef PMV_CLASS_NAME
    return names;
}

} // namespace pmvImage
