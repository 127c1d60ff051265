// The canvas's mouse and keyboard editing: click, Ctrl-click and rubber-band
// selection, moving and resizing by mouse (snapped to the grid), insertion
// rectangles, arrow-key nudges and resizes, Tab, and the cursor.
#include "designer/ui/ImageCompositeCtrl.h"

#include "imaging/design/BarcodesFills.h"
#include "imaging/design/Composite.h"
#include "imaging/design/Effects.h"
#include "imaging/design/Graphics.h"

#include <QKeyEvent>
#include <QMouseEvent>

using pmvImage::MeasuredPoint;
using pmvImage::Rect;
using pmvImage::TPmvFrame;

namespace {

// The right and bottom edges are outside: a rectangle from 10 to 20 holds 10 and 19 but not 20, so
// two rectangles that share an edge never both claim a point, and one of zero width or height
// holds nothing.
bool Holds(const Rect& r, const QPoint& p) {
    return r.left <= p.x() && p.x() < r.right && r.top <= p.y() && p.y() < r.bottom;
}

// These bounds come from the device frame, so they can be compared directly with mouse positions
// on the canvas.
Rect BoundsOf(const pmvImage::ParseItem& item) {
    return item.deviceFrame().GetBounds().ToRect();
}

// Null both for an item without a parent and for one whose parent is not a composite. The drag and
// nudge code reads null as "cannot be moved or resized" and leaves such an item out.
std::shared_ptr<pmvImage::Composite> ParentComposite(const pmvImage::ParseItem& item) {
    return item.parent() ? std::dynamic_pointer_cast<pmvImage::Composite>(item.parent()->object()) : nullptr;
}

// Opposite handles share a shape. HandleCentre and HandleNone fall to the arrow, so updateCursor
// has to test for the centre before it asks here.
Qt::CursorShape SizingShape(int code) {
    switch (code) {
    case HandleTopLeft:
    case HandleBottomRight:
        return Qt::SizeFDiagCursor;
    case HandleTop:
    case HandleBottom:
        return Qt::SizeVerCursor;
    case HandleTopRight:
    case HandleBottomLeft:
        return Qt::SizeBDiagCursor;
    case HandleRight:
    case HandleLeft:
        return Qt::SizeHorCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

// The point goes to SnapPoint by reference, so callers pass a local copy. Those that also keep the
// pixel point store it after this call, so that it matches the measured point they got.
MeasuredPoint CImageCompositeCtrl::snap(QPoint& p) const {
    return SnapPoint(p, m_snap, m_grid, m_size, m_layout.image);
}

// Searches from the end of the list, so where items overlap the later one wins. Null means that no
// item lies under the point.
ParseItemPtr CImageCompositeCtrl::hitTestItem(const QPoint& p) const {
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if (Holds(BoundsOf(**it), p))
            return *it;
    return nullptr;
}

// QWidget::event would use Tab to move the focus before keyPressEvent saw it, so both forms are
// taken out here. Returning true marks the key as handled.
bool CImageCompositeCtrl::event(QEvent* e) {
    // Tab walks the items instead of the focus chain.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(e);
}

// A press first settles the selection and then picks the gesture from the result: resize on a
// handle, move inside the selection's frame, otherwise a rubber band. In insert mode it starts an
// insertion rectangle and leaves the selection alone.
void CImageCompositeCtrl::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    // Set before the image test, so it is on even for an empty canvas; mouseMoveEvent therefore
    // tests for an image as well.
    m_captured = true;
    if (m_user)
        m_user->OnCanvasButtonDown();
    if (!hasImage())
        return;
    QPoint p = e->pos();
    if (m_toolMode == ToolInsert) {
        m_dragState = DragInserting;
        if (m_insertShown)
            invalidateInsertRect();
        m_insertStartUnits = m_insertEndUnits = snap(p);
        m_insertStart = m_insertEnd = p;
        if (m_user)
            m_user->OnInsertBegin();
        return;
    }
    const Qt::KeyboardModifiers modifiers = e->modifiers();
    // Worked out before the selection can change. A plain or Shift press on the present frame must
    // skip clickSelect, or dragging a group would first reduce it to one item.
    const bool onFrame = m_dragFrame.HandleStyle() == HandlesFilled &&
                         (m_dragFrame.HitTestHandle(p) != HandleNone || Holds(m_dragFrame.Bounds(), p));
    bool movable = false;
    if (modifiers & Qt::ControlModifier)
        movable = ctrlClickSelect(modifiers, p);
    else if (!onFrame)
        movable = clickSelect(modifiers, p);
    // The style is read again because the click above may have changed the selection. This is what
    // lets one press both select an item and begin to drag it.
    if (m_dragFrame.HandleStyle() == HandlesFilled && !m_selection.empty()) {
        const int handle = m_dragFrame.HitTestHandle(p);
        // Hits from HandleTopLeft to HandleLeft resize. Any other hit can still start a move below
        // if the point lies in the frame.
        if (handle >= HandleTopLeft && handle <= HandleLeft) {
            // Passing the mouse point as the handle point too makes the grab offset zero, so a
            // resize snaps the mouse position itself.
            startDrag(handle, p, p, true);
            return;
        }
        if (Holds(m_dragFrame.Bounds(), p)) {
            // A move snaps the reference point of the grabbed zone, not the mouse. With the mouse
            // at (105, 62) and that point at (100, 60) the offset is (5, 2), so a later mouse
            // position of (125, 72) snaps (120, 70).
            const int zone = CDragFrame::GetZone(m_dragFrame.Bounds(), p);
            startDrag(zone, p, CDragFrame::GetHandlePoint(m_dragFrame.Bounds(), zone), false);
            return;
        }
    }
    // A press on empty space or on the page item itself arrives here with movable false and starts
    // a band. After a click on a movable item that the frame does not hold, no gesture starts.
    if (!movable) {
        m_dragState = DragBand;
        invalidateBand();
        m_bandStart = m_bandEnd = p;
    }
}

// Records everything a drag is measured from. Later mouse moves work from these start values and
// not from the previous event, so snapping and rounding do not add up along the way.
void CImageCompositeCtrl::startDrag(int code, const QPoint& mouse, const QPoint& handlePoint, bool resize) {
    m_dragState = resize ? DragResizing : DragMoving;
    m_startExtents = ExtentsOf(m_frames.Bounds());
    MeasuredPoint start = DragReferencePoint(m_startExtents, m_frames.Bounds().units, code);
    // Both coordinates are converted while start.units still names the old unit; the unit must be
    // replaced after them.
    start.x = pmvImage::ConvertUnits(start.x, start.units, m_size.units);
    start.y = pmvImage::ConvertUnits(start.y, start.units, m_size.units);
    // With an image measured in relative units the point keeps the unit it came with. The unit
    // matters later: moveSelection and resizeSelection ignore a snapped point whose unit differs
    // from this one.
    start.units = m_size.units == pmvImage::UnitsRelative ? start.units : m_size.units;
    m_startPoint = start;
    m_lastPoint = mouse;
    m_grabOffset = mouse - handlePoint;
    m_handle = code;
    beginDrag();
    // Lets applyDragFrames set the drag cursor once, at the first step of this drag.
    m_cursorSet = false;
    if (m_user)
        m_user->OnDragBegin();
}

// Keeps the starting frame of each selected object that has a composite parent. The key is the
// object's address, so applyDragFrames finds the start frame from whatever item shows that object,
// and objects missing from the map stay where they are.
void CImageCompositeCtrl::beginDrag() {
    m_dragMap.clear();
    for (const ParseItemPtr& item : m_selection)
        if (ParentComposite(*item))
            m_dragMap[item->object().get()] = DragStart{item, item->frame(), item->deviceFrame()};
    m_startBounds = m_frames.Bounds();
}

// Ends moves, resizes and insertions alike. Dropping the map also releases the items it held.
void CImageCompositeCtrl::endDrag() {
    m_dragMap.clear();
    m_startBounds = SelectedFrames::DefaultBounds();
    m_lastPoint = m_grabOffset = QPoint();
    m_startPoint = MeasuredPoint();
    m_handle = HandleNone;
    m_dragState = DragNone;
}

// Keeps the page item from being selected together with other items. The page can be toggled only
// when it is selected or nothing is; another item only while the page is not selected. A refused
// toggle returns false and changes nothing.
bool CImageCompositeCtrl::toggleUnderPageRules(const ParseItemPtr& item) {
    const ParseItemPtr page = pageItem();
    const bool pageSelected = isSelected(page.get());
    if (item == page ? !(pageSelected || m_selection.empty()) : pageSelected)
        return false;
    // The frame is invalidated before and after the change, so that both the area it leaves and
    // the area it takes are repainted.
    invalidateFrame();
    if (isSelected(item.get()))
        removeFromSelection(item);
    else
        addToSelection(item);
    setStyleFrom(item);
    invalidateFrame();
    if (m_user)
        m_user->OnSelectionChanged();
    return true;
}

// The result says whether the press may lead to a move; false lets mousePressEvent start a band.
// The page item gives false even when it has just been selected.
bool CImageCompositeCtrl::clickSelect(Qt::KeyboardModifiers modifiers, const QPoint& p) {
    const ParseItemPtr item = hitTestItem(p);
    if (!(modifiers & Qt::ShiftModifier)) {
        // An item that is already selected keeps the whole selection, so that a group can be
        // dragged by any of its members. A click on nothing clears it.
        if (!item || !isSelected(item.get())) {
            invalidateFrame();
            clearSelection();
            if (item) {
                addToSelection(item);
                setStyleFrom(item);
            }
            invalidateFrame();
            if (m_user)
                m_user->OnSelectionChanged();
        }
        return item && !IsPageItem(*item, m_image.get());
    }
    // Also true after a toggle that took the item out of the selection, so a Shift-click that
    // deselects does not begin a band.
    if (!item || !toggleUnderPageRules(item))
        return false;
    return !IsPageItem(*item, m_image.get());
}

// Steps down through items that overlap at the point. With items 0 to 3 all under the mouse and 2
// selected, repeated Ctrl-clicks select 1, then 0, then wrap round to 3, then 2. Unlike
// clickSelect it also returns true for the page item.
bool CImageCompositeCtrl::ctrlClickSelect(Qt::KeyboardModifiers modifiers, const QPoint& p) {
    const int count = int(m_items.size());
    if (count == 0)
        return false;
    int i = count - 1;
    // Looks for the lowest selected item under the point. The last index needs no test, since i
    // already stands there.
    for (int k = 0; k < count - 1; ++k)
        if (Holds(BoundsOf(*m_items[std::size_t(k)]), p) && isSelected(m_items[std::size_t(k)].get())) {
            i = k;
            break;
        }
    ParseItemPtr found;
    for (int k = i - 1; k >= 0 && !found; --k)
        if (Holds(BoundsOf(*m_items[std::size_t(k)]), p))
            found = m_items[std::size_t(k)];
    // Nothing lies below the selected item, so the search starts again from the top of the list.
    for (int k = count - 1; k >= 0 && !found; --k)
        if (Holds(BoundsOf(*m_items[std::size_t(k)]), p))
            found = m_items[std::size_t(k)];
    if (!found)
        return false;
    if (modifiers & Qt::ShiftModifier)
        return toggleUnderPageRules(found);
    const ParseItems one{found};
    SetSelection(&one);
    return true;
}

void CImageCompositeCtrl::mouseMoveEvent(QMouseEvent* e) {
    // Without a held button this is hovering, which affects nothing but the cursor.
    if (!m_captured || !hasImage()) {
        updateCursor(e->pos());
        return;
    }
    QPoint p = e->pos();
    switch (m_dragState) {
    case DragInserting:
        moveInsertEnd(p);
        if (m_user)
            m_user->OnInsertTrack();
        break;
    case DragBand:
        // The band is invalidated with its old end and again with its new one, so the outline it
        // leaves is wiped as well.
        invalidateBand();
        m_bandEnd = p;
        invalidateBand();
        break;
    case DragMoving:
        moveSelection(p);
        break;
    case DragResizing:
        resizeSelection(p, e->modifiers() & Qt::ShiftModifier);
        break;
    default:
        break;
    }
}

// What an edit changes on screen: an object that draws only inside its
// frame (a fill or a graphic without effects) repaints its old and new
// bounds; any other (a text may run past its frame, an effect reaches out)
// the whole canvas.
void CImageCompositeCtrl::noteDamage(const pmvImage::ParseItem& item, const TPmvFrame& frame) {
    if (!CanvasDragLayers::DrawsOnlyInsideFrame(item.object().get())) {
        // The whole canvas replaces what was gathered so far. Bounds joined to it later can only
        // widen it.
        m_damage = m_layout.canvas;
        m_damaged = true;
        return;
    }
    const pmvImage::FrameMapping mapping = GetFrameMapping();
    // The item must still have its old device frame here, which is why applyFrame calls this
    // before setChildFrame. The new bounds come from mapping the frame that is about to be set.
    for (const TPmvFrame& device : {item.deviceFrame(), mapping.MapFrame(frame)}) {
        const Rect r = device.GetBounds().ToRect();
        // Two pixels are added on each side, so bounds from 10 to 20 repaint 8 to 22.
        const Rect grown{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2};
        m_damage = m_damaged ? Rect{std::min(m_damage.left, grown.left), std::min(m_damage.top, grown.top),
                                    std::max(m_damage.right, grown.right), std::max(m_damage.bottom, grown.bottom)}
                             : grown;
        m_damaged = true;
    }
}

// The single place where drags and nudges write a frame. changed is only ever set to true here, so
// one flag can gather the result over a whole loop of items.
void CImageCompositeCtrl::applyFrame(const ParseItemPtr& item, TPmvFrame frame, int handle, bool& changed) {
    const auto parent = ParentComposite(*item);
    if (!parent)
        return;
    // The user's adjustment comes before the finite test, so the test covers the frame that will
    // really be stored.
    if (m_user)
        m_user->AdjustItemFrame(frame, handle);
    if (!IsFiniteFrame(frame))
        return;
    noteDamage(*item, frame);
    m_moved.push_back(item);
    parent->setChildFrame(item->object(), frame);
    // The placement gets the same frame as the child, to keep the two records in step.
    pmvImage::ClipRecord placement;
    placement.kind = 1;
    placement.frame = frame;
    parent->setChildPlacement(item->object(), placement);
    changed = true;
}

// The shift is counted from the drag's start. With a start point at x 2.0, a snap to 2.5 moves the
// start frames by 0.5, and a later snap to 3.0 moves those same start frames by 1.0.
void CImageCompositeCtrl::moveSelection(const QPoint& p) {
    if (p == m_lastPoint)
        return;
    QPoint at = p - m_grabOffset;
    const MeasuredPoint snapped = snap(at);
    if (snapped.units != m_startPoint.units)
        return;
    const double dx = snapped.x - m_startPoint.x, dy = snapped.y - m_startPoint.y;
    applyDragFrames(
            p, [&](const TPmvFrame& start) { return MovedFrame(start, snapped.units, dx, dy); }, HandleCentre);
}

// The box around the whole selection is resized first, and each start frame is then refitted from
// the old box to the new one, so several objects are resized together. When ResizedBox gives no
// box, the last frames stay.
void CImageCompositeCtrl::resizeSelection(const QPoint& p, bool keepSizes) {
    if (p == m_lastPoint)
        return;
    QPoint at = p - m_grabOffset;
    const MeasuredPoint snapped = snap(at);
    if (snapped.units != m_startPoint.units)
        return;
    const std::optional<Extents> box =
            ResizedBox(m_startExtents, m_handle, snapped.x - m_startPoint.x, snapped.y - m_startPoint.y);
    if (!box)
        return;
    applyDragFrames(
            p,
            [&](const TPmvFrame& start) {
                return ResizedFrame(start, snapped.units, m_startExtents, *box, m_handle, keepSizes);
            },
            m_handle);
}

// Gives each dragged object the frame made from its frame at the drag's
// start (none: left as it is), as one change of the image.
void CImageCompositeCtrl::applyDragFrames(const QPoint& p, const DragFrameMaker& frameOf, int handle) {
    // The earlier value is saved and put back, not simply cleared, so a canvas that was already
    // frozen stays so.
    const bool wasFrozen = m_frozen;
    m_frozen = true;
    bool changed = false;
    // Loops over a copy, so a change to m_selection during the calls inside cannot upset the loop.
    for (const ParseItemPtr& item : ParseItems(m_selection)) {
        const auto start = m_dragMap.find(item->object().get());
        if (start == m_dragMap.end())
            continue;
        if (const auto frame = frameOf(start->second.frame))
            applyFrame(item, *frame, handle, changed);
    }
    m_frozen = wasFrozen;
    // Called once, after thawing, however many objects moved. In CDesignImageView this is what
    // marks the design modified and records an undo step.
    if (changed)
        OnImageChanged();
    m_lastPoint = p;
    if (!m_cursorSet) {
        m_cursorSet = true;
        updateCursor(p);
    }
}

void CImageCompositeCtrl::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(e);
    m_captured = false;
    if (!hasImage())
        return QWidget::mouseReleaseEvent(e);
    QPoint p = e->pos();
    switch (m_dragState) {
    case DragInserting:
        moveInsertEnd(p);
        // The drag state is cleared before the user is told, because CDesignImageView::OnInsertEnd
        // switches the tool and inserts an object, and should not find an insertion still under
        // way.
        endDrag();
        if (m_user)
            m_user->OnInsertEnd();
        break;
    case DragBand:
        endBand(p, e->modifiers() & Qt::ShiftModifier);
        break;
    case DragMoving:
    case DragResizing:
        // The release point is not applied; the frames from the last mouse move stand.
        endDrag();
        if (m_user)
            m_user->OnDragEnd();
        break;
    default:
        break;
    }
    QWidget::mouseReleaseEvent(e);
}

// Takes the point by value because snap works on a reference. The rectangle is invalidated with
// the old end and with the new one.
void CImageCompositeCtrl::moveInsertEnd(QPoint p) {
    if (m_insertShown)
        invalidateInsertRect();
    m_insertEndUnits = snap(p);
    m_insertEnd = p;
    if (m_insertShown)
        invalidateInsertRect();
}

void CImageCompositeCtrl::endBand(const QPoint& p, bool shift) {
    invalidateBand();
    m_bandEnd = p;
    const QRect band = QRect(m_bandStart, m_bandEnd).normalized();
    // QRect counts both end pixels, so one is taken off the width: a band from x 10 to 30 has
    // width 21 and gets a right edge of 30. A press released in place has width 1, which makes
    // left and right equal.
    const Rect r{band.left(), band.top(), band.left() + band.width() - 1, band.top() + band.height() - 1};
    // An empty band leaves the selection as mousePressEvent made it.
    if (!IsEmptyRect(r)) {
        if (!shift)
            clearSelection();
        // Starts at 1, so a band never picks up the first item.
        for (std::size_t i = 1; i < m_items.size(); ++i) {
            const TPmvFrame& f = m_items[i]->deviceFrame();
            // An item is judged by a single point of its device frame, cut to whole pixels, not by
            // overlap. A band that merely touches an item's edge need not select it.
            if (Holds(r, QPoint(int(f.cx), int(f.cy))) && !isSelected(m_items[i].get())) {
                addToSelection(m_items[i]);
                m_dragFrame.SetHandleStyle(HandlesFilled);
            }
        }
        if (m_user)
            m_user->OnSelectionChanged();
    }
    m_bandStart = m_bandEnd = QPoint();
    m_dragState = DragNone;
    update();
}

// Qt sends this in place of the second press, and the base version would call mousePressEvent.
// Overriding it keeps a double click from changing the selection or starting a drag.
void CImageCompositeCtrl::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(e);
    m_captured = true;
    if (m_user)
        m_user->OnCanvasDoubleClick();
}

