/*
 * Checks that designs survive being saved and loaded, and that bad documents are refused. The
 * round-trip tests save an object, load it and save it again: equal bytes show that nothing stored
 * was lost, and separate checks look at sharing, source ids and values. The golden tests hold the
 * format to files on disk through checkedGolden(), which can also rewrite them. The damage tests
 * make broken streams by cutting, by overwriting, or field by field with oneFieldDocument(), and
 * Error is the one exception they allow.
 */
#include "DesignFixtures.h"
#include "Fixtures.h"
#include "imaging/design/Capabilities.h"
#include "imaging/design/Effects.h"
#include "imaging/persistence/Ids.h"
#include "imaging/design/Graphics.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

using namespace pmvImage;
using namespace fixtures;

namespace {

// Compares padding too, so T must be plain data whose padding is set the same way on both sides;
// it also tells 0.0 from -0.0, which == does not.
template <class T>
bool sameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Gives null when the stream comes back as an unrelated class, since the cast then fails.
template <class T>
std::shared_ptr<T> reloaded(const std::shared_ptr<T>& object) {
    return std::dynamic_pointer_cast<T>(loadFromStream(saveToStream(object)));
}

// The golden file as stored, written from `built` when regenerating. The
// stored file must read back and rewrite to the same bytes, and hold the
// same content as `built` (source ids differ between runs by design).
QByteArray checkedGolden(const QString& name, const std::shared_ptr<const IImage>& built) {
    // EXPECT is used throughout because ASSERT needs a void function; the early returns take its
    // place, so nothing is dereferenced after a failed read.
    const QString path = goldenPath(name);
    if (regenerateGolden()) {
        EXPECT_TRUE(writeFile(path, saveToStream(built)));
    }
    const QByteArray stored = readFile(path);
    EXPECT_FALSE(stored.isEmpty()) << "missing golden file " << qPrintable(path);
    if (stored.isEmpty())
        return stored;
    const auto read = std::dynamic_pointer_cast<IImage>(loadFromStream(stored));
    EXPECT_TRUE(read);
    if (!read)
        return stored;
    EXPECT_EQ(saveToStream(read), stored) << qPrintable(name) << ": read and rewritten differs";
    EXPECT_EQ(contentDigest(read), contentDigest(built)) << qPrintable(name) << ": the writer's content changed";
    return stored;
}

// A document of one object whose only field is `payload` under `tag`.
QByteArray oneFieldDocument(const QUuid& classId, std::uint16_t tag, const QByteArray& payload) {
    // A field is its 2-byte tag, a 4-byte length and the payload, so a 4-byte payload makes a
    // 10-byte field.
    const QByteArray field = fieldU16(tag) + fieldU32(std::uint32_t(payload.size())) + payload;
    QByteArray doc("PMVO", 4);
    // After the four letters come two 16-bit numbers, the 32-bit object count, here 1, and another
    // 32-bit number. The object table follows, each entry a class id, the length of its fields and
    // the fields.
    doc += fieldU16(1) + fieldU16(0) + fieldU32(1) + fieldU32(0);
    doc += guidBytes(classId) + fieldU32(std::uint32_t(field.size())) + field;
    // The root's class id stands before the document itself, so the four letters start at byte 16.
    return guidBytes(classId) + doc;
}

} // namespace

