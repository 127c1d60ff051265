#pragma once
// How large a digital component's picture is made, from its product and its
// order line ("SELECT Products.Type,Products.Specialize,DigitalDpi,..."):
//
// - an image product (type 4) whose Specialize text is <size>W:H</size>
//   fits the page into a box of W x H pixels (the box rule); an empty size
//   (or 0:0) takes the size of the page's first held picture (the image rule);
// - any other product renders the page at the component's DigitalDPI (the
//   resolution rule).
//
// A size that is not two numbers, a negative one, a missing component row
// or a resolution of 0 would make an empty picture: PlanComponentBitmap
// fails naming the component and what it found.
#include "imaging/Geometry.h"

#include <QSize>
#include <QString>

#include <functional>

namespace sql {
class Server;
}

struct ComponentOutputRow {
    bool found = false;
    int productType = 0; // 0 when the product is unknown
    QString specialize;
    int digitalDpi = 0;
};

struct ComponentOutput {
    int width = -1;
    int height = -1;
    int resolution = 0;
    QString sizeText; // the size element's text, for the failure's message
};

enum class ComponentRule { Resolution, Box, Image };

// The bitmap to render into: its pixels, its resolution (0 for the box and
// image rules) and the page area it shows, in inches.
struct ComponentBitmapPlan {
    int width = 0;
    int height = 0;
    int resolution = 0;
    pmvImage::MeasuredSize frame;
};

ComponentOutputRow ReadComponentOutputRow(sql::Server& connection, quint32 componentId);
ComponentOutput DecideComponentOutput(const ComponentOutputRow& row);
ComponentRule RuleOf(const ComponentOutput& output);

// pageSize: the page's size in any units. imageSize is asked only under the
// image rule (it throws when the page holds no picture). Throws CMyException
// E_FAIL for an output that gives no picture.
ComponentBitmapPlan PlanComponentBitmap(quint32 componentId, const ComponentOutput& output,
                                        const pmvImage::MeasuredSize& pageSize,
                                        const std::function<QSize()>& imageSize);
