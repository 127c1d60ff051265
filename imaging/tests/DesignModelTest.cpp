/*
 * Checks the in-memory design objects: how a composite orders, finds and replaces its children,
 * how cloning, keys and named values behave, how changes travel up to observers, and what holders
 * and graphics refuse or report. Tests build a small tree, or take the one from sampleDesign(),
 * change a part and then compare names, pointers or saved bytes. Saved bytes serve as the
 * full-state check: equal streams before and after mean that nothing stored has changed. Steps
 * inside a test build on each other, so the order of its blocks matters.
 */
#include "DesignFixtures.h"
#include "Fixtures.h"
#include "imaging/design/Graphics.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace pmvImage;
using namespace fixtures;

namespace {

TPmvFrame unitFrame() {
    return TPmvFrame::Make(UnitsRelative, 0.5, 0.5, 1, 1);
}

// Lists the names from index 0, the bottom child, to the top one, so one comparison checks both
// names and order.
QStringList childNames(const Composite& c) {
    QStringList names;
    for (int i = 0; i < c.childCount(); ++i)
        names << c.childName(i);
    return names;
}

// Counts reports and nothing else; where a step may report by itself, tests compare the count
// before and after the next one.
struct CountingObserver : ImageObserver {
    int calls = 0;
    void changed(IImage&) override { ++calls; }
};

} // namespace

TEST(Composite, ChildrenAreAddressedByIndexNameOrObjectAndKeepTheirOrder) {
    auto page = Composite::make();
    auto a = Holder::make(), b = Holder::make(), c = Holder::make();
    page->addChild(QStringLiteral("a"), QString(), unitFrame(), ClipRecord(), a); // the key names it
    page->addChild(QString(), QStringLiteral("c"), unitFrame(), ClipRecord(), c); // else the name does
    page->insertChild(1, QStringLiteral("b"), unitFrame(), ClipRecord(), b);
    EXPECT_EQ(childNames(*page), (QStringList{"a", "b", "c"}));
    // ChildRef takes a name, an index or the object itself, each given directly or inside a
    // Variant.
    EXPECT_EQ(page->child(QStringLiteral("b")), b);
    EXPECT_EQ(page->child(ChildRef::fromVariant(Variant::FromI2(2))), c);
    EXPECT_EQ(page->child(ChildRef::fromVariant(Variant::FromUnknown(a))), a);
    EXPECT_EQ(page->child(ChildRef::fromVariant(Variant::FromBstr(QStringLiteral("c")))), c);
    EXPECT_EQ(page->childKey(1), page->childName(1));

    // One reordering call and the order expected after it. The moves run on one page in turn, so
    // each row starts from the result of the row before: a,b,c becomes b,a,c, then a,c,b, then
    // c,a,b, then b,c,a, and the last two rows change nothing.
    struct Move {
        void (Composite::*op)(const ChildRef&);
        const char* child;
        QStringList expected;
    };
    const Move moves[] = {
            {&Composite::moveUp, "a", {"b", "a", "c"}},   {&Composite::moveToTop, "b", {"a", "c", "b"}},
            {&Composite::moveDown, "c", {"c", "a", "b"}}, {&Composite::moveToBottom, "b", {"b", "c", "a"}},
            {&Composite::moveDown, "b", {"b", "c", "a"}}, // already at the bottom
            {&Composite::moveUp, "a", {"b", "c", "a"}},   // already on top
    };
    for (const Move& m : moves) {
        (page.get()->*m.op)(QString::fromLatin1(m.child));
        EXPECT_EQ(childNames(*page), m.expected) << m.child;
    }

    // replaceChild keeps name, frame and placement.
    const TPmvFrame frame = TPmvFrame::Make(UnitsInch, 1, 2, 3, 4, 0.1);
    // c is now at index 1, between b and a, so the calls below that use 1 and those that use "c"
    // mean the same child.
    page->setChildFrame(QStringLiteral("c"), frame);
    page->setChildPlacement(QStringLiteral("c"), clipFrame(frame));
    auto d = Holder::make();
    page->replaceChild(QStringLiteral("c"), d);
    EXPECT_EQ(page->child(1), d);
    EXPECT_EQ(page->childName(1), QStringLiteral("c"));
    EXPECT_EQ(page->childFrame(1).rotation, 0.1);
    EXPECT_EQ(page->childPlacement(1).kind, 1);

    // Three children take indexes 0 to 2, so 3 is refused; child() throws for an unknown name,
    // while findItem answers null for one.
    EXPECT_EQ(errorOf([&] { page->child(3); }), E_INVALIDARG);
    EXPECT_EQ(errorOf([&] { page->child(QStringLiteral("nobody")); }), E_INVALIDARG);
    EXPECT_EQ(errorOf([&] { page->insertChild(5, QString(), unitFrame(), ClipRecord(), d); }), E_INVALIDARG);
    EXPECT_EQ(page->findItem(QStringLiteral("nobody")), nullptr);
    page->removeChild(d);
    EXPECT_EQ(childNames(*page), (QStringList{"b", "a"}));
    page->removeAll();
    EXPECT_EQ(page->childCount(), 0);
}