// Ctrl makes the arrow step ten times larger and Shift turns a nudge into a resize, so
// Ctrl+Shift+Right resizes by 10 steps. Handled keys return early, since the base class would
// ignore the event and let it travel to the parent.
void CImageCompositeCtrl::keyPressEvent(QKeyEvent* e) {
    const Qt::KeyboardModifiers modifiers = e->modifiers();
    const int step = modifiers & Qt::ControlModifier ? 10 : 1;
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        selectNextItem(e->key() == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier), modifiers & Qt::ControlModifier);
        return;
    case Qt::Key_Control:
        updateCursor();
        break;
    case Qt::Key_Left:
        return nudgeSelection(-step, 0, modifiers & Qt::ShiftModifier);
    case Qt::Key_Right:
        return nudgeSelection(step, 0, modifiers & Qt::ShiftModifier);
    case Qt::Key_Up:
        return nudgeSelection(0, -step, modifiers & Qt::ShiftModifier);
    case Qt::Key_Down:
        return nudgeSelection(0, step, modifiers & Qt::ShiftModifier);
    default:
        break;
    }
    QWidget::keyPressEvent(e);
}

void CImageCompositeCtrl::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Control)
        updateCursor();
    QWidget::keyReleaseEvent(e);
}

// Moves or resizes without snapping, by a step in the image's own units; nothing happens when the
// settings give no step. With nx -10 and a step of 0.5 the change is -5.
void CImageCompositeCtrl::nudgeSelection(int nx, int ny, bool resize) {
    if (!m_image)
        return;
    const auto step = ImageNudgeStep(m_size.units, TheDesignerSettings());
    if (!step)
        return;
    const bool wasFrozen = m_frozen;
    m_frozen = true;
    bool changed = false;
    // Works like applyDragFrames: a copy of the selection, one change report at the end. Here the
    // base is the item's present frame, as there is no drag start.
    for (const ParseItemPtr& item : ParseItems(m_selection)) {
        if (!ParentComposite(*item))
            continue;
        if (const auto f = NudgedFrame(item->frame(), m_size.units, nx * step->first, ny * step->second, resize))
            applyFrame(item, *f, HandleCentre, changed);
    }
    m_frozen = wasFrozen;
    if (changed)
        OnImageChanged();
}

