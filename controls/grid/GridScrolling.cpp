// Scrolling: the scroll bars' limits and pages, line, page, end and thumb
// scrolling by whole rows and columns, the wheel, and moving the window's
// content instead of repainting it.
#include "controls/grid/GridCtrl.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr int kWheelNotch = 120;
} // namespace

int CGridCtrl::GetScrollPos(int bar) const {
    return (bar == SB_VERT ? verticalScrollBar() : horizontalScrollBar())->value();
}

void CGridCtrl::SetScrollPos(int bar, int position) {
    (bar == SB_VERT ? verticalScrollBar() : horizontalScrollBar())->setValue(position);
}

void CGridCtrl::SetScrollInfo(int bar, int limit, int page) {
    (bar == SB_VERT ? m_vScrollLimit : m_hScrollLimit) = limit;
    QScrollBar* scrollBar = bar == SB_VERT ? verticalScrollBar() : horizontalScrollBar();
    scrollBar->setPageStep(page);
    scrollBar->setRange(0, std::max(0, limit - page + 1));
}

int CGridCtrl::GetScrollPage(int bar) const {
    return (bar == SB_VERT ? verticalScrollBar() : horizontalScrollBar())->pageStep();
}

void CGridCtrl::ShowScrollBar(int bar, bool show) {
    const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (bar == SB_VERT)
        setVerticalScrollBarPolicy(policy);
    else
        setHorizontalScrollBarPolicy(policy);
}

void CGridCtrl::ResetScrollBars() {
    if (!m_redraw || m_settingScrollBars)
        return;
    m_settingScrollBars = true;
    // Showing or hiding one bar changes the client size the limits depend
    // on: settle in a few rounds.
    for (int round = 0; round < 3; ++round) {
        const QSize client = viewport()->size();
        const int freeHeight = client.height() - GetFixedRowHeight();
        const int freeWidth = client.width() - GetFixedColumnWidth();
        if (freeHeight <= 0 || freeWidth <= 0)
            break;
        const int rows = GetVirtualHeight() - GetFixedRowHeight();
        const int columns = GetVirtualWidth() - GetFixedColumnWidth();
        const int vLimit = rows > freeHeight ? rows - 1 : 0;
        const int hLimit = columns > freeWidth ? columns - 1 : 0;
        SetScrollInfo(SB_VERT, vLimit, freeHeight);
        SetScrollInfo(SB_HORZ, hLimit, freeWidth);
        ShowScrollBar(SB_VERT, vLimit > 0);
        ShowScrollBar(SB_HORZ, hLimit > 0);
        if (viewport()->size() == client)
            break;
    }
    m_settingScrollBars = false;
}

void CGridCtrl::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (m_inResize)
        return;
    m_inResize = true;
    EndEditing();
    ResetScrollBars();
    ApplyColumnFit();
    m_inResize = false;
}

void CGridCtrl::OnScrollBarAction(int bar, int action) {
    QScrollBar* scrollBar = bar == SB_VERT ? verticalScrollBar() : horizontalScrollBar();
    const int proposed = scrollBar->sliderPosition();
    // The grid decides the step itself: undo the bar's own move first.
    scrollBar->setSliderPosition(scrollBar->value());
    int code = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        code = SB_LINEDOWN;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        code = SB_LINEUP;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = SB_PAGEDOWN;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = SB_PAGEUP;
        break;
    case QAbstractSlider::SliderToMinimum:
        code = SB_TOP;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = SB_BOTTOM;
        break;
    case QAbstractSlider::SliderMove:
        code = SB_THUMBTRACK;
        break;
    default:
        return;
    }
    if (bar == SB_VERT)
        OnVScroll(code, proposed);
    else
        OnHScroll(code, proposed);
}

void CGridCtrl::OnVScroll(int code, int trackPosition) {
    Scroll(SB_VERT, code, trackPosition);
}

void CGridCtrl::OnHScroll(int code, int trackPosition) {
    Scroll(SB_HORZ, code, trackPosition);
    ResetScrollBars();
}

void CGridCtrl::Scroll(int bar, int code, int trackPosition) {
    if (!hasFocus())
        EndEditing();
    HideTitleTip();
    const int position = GetScrollPos(bar);
    const int limit = GetScrollLimit(bar);
    const int page = (bar == SB_VERT ? viewport()->height() : viewport()->width()) - FixedExtent(bar);
    const int fixed = AxisFixed(bar);
    const int topLeft = TopLeftOf(bar);
    switch (code) {
    case SB_LINEUP:
        if (position > 0 && topLeft > fixed) {
            // The row above the top one, past closed rows; a column left of
            // the first shown one steps back by its width, closed or not.
            int before = topLeft - 1;
            while (bar == SB_VERT && before > fixed && AxisSize(bar, before) == 0)
                --before;
            SetScrollPos(bar, std::max(0, position - AxisSize(bar, before)));
        }
        break;
    case SB_LINEDOWN:
        if (position < limit && topLeft < AxisCount(bar))
            SetScrollPos(bar, position + AxisSize(bar, topLeft));
        break;
    case SB_PAGEUP:
        SetScrollPos(bar, std::max(0, position - page));
        break;
    case SB_PAGEDOWN:
        SetScrollPos(bar, std::min(limit, position + page));
        break;
    case SB_TOP:
        SetScrollPos(bar, 0);
        break;
    case SB_BOTTOM:
        SetScrollPos(bar, limit);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        SetScrollPos(bar, trackPosition);
        break;
    default:
        break;
    }
}

void CGridCtrl::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (m_wheelLines == -1) {
        for (int notch = 0; notch < std::abs(delta) / kWheelNotch; ++notch)
            OnVScroll(delta > 0 ? SB_PAGEUP : SB_PAGEDOWN);
    } else {
        const int lines = delta * m_wheelLines / kWheelNotch;
        for (int line = 0; line < std::abs(lines); ++line)
            OnVScroll(lines > 0 ? SB_LINEUP : SB_LINEDOWN);
    }
    event->accept();
}

void CGridCtrl::scrollContentsBy(int dx, int dy) {
    if (dy != 0) {
        const int topRow = TopLeftOf(SB_VERT);
        ScrollVisibleArea(SB_VERT, m_paintedTopRow, topRow);
        m_paintedTopRow = topRow;
    }
    if (dx != 0) {
        const int leftColumn = TopLeftOf(SB_HORZ);
        ScrollVisibleArea(SB_HORZ, m_paintedLeftColumn, leftColumn);
        m_paintedLeftColumn = leftColumn;
    }
}

void CGridCtrl::ScrollVisibleArea(int bar, int oldTopLeft, int newTopLeft) {
    if (oldTopLeft == newTopLeft || !m_redraw)
        return;
    const bool vertical = bar == SB_VERT;
    const QSize client = viewport()->size();
    const QRect area =
            vertical ? QRect(0, GetFixedRowHeight(), client.width(), client.height() - GetFixedRowHeight())
                     : QRect(GetFixedColumnWidth(), 0, client.width() - GetFixedColumnWidth(), client.height());
    int distance = 0;
    for (int i = std::min(oldTopLeft, newTopLeft); oldTopLeft >= 0 && i < std::max(oldTopLeft, newTopLeft); ++i)
        distance += AxisSize(bar, i);
    const int extent = vertical ? area.height() : area.width();
    if (oldTopLeft < 0 || distance >= extent) {
        viewport()->update(area);
        return;
    }
    // The content moves by whole rows (columns); only the uncovered strip is painted.
    const int shift = oldTopLeft < newTopLeft ? -distance : distance;
    viewport()->scroll(vertical ? 0 : shift, vertical ? shift : 0, area);
}