// A child's placement is held in parts (its head, and the whole record only
// where the head cannot rebuild it): every kind reads back byte for byte,
// in a copy too, and a copy keeps its placements when the original's change.
TEST(Composite, PlacementsReadBackWholeAndCopiesKeepThem) {
    ClipRecord list;
    list.kind = ClipRecord::kFrameList;
    list.count = 3;
    for (int i = 0; i < 3; ++i)
        list.frames[i] = TPmvFrame::Make(UnitsRelative, 0.2 * (i + 1), 0.5, 0.1, 0.3, 0.25);
    ClipRecord oddTail = clipFrame(TPmvFrame::Make(UnitsInch, 1, 2, 3, 4)); // one frame, a tail a file left
    oddTail.pad = 7;
    oddTail.pad2[3] = 9;
    oddTail.frames[5] = TPmvFrame::Make(UnitsInch, 5, 5, 5, 5);
    // Positions match child indexes: kind 0, one frame, a list of three, and one frame with stray
    // bytes behind it.
    const ClipRecord placements[] = {ClipRecord(), clipFrame(TPmvFrame::Make(UnitsMillimetre, 10, 20, 30, 40, 0.5)),
                                     list, oddTail};
    auto page = Composite::make();
    for (const ClipRecord& placement : placements)
        page->addChild(QString(), QString(), unitFrame(), placement, Holder::make());

    const auto copy = std::dynamic_pointer_cast<Composite>(page->clone());
    ASSERT_TRUE(copy);
    // memcmp covers the padding and the unused frames as well, which a comparison of the fields in
    // use would miss. The page's record i is read before it is overwritten, so it is still the
    // original.
    for (int i = 0; i < page->childCount(); ++i) {
        const ClipRecord want = placements[i];
        const ClipRecord read = page->childPlacement(i), copied = copy->childPlacement(i);
        EXPECT_EQ(std::memcmp(&read, &want, sizeof want), 0) << i;
        EXPECT_EQ(std::memcmp(&copied, &want, sizeof want), 0) << i;
        // Gives child i the next record, the last one wrapping round to the first; the 4 is the
        // length of placements and must change with it.
        page->setChildPlacement(i, placements[(i + 1) % 4]);
        const ClipRecord kept = copy->childPlacement(i);
        EXPECT_EQ(std::memcmp(&kept, &want, sizeof want), 0) << i;
    }
}

TEST(Composite, RefusesEveryWayOfContainingItself) {
    auto page = Composite::make();
    auto inner = Composite::make();
    auto holder = Holder::make();
    auto outerHolder = Holder::make();
    page->addChild(QString(), QStringLiteral("inner"), unitFrame(), ClipRecord(), inner);
    inner->addChild(QString(), QStringLiteral("holder"), unitFrame(), ClipRecord(), holder);
    outerHolder->setImage(holder);

    // The graph is page to inner to holder, with outerHolder also holding holder. Each attempt
    // would close a loop, such as page, inner, holder, page for setImage(page); together they
    // cover children, images, named contents and named values.
    const std::pair<const char*, std::function<void()>> attempts[] = {
            {"add itself", [&] { page->addChild(QString(), QString(), unitFrame(), ClipRecord(), page); }},
            {"insert its parent", [&] { inner->insertChild(0, QString(), unitFrame(), ClipRecord(), page); }},
            {"replace with its parent", [&] { inner->replaceChild(0, page); }},
            {"hold its own composite", [&] { holder->setImage(page); }},
            {"hold itself", [&] { holder->setImage(holder); }},
            {"hold a holder that holds it", [&] { holder->setImage(outerHolder); }},
            {"name itself as content", [&] { inner->defineNamedContent(QStringLiteral("x"), 0, page); }},
            {"refer to itself in a value", [&] { holder->setNamedValue("x", Variant::FromUnknown(page)); }},
    };
    const QByteArray before = saveToStream(page);
    for (const auto& attempt : attempts)
        EXPECT_EQ(errorOf(attempt.second), E_INVALIDARG) << attempt.first;
    EXPECT_EQ(saveToStream(page), before) << "a refused change left a trace";
    EXPECT_NO_THROW(page->clone());
}