TEST(DesignPersistence, ASavedDesignReopensEqualWithItsSharing) {
    SampleDesign d = sampleDesign();
    const QByteArray saved = saveToStream(d.page);
    EXPECT_EQ(saveToStream(d.page), saved) << "saving twice gives the same bytes";

    const auto page = std::dynamic_pointer_cast<Composite>(loadFromStream(saved));
    ASSERT_TRUE(page);
    EXPECT_EQ(saveToStream(page), saved);
    ASSERT_EQ(page->childCount(), d.page->childCount());
    for (int i = 0; i < page->childCount(); ++i) {
        EXPECT_EQ(page->childName(i), d.page->childName(i));
        EXPECT_TRUE(sameBytes(page->childFrame(i), d.page->childFrame(i))) << i;
        EXPECT_TRUE(sameBytes(page->childPlacement(i), d.page->childPlacement(i))) << i;
        EXPECT_EQ(page->child(i)->classId(), d.page->child(i)->classId()) << i;
        EXPECT_EQ(page->child(i)->sourceId(), d.page->child(i)->sourceId()) << i;
    }
    const auto photo1 = std::dynamic_pointer_cast<Holder>(page->child(QStringLiteral("photo1")));
    const auto photo2 = std::dynamic_pointer_cast<Holder>(page->child(QStringLiteral("photo2")));
    ASSERT_TRUE(photo1 && photo2);
    EXPECT_EQ(photo1->image(), photo2->image()) << "two holders still show one placeholder";
    EXPECT_EQ(page->namedContent(QStringLiteral("default")), photo1->image());
    EXPECT_TRUE(sameBytes(photo1->placement(), d.photo1->placement()));
    ASSERT_TRUE(std::dynamic_pointer_cast<SepiaFilter>(photo1->filter()));
    EXPECT_EQ(photo1->filter()->property(SepiaHue), 30);
    ASSERT_EQ(photo2->count(), 1);
    EXPECT_FLOAT_EQ(photo2->item(0)->property(DropShadowAngle), -0.125);
    EXPECT_EQ(page->namedValue(QStringLiteral("version")).lVal, 3);
    EXPECT_EQ(page->size().width, 8);
    const auto inner = std::dynamic_pointer_cast<Composite>(page->child(QStringLiteral("inner")));
    ASSERT_TRUE(inner);
    // The fill was added with a default ClipRecord, so kind 0 must come back as it was, just as
    // the two-part clip around `inner` keeps its count of 2.
    EXPECT_EQ(inner->childPlacement(0).kind, 0);
    EXPECT_EQ(page->childPlacement(QStringLiteral("inner")).count, 2);
    EXPECT_EQ(std::dynamic_pointer_cast<Barcode>(inner->child(1))->text(), QStringLiteral("12345"));

    // Filling the shared placeholder shows in both holders of the copy.
    std::dynamic_pointer_cast<Holder>(photo1->image())->setImage(BitmapGraphic::make());
    // The image was set through photo1 and is read through photo2, so two equal copies in place of
    // one shared holder would fail here.
    EXPECT_TRUE(std::dynamic_pointer_cast<Holder>(photo2->image())->image());
}

TEST(DesignPersistence, EveryClassRoundTrips) {
    auto curved = CurvedText::make();
    curved->setText(QStringLiteral("Smile"));
    curved->setKerning(1.2);
    curved->setLabels({QStringLiteral("@name")});
    auto code2d = Barcode2D::make();
    code2d->setText(QStringLiteral("https://example.org"));
    auto masked = Holder::make();
    masked->setMask(dibOf(greyPicture()));
    auto crossed = Holder::make();
    auto cross = CrossProcessFilter::make();
    cross->setProperty(CrossProcessSaturation, 0.3);
    crossed->setFilter(cross);
    auto fx = Text::make();
    for (auto effect : std::vector<std::shared_ptr<Effect>>{OuterGlowEffect::make(), InnerGlowEffect::make(),
                                                            OutlineEffect::make(), BevelEmbossEffect::make()}) {
        // Set by number because the four kinds share this loop; the value gives each effect
        // something of its own to save.
        effect->setProperty(1, 0.25);
        fx->add(effect);
    }
    auto bw = Holder::make();
    bw->setFilter(BlackWhiteFilter::make());
    // The first six objects had something set on them; the rest come straight from make(), so an
    // object with nothing set has to load as well.
    const std::shared_ptr<IImage> objects[] = {curved,
                                               code2d,
                                               masked,
                                               crossed,
                                               fx,
                                               bw,
                                               Fill::make(),
                                               MainBlockHolder::make(),
                                               BlockAreaHolder::make(),
                                               UnfeaturedNamesHolder::make(),
                                               FeaturedNamesHolder::make(),
                                               SpacerHolder::make()};
    for (const auto& object : objects) {
        const QByteArray saved = saveToStream(object);
        const auto read = loadFromStream(saved);
        EXPECT_EQ(read->classId(), object->classId());
        EXPECT_EQ(saveToStream(read), saved) << qPrintable(object->classId().toString());
    }
}

