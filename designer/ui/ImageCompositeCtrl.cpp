/*
 * Draws one design image on a canvas with optional rulers, grid and cut marks, and keeps the
 * selection on it. RecalcLayout places the image in the widget, and the parse list, built from
 * that placement, gives each shown object its device frame for painting and selecting. Changes
 * arrive through an observer at OnImageChanged, which repaints only the damaged part after the
 * canvas's own edit and rebuilds the list otherwise. During a drag the rendered page is kept, as
 * layers or as one picture, so that a repaint need not render everything.
 */
#include "designer/ui/ImageCompositeCtrl.h"

#include "base/options/Options.h"
#include "designer/DesignerSettings.h"
#include "imaging/design/Composite.h"
#include "imaging/design/Holders.h"
#include "imaging/drawing/RenderTarget.h"
#include "imaging/drawing/Renderer.h"
#include "platform/ComError.h"
#include "render/RenderDevices.h"
#include "render/colour/SourceSpaces.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionFrame>

// The canvas's cursor lives in the library's resources, which a static
// library must register itself.
static void InitDesignerResources() {
    // Q_INIT_RESOURCE may not be used inside a namespace, so this function stands outside the
    // unnamed one below.
    Q_INIT_RESOURCE(designer);
}

using pmvImage::MeasuredSize;
using pmvImage::Rect;
using pmvImage::TPmvFrame;

namespace {

const QColor kBackground(194, 194, 194);
const QColor kPageBorder(128, 128, 128);

// The right and bottom of a Rect lie just past its last pixel, while QRect counts that pixel in.
// Passing a width and height avoids the difference: left 10 and right 15 give a width of 5 and a
// QRect::right() of 14.
QRect ToQRect(const Rect& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The size held while there is no image. It is a placeholder, so hasImage() tests the image
// pointer too.
MeasuredSize DefaultSize() {
    MeasuredSize s;
    s.units = pmvImage::UnitsRelative;
    s.width = 1;
    s.height = 1;
    return s;
}

} // namespace

// Passes the image's change notices on to the canvas. It is an object of its own with shared
// ownership, so an image that still holds it after the canvas has gone finds a null owner and the
// notice ends here.
class CImageCompositeCtrl::Sink : public pmvImage::ImageObserver {
public:
    explicit Sink(CImageCompositeCtrl* owner) : m_owner(owner) {}
    void changed(pmvImage::IImage&) override {
        if (m_owner)
            m_owner->OnImageChanged();
    }
    CImageCompositeCtrl* m_owner;
};

// The cursor's resource must be registered before the pixmap is loaded from it, or the pixmap
// would be null.
CImageCompositeCtrl::CImageCompositeCtrl(CImageCompositeCtrlUser* user, QWidget* parent, bool clientEdge)
    : QWidget(parent), m_user(user), m_size(DefaultSize()), m_sink(std::make_shared<Sink>(this)),
      m_clientEdge(clientEdge) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_rulerFont = QApplication::font();
    // A tenth of an inch in whole pixels: 96 dpi gives 9. The lower bound of 1 is there because Qt
    // accepts only sizes above zero.
    m_rulerFont.setPixelSize(std::max(1, logicalDpiY() / 10));
    InitDesignerResources();
    m_insertCursor = QCursor(QPixmap(QStringLiteral(":/designer/cursor204.png")), 0, 0);
    m_cutMarks.Reset(GetOptions().UseMetricUnits);
}

// The owner is cleared first, so a notice during or after detaching cannot reach a half-destroyed
// canvas.
CImageCompositeCtrl::~CImageCompositeCtrl() {
    m_sink->m_owner = nullptr;
    detachImage();
}

// True only when there is something to draw: an image, a drawable size and room for it in the
// layout. A very small widget can therefore report no image while m_image is set.
bool CImageCompositeCtrl::hasImage() const {
    return m_image && IsDrawableSize(m_size) && !IsEmptyRect(m_layout.image);
}

void CImageCompositeCtrl::detachImage() {
    if (m_image)
        m_image->removeObserver(m_sink.get());
    m_image.reset();
    m_size = DefaultSize();
}