TEST(IImage, CloneIsAlwaysANewDeepCopyThatKeepsSharingAndIdentity) {
    SampleDesign d = sampleDesign();
    d.page->setKey(QByteArray(16, 'k'));
    const QByteArray before = saveToStream(d.page);

    auto copy = std::dynamic_pointer_cast<Composite>(d.page->clone());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, d.page);
    EXPECT_EQ(saveToStream(copy), before) << "same content, source ids and key";
    auto photo1 = std::dynamic_pointer_cast<Holder>(copy->child(QStringLiteral("photo1")));
    auto photo2 = std::dynamic_pointer_cast<Holder>(copy->child(QStringLiteral("photo2")));
    // New pointers show a deep copy; the equal images after them show that the placeholder was
    // copied once, not once for each holder.
    EXPECT_NE(photo1, d.photo1);
    EXPECT_NE(photo1->image(), d.placeholder);
    EXPECT_EQ(photo1->image(), photo2->image()) << "the copies still share one placeholder";
    EXPECT_EQ(copy->namedContent(QStringLiteral("default")), photo1->image());

    // Changing the copy leaves the original alone.
    std::dynamic_pointer_cast<Holder>(photo1->image())->setImage(BitmapGraphic::make());
    copy->setChildName(0, QStringLiteral("renamed"));
    EXPECT_EQ(saveToStream(d.page), before);

    // A bitmap kept as a named value is copied too.
    d.photo2->setNamedValue(QStringLiteral("image"), Variant::FromUnknown(dibOf(colourPicture())));
    const auto photo2Copy = d.photo2->clone();
    EXPECT_NE(photo2Copy->namedValue(QStringLiteral("image")).punkVal,
              d.photo2->namedValue(QStringLiteral("image")).punkVal);

    // Leaves too: a text's clone is another text.
    auto text = namesListText();
    auto textCopy = text->clone();
    EXPECT_NE(textCopy, text);
    // A clone keeps the source id, unlike a second make(), so equal ids do not mean the same
    // object.
    EXPECT_EQ(textCopy->sourceId(), text->sourceId());
}

TEST(IImage, NamedValuesKeysAndFlags) {
    auto holder = Holder::make();
    // A name that was not set reads as an empty variant rather than throwing.
    EXPECT_EQ(holder->namedValue(QStringLiteral("fill")).vt, VT_EMPTY);
    holder->setNamedValue(QStringLiteral("poses"), Variant::FromBstr(QStringLiteral("a\tb")));
    holder->setNamedValue(QStringLiteral("fill"), Variant::FromI2(1));
    // Names come back sorted: poses was set first, yet fill leads.
    EXPECT_EQ(holder->namedValueNames(), (QStringList{"fill", "poses"}));
    EXPECT_EQ(holder->namedValue(QStringLiteral("fill")).iVal, 1);
    holder->removeNamedValue(QStringLiteral("fill"));
    EXPECT_EQ(holder->namedValueNames(), QStringList{"poses"});
    EXPECT_EQ(errorOf([&] { holder->setNamedValue("d", Variant::FromDate(1.0)); }), E_INVALIDARG);

    // A content key follows the content, unless one was set.
    auto other = Holder::make();
    other->setNamedValue(QStringLiteral("poses"), Variant::FromBstr(QStringLiteral("a\tb")));
    EXPECT_EQ(holder->key(), other->key()) << "source ids are not part of the content";
    // Flags count as content, so the computed key changes; a key set by hand must be 16 bytes and
    // then wins over the computed one.
    other->setFlag(2);
    EXPECT_NE(holder->key(), other->key());
    holder->setKey(QByteArray(16, 'x'));
    EXPECT_EQ(holder->key(), QByteArray(16, 'x'));
    EXPECT_EQ(errorOf([&] { holder->setKey(QByteArray(3, 'x')); }), E_INVALIDARG);
    EXPECT_NE(Holder::make()->sourceId(), Holder::make()->sourceId());
}

TEST(IImage, ObserversAreHeldWeaklyAndHearOfChangesBelow) {
    SampleDesign d = sampleDesign();
    auto pageObserver = std::make_shared<CountingObserver>();
    auto holderObserver = std::make_shared<CountingObserver>();
    d.page->addObserver(pageObserver);
    d.photo2->addObserver(holderObserver);

    // A change to the shared placeholder reaches both holders and the page.
    d.placeholder->setImage(BitmapGraphic::make());
    // The placeholder reaches the page through both holders and as named content, so the page may
    // hear more than once; photo2 has one path and hears exactly once.
    EXPECT_GE(pageObserver->calls, 1);
    EXPECT_EQ(holderObserver->calls, 1);
    EXPECT_EQ(d.photo1->image(), d.photo2->image());

    std::weak_ptr<CountingObserver> gone = holderObserver;
    holderObserver.reset();
    EXPECT_TRUE(gone.expired()) << "the object must not keep its observer alive";
    // Both changes pass through photo2, whose observer is gone, so the expired entry must be
    // skipped without harm.
    d.photo2->setFlag(1);
    d.placeholder->resetPlacement();

    // A removed child no longer reports to its old parent.
    const int calls = pageObserver->calls;
    // The removal itself is one report; the placement change after it must add none, hence calls +
    // 1.
    d.page->removeChild(d.photo1);
    d.photo1->setPlacement(HolderPlacement());
    EXPECT_EQ(pageObserver->calls, calls + 1);
}

