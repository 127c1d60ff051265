#pragma once
// CImageCompositeCtrl: the designer's canvas. It shows one design image
// (the edited version of a template) fitted into the window, with rulers, a
// dot grid, the outlines of its holes, its cut marks and the selection
// frame, and lets the user select, move, resize, nudge, insert and delete
// the image's top-level objects. It keeps no copy of the design: after
// every change it parses the image again (the selection model), and every
// edit goes to the image through the parent composite of each item, while
// the canvas is frozen so that the image's own change notices are ignored;
// then the canvas handles one change itself. The owner hears of everything
// through CImageCompositeCtrlUser.
//
// Painting happens only in paintEvent: what changes between paints (the
// selection frame, the rubber band, the insertion rectangle) is
// invalidated at its old and new places and drawn there by inverting the
// pixels. Imaging failures (pmvImage::Error, ComError) are not caught
// here; the owner's command handlers report them.
#include "designer/CanvasLayout.h"
#include "designer/DragFrame.h"
#include "designer/FrameEditing.h"
#include "designer/RulersGrid.h"
#include "designer/SelectionModel.h"
#include "designer/ui/CanvasDragLayers.h"
#include "designer/ui/ImageCompositeCtrlUser.h"
#include "templates/layouts/CutMarks.h"

#include <QCursor>
#include <QFont>
#include <QImage>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class CImageCompositeCtrl : public QWidget {
    Q_OBJECT
