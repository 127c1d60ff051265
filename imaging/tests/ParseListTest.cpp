/*
 * Checks how a tree of composites is flattened into a parse list: which items appear and in what
 * order, how child frames and clips reach device space, and where parsing stops. The direct parse
 * tests share one mapping of a 100 by 50 unit page onto 200 by 100 pixels, so expected device
 * values are page values doubled. Items are read back by index, and an index depends on the flags
 * and on the order in which children were added. The remaining tests cover the helpers that render
 * a page or list its areas.
 */
#include "DesignFixtures.h"
#include "Fixtures.h"
#include "imaging/persistence/ParseList.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace pmvImage;
using namespace fixtures;

namespace {

// The frame is given by its centre and size: centred on (50, 25) and 100 by 50 units large, the
// page covers 0 to 100 across and 0 to 50 down.
const TPmvFrame kParsedPage = TPmvFrame::Make(UnitsAbstract, 50, 25, 100, 50);
const Rect kDevice{0, 0, 200, 100}; // 2 pixels per unit

FrameMapping pageMapping() {
    FrameMapping m;
    m.SetFrames(kParsedPage, FrameFromRect(kDevice, 0));
    return m;
}

ClipRecord wholePage() {
    return clipFrame(kParsedPage);
}

// page: a (holding x), b (holding c, d), e.
struct Tree {
    std::shared_ptr<Composite> page = Composite::make();
    std::shared_ptr<Holder> a = Holder::make();
    std::shared_ptr<Holder> x = Holder::make();
    std::shared_ptr<Composite> b = Composite::make();
    std::shared_ptr<Fill> c = Fill::make();
    std::shared_ptr<Fill> d = Fill::make();
    std::shared_ptr<Barcode> e = Barcode::make();
    Tree() {
        a->setImage(x);
        const TPmvFrame whole = TPmvFrame::Make(UnitsRelative, 0.5, 0.5, 1, 1);
        page->addChild(QString(), "a", whole, ClipRecord(), a);
        // b is the one child with an absolute frame: 40 by 20 units about the page centre, so x
        // runs from 30 to 70 and y from 15 to 35.
        page->addChild(QString(), "b", TPmvFrame::Make(UnitsAbstract, 50, 25, 40, 20), ClipRecord(), b);
        b->addChild(QString(), "c", whole, ClipRecord(), c);
        b->addChild(QString(), "d", whole, ClipRecord(), d);
        page->addChild(QString(), "e", whole, ClipRecord(), e);
    }
    QString nameOf(const IImage* o) const {
        const std::pair<const IImage*, const char*> names[] = {{page.get(), "page"}, {a.get(), "a"}, {x.get(), "x"},
                                                               {b.get(), "b"},       {c.get(), "c"}, {d.get(), "d"},
                                                               {e.get(), "e"}};
        for (const auto& n : names)
            if (n.first == o)
                return QString::fromLatin1(n.second);
        return QStringLiteral("?");
    }
    // "name<parent" for each item.
    QStringList listed(int flags) const {
        ParseList list;
        parse(page, list, 0, pageMapping(), kParsedPage, wholePage(), flags);
        QStringList out;
        for (int i = 0; i < list.count(); ++i) {
            const auto item = list.item(i);
            // A parent is set even when the flags keep the page itself off the list, which is why
            // flags 0 still names page as the parent of a.
            out << nameOf(item->object().get()) +
                            (item->parent() ? QLatin1Char('<') + nameOf(item->parent()->object().get()) : QString());
        }
        return out;
    }
};

// Digest of what a render of the view would show: each leaf that reaches
// into the view, by key, device frame (44 bytes, without the pad), device
// clip and placement.
QByteArray viewDigest(const ParseList& list, const Rect& view) {
    QCryptographicHash md5(QCryptographicHash::Md5);
    const TPmvFrame viewFrame = FrameFromRect(view, 0);
    // The four bytes after the units are alignment padding with no defined value; hashing them
    // could give two equal frames different digests. Bytes 0 to 3 and 8 onwards are kept.
    auto frameBytes = [](const TPmvFrame& f) {
        QByteArray b(reinterpret_cast<const char*>(&f), sizeof f);
        return b.left(4) + b.mid(8);
    };
    for (int i = 0; i < list.count(); ++i) {
        const auto item = list.item(i);
        if (query<Composite>(item->object().get()))
            continue;
        const TPmvFrame overlap = IntersectFrames(viewFrame, item->deviceFrame());
        if (overlap.width <= 0 || overlap.height <= 0)
            continue;
        md5.addData(item->object()->key());
        md5.addData(frameBytes(item->deviceFrame()));
        md5.addData(frameBytes(item->deviceClip()));
        md5.addData(reinterpret_cast<const char*>(&item->placement()), int(ClipRecord::kWrittenSize));
    }
    return md5.result();
}

} // namespace