// Many objects each shown in several places, beside as many shown once:
// every shared one is saved once and comes back shared, in the same table.
TEST(DesignPersistence, ManySharedObjectsEachSavedOnce) {
    constexpr int kShared = 150;
    auto page = Composite::make();
    std::vector<std::shared_ptr<Holder>> placeholders;
    // Pair i lands at child indexes 2i and 2i + 1, so placeholder 3 belongs to children 6 and 7;
    // the check after loading uses the same sum.
    for (int i = 0; i < kShared; ++i) {
        placeholders.push_back(Holder::make());
        for (int use = 0; use < 2; ++use) {
            auto holder = Holder::make();
            holder->setImage(placeholders.back());
            page->addChild(QString(), QStringLiteral("%1-%2").arg(i).arg(use),
                           TPmvFrame::Make(UnitsRelative, 0.5, 0.5, 1, 1), ClipRecord(), holder);
        }
    }
    // The object count sits at byte 24: 16 for the class id in front, then 4 letters and two
    // 16-bit numbers. With 150 shared objects it is 1 + 450 = 451; saving a placeholder at each
    // use would make it 601.
    const QByteArray saved = saveToStream(page);
    // The table: the page, 300 holders and 150 placeholders, once each.
    EXPECT_EQ(qFromLittleEndian<quint32>(saved.constData() + 16 + 8), quint32(1 + 3 * kShared));

    const auto read = std::dynamic_pointer_cast<Composite>(loadFromStream(saved));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->childCount(), 2 * kShared);
    for (int i = 0; i < kShared; ++i) {
        const auto first = std::dynamic_pointer_cast<Holder>(read->child(2 * i));
        const auto second = std::dynamic_pointer_cast<Holder>(read->child(2 * i + 1));
        ASSERT_TRUE(first && second && first->image());
        EXPECT_EQ(first->image(), second->image()) << i;
        EXPECT_EQ(first->image()->sourceId(), placeholders[std::size_t(i)]->sourceId()) << i;
    }
    EXPECT_EQ(saveToStream(read), saved);
}

// A loaded object takes its saved source id; one saved without any gets a
// fresh one, and objects made after a load still get their own.
TEST(DesignPersistence, SourceIdsComeFromTheDocumentOrAreFresh) {
    // The document has a fill mode field and no id, so two loads of the same bytes must each make
    // a new id.
    const QByteArray noId = oneFieldDocument(Fill::ClassId, TagFillMode, fieldI32(FillStretch));
    const auto a = std::dynamic_pointer_cast<IImage>(loadFromStream(noId));
    const auto b = std::dynamic_pointer_cast<IImage>(loadFromStream(noId));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->fillMode(), FillStretch);
    EXPECT_EQ(a->sourceId().size(), 16);
    EXPECT_NE(a->sourceId(), b->sourceId());
    const auto made = Fill::make();
    EXPECT_EQ(made->sourceId().size(), 16);
    EXPECT_NE(made->sourceId(), a->sourceId());
    EXPECT_EQ(reloaded(made)->sourceId(), made->sourceId());
}

TEST(Golden, DesignAndNamesListText) {
    checkedGolden(QStringLiteral("design.pmvo"), sampleDesign().page);

    // The default names-list text, as a design keeps it in "featured-text".
    const QByteArray text = checkedGolden(QStringLiteral("names-text.pmvo"), namesListText());
    auto page = Composite::make();
    page->setNamedValue(QStringLiteral("featured-text"),
                        textObjectValue(std::dynamic_pointer_cast<Text>(loadFromStream(text))));
    const auto back = textObjectFromValue(page->namedValue(QStringLiteral("featured-text")));
    ASSERT_TRUE(back);
    // The text was set without the final \r; it is there on reading, so code that compares text
    // must expect it.
    EXPECT_EQ(back->text(), QStringLiteral("[@name|, ]\r"));
    const TextFormat format = back->format(0, -1);
    EXPECT_EQ(QString::fromUtf16(format.face), QStringLiteral("Times New Roman"));
    EXPECT_EQ(format.mask & TextFormat::MaskFace, TextFormat::MaskFace);
    // An empty variant means no text was kept and gives null; a value of the wrong type is an
    // error and throws.
    EXPECT_EQ(textObjectFromValue(Variant()), nullptr);
    EXPECT_THROW(textObjectFromValue(Variant::FromI4(1)), Error);
}

