#pragma once
// The least work of saving the large design and loading it back, in plain
// code: the design's field values held in plain structs (a composite's
// children, a holder's held image and placement, a text's body, runs and
// layout), written as the same tagged fields of the same object table into
// one buffer of the known size, and read back into as many objects, each
// its own heap allocation, linked by shared pointers as the design is (one
// placeholder shared by every holder). No code of ours runs: the structs
// borrow only the records' memory layouts. The floor reads bytes it wrote
// itself, so it checks only what tells its object kinds apart.
#include "imaging/Geometry.h"
#include "imaging/persistence/Records.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace bench {

struct PlainObject {
    enum class Kind { Composite, Holder, Text };
    explicit PlainObject(Kind k) : kind(k) {}

    Kind kind;
    std::uint32_t index = 0; // in the saved table
    char sourceId[16] = {};
    int sourceIdSize = 0;
    bool hasSize = false;
    pmvImage::MeasuredSize size;
    std::int32_t fillMode = 1;
    std::int32_t flag = 0;
    std::vector<std::pair<QString, std::int16_t>> values; // the design's named values are all I2
};

struct PlainChild {
    QString name;
    pmvImage::TPmvFrame frame;
    std::int32_t clipKind = 0; // the clip record's head: the design clips no child
    std::int32_t clipPad = 0;
    pmvImage::TPmvFrame clipFrame;
    std::shared_ptr<PlainObject> object;
};

struct PlainComposite : PlainObject {
    PlainComposite() : PlainObject(Kind::Composite) {}
    std::vector<PlainChild> children;
    std::vector<std::pair<QString, std::shared_ptr<PlainObject>>> named;
};

struct PlainHolder : PlainObject {
    PlainHolder() : PlainObject(Kind::Holder) {}
    std::shared_ptr<PlainObject> image;
    pmvImage::HolderPlacement placement;
};

struct PlainText : PlainObject {
    PlainText() : PlainObject(Kind::Text) {}
    struct Run {
        std::uint32_t start;
        pmvImage::TextFormat format;
    };
    struct Paragraph {
        std::uint32_t start;
        pmvImage::ParagraphFormat format;
    };
    QString text;
    std::vector<Run> runs;
    std::vector<Paragraph> paragraphs;
    pmvImage::TextFormat insertFormat;
    std::uint8_t fitToFrame = 0;
    pmvImage::SizeReference sizeReference;
    double scale = 1;
    double lineSpacing = 1;
    std::int32_t multipleLayout = 0;
    std::int32_t verticalAlignment = 0;
    std::int32_t wrap = 0;
};

// A design in plain structs: its objects in table order (the root first)
// and the size of its saved bytes.
struct PlainDesign {
    std::vector<std::shared_ptr<PlainObject>> objects;
    int savedSize = 0;
};

// The stand-alone saved form of the design: the root's class id, then the
// object table.
QByteArray savePlainDesign(const PlainDesign& design);
// The design those bytes hold; empty when they hold an object or a field
// the floor does not know.
PlainDesign loadPlainDesign(const QByteArray& bytes);

} // namespace bench
