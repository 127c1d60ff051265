#pragma once
// The canvas's rulers, dot grid and snapping, from the image's size and
// units, the display's resolution and the designer settings. Pure
// arithmetic on window pixels (right and bottom exclusive). Only images in
// abstract units (1), inches (3) or millimetres (4) get ticks, a grid and
// snapping.
#include "designer/DesignerSettings.h"
#include "imaging/Geometry.h"

#include <QLine>
#include <QPoint>
#include <QStringList>

#include <vector>

enum RulerScale : int { ScaleInch = 0, ScaleCentimetre = 1 };

struct Tick {
    int offset = 0; // pixels from the image's edge
    int height = 0; // percent of the ruler's depth; 100 is a major tick
};

// The ticks of one ruler of length `length` pixels with `pixelsPerUnit`
// pixels to an inch or a centimetre at resolution `dpi`; `labelStep` is the
// number of units each major tick stands for (0 without ticks).
struct TickScale {
    std::vector<Tick> ticks;
    int labelStep = 0;
};
TickScale ComputeTickScale(RulerScale scale, int dpi, float pixelsPerUnit, int length);

// A ruler's drawing: ticks as lines (end exclusive) and its labels.
struct RulerDrawing {
    std::vector<QLine> ticks;
    std::vector<QPoint> labelPoints;
    QStringList labels;
};

struct RulerInput {
    pmvImage::MeasuredSize imageSize;
    pmvImage::Rect image;
    pmvImage::Rect horizontalRuler;
    pmvImage::Rect verticalRuler;
    int dpiX = 96;
    int dpiY = 96;
    bool metric = false;
    int internalLeading = 0; // of the ruler font
};
void ComputeRulers(const RulerInput& in, RulerDrawing& horizontal, RulerDrawing& vertical);

// One axis of the grid.
struct GridAxis {
    float majorPixels = 0;
    float minorPixels = 0;
    double majorUnits = 0;
    double minorUnits = 0;
    unsigned subdivisions = 0; // at least 1 in a usable grid
};

struct GridRecord {
    GridAxis across;
    GridAxis down;
    int units = 0; // 1, 3 or 4; 0 without a grid
    // A grid whose major step is below a pixel on either axis is none.
    bool IsUsable() const { return across.majorPixels >= 1 && down.majorPixels >= 1; }
};

// The step rule: spacing a units with n subdivisions at p pixels per unit,
// doubled while a cell is smaller than half an inch (or half a centimetre)
// at resolution dpi; subdivisions dropped below 4 pixels each. A count
// below 1 counts as 1; a spacing that is not finite gives no grid.
GridAxis ComputeGridStep(double spacing, int subdivisions, RulerScale rule, int dpi, double pixelsPerUnit);

struct GridInput {
    pmvImage::MeasuredSize imageSize;
    pmvImage::Rect image;
    int dpiX = 96;
    int dpiY = 96;
    bool metric = false;
};
// The grid of the image, cleared when it is not usable.
GridRecord ComputeGrid(const GridInput& in, const DesignerSettings& settings);

// Where the grid's dots go: major crossings, and minor crossings (each drawn
// as the pixels (x - 1, y - 1) and (x, y)).
struct GridPoints {
    std::vector<QPoint> majors;
    std::vector<QPoint> minors;
};
GridPoints ComputeGridPoints(const GridRecord& grid, const pmvImage::Rect& image);
// The eight pixels of a major dot.
void MajorDotPixels(const QPoint& p, QPoint out[8]);

// A window point in the image's units; zero for an image rectangle or size
// without extent.
pmvImage::MeasuredPoint WindowToImage(const QPoint& point, const pmvImage::MeasuredSize& imageSize,
                                      const pmvImage::Rect& image);

// The point snapped to the grid: the window point is replaced by the
// snapped one and the point in the grid's units returned. Without snapping
// (or without a usable grid) the plain conversion, the point unchanged.
pmvImage::MeasuredPoint SnapPoint(QPoint& point, bool snap, const GridRecord& grid,
                                  const pmvImage::MeasuredSize& imageSize, const pmvImage::Rect& image);