// Replaces the shown image; a null pointer empties the canvas, and the same image again changes
// nothing. The cut marks are reset too, so an owner must call SetCutMarks after this, not before.
void CImageCompositeCtrl::SetImage(std::shared_ptr<pmvImage::IImage> image) {
    if (image == m_image)
        return;
    // The old frame's area has to be invalidated while m_dragFrame still knows its extent.
    invalidateFrame();
    m_selection.clear();
    m_frames.Clear();
    m_dragFrame.Reset();
    detachImage();
    m_items.clear();
    if (image) {
        m_size = image->size();
        image->addObserver(m_sink);
        m_image = std::move(image);
    }
    m_cutMarks.Reset(GetOptions().UseMetricUnits);
    // The layout comes before the parse list, which takes its device frames from m_layout.image.
    RecalcLayout(true);
    if (m_image) {
        m_items = BuildCanvasParseList(m_image, m_layout.image);
        m_selection = RematchSelection(m_selection, m_items);
    }
}

// Computes everything that follows from the widget's size, the image's size and the settings:
// layout, rulers, grid and cut mark lines. It leaves the parse items with their old device frames,
// so callers rebuild the list afterwards.
void CImageCompositeCtrl::RecalcLayout(bool invalidateAll) {
    // A kept drag page was rendered for the old image rectangle and cannot be used with a new one.
    dropDragPage();
    if (invalidateAll)
        update();
    const DesignerSettings& settings = TheDesignerSettings();
    CanvasLayoutInput in;
    in.client = Rect{0, 0, width(), height()};
    in.dpiX = logicalDpiX();
    in.dpiY = logicalDpiY();
    in.showRulers = settings.ShowRulers;
    in.edge = m_clientEdge ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : -1;
    in.imageSize = m_image ? &m_size : nullptr;
    m_layout = ComputeCanvasLayout(in);
    m_rulersShown = m_layout.rulersShown;

    RulerInput rulers;
    rulers.imageSize = m_size;
    rulers.image = m_layout.image;
    rulers.horizontalRuler = m_layout.horizontalRuler;
    rulers.verticalRuler = m_layout.verticalRuler;
    rulers.dpiX = in.dpiX;
    rulers.dpiY = in.dpiY;
    rulers.metric = GetOptions().UseMetricUnits;
    const QFontMetrics metrics(m_rulerFont);
    // The part of the font's height beyond its pixel size, never below zero: a height of 11 at
    // size 9 gives 2.
    rulers.internalLeading = std::max(0, metrics.height() - m_rulerFont.pixelSize());
    m_horizontalRuler = RulerDrawing();
    m_verticalRuler = RulerDrawing();
    if (m_rulersShown && hasImage())
        ComputeRulers(rulers, m_horizontalRuler, m_verticalRuler);
    rebuildGrid();
    rebuildCutMarkLines();
}

// The grid is computed when it is either shown or snapped to, so snapping works with the dots
// hidden. Both flags also need a usable grid, and without an image the empty record turns them
// off.
void CImageCompositeCtrl::rebuildGrid() {
    const DesignerSettings& settings = TheDesignerSettings();
    m_grid = GridRecord();
    if ((settings.ShowGrid || settings.SnapToGrid) && hasImage()) {
        GridInput in;
        in.imageSize = m_size;
        in.image = m_layout.image;
        in.dpiX = logicalDpiX();
        in.dpiY = logicalDpiY();
        in.metric = GetOptions().UseMetricUnits;
        m_grid = ComputeGrid(in, settings);
    }
    const bool usable = m_grid.IsUsable();
    m_gridShown = settings.ShowGrid && usable;
    m_snap = settings.SnapToGrid && usable;
    m_gridPoints = m_gridShown ? ComputeGridPoints(m_grid, m_layout.image) : GridPoints();
}

void CImageCompositeCtrl::rebuildCutMarkLines() {
    if (!m_image)
        return;
    m_cutLines = CutMarkLines();
    m_cutMarksShown = TheDesignerSettings().ShowCutMarks;
    if (m_cutMarksShown && hasImage())
        m_cutLines = BuildCutMarkLines(m_cutMarks, m_size, m_layout.image, m_layout.canvas);
}