public:
    enum ToolMode : int { ToolSelect = 0, ToolInsert = 1 };
    enum DragState : int { DragNone = 0, DragInserting = 1, DragBand = 2, DragMoving = 3, DragResizing = 4 };

    // clientEdge: the canvas draws a sunken edge around its view area.
    explicit CImageCompositeCtrl(CImageCompositeCtrlUser* user, QWidget* parent = nullptr, bool clientEdge = true);
    ~CImageCompositeCtrl() override;

    // Shows the image (null: none). The image already shown changes nothing.
    void SetImage(std::shared_ptr<pmvImage::IImage> image);
    const std::shared_ptr<pmvImage::IImage>& Image() const { return m_image; }
    const pmvImage::MeasuredSize& ImageSize() const { return m_size; }

    void RecalcLayout(bool invalidate);
    // After the rulers setting changed.
    void UpdateRulers();
    void SetCutMarks(const CCutMarks& marks);
    // After the cut-marks setting changed.
    void UpdateCutMarks();
    // After the grid or snap setting changed.
    void UpdateGrid();

    void SetToolMode(int mode);
    int ToolModeValue() const { return m_toolMode; }
    void ResetInsertRect();
    void ShowInsertRect(bool show);
    // The rectangle drawn in insert mode, in the image's units; the default
    // relative frame without an image or when its ends are in different
    // units.
    pmvImage::TPmvFrame GetInsertFrame() const;

    // The selection model.
    void Reparse();
    // Throws ComError E_POINTER without an image.
    pmvImage::FrameMapping GetFrameMapping() const;
    const ParseItems& GetSelection() const { return m_selection; }
    void SetSelection(const ParseItems* items);
    void SelectImageObject(const std::shared_ptr<pmvImage::IImage>& object);
    bool CanDeleteSelection() const;
    void DeleteSelection();
    // The image changed: lays out again when its size changed, repaints and
    // re-parses. Ignored while the canvas applies changes itself.
    void OnImageChanged();

    // What the canvas computed (the view and tests read them).
    const CanvasLayout& Layout() const { return m_layout; }
    const GridRecord& Grid() const { return m_grid; }
    bool GridShown() const { return m_gridShown; }
    bool SnapOn() const { return m_snap; }
    const CDragFrame& DragFrame() const { return m_dragFrame; }
    const SelectedFrames& SelectedFrameList() const { return m_frames; }
    const ParseItems& Items() const { return m_items; }
    int DragStateValue() const { return m_dragState; }
    const CutMarkLines& CutLines() const { return m_cutLines; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    class Sink;
    struct DragStart {
        ParseItemPtr item;
        pmvImage::TPmvFrame frame;
        pmvImage::TPmvFrame deviceFrame;
    };

    bool hasImage() const;
    void detachImage();
    void rebuildCutMarkLines();
    void rebuildGrid();
    void invalidate(const pmvImage::Rect& r);
    void invalidateFrame();
    void invalidateInsertRect();
    void moveInsertEnd(QPoint p); // p is snapped in place
    void invalidateBand();

    // Painting.
    void paintRulers(QPainter& painter, const QRect& area);
    void paintPage(QPainter& painter, const QRect& area);
    QImage renderPage(const QRect& area);
    // What `part` (the image or a page holding some of its children) shows
    // over `area`: over the paper into an opaque bitmap, else into a
    // transparent one.
    QImage renderPart(const QRect& area, pmvImage::IImage& part, bool paper);
    QImage pageDuringDrag(const QRect& area);
    bool startDragLayers();
    void dropDragPage();
    void paintDesignMarks(QPainter& painter, const QRect& area);
    void paintOverlays(QPainter& painter);

    // Selection.
    bool isSelected(const pmvImage::ParseItem* item) const;
    void addToSelection(const ParseItemPtr& item);
    void removeFromSelection(const ParseItemPtr& item);
    void clearSelection();
    void setStyleFrom(const ParseItemPtr& item);
    ParseItemPtr pageItem() const;

    // Editing.
    ParseItemPtr hitTestItem(const QPoint& p) const;
    bool clickSelect(Qt::KeyboardModifiers modifiers, const QPoint& p);
    bool ctrlClickSelect(Qt::KeyboardModifiers modifiers, const QPoint& p);
    bool toggleUnderPageRules(const ParseItemPtr& item);
    void startDrag(int code, const QPoint& mouse, const QPoint& handlePoint, bool resize);
    void beginDrag();
    void endDrag();
    void moveSelection(const QPoint& p);
    void resizeSelection(const QPoint& p, bool keepSizes);
    using DragFrameMaker = std::function<std::optional<pmvImage::TPmvFrame>(const pmvImage::TPmvFrame&)>;
    void applyDragFrames(const QPoint& p, const DragFrameMaker& frameOf, int handle);
    void noteDamage(const pmvImage::ParseItem& item, const pmvImage::TPmvFrame& frame);
    void applyFrame(const ParseItemPtr& item, pmvImage::TPmvFrame frame, int handle, bool& changed);
    void endBand(const QPoint& p, bool shift);
    void nudgeSelection(int nx, int ny, bool resize);
    void selectNextItem(bool shift, bool ctrl);
    // After the canvas's own edit moved `moved` (items of the list): each
    // placed again in the list and the selection, as a new parse would
    // list it; false when one cannot be, changing nothing.
    bool replaceMovedItems(const ParseItems& moved);
    // The selection frame and frames taken again from the selected items.
    void refreshSelectionFrames(bool wasSelected);
    void updateCursor();
    void updateCursor(const QPoint& at);
    pmvImage::MeasuredPoint snap(QPoint& p) const;

    CImageCompositeCtrlUser* m_user;
    std::shared_ptr<pmvImage::IImage> m_image;
    pmvImage::MeasuredSize m_size;
    std::shared_ptr<Sink> m_sink;
    CCutMarks m_cutMarks;
    bool m_clientEdge;

    ParseItems m_items;
    ParseItems m_selection;
    SelectedFrames m_frames;
    CDragFrame m_dragFrame{HandlesFilled};

    int m_toolMode = ToolSelect;
    int m_dragState = DragNone;
    QPoint m_insertStart, m_insertEnd;
    pmvImage::MeasuredPoint m_insertStartUnits, m_insertEndUnits;
    QPoint m_bandStart, m_bandEnd;
    QPoint m_lastPoint, m_grabOffset;
    int m_handle = HandleNone;
    pmvImage::MeasuredPoint m_startPoint;
    Extents m_startExtents;
    pmvImage::TPmvFrame m_startBounds = SelectedFrames::DefaultBounds();
    std::map<const pmvImage::IImage*, DragStart> m_dragMap;
    bool m_cursorSet = false;
    bool m_insertShown = true;
    bool m_frozen = false;
    bool m_captured = false;
    // The part of the canvas the canvas's own edits changed since the last
    // image-change handling.
    pmvImage::Rect m_damage;
    bool m_damaged = false;
    // The items the canvas's own edit moved since then.
    ParseItems m_moved;
    // Counts the image's changes handled, so that one handled while the
    // owner hears of another is seen.
    unsigned m_changesHandled = 0;
    // While an object is moved or resized: the rendered page (paper and
    // design, no marks), of which only what the drag changes is rendered again.
    QImage m_dragPage;
    QRect m_dragPageStale;
    // Instead, while only objects that draw inside their frames are dragged:
    // the page's stack kept as layers around them.
    CanvasDragLayers m_dragLayers;

    bool m_rulersShown = false;
    bool m_cutMarksShown = false;
    bool m_gridShown = false;
    bool m_snap = false;
    CanvasLayout m_layout;
    RulerDrawing m_horizontalRuler;
    RulerDrawing m_verticalRuler;
    GridRecord m_grid;
    GridPoints m_gridPoints;
    CutMarkLines m_cutLines;
    QFont m_rulerFont;
    QCursor m_insertCursor;
};