// A copy has no observer when it is made, so it watches its children only
// from its first one: an observer added then still hears changes below.
TEST(IImage, ACopyHearsOfChangesBelowFromItsFirstObserver) {
    SampleDesign d = sampleDesign();
    auto folderPhoto = std::dynamic_pointer_cast<Holder>(d.page->child(QStringLiteral("folder photo")));
    // Done before the observer is added, so originalObserver's count stays at 0 unless the copy
    // reports to it.
    folderPhoto->setImage(Fill::make());
    auto originalObserver = std::make_shared<CountingObserver>();
    d.page->addObserver(originalObserver);
    auto copy = std::dynamic_pointer_cast<Composite>(d.page->clone());
    ASSERT_TRUE(copy);
    auto copyObserver = std::make_shared<CountingObserver>();
    copy->addObserver(copyObserver);

    // Two levels down: the fill the copied holder shows.
    auto held = std::dynamic_pointer_cast<Holder>(copy->child(QStringLiteral("folder photo")))->image();
    std::dynamic_pointer_cast<Fill>(held)->setOpacity(0.5);
    EXPECT_EQ(copyObserver->calls, 1);
    EXPECT_EQ(originalObserver->calls, 0) << "the original's observer heard of the copy";

    // A child added to the observed copy reports too; its removal ends that.
    auto fill = Fill::make();
    copy->addChild(QString(), QString(), unitFrame(), ClipRecord(), fill);
    // Read after addChild, so a report from the add itself does not count towards the one
    // expected.
    int calls = copyObserver->calls;
    fill->setOpacity(0.5);
    EXPECT_EQ(copyObserver->calls, calls + 1);
    copy->removeChild(fill);
    calls = copyObserver->calls;
    fill->setOpacity(0.25);
    EXPECT_EQ(copyObserver->calls, calls);
}

TEST(Holders, KindsAndTheirData) {
    auto area = PageArea::make();
    EXPECT_EQ(area->pageKind(), PageAreaComposite);
    EXPECT_EQ(area->name(), QString());
    EXPECT_EQ(errorOf([&] { area->setPageKind(3); }), E_INVALIDARG);
    // Areas and spacers answer as Holder through query, while a names list does not, so code that
    // looks for holders passes it by.
    EXPECT_TRUE(query<Holder>(area.get()));
    EXPECT_TRUE(query<Holder>(SpacerHolder::make().get()));
    EXPECT_FALSE(query<Holder>(GroupNameList::make().get()));

    auto names = GroupNameList::make();
    // addRow returns the row's index and addName the place within the row, both from 0; after two
    // rows, row 2 is out of range.
    EXPECT_EQ(names->addRow(QStringLiteral("Back")), 0);
    EXPECT_EQ(names->addRow(QStringLiteral("Front")), 1);
    EXPECT_EQ(names->addName(1, QStringLiteral("Ada")), 0);
    EXPECT_EQ(names->addName(1, QStringLiteral("Bo")), 1);
    EXPECT_EQ(errorOf([&] { names->addName(2, QStringLiteral("Cy")); }), E_INVALIDARG);
    names->clearRows();
    EXPECT_TRUE(names->rows().empty());

    HolderPlacement bad;
    bad.fitMode = 4;
    EXPECT_EQ(errorOf([&] { Holder::make()->setPlacement(bad); }), E_INVALIDARG);
}

TEST(Graphics, ReportTheirNaturalSize) {
    auto graphic = BitmapGraphic::make();
    // Without a bitmap there is no natural size in pixels, so the units are relative; with one,
    // the size is its pixel width and height, 7 by 5, and the unequal sides would expose a swap.
    EXPECT_EQ(graphic->size().units, UnitsRelative);
    graphic->setBitmap(dibOf(colourPicture(7, 5)));
    EXPECT_EQ(graphic->size().units, UnitsDevice);
    EXPECT_EQ(graphic->size().width, 7);
    EXPECT_EQ(graphic->size().height, 5);

    auto vector = VectorGraphic::make();
    auto drawing = Metafile::make();
    ASSERT_TRUE(drawing->loadBytes("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\"/>").isOk());
    vector->setMetafile(drawing);
    EXPECT_EQ(vector->size().width, 20);
    EXPECT_EQ(vector->size().height, 10);
}