void CImageCompositeCtrl::UpdateRulers() {
    RecalcLayout(true);
    Reparse();
}

void CImageCompositeCtrl::SetCutMarks(const CCutMarks& marks) {
    m_cutMarks.alongHorizontal = marks.alongHorizontal;
    m_cutMarks.marks = marks.marks;
    m_cutMarks.units = marks.units;
    rebuildCutMarkLines();
    update();
}

void CImageCompositeCtrl::UpdateCutMarks() {
    rebuildCutMarkLines();
    update();
}

void CImageCompositeCtrl::UpdateGrid() {
    rebuildGrid();
    // The grid is drawn only over the page, so the rulers and the background need no repaint.
    invalidate(m_layout.image);
}

void CImageCompositeCtrl::resizeEvent(QResizeEvent*) {
    RecalcLayout(true);
    Reparse();
}

void CImageCompositeCtrl::invalidate(const Rect& r) {
    if (!IsEmptyRect(r))
        update(ToQRect(r));
}

void CImageCompositeCtrl::invalidateFrame() {
    invalidate(m_dragFrame.Extent());
}

// A mode other than select or insert is ignored and the current one stays.
void CImageCompositeCtrl::SetToolMode(int mode) {
    if (mode == ToolSelect || mode == ToolInsert)
        m_toolMode = mode;
}

// The old rectangle is invalidated before its corners are cleared; afterwards its place would no
// longer be known.
void CImageCompositeCtrl::ResetInsertRect() {
    invalidateInsertRect();
    m_insertStart = m_insertEnd = QPoint();
    m_insertStartUnits = m_insertEndUnits = pmvImage::MeasuredPoint();
}

void CImageCompositeCtrl::ShowInsertRect(bool show) {
    if (show == m_insertShown)
        return;
    m_insertShown = show;
    invalidateInsertRect();
}

// The corners may have been dragged in any direction, so they are put in order first. The extra
// pixel on each side covers the outline's edges.
void CImageCompositeCtrl::invalidateInsertRect() {
    update(QRect(m_insertStart, m_insertEnd).normalized().adjusted(-1, -1, 1, 1));
}

void CImageCompositeCtrl::invalidateBand() {
    update(QRect(m_bandStart, m_bandEnd).normalized().adjusted(-1, -1, 1, 1));
}

