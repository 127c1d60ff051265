/*
 * Builds small in-memory designs, and the clip and text-format records they need, for tests to
 * save, copy, reload or change. sampleDesign() makes the page, puts one shared placeholder into it
 * as named content and in two holders, then adds the other children in turn, so their indexes
 * follow the order of the addChild calls. Each call makes new objects, so one test can alter its
 * design without touching another's.
 */
#pragma once
// Small designs shared by the design-object tests.
#include "imaging/design/BarcodesFills.h"
#include "imaging/design/Composite.h"
#include "imaging/design/Holders.h"
#include "imaging/design/Text.h"

#include <cstring>

namespace fixtures {

using namespace pmvImage;

// Kind 1 is the single-frame form and keeps its frame in `frame`; the two-part clip in
// sampleDesign uses kind 2 with `count` and `frames` instead.
inline ClipRecord clipFrame(const TPmvFrame& frame) {
    ClipRecord c;
    c.kind = 1;
    c.frame = frame;
    return c;
}

// The mask tells which fields count: a size of 0 or less leaves MaskSize out, so the default
// argument gives a format that sets the face alone.
inline TextFormat faceFormat(const char16_t* face, double size = 0) {
    TextFormat f;
    f.mask = TextFormat::MaskFace;
    // Copies two bytes for each char16_t unit, without the terminator, so the end of the name
    // depends on f.face being zeroed beforehand, and the name has to be shorter than that array.
    std::memcpy(f.face, face, std::char_traits<char16_t>::length(face) * 2);
    if (size > 0) {
        f.mask |= TextFormat::MaskSize;
        f.size = size;
    }
    return f;
}

// The default text object of a names list: Times New Roman at "height 256"
// (which, byte for byte, is the mask of a face-only TextFormat).
inline std::shared_ptr<Text> namesListText(const QString& text = QStringLiteral("[@name|, ]")) {
    auto t = Text::make();
    t->insertFormat(faceFormat(u"Times New Roman"));
    t->setText(text);
    return t;
}

struct SampleDesign {
    std::shared_ptr<Composite> page;
    std::shared_ptr<Holder> placeholder;
    std::shared_ptr<Holder> photo1;
    std::shared_ptr<Holder> photo2;
};

// An 8 x 10 inch page: two holders showing one placeholder (also the
// named content "default"), a data-bound holder, a text, a nested
// composite with a fill and a barcode, a page area and a names list.
inline SampleDesign sampleDesign() {
    SampleDesign d;
    d.page = Composite::make();
    MeasuredSize size;
    size.units = UnitsInch;
    size.width = 8;
    size.height = 10;
    d.page->setSize(size);
    d.page->setNamedValue(QStringLiteral("version"), Variant::FromI4(3));

    d.placeholder = Holder::make();
    // The same pointer goes into the named contents and both holders, giving one object with three
    // users; separate Holder::make() calls would leave the sharing tests nothing to check.
    d.page->defineNamedContent(QStringLiteral("default"), 0, d.placeholder);

    d.photo1 = Holder::make();
    d.photo1->setImage(d.placeholder);
    d.photo1->setNamedValue(QStringLiteral("fill"), Variant::FromI2(1));
    HolderPlacement p;
    p.fitMode = FillFill;
    p.offset.units = UnitsRelative;
    p.offset.x = 0.1;
    p.size.units = UnitsRelative;
    p.size.x = p.size.y = 1.2;
    d.photo1->setPlacement(p);
    auto sepia = SepiaFilter::make();
    sepia->setProperty(SepiaHue, 30);
    sepia->setProperty(SepiaDensity, 0.5);
    d.photo1->setFilter(sepia);
    d.page->addChild(QString(), QStringLiteral("photo1"), TPmvFrame::Make(UnitsRelative, 0.3, 0.3, 0.4, 0.4),
                     clipFrame(TPmvFrame::Make(UnitsRelative, 0.3, 0.3, 0.3, 0.3)), d.photo1);

    d.photo2 = Holder::make();
    d.photo2->setImage(d.placeholder);
    auto shadow = DropShadowEffect::make();
    shadow->setProperty(DropShadowOpacity, 0.5);
    shadow->setProperty(DropShadowAngle, -0.125);
    d.photo2->add(shadow);
    // Here the name goes in as the key and the name argument stays empty, the reverse of photo1; a
    // lookup by "photo2" works all the same.
    d.page->addChild(QStringLiteral("photo2"), QString(), TPmvFrame::Make(UnitsInch, 6, 3, 2, 3, 0.25), ClipRecord(),
                     d.photo2);

    auto labeled = LabeledHolder::make();
    labeled->setLabel(QStringLiteral("@folder"));
    d.page->addChild(QString(), QStringLiteral("folder photo"), TPmvFrame::Make(UnitsRelative, 0.5, 0.8, 0.2, 0.2),
                     ClipRecord(), labeled);

    auto title = namesListText(QStringLiteral("Class of 2027"));
    d.page->addChild(QString(), QStringLiteral("title"), TPmvFrame::Make(UnitsRelative, 0.5, 0.05, 0.9, 0.08),
                     ClipRecord(), title);

    auto inner = Composite::make();
    auto fill = Fill::make();
    fill->setType(FillFountain);
    fill->setColours(0x0000FF, 0xFF0000);
    inner->addChild(QString(), QStringLiteral("fill"), TPmvFrame::Make(UnitsRelative, 0.5, 0.5, 1, 1), ClipRecord(),
                    fill);
    auto barcode = Barcode::make();
    barcode->setText(QStringLiteral("12345"));
    inner->addChild(QString(), QStringLiteral("code"), TPmvFrame::Make(UnitsRelative, 0.5, 0.9, 0.8, 0.1), ClipRecord(),
                    barcode);
    // The two parts are 0.5 wide with x values 0.5 apart, so they lie side by side without
    // overlap.
    ClipRecord two;
    two.kind = 2;
    two.count = 2;
    two.frames[0] = TPmvFrame::Make(UnitsRelative, 0.25, 0.5, 0.5, 1);
    two.frames[1] = TPmvFrame::Make(UnitsRelative, 0.75, 0.5, 0.5, 1);
    d.page->addChild(QString(), QStringLiteral("inner"), TPmvFrame::Make(UnitsRelative, 0.5, 0.6, 0.5, 0.2), two,
                     inner);

    auto area = PageArea::make();
    area->setPageKind(PageAreaGroup);
    area->setName(QStringLiteral("group"));
    d.page->addChild(QString(), QStringLiteral("area"), TPmvFrame::Make(UnitsRelative, 0.5, 0.9, 1, 0.1), ClipRecord(),
                     area);

    auto names = GroupNameList::make();
    // addRow returns the new row's index, here 0, which addName needs to know where the name
    // belongs.
    names->addName(names->addRow(QStringLiteral("Front row")), QStringLiteral("Ada"));
    d.page->addChild(QString(), QStringLiteral("names"), TPmvFrame::Make(UnitsRelative, 0.5, 0.95, 1, 0.05),
                     ClipRecord(), names);
    return d;
}

} // namespace fixtures