TEST(DesignPersistence, TruncatedAndDamagedDesignsFailCleanly) {
    const QByteArray good = saveToStream(sampleDesign().page);
    // Tries each length up to 64 bytes, then steps by 7: 63, 64, 71, 78. The full length is never
    // reached, so every cut tried must be refused.
    for (int keep = 0; keep < good.size(); keep += (keep < 64 ? 1 : 7)) {
        try {
            loadFromStream(good.left(keep));
            ADD_FAILURE() << "accepted " << keep << " of " << good.size() << " bytes";
        } catch (const Error& e) {
            EXPECT_FALSE(e.text().isEmpty());
        }
    }
    // A fixed seed makes each run of a build damage the same bytes, so a failure can be repeated;
    // the unsigned arithmetic wraps at 2^32 by definition.
    quint32 seed = 4242;
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 3000; ++round) {
        QByteArray bad = good;
        for (int hits = 1 + int(next() % 4); hits > 0; --hits)
            bad[int(next() % quint32(bad.size()))] = char(next() >> 8);
        // Damage may leave a document that still loads, so success is allowed; the object must
        // then be sound enough to clone and save, or those calls must throw Error too.
        try {
            const auto read = loadFromStream(bad);
            if (auto image = std::dynamic_pointer_cast<IImage>(read)) {
                image->clone();
                saveToStream(image);
            }
        } catch (const Error& e) {
            EXPECT_FALSE(e.text().isEmpty());
        }
    }
}

TEST(DesignPersistence, HugeCountsAndDeepChainsAreRefusedBeforeAllocating) {
    struct Case {
        const char* what;
        QUuid classId;
        std::uint16_t tag;
        QByteArray payload;
    };
    // The payloads claim far more than they hold, for instance a children list with a count of
    // 4,294,967,295 and no bytes after it. In the byte array, 65536 times 65536 is 2^32, which is
    // 0 in 32-bit arithmetic and could slip past a size check. The clip record is as long as it
    // says, 4 + 52 + 2 + 390 = 448 bytes, but its count of 200 frames cannot fit.
    const Case cases[] = {
            {"children", Composite::ClassId, 0x0101, fieldU32(0xFFFFFFFFu)},
            {"named contents", Composite::ClassId, 0x0102, fieldU32(0x10000000u)},
            {"named values", Holder::ClassId, TagNamedValues, fieldU32(0xFFFFFFF0u)},
            {"a long value name", Holder::ClassId, TagNamedValues, fieldU32(1) + fieldU16(0xFFFF)},
            {"a long text", Text::ClassId, 0x0201, fieldU32(0x7FFFFFFFu)},
            {"text runs", Text::ClassId, 0x0202, fieldU32(0x40000000u)},
            {"name rows", GroupNameList::ClassId, 0x0141, fieldU32(1) + fieldU32(0xFFFFFFFFu)},
            {"effects", Text::ClassId, TagEffectList, fieldU32(0xFFFFFFFFu)},
            {"a byte array", Holder::ClassId, TagNamedValues,
             fieldU32(1) + fieldU16(1) + QByteArray("x\0", 2) + fieldU16(VT_ARRAY | VT_UI1) + fieldU32(65536) +
                     fieldU32(65536) + fieldU32(0xFFFFFFFFu)},
            {"a clip list", Composite::ClassId, 0x0101,
             fieldU32(1) + fieldU16(0) + QByteArray(48, '\0') + fieldU32(448) + fieldI32(2) + QByteArray(52, '\0') +
                     fieldU16(200) + QByteArray(390, '\0') + fieldU32(kNoReference)},
    };
    for (const Case& c : cases) {
        try {
            loadFromStream(oneFieldDocument(c.classId, c.tag, c.payload));
            ADD_FAILURE() << c.what << " accepted";
        } catch (const Error& e) {
            // A bad document is E_FAIL, unlike the E_INVALIDARG that the design objects give for a
            // wrong argument.
            EXPECT_EQ(e.hr(), E_FAIL) << c.what;
        }
    }

    // A chain of 5,000 holders each holding the next.
    const int chain = 5000;
    QByteArray doc("PMVO", 4);
    doc += fieldU16(1) + fieldU16(0) + fieldU32(chain) + fieldU32(0);
    for (int i = 0; i < chain; ++i) {
        // Each holder refers to the next by table index, 0 to 1, 1 to 2 and so on, and number 4999
        // to nothing, so a reader that recursed freely would go 5,000 levels deep.
        const QByteArray field = fieldU16(0x0111) + fieldU32(4) + fieldU32(i + 1 < chain ? i + 1 : kNoReference);
        doc += guidBytes(Holder::ClassId) + fieldU32(std::uint32_t(field.size())) + field;
    }
    EXPECT_THROW(loadFromStream(guidBytes(Holder::ClassId) + doc), Error);
}