// Turns the two dragged corners into a frame given by its centre and size, whichever way the drag
// went: from (4, 3) to (1, 1) gives the centre (2.5, 2), width 3 and height 2. Corners in
// different units cannot be combined and give the default bounds.
TPmvFrame CImageCompositeCtrl::GetInsertFrame() const {
    if (!m_image || m_insertStartUnits.units != m_insertEndUnits.units)
        return SelectedFrames::DefaultBounds();
    const auto& a = m_insertStartUnits;
    const auto& b = m_insertEndUnits;
    return TPmvFrame::Make(a.units, (a.x + b.x) / 2, (a.y + b.y) / 2, std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// Painting.

void CImageCompositeCtrl::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    if (m_rulersShown)
        paintRulers(painter, area);
    // The sunken edge is drawn in the gap between view and canvas, and its line width is that gap,
    // so it is left out when the layout has reserved none.
    if (m_clientEdge && m_layout.view.left < m_layout.canvas.left) {
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = ToQRect(m_layout.view);
        frame.state |= QStyle::State_Sunken;
        frame.lineWidth = m_layout.canvas.left - m_layout.view.left;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
    }
    // From here on, page, background and overlays cannot paint over the rulers or the edge.
    painter.setClipRect(ToQRect(m_layout.canvas));
    for (const Rect* band : {&m_layout.above, &m_layout.left, &m_layout.right, &m_layout.below})
        if (!IsEmptyRect(*band))
            painter.fillRect(ToQRect(*band), kBackground);
    if (!hasImage())
        painter.fillRect(ToQRect(m_layout.image), kBackground);
    else
        paintPage(painter, area.intersected(ToQRect(m_layout.image)));
    // The overlays come last because some of them invert the pixels already painted beneath them.
    paintOverlays(painter);
}

void CImageCompositeCtrl::paintRulers(QPainter& painter, const QRect& area) {
    const QColor face = palette().color(QPalette::Button);
    const QColor shadow = palette().color(QPalette::Dark);
    const RulerDrawing* drawings[2] = {&m_horizontalRuler, &m_verticalRuler};
    const Rect rects[2] = {m_layout.horizontalRuler, m_layout.verticalRuler};
    for (int r = 0; r < 2; ++r) {
        const QRect rect = ToQRect(rects[r]);
        if (!rect.intersects(area))
            continue;
        painter.save();
        painter.setClipRect(rect);
        painter.fillRect(rect, face);
        for (const QLine& tick : drawings[r]->ticks) {
            // Lines end before their end point, as a polyline draws them.
            if (tick.y1() == tick.y2())
                painter.fillRect(QRect(tick.x1(), tick.y1(), tick.x2() - tick.x1(), 1), shadow);
            else
                painter.fillRect(QRect(tick.x1(), tick.y1(), 1, tick.y2() - tick.y1()), shadow);
        }
        painter.setFont(m_rulerFont);
        painter.setPen(shadow);
        const int ascent = QFontMetrics(m_rulerFont).ascent();
        for (int i = 0; i < drawings[r]->labels.size(); ++i) {
            const QPoint at = drawings[r]->labelPoints[std::size_t(i)];
            if (r == 0) {
                painter.drawText(at.x(), at.y() + ascent, drawings[r]->labels[i]);
            } else {
                // Vertical labels read upwards from their point.
                painter.save();
                // With the origin at the label's point and a quarter turn to the left, text runs
                // up the screen and the ascent moves the baseline to the right: a label at (4, 60)
                // with an ascent of 8 has its baseline on x = 12.
                painter.translate(at);
                painter.rotate(-90);
                painter.drawText(0, ascent, drawings[r]->labels[i]);
                painter.restore();
            }
        }
        painter.restore();
    }
}

void CImageCompositeCtrl::paintPage(QPainter& painter, const QRect& area) {
    if (area.isEmpty())
        return;
    // The page goes through a buffer over the painted part: paper, the
    // rendered design, the outlines of its holes and the grid.
    const bool dragging = m_dragState == DragMoving || m_dragState == DragResizing;
    // Once no drag is moving or resizing, the kept page is let go at the next paint, so a later
    // drag starts from a fresh rendering.
    if (!dragging)
        dropDragPage();
    QImage buffer = dragging ? pageDuringDrag(area) : renderPage(area);
    QPainter page(&buffer);
    // Page and marks keep widget coordinates; the shift maps the area's corner to the buffer's
    // first pixel.
    page.translate(-area.topLeft());
    // Marks and grid are drawn on the buffer at each paint and never become part of the kept drag
    // page.
    paintDesignMarks(page, area);
    if (m_gridShown) {
        std::vector<QPoint> dots;
        // Each major point becomes eight pixels and each minor point two, so the list is filled
        // without growing.
        dots.reserve(m_gridPoints.majors.size() * 8 + m_gridPoints.minors.size() * 2);
        QPoint major[8];
        for (const QPoint& p : m_gridPoints.majors) {
            MajorDotPixels(p, major);
            dots.insert(dots.end(), std::begin(major), std::end(major));
        }
        for (const QPoint& p : m_gridPoints.minors) {
            dots.emplace_back(p.x() - 1, p.y() - 1);
            dots.push_back(p);
        }
        page.setPen(QPen(Qt::black, 0));
        page.drawPoints(dots.data(), int(dots.size()));
    }
    page.end();
    painter.drawImage(area.topLeft(), buffer);
}

QImage CImageCompositeCtrl::renderPage(const QRect& area) {
    return renderPart(area, *m_image, true);
}

// Renders one image into a buffer the size of the area. With paper it gets an opaque white page
// with a border; without, the buffer starts transparent, so that it can be laid over other layers
// during a drag.
QImage CImageCompositeCtrl::renderPart(const QRect& area, pmvImage::IImage& part, bool paper) {
    QImage buffer(area.size(), paper ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (paper) {
        const QRect image = ToQRect(m_layout.image);
        QPainter page(&buffer);
        page.translate(-area.topLeft());
        page.fillRect(image, Qt::white);
        page.setPen(kPageBorder);
        page.drawRect(image.adjusted(0, 0, -1, -1));
    } else {
        buffer.fill(Qt::transparent);
    }
    {
        // The target takes the area's corner as its origin, so the frame mapping can be the same
        // for every area painted.
        pmvImage::RenderTarget target(buffer, area.topLeft(), logicalDpiX(), logicalDpiY());
        DisplayDevice device(target);
        sRgbSourceSpace source;
        const pmvImage::FrameMapping mapping = GetFrameMapping();
        // The buffer covers only the painted part, which bounds every layer;
        // a clip path besides would only slow each layer's composition.
        device.Render(source, part, mapping, mapping.frame, pmvImage::ClipRecord(), pmvImage::RenderDesignView);
    }
    return buffer;
}

// Forgets both forms of the kept page. m_dragPageStale may keep its old value, since
// pageDuringDrag clears it when it renders the page anew.
void CImageCompositeCtrl::dropDragPage() {
    m_dragPage = QImage();
    m_dragLayers.Clear();
}

// Keeps the page as layers around the dragged objects, when each is a
// child of the image shown once, where its item says.
bool CImageCompositeCtrl::startDragLayers() {
    const auto page = std::dynamic_pointer_cast<pmvImage::Composite>(m_image);
    // Only a composite has children to separate into layers.
    if (!page || m_dragMap.empty())
        return false;
    std::vector<int> dragged;
    for (const ParseItemPtr& item : m_selection) {
        if (m_dragMap.count(item->object().get()) == 0)
            continue;
        // indexOf finds the first child showing the object. When the item stands for a later one,
        // the layers would be split at the wrong child.
        if (!item->parent() || item->parent()->object() != m_image ||
            page->indexOf(item->object()) != item->childIndex())
            return false;
        dragged.push_back(item->childIndex());
    }
    // Each object being dragged must have been found in the selection; one that was missed would
    // stay in the still layers while it moves.
    if (dragged.size() != m_dragMap.size())
        return false;
    return m_dragLayers.Start(
            page, dragged, ToQRect(m_layout.image), GetFrameMapping(),
            [this](const QRect& area, pmvImage::IImage& part, bool paper) { return renderPart(area, part, paper); });
}

// Tries the layers first and composes the area from them. When they cannot be started or give no
// picture, the whole page is rendered once and then only its stale part again. Layers are not
// tried again while that page is kept.
QImage CImageCompositeCtrl::pageDuringDrag(const QRect& area) {
    if (m_dragPage.isNull() && !m_dragLayers.IsKept())
        startDragLayers();
    if (m_dragLayers.IsKept()) {
        QImage composed = m_dragLayers.Compose(area, [this](const QRect& r, pmvImage::IImage& part, bool paper) {
            return renderPart(r, part, paper);
        });
        if (!composed.isNull())
            return composed;
        m_dragLayers.Clear();
    }
    const QRect image = ToQRect(m_layout.image);
    if (m_dragPage.isNull()) {
        m_dragPage = renderPage(image);
        m_dragPageStale = QRect();
    } else if (!m_dragPageStale.isEmpty()) {
        // The stale part is in widget coordinates and the kept page starts at the image's corner.
        // With the image at (40, 30), a part at (50, 45) is drawn at (10, 15). Source mode
        // replaces the old pixels instead of blending with them.
        const QRect stale = m_dragPageStale.intersected(image);
        m_dragPageStale = QRect();
        if (!stale.isEmpty()) {
            QPainter into(&m_dragPage);
            into.setCompositionMode(QPainter::CompositionMode_Source);
            into.drawImage(stale.topLeft() - image.topLeft(), renderPage(stale));
        }
    }
    return m_dragPage.copy(area.translated(-image.topLeft()));
}

void CImageCompositeCtrl::paintDesignMarks(QPainter& painter, const QRect& area) {
    // The imaging module leaves the design view's marks to the designer:
    // every hole, labelled hole and page area is outlined (hatched while it
    // shows nothing), a labelled one with its "^label" inside. Each mark
    // lies inside its item's box, so only boxes meeting the area are drawn.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QFont font = m_rulerFont;
    painter.setFont(font);
    // Item 0 is the page itself, which gets no mark.
    for (std::size_t i = 1; i < m_items.size(); ++i) {
        // A box's rounded edges lie within half a pixel of its exact ones:
        // a box more than a pixel away from the area is passed over
        // without rounding.
        const TPmvFrame bounds = m_items[i]->deviceFrame().GetBounds();
        if (bounds.cx + bounds.width / 2 < area.left() - 1 || bounds.cx - bounds.width / 2 > area.right() + 1 ||
            bounds.cy + bounds.height / 2 < area.top() - 1 || bounds.cy - bounds.height / 2 > area.bottom() + 1)
            continue;
        const Rect r = bounds.ToRect();
        if (IsEmptyRect(r))
            continue;
        const QRect box = ToQRect(r);
        if (!box.intersects(area))
            continue;
        const auto* holder = dynamic_cast<const pmvImage::Holder*>(m_items[i]->object().get());
        if (!holder)
            continue;
        if (!holder->image())
            painter.fillRect(box, QBrush(QColor(160, 160, 160), Qt::BDiagPattern));
        painter.setPen(QPen(QColor(96, 96, 96), 0, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        if (const auto* labeled = dynamic_cast<const pmvImage::LabeledHolder*>(holder)) {
            painter.setPen(QColor(64, 64, 64));
            painter.drawText(box.adjusted(3, 2, -3, -2), Qt::AlignLeft | Qt::AlignTop,
                             QLatin1Char('^') + labeled->label());
        }
    }
    painter.restore();
}

void CImageCompositeCtrl::paintOverlays(QPainter& painter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Inverting keeps the insert rectangle and the band visible on light and dark designs alike.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    if (m_insertShown && m_insertStart != m_insertEnd) {
        const QRect r = QRect(m_insertStart, m_insertEnd).normalized();
        // A QRect made from two corners includes both corner pixels; the last row and column are
        // left out. Corners (10, 10) and (20, 15) fill 10 by 5 pixels.
        painter.fillRect(QRect(r.topLeft(), QSize(r.width() - 1, r.height() - 1)), Qt::black);
    }
    if (m_bandStart != m_bandEnd) {
        const QRect r = QRect(m_bandStart, m_bandEnd).normalized();
        QPen dotted(Qt::black, 0, Qt::DotLine);
        painter.setPen(dotted);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    painter.restore();
    if (!m_selection.empty())
        m_dragFrame.Draw(painter);
    if (m_cutMarksShown) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen soft(QColor(255, 0, 0), 0, Qt::DashDotLine);
        QPen hard(QColor(255, 0, 0), 0, Qt::DashLine);
        painter.setPen(soft);
        for (const QLine& line : m_cutLines.soft)
            painter.drawLine(line);
        painter.setPen(hard);
        for (const QLine& line : m_cutLines.hard)
            painter.drawLine(line);
        painter.restore();
    }
}

// The selection model.

pmvImage::FrameMapping CImageCompositeCtrl::GetFrameMapping() const {
    const std::optional<pmvImage::FrameMapping> mapping =
            m_image ? CanvasFrameMapping(m_size, m_layout.image) : std::nullopt;
    if (!mapping)
        ThrowComError(E_POINTER);
    return *mapping;
}

// Builds the parse list anew and finds the selected items in it again, since the old items belong
// to the old list. Whether something was selected is noted beforehand, so the owner is told even
// when nothing can be matched any more.
void CImageCompositeCtrl::Reparse() {
    const bool wasSelected = !m_selection.empty();
    invalidateFrame();
    m_items = hasImage() ? BuildCanvasParseList(m_image, m_layout.image) : ParseItems();
    m_selection = RematchSelection(m_selection, m_items);
    refreshSelectionFrames(wasSelected);
}

// Places only the moved items again, which spares rebuilding the list. It returns false, with
// nothing altered, when one of them cannot be handled this way, and the caller then reparses.
bool CImageCompositeCtrl::replaceMovedItems(const ParseItems& moved) {
    if (!hasImage())
        return false;
    // New items are collected first and put in place only when all have succeeded, so a failure
    // halfway leaves no mixture of old and new.
    std::vector<std::pair<ParseItems::iterator, ParseItemPtr>> placed;
    for (const ParseItemPtr& item : moved) {
        const auto parent =
                item->parent() ? std::dynamic_pointer_cast<pmvImage::Composite>(item->parent()->object()) : nullptr;
        // The edit went to the first child showing the object.
        if (!parent || parent->indexOf(item->object()) != item->childIndex())
            return false;
        const auto at = std::find(m_items.begin(), m_items.end(), item);
        ParseItemPtr again = ReparsedCanvasItem(*item, m_image->size(), m_layout.image);
        if (at == m_items.end() || !again)
            return false;
        placed.emplace_back(at, std::move(again));
    }
    const bool wasSelected = !m_selection.empty();
    invalidateFrame();
    for (auto& [at, again] : placed) {
        // The selection is updated while the list still holds the old pointer, which is what the
        // search compares with.
        std::replace(m_selection.begin(), m_selection.end(), *at, again);
        *at = std::move(again);
    }
    refreshSelectionFrames(wasSelected);
    return true;
}

// Rebuilds the drag frame and the frame list from the selection after items were replaced. The
// caller has invalidated the old extent already; here the new one is.
void CImageCompositeCtrl::refreshSelectionFrames(bool wasSelected) {
    m_frames.Clear();
    m_dragFrame.Reset();
    for (const ParseItemPtr& item : m_selection) {
        m_dragFrame.AddRect(item->deviceFrame().GetBounds().ToRect());
        m_frames.Add(item->frame());
    }
    invalidateFrame();
    if (wasSelected && m_user)
        m_user->OnSelectionChanged();
}

// Compares item pointers, not objects: an item from an earlier parse list does not count as
// selected, even for the same object.
bool CImageCompositeCtrl::isSelected(const pmvImage::ParseItem* item) const {
    return std::any_of(m_selection.begin(), m_selection.end(),
                       [&](const ParseItemPtr& held) { return held.get() == item; });
}

void CImageCompositeCtrl::addToSelection(const ParseItemPtr& item) {
    m_dragFrame.AddRect(item->deviceFrame().GetBounds().ToRect());
    // Frames are gathered in the page's units so that they can be combined; a page with relative
    // units leaves each frame in its own.
    m_frames.Add(item->frame().ConvertTo(m_size.units == pmvImage::UnitsRelative ? item->frame().units : m_size.units));
    m_selection.push_back(item);
}

// The item must be selected: erase needs a valid position, and a search without a match would give
// it the end.
void CImageCompositeCtrl::removeFromSelection(const ParseItemPtr& item) {
    m_dragFrame.RemoveRect(item->deviceFrame().GetBounds().ToRect());
    m_frames.Remove(item->frame());
    m_selection.erase(std::find(m_selection.begin(), m_selection.end(), item));
}

void CImageCompositeCtrl::clearSelection() {
    m_selection.clear();
    m_frames.Clear();
    m_dragFrame.Reset();
}

// The page gets hollow handles and other objects filled ones.
void CImageCompositeCtrl::setStyleFrom(const ParseItemPtr& item) {
    if (item)
        m_dragFrame.SetHandleStyle(IsPageItem(*item, m_image.get()) ? HandlesHollow : HandlesFilled);
}

ParseItemPtr CImageCompositeCtrl::pageItem() const {
    return m_items.empty() ? nullptr : m_items.front();
}

// Replaces the selection and tells the owner; a null list selects nothing. The list must not be
// m_selection itself, which is emptied before the list is read. The handles follow the last item.
void CImageCompositeCtrl::SetSelection(const ParseItems* items) {
    if (m_items.empty())
        return;
    invalidateFrame();
    clearSelection();
    if (items)
        for (const ParseItemPtr& item : *items)
            if (item)
                addToSelection(item);
    if (!m_selection.empty())
        setStyleFrom(m_selection.back());
    invalidateFrame();
    if (m_user)
        m_user->OnSelectionChanged();
}

// Selects the first item showing the object. When none does, the selection stays and the owner is
// not told.
void CImageCompositeCtrl::SelectImageObject(const std::shared_ptr<pmvImage::IImage>& object) {
    for (const ParseItemPtr& item : m_items)
        if (item->object() == object) {
            const ParseItems one{item};
            SetSelection(&one);
            return;
        }
}

// The page has no parent to be removed from, so a selection that includes it cannot be deleted.
bool CImageCompositeCtrl::CanDeleteSelection() const {
    return !m_selection.empty() && !isSelected(pageItem().get());
}

void CImageCompositeCtrl::DeleteSelection() {
    if (m_selection.empty())
        return;
    const bool wasFrozen = m_frozen;
    // While frozen, OnImageChanged returns at once, so removing several children leads to one
    // update at the end instead of one for each, and the items stay valid throughout the loop.
    m_frozen = true;
    invalidateFrame();
    while (!m_selection.empty()) {
        // A copy of the pointer is needed, since removeFromSelection erases the entry it came
        // from.
        const ParseItemPtr item = m_selection.front();
        const auto parent =
                item->parent() ? std::dynamic_pointer_cast<pmvImage::Composite>(item->parent()->object()) : nullptr;
        // An item without a composite parent ends the loop; it and those after it stay selected.
        if (!parent)
            break;
        removeFromSelection(item);
        parent->removeChild(item->object());
    }
    m_frozen = wasFrozen;
    OnImageChanged();
}

// Handles a change of the image in one of three ways: a new size recomputes the layout and the
// list, a change from elsewhere reparses and repaints the whole canvas, and the canvas's own edit
// repaints its damage and places only the moved items again.
void CImageCompositeCtrl::OnImageChanged() {
    if (m_frozen)
        return;
    // The canvas's own edit: what it changed and the items it moved. A
    // change the owner makes on hearing of this one is handled whole, and
    // this one with it.
    const bool own = m_damaged;
    const Rect damage = m_damage;
    ParseItems moved;
    moved.swap(m_moved);
    m_damaged = false;
    const unsigned handled = ++m_changesHandled;
    if (m_user)
        m_user->OnImageChanged();
    // If this call took number 5 and the owner's change took 6 in a nested call, the numbers
    // differ and the outer call has nothing left to do.
    if (handled != m_changesHandled)
        return;
    if (!m_image)
        ThrowComError(E_POINTER);
    const MeasuredSize now = m_image->size();
    // The old size is converted first, so that widths and heights are compared in one unit. A
    // change of unit alone still counts as a new size, because rulers and frames depend on it.
    const MeasuredSize before = m_size.ConvertUnits(now.units);
    if (now.width != before.width || now.height != before.height || now.rotation != m_size.rotation ||
        now.units != m_size.units) {
        m_size = now;
        RecalcLayout(true);
        Reparse();
        return;
    }
    // After the canvas's own edit, what it changed; else all of it.
    invalidate(own ? damage : m_layout.canvas);
    if (!own) {
        dropDragPage();
        Reparse();
        return;
    }
    // Damage adds up until the next paint, when pageDuringDrag renders it again in one go.
    m_dragPageStale |= ToQRect(damage);
    // The layers stay right only while everything that moved is among the objects they keep apart;
    // any other moved object would still show at its old place in a still layer.
    if (m_dragLayers.IsKept() && !std::all_of(moved.begin(), moved.end(), [&](const ParseItemPtr& item) {
            return m_dragLayers.Keeps(item->object().get());
        }))
        dropDragPage();
    // Only the moved items changed: they are placed again, the rest kept.
    if (moved.empty() || !replaceMovedItems(moved))
        Reparse();
}