void CImageCompositeCtrl::selectNextItem(bool shift, bool ctrl) {
    if (m_items.empty())
        return;
    // Ctrl with nothing selected acts as a plain Tab.
    const bool extend = ctrl && !m_selection.empty();
    // The page item cannot be combined with others, so there is nothing to extend.
    if (extend && isSelected(pageItem().get()))
        return;
    // Becomes the index of the item selected last, or stays -1 when nothing is selected. If there
    // is a selection but its last item is not in the list, the walk stops without a change.
    int last = -1;
    if (!m_selection.empty()) {
        for (int k = int(m_items.size()) - 1; k >= 0 && last < 0; --k)
            if (m_items[std::size_t(k)] == m_selection.back())
                last = k;
        if (last < 0)
            return;
    }
    const int next = NextTabIndex(int(m_items.size()), last, shift, extend);
    if (next < 0)
        return;
    const ParseItemPtr chosen = m_items[std::size_t(next)];
    invalidateFrame();
    if (extend) {
        if (!isSelected(chosen.get()))
            addToSelection(chosen);
    } else {
        clearSelection();
        addToSelection(chosen);
    }
    setStyleFrom(chosen);
    invalidateFrame();
    if (m_user)
        m_user->OnSelectionChanged();
}

void CImageCompositeCtrl::updateCursor() {
    updateCursor(mapFromGlobal(QCursor::pos()));
}

// The insert tool comes first, then a frame without filled handles, then a running drag, and last
// the handle under the mouse. The drag state goes before the hit test so that the shape holds
// while the pointer runs off the handle.
void CImageCompositeCtrl::updateCursor(const QPoint& at) {
    if (m_toolMode == ToolInsert)
        return setCursor(m_insertCursor);
    if (m_dragFrame.HandleStyle() != HandlesFilled)
        return setCursor(Qt::ArrowCursor);
    if (m_dragState == DragMoving)
        return setCursor(Qt::SizeAllCursor);
    if (m_dragState == DragResizing)
        return setCursor(SizingShape(m_handle));
    const int code = m_dragFrame.HitTestHandle(at);
    setCursor(code == HandleCentre ? Qt::SizeAllCursor : SizingShape(code));
}