TEST(ParseList, OrderParentsAndHeldImages) {
    Tree t;
    // x is in none of the expected lists: the image held by a holder is not an item of its own,
    // even with ParseNested, which opens b here but not a.
    struct Case {
        int flags;
        QStringList expected;
    };
    const Case cases[] = {
            {0, {"a<page", "b<page", "e<page"}},
            {ParseNested, {"a<page", "b<page", "c<b", "d<b", "e<page"}},
            {ParsePageItemFirst | ParseNested, {"page", "a<page", "b<page", "c<b", "d<b", "e<page"}},
            {ParsePageItemFirst | ParseChildClips, {"page", "a<page", "b<page", "e<page"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.listed(c.flags), c.expected) << c.flags;

    ParseList list;
    parse(t.page, list, 0, pageMapping(), kParsedPage, wholePage(), ParsePageItemFirst | ParseNested);
    EXPECT_EQ(list.item(1)->parent(), list.item(0)) << "children point at the listed page item";
    EXPECT_EQ(list.item(3)->childIndex(), 0);
    EXPECT_EQ(list.item(4)->childIndex(), 1);
    EXPECT_THROW(list.item(6), Error);
}

TEST(ParseList, DeviceFramesFollowATurnedParent) {
    // A child at (0.25, 0.5) of b, b turned about its centre (50, 25).
    struct Case {
        double turns;
        double x, y; // device centre
    };
    // Unturned, c lies (0.25 - 0.5) * 40 = -10 units from b's centre, at page (40, 25) and device
    // (80, 50). A quarter turn carries the offset (-10, 0) to (0, 10), which gives page (50, 35)
    // and device (100, 70).
    const Case cases[] = {
            {0, 80, 50}, {0.25, 100, 70}, {0.5, 120, 50}, {0.75, 100, 30}, {0.1, 83.81966, 61.7557},
    };
    for (const Case& c : cases) {
        Tree t;
        t.page->setChildFrame("b", TPmvFrame::Make(UnitsAbstract, 50, 25, 40, 20, c.turns));
        t.b->setChildFrame("c", TPmvFrame::Make(UnitsRelative, 0.25, 0.5, 0.5, 0.5));
        ParseList list;
        parse(t.page, list, 0, pageMapping(), kParsedPage, wholePage(), ParseNested);
        // Without the page item the list runs a, b, c, so c is item 2; the next line guards that
        // index.
        const auto item = list.item(2);
        ASSERT_EQ(item->object(), t.c);
        // frame() is in page units and deviceFrame() in pixels, hence the division by the scale of
        // 2. The tolerance covers the rounded figures of the 0.1 turn case.
        EXPECT_NEAR(item->frame().cx, c.x / 2, 1e-5) << c.turns;
        EXPECT_NEAR(item->deviceFrame().cx, c.x, 1e-5) << c.turns;
        EXPECT_NEAR(item->deviceFrame().cy, c.y, 1e-5) << c.turns;
        EXPECT_DOUBLE_EQ(item->deviceFrame().width, 40) << c.turns;
        EXPECT_DOUBLE_EQ(item->deviceFrame().height, 20) << c.turns;
        EXPECT_DOUBLE_EQ(item->deviceFrame().rotation, c.turns);
        EXPECT_EQ(item->deviceFrame().units, UnitsDevice);
    }
}

TEST(ParseList, DeviceClipsIntersectTheChildsClipWithFlag8) {
    Tree t;
    // e is clipped to its left half, in the page's space.
    t.page->setChildPlacement("e", clipFrame(TPmvFrame::Make(UnitsAbstract, 25, 25, 50, 50)));
    ParseList without, with;
    // The view covers page x 10 to 90, which is 20 to 180 in pixels and so 160 wide.
    const ClipRecord view = clipFrame(TPmvFrame::Make(UnitsAbstract, 50, 25, 80, 50));
    parse(t.page, without, 0, pageMapping(), kParsedPage, view, 0);
    parse(t.page, with, 0, pageMapping(), kParsedPage, view, ParseChildClips);
    const TPmvFrame inherited = without.item(2)->deviceClip();
    EXPECT_DOUBLE_EQ(inherited.width, 160);
    // e's clip covers page x 0 to 50, pixels 0 to 100. Cut with the view's 20 to 180 it leaves 20
    // to 100: 80 wide about 60.
    const TPmvFrame own = with.item(2)->deviceClip();
    EXPECT_DOUBLE_EQ(own.cx, 60); // from x 20 (the view) to 100 (the clip)
    EXPECT_DOUBLE_EQ(own.width, 80);
    EXPECT_EQ(with.item(2)->placement().kind, 1);
}

TEST(ParseList, ADigestOfTheViewIgnoresMovesOutsideIt) {
    Tree t;
    // Ten units wide about 300, e covers pixels 590 to 610, far to the right of the 200 pixel
    // view.
    t.page->setChildFrame("e", TPmvFrame::Make(UnitsAbstract, 300, 25, 10, 10));
    // t is captured by reference and the list is built anew on each call, so a digest reflects the
    // tree at that moment.
    auto digestNow = [&] { return viewDigest(*CreateParseList(t.page, kDevice), kDevice); };
    // CreateParseList gets no page frame, only the device rectangle, so the page size has to be
    // set on the composite before the first digest.
    t.page->setSize(MeasuredSize{UnitsAbstract, 0, 100, 50, 0});
    const QByteArray before = digestNow();
    t.page->setChildFrame("e", TPmvFrame::Make(UnitsAbstract, 400, 25, 10, 10));
    EXPECT_EQ(digestNow(), before) << "a move outside the view changes nothing";
    t.page->setChildFrame("e", TPmvFrame::Make(UnitsAbstract, 60, 25, 10, 10));
    EXPECT_NE(digestNow(), before) << "moving into the view does";
    const QByteArray inside = digestNow();
    // d sits inside b, so this also shows that CreateParseList lists nested leaves.
    t.d->setColours(1, 2);
    EXPECT_NE(digestNow(), inside) << "so does a change of content";
}

TEST(ParseList, HelpersOfThePageRenderers) {
    EXPECT_THROW(CreateParseList(nullptr, kDevice), Error);

    // The sample page is in inches; its children keep the root units.
    SampleDesign d = sampleDesign();
    const auto list = CreateParseList(d.page, Rect{0, 0, 1, 1});
    EXPECT_EQ(list->count(), d.page->childCount() + 2); // with the nested fill and barcode
    EXPECT_EQ(list->item(0)->frame().units, UnitsInch);

    // A writable copy stands in the holder's place and keeps its key.
    const auto item = list->item(0);
    const QByteArray key = item->object()->key();
    const auto copy = AddToRenderGroup(d.page, *item, true);
    EXPECT_NE(copy, item->object());
    EXPECT_EQ(d.page->child(0), copy);
    EXPECT_EQ(copy->key(), key);
    EXPECT_EQ(d.page->childName(0), QStringLiteral("photo1"));
    EXPECT_EQ(d.photo1->image(), d.placeholder) << "the original is untouched";
    // An empty composite does not contain the item's object, so there is no place to put a copy.
    EXPECT_THROW(AddToRenderGroup(Composite::make(), *item, false), Error);

    // The same two sizes serve both orientations: with 600 and 400 the longer side of the picture
    // gets 600. A 5 by 7 bitmap therefore targets 400 by 600, a 7 by 5 one a width of 600.
    BitmapImageParameters p;
    p.fit = true;
    p.size1 = 600;
    p.size2 = 400;
    p.scale = 1.5;
    const auto portrait = std::dynamic_pointer_cast<BitmapGraphic>(
            CreateImageFromBitmap(dibOf(colourPicture(5, 7)), nullptr, dibOf(greyPicture()), p));
    ASSERT_TRUE(portrait);
    EXPECT_EQ(portrait->targetWidth(), 400);
    EXPECT_EQ(portrait->targetHeight(), 600);
    EXPECT_TRUE(portrait->resampleToTarget());
    EXPECT_EQ(portrait->scale(), 1.5);
    EXPECT_TRUE(portrait->background());
    const auto landscape = std::dynamic_pointer_cast<BitmapGraphic>(
            CreateImageFromBitmap(dibOf(colourPicture(7, 5)), nullptr, nullptr, p));
    EXPECT_EQ(landscape->targetWidth(), 600);
}

TEST(ParseList, SharedNestingCannotExplodeTheList) {
    // Each level shows the next one twice: 2^24 items if nothing stopped it.
    // The list stops at 100,000 items.
    auto level = Composite::make();
    level->addChild(QString(), "leaf", TPmvFrame::Make(UnitsRelative, 0.5, 0.5, 1, 1), ClipRecord(), Fill::make());
    for (int depth = 0; depth < 24; ++depth) {
        auto up = Composite::make();
        // Both names share one pointer, so only 25 composites exist in memory; the doubling
        // happens while parsing.
        for (const char* name : {"left", "right"})
            up->addChild(QString(), name, TPmvFrame::Make(UnitsRelative, 0.5, 0.5, 0.5, 1), ClipRecord(), level);
        level = up;
    }
    ParseList list;
    try {
        parse(level, list, 0, pageMapping(), kParsedPage, wholePage(), ParseNested);
        FAIL() << "listed " << list.count() << " items";
    } catch (const Error& e) {
        EXPECT_EQ(e.hr(), E_OUTOFMEMORY);
    }
}

TEST(ParseList, ListPageItemsNamesThePageAreasOfALayoutInParseOrder) {
    // A null layout gives an empty list here, whereas CreateParseList throws on null.
    EXPECT_TRUE(ListPageItems(nullptr).empty());
    Tree plain;
    EXPECT_TRUE(ListPageItems(plain.page).empty());

    // A composite area on the page and a group area one level down.
    auto layout = Composite::make();
    MeasuredSize size;
    size.units = UnitsInch;
    size.width = 8;
    size.height = 10;
    layout->setSize(size);
    auto composite = PageArea::make();
    composite->setPageKind(PageAreaComposite);
    composite->setName(QStringLiteral("class"));
    composite->setNamedValue(QStringLiteral("fill"), Variant::FromI2(1));
    HolderPlacement placement;
    placement.fitMode = FillFill;
    composite->setPlacement(placement);
    layout->addChild(QString(), QStringLiteral("class"), TPmvFrame::Make(UnitsInch, 4, 3, 7, 5), ClipRecord(),
                     composite);
    auto group = Composite::make();
    auto groupArea = PageArea::make();
    groupArea->setPageKind(PageAreaGroup);
    groupArea->setName(QStringLiteral("team"));
    // The area has no child name, and its group is added as lower; the expected record name team
    // comes from setName alone.
    group->addChild(QString(), QString(), TPmvFrame::Make(UnitsRelative, 0.5, 0.5, 1, 0.5), ClipRecord(), groupArea);
    layout->addChild(QString(), QStringLiteral("lower"), TPmvFrame::Make(UnitsInch, 4, 8, 6, 2), ClipRecord(), group);

    const std::vector<PageItemRecord> items = ListPageItems(layout);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, PageAreaComposite);
    EXPECT_EQ(items[0].name, QStringLiteral("class"));
    ASSERT_EQ(items[0].properties.size(), 1);
    EXPECT_EQ(items[0].properties.value(QStringLiteral("fill")).iVal, 1);
    EXPECT_EQ(items[0].placement.fitMode, FillFill);
    EXPECT_DOUBLE_EQ(items[0].frame.cx, 4);
    EXPECT_DOUBLE_EQ(items[0].frame.width, 7);
    EXPECT_EQ(items[1].kind, PageAreaGroup);
    EXPECT_EQ(items[1].name, QStringLiteral("team"));
    EXPECT_TRUE(items[1].properties.isEmpty());
    // The nested area's frame is in the layout's units.
    EXPECT_EQ(items[1].frame.units, UnitsInch);
    // The area is half as high as its group and centred in it: 6 by 2 inches about (4, 8) gives 6
    // by 1 about the same point.
    EXPECT_DOUBLE_EQ(items[1].frame.cx, 4);
    EXPECT_DOUBLE_EQ(items[1].frame.cy, 8);
    EXPECT_DOUBLE_EQ(items[1].frame.width, 6);
    EXPECT_DOUBLE_EQ(items[1].frame.height, 1);
}
