/*
 * Maps interface ids to run-time type tests, and class ids to new objects. A query looks up the id
 * in a table built once and runs the test stored there on the object. Creation handles three
 * classes directly and leaves other ids to builtInObject.
 */
#include "imaging/design/Capabilities.h"

#include "imaging/design/Composite.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/bitmap/DibCapabilities.h"
#include "imaging/design/Effects.h"
#include "imaging/design/Holders.h"
#include "imaging/persistence/Ids.h"
#include "imaging/design/ImageCollection.h"
#include "imaging/codecs/ImageFile.h"
#include "imaging/persistence/ClassRegistry.h"
#include "imaging/persistence/ParseList.h"
#include "imaging/design/Text.h"

#include <QHash>

namespace pmvImage {

namespace {

using Answers = bool (*)(const Object*);

// The cast starts from Object, so it also finds interfaces such as IImageAlpha that the object's
// class inherits beside Object. A null object gives false.
template <class Capability>
bool is(const Object* object) {
    return dynamic_cast<const Capability*>(object) != nullptr;
}

// Built on the first call and constant afterwards; C++ makes that initialisation run once even
// when threads race to it.
const QHash<QUuid, Answers>& capabilities() {
    // Several ids may share one test where a single class serves them all, as with the two
    // GroupNameList ids. A new capability needs a row here before answers can report it.
    static const QHash<QUuid, Answers> table = {
            {ids::IImage, &is<IImage>},
            // Every image carries its source id and takes an explicit key.
            {ids::ISourceId, &is<IImage>},
            {ids::ISourceId2, &is<IImage>},
            {ids::IImageKey, &is<IImage>},
            {ids::IImageHolder, &is<Holder>},
            {ids::IImageComposite, &is<Composite>},
            {ids::IImageCompositeKeys, &is<Composite>},
            {ids::IImageParseList, &is<ParseList>},
            {ids::IImageParseItem, &is<ParseItem>},
            {ids::IImageText, &is<Text>},
            {ids::IImageTextLayout, &is<Text>},
            {ids::ITextRunEnum, &is<TextBody>},
            {ids::FittedText, &is<FittedText>},
            {ids::IDib, &is<Dib>},
            {ids::IDibTransform, &is<IDibTransform>},
            {ids::IImageResolution, &is<IImageResolution>},
            {ids::IImageAlpha, &is<IImageAlpha>},
            {ids::IImageFile, &is<ImageFile>},
            {ids::IImageCollection, &is<ImageCollection>},
            {ids::IImageLabeled, &is<LabeledHolder>},
            {ids::IImageEffects, &is<IImageEffects>},
            {ids::IImageMasked, &is<IImageMasked>},
            {ids::IImagePage, &is<PageArea>},
            {ids::IBlockArea, &is<BlockAreaHolder>},
            {ids::IMainBlock, &is<MainBlockHolder>},
            {ids::IUnfeaturedNames, &is<UnfeaturedNamesHolder>},
            {ids::IFeaturedNames, &is<FeaturedNamesHolder>},
            {ids::ISpacer, &is<SpacerHolder>},
            {ids::IGroupNameList, &is<GroupNameList>},
            {ids::IGroupNameList2, &is<GroupNameList>},
    };
    return table;
}

} // namespace

bool answers(const Object* object, const QUuid& interfaceId) {
    // For an id not in the table, value() returns a default-constructed entry, which is a null
    // function pointer.
    const Answers answer = capabilities().value(interfaceId);
    // The pointer test must precede the call, since an unknown id leaves nothing to call.
    return object && answer && answer(object);
}

std::shared_ptr<Object> createObject(const QUuid& classId) {
    // These classes are made here by name; an id that matches none of them falls through to the
    // registry call at the end.
    if (classId == ImageFile::ClassId)
        return std::make_shared<ImageFile>();
    if (classId == ImageCollection::ClassId)
        return ImageCollection::make();
    if (classId == ParseList::ClassId)
        return ParseList::make();
    // The result is null both when builtInObject gives nothing and when what it gives is not an
    // Object.
    return std::dynamic_pointer_cast<Object>(builtInObject(classId));
}

} // namespace pmvImage
