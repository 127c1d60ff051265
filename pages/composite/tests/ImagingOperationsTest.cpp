// The imaging operations the composite page relies on, by the ids its
// callers know them by: each interface is answered by an object of the
// class that offers it, and the design objects are told apart by the
// capability each answers.
#include "imaging/design/Capabilities.h"
#include "imaging/design/Composite.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Holders.h"
#include "imaging/design/ImageCollection.h"
#include "imaging/codecs/ImageFile.h"
#include "imaging/persistence/ParseList.h"
#include "imaging/design/Text.h"

#include <gtest/gtest.h>

namespace {

using namespace pmvImage;

QUuid Id(const char* first) {
    return QUuid(QStringLiteral("{%1-B6B2-11D0-B5D8-A0332E90214F}").arg(QLatin1String(first)));
}

TEST(ImagingOperations, EveryInterfaceResolvesToAClassThatAnswersIt) {
    const struct {
        QUuid interfaceId;
        QUuid classId; // the object asked
    } cases[] = {
            {Id("305D0C51"), Composite::ClassId},                                  // Image
            {Id("305D0C52"), Holder::ClassId},                                     // ImageItem
            {Id("305D0C53"), Composite::ClassId},                                  // ImageComposite
            {Id("305D0C70"), Composite::ClassId},                                  // item names
            {Id("305D0C97"), ParseList::ClassId},                                  // ParseList
            {Id("305D0C61"), Text::ClassId},                                       // SourceId
            {Id("305D0C62"), Holder::ClassId},                                     // SourceId, second form
            {QUuid("{BBFD1EBE-E09F-4DD0-95F4-FE402EF4AD36}"), Composite::ClassId}, // CacheKey
            {Id("305D0C9F"), Text::ClassId},                                       // Text
            {Id("305D0CA1"), Text::ClassId},                                       // TextImage
            {QUuid("{F5535FEE-9C56-45C7-AC41-A913A6AB4DA5}"), Text::ClassId},      // TextRuns
            {QUuid("{369B7633-027D-44F5-BB9C-C074C57C7E63}"), Text::ClassId},      // FittedText
            {QUuid("{A572BAD3-E936-11D0-B5D8-A0332E90214F}"), QUuid("{A572BAD2-E936-11D0-B5D8-A0332E90214F}")},
            {QUuid("{916CFD01-2A0A-11D3-BD11-00608C84C060}"), Dib::ClassId}, // ImageProcess
            {QUuid("{E947D97C-DC72-4597-B79C-3B9740F7F470}"), Dib::ClassId}, // ImageResolution
            {QUuid("{6643C860-5C77-49EF-A0BA-63B50CE33852}"), Dib::ClassId}, // ImageAlpha
            {QUuid("{A572BAC3-E936-11D0-B5D8-A0332E90214F}"), QUuid("{A572BAC2-E936-11D0-B5D8-A0332E90214F}")},
            {Id("305D0CA7"), Id("305D0CA6")}, // PrintJobImageCollection
            // The classes made directly: picture object, render group, text.
            {Id("305D0C52"), Id("305D0C82")},
            {Id("305D0C53"), Id("305D0C8E")},
            {Id("305D0C9F"), Id("305D0C9E")},
    };
    for (const auto& c : cases) {
        const std::shared_ptr<Object> object = createObject(c.classId);
        ASSERT_TRUE(object) << c.classId.toString().toStdString();
        EXPECT_EQ(object->classId(), c.classId);
        EXPECT_TRUE(answers(object.get(), c.interfaceId)) << c.interfaceId.toString().toStdString();
    }
    // A parse item is what a parse list holds.
    auto design = Composite::make();
    design->addChild(QStringLiteral("a"), QString(), TPmvFrame::Make(UnitsRelative, 0.5, 0.5, 1, 1), ClipRecord(),
                     Holder::make());
    const auto list = CreateParseList(design, Rect{0, 0, 10, 10});
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(answers(list->item(0).get(), Id("305D0C9B")));
    EXPECT_FALSE(answers(design.get(), QUuid("{00000000-0000-0000-0000-000000000001}")));
    EXPECT_FALSE(createObject(QUuid("{00000000-0000-0000-0000-000000000001}")));
}

TEST(ImagingOperations, DesignObjectsAreToldByTheCapabilityTheyAnswer) {
    const QUuid kinds[] = {
            QUuid("{ED234911-D90F-11D3-99FD-0080C8BAD7D8}"), // block area
            QUuid("{ED234921-D90F-11D3-99FD-0080C8BAD7D8}"), // main block
            QUuid("{ED234931-D90F-11D3-99FD-0080C8BAD7D8}"), // unfeatured names
            QUuid("{9A730361-A0CC-4442-B431-8C7E94B207B3}"), // featured names
            QUuid("{28005991-0184-11D4-91FE-0080C8D812CE}"), // labeled
            QUuid("{F499BED1-8A63-48EC-BA7C-FC63FAAE71F4}"), // spacer
            Id("305D0C52"),                                  // image holder
            Id("305D0CA1"),                                  // text
            QUuid("{369B7633-027D-44F5-BB9C-C074C57C7E63}"), // fitted text
    };
    const std::shared_ptr<IImage> objects[] = {
            BlockAreaHolder::make(),
            MainBlockHolder::make(),
            UnfeaturedNamesHolder::make(),
            FeaturedNamesHolder::make(),
            LabeledHolder::make(),
            SpacerHolder::make(),
            Holder::make(),
            Text::make(),
            Text::make(),
    };
    constexpr int kImageHolder = 6;
    for (int object = 0; object < 9; ++object)
        for (int kind = 0; kind < 9; ++kind) {
            bool expected = kind == object;
            if (kind == kImageHolder)
                expected = object <= kImageHolder; // every holder is an image holder
            if (object >= 7 && kind >= 7)
                expected = true; // a text is laid out and fitted
            EXPECT_EQ(answers(objects[object].get(), kinds[kind]), expected) << object << " asked " << kind;
        }
}

} // namespace