// A bitmap graphic with a mask and two effects, and a vector graphic with
// one: the effects keep their kinds, order and values; the bitmap's mask is
// the one IImageMasked answers, under the graphic's own field.
TEST(Golden, GraphicsCarryEffectsAndTheBitmapItsMask) {
    auto bitmap = BitmapGraphic::make();
    bitmap->setBitmap(dibOf(greyPicture(4, 3)));
    // The mask is set through the interface and read back below through the graphic's own mask(),
    // so both must reach the same one.
    IImageMasked& masked = *bitmap;
    masked.setMask(dibOf(greyPicture(4, 3)));
    auto shadow = DropShadowEffect::make();
    shadow->setProperty(DropShadowDistance, 0.25);
    bitmap->add(shadow);
    bitmap->add(OutlineEffect::make());
    auto vector = VectorGraphic::make();
    vector->add(OuterGlowEffect::make());
    auto page = Composite::make();
    page->addChild(QString(), QStringLiteral("bitmap"), TPmvFrame::Make(UnitsInch, 1, 1, 1, 1), ClipRecord(), bitmap);
    page->addChild(QString(), QStringLiteral("vector"), TPmvFrame::Make(UnitsInch, 3, 1, 1, 1), ClipRecord(), vector);
    const QByteArray stored = checkedGolden(QStringLiteral("graphics-effects.pmvo"), page);

    const auto read = std::dynamic_pointer_cast<Composite>(loadFromStream(stored));
    ASSERT_TRUE(read);
    const auto readBitmap = std::dynamic_pointer_cast<BitmapGraphic>(read->child(QStringLiteral("bitmap")));
    const auto readVector = std::dynamic_pointer_cast<VectorGraphic>(read->child(QStringLiteral("vector")));
    ASSERT_TRUE(readBitmap && readVector);
    EXPECT_TRUE(answers(readBitmap.get(), ids::IImageMasked));
    EXPECT_TRUE(answers(readVector.get(), ids::IImageEffects));
    ASSERT_TRUE(readBitmap->mask());
    EXPECT_TRUE(samePixels(readBitmap->mask()->image(), greyPicture(4, 3)));
    ASSERT_EQ(readBitmap->count(), 2);
    // Item 0 has to be the shadow and item 1 the outline, the order in which they were added.
    EXPECT_TRUE(std::dynamic_pointer_cast<DropShadowEffect>(readBitmap->item(0)));
    EXPECT_FLOAT_EQ(readBitmap->item(0)->property(DropShadowDistance), 0.25f);
    EXPECT_TRUE(std::dynamic_pointer_cast<OutlineEffect>(readBitmap->item(1)));
    ASSERT_EQ(readVector->count(), 1);

    // A clone owns its effects and mask.
    const auto copy = std::dynamic_pointer_cast<BitmapGraphic>(readBitmap->clone());
    ASSERT_TRUE(copy);
    // Emptying the copy's effects must leave the two in readBitmap; a copy that shared the list
    // would clear both.
    copy->clear();
    EXPECT_EQ(readBitmap->count(), 2);
    EXPECT_NE(copy->mask(), readBitmap->mask());
}
