// The pick list: its rows, selection, scrolling and painting.
#include "controls/lists/PickList.h"

#include "base/Globals.h"
#include "base/ui/NamedWidgets.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

bool RegisterPickListClass() {
    if (!IsNamedWidgetRegistered(kPickListCtlClassName))
        RegisterNamedWidget(kPickListCtlClassName, [](QWidget* parent) { return new CPickList(parent); });
    return true;
}

CPickList::CPickList(QWidget* parent, int options, Qt::WindowFlags flags) : QFrame(parent, flags), m_style(options) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(m_style & (PLS_HOTTRACK | PLS_SIZEGRIP));
    if (m_style & PLS_HOTTRACK)
        setAttribute(Qt::WA_ShowWithoutActivating);
    m_scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_grip = QSize(m_scrollBarWidth, m_scrollBarWidth);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    m_scrollBar->hide();
    connect(m_scrollBar, &QScrollBar::actionTriggered, this, &CPickList::OnScrollBarAction);
    PlaceScrollBar();
}

CPickList::~CPickList() = default;

int CPickList::AddItem(const QString* text, bool dimmed, bool select) {
    ITEM item;
    item.separator = text == nullptr;
    item.text = text ? *text : QString();
    item.dimmed = dimmed;
    m_items.push_back(std::move(item));
    const int index = GetCount() - 1;
    if (select)
        m_selection = index;
    UpdateScrollBar();
    return index;
}

void CPickList::SetItemValue(int index, const Variant& value) {
    if (index >= 0 && index < GetCount())
        m_items[index].value = value;
}

const Variant& CPickList::GetItemValue(int index) const {
    static const Variant empty;
    return index >= 0 && index < GetCount() ? m_items[index].value : empty;
}

QString CPickList::GetItemText(int index) const {
    return index >= 0 && index < GetCount() ? m_items[index].text : QString();
}

void CPickList::ResetContent() {
    m_items.clear();
    m_top = 0;
    m_selection = -1;
    UpdateScrollBar();
    update();
}

void CPickList::SetCurSel(int index) {
    if (index < 0 || index >= GetCount() || index == m_selection)
        return;
    m_selection = index;
    SendNotify(NM_CHANGED);
    update();
}

int CPickList::setValue(int index) {
    SetCurSel(index);
    return index;
}

QString CPickList::GetSelectedText() const {
    return GetItemText(m_selection);
}

bool CPickList::IsSelectable(int index) const {
    return index >= 0 && index < GetCount() && !m_items[index].separator;
}

void CPickList::SelectNext() {
    for (int index = m_selection < 0 ? 0 : m_selection + 1; index < GetCount(); ++index)
        if (IsSelectable(index)) {
            m_selection = index;
            EnsureVisible(index);
            update();
            return;
        }
}

void CPickList::SelectPrevious() {
    for (int index = m_selection < 0 ? GetCount() - 1 : m_selection - 1; index >= 0; --index)
        if (IsSelectable(index)) {
            m_selection = index;
            EnsureVisible(index);
            update();
            return;
        }
}

int CPickList::VisibleRows() const {
    return contentsRect().height() / GetItemHeight();
}

void CPickList::ScrollPageUp() {
    SetTopIndex(std::max(0, m_top - VisibleRows() + 1));
}

void CPickList::ScrollPageDown() {
    SetTopIndex(std::min(GetCount(), m_top + VisibleRows()) - 1);
}

void CPickList::SetTopIndex(int index) {
    const int top = std::clamp(index, 0, std::max(0, GetCount() - VisibleRows()));
    if (top == m_top)
        return;
    m_top = top;
    update();
    UpdateScrollBar();
}

void CPickList::EnsureVisible(int index) {
    const QRect client = contentsRect();
    const QRect row = GetItemRect(index);
    if (row.top() < client.top())
        SetTopIndex(index);
    else if (row.top() + row.height() > client.top() + client.height())
        SetTopIndex(index + 1 - VisibleRows());
}

QRect CPickList::GetItemRect(int index) const {
    const QRect client = contentsRect();
    const int itemHeight = GetItemHeight();
    return QRect(client.left(), client.top() + (index - m_top) * itemHeight, client.width(), itemHeight);
}

int CPickList::GetItemHeight() const {
    if (m_itemHeight < 0) {
        const QFontMetrics metrics(font());
        m_itemHeight = metrics.height() + std::max(0, metrics.leading());
    }
    // A height of 0 would leave no rows to divide by.
    return std::max(1, m_itemHeight);
}

void CPickList::SetItemHeight(int height) {
    m_itemHeight = height;
    updateGeometry(); // the size hints follow the row height
    update();
}

QSize CPickList::SizeForRows(int rows, int columns) const {
    const QRect client = contentsRect();
    return QSize(width() - client.width() + columns * fontMetrics().averageCharWidth() + m_scrollBarWidth,
                 height() - client.height() + rows * GetItemHeight());
}

QSize CPickList::sizeHint() const {
    constexpr int kHintColumns = 30;
    return SizeForRows(kHintRows, kHintColumns);
}

QSize CPickList::minimumSizeHint() const {
    constexpr int kMinimumColumns = 4;
    return SizeForRows(kMinimumRows, kMinimumColumns);
}

void CPickList::OnItemClick(int) {}

void CPickList::OnItemDblClick(int) {}

void CPickList::SendNotify(int code) {
    NMHDR record;
    record.hwndFrom = this;
    record.idFrom = m_id;
    record.code = code;
    emit notify(record);
}

// ---- scroll bar ----

void CPickList::PlaceScrollBar() {
    const QRect client = contentsRect();
    const int gripHeight = (m_style & PLS_SIZEGRIP) ? m_grip.height() : 0;
    m_scrollBar->setGeometry(client.left() + client.width() - m_scrollBarWidth, client.top(), m_scrollBarWidth,
                             std::max(0, client.height() - gripHeight));
}

void CPickList::UpdateScrollBar() {
    const int rows = VisibleRows();
    m_scrollBar->setRange(0, std::max(0, GetCount() - rows));
    m_scrollBar->setPageStep(std::max(1, rows));
    m_scrollBar->setValue(m_top);
    m_scrollBar->setVisible(GetCount() - 1 >= rows);
}

void CPickList::OnScrollBarAction(int action) {
    const int proposed = m_scrollBar->sliderPosition();
    // The list decides the step itself: undo the bar's own move first.
    m_scrollBar->setSliderPosition(m_scrollBar->value());
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        SetTopIndex(m_top - 1);
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        SetTopIndex(m_top + 1);
        break;
    case QAbstractSlider::SliderPageStepSub:
        ScrollPageUp();
        break;
    case QAbstractSlider::SliderPageStepAdd:
        ScrollPageDown();
        break;
    case QAbstractSlider::SliderMove:
        SetTopIndex(proposed);
        break;
    default:
        break;
    }
}

void CPickList::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    PlaceScrollBar();
    UpdateScrollBar();
}

void CPickList::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

// ---- painting ----

QRect CPickList::GripRect() const {
    const QRect client = contentsRect();
    return QRect(client.bottomRight() - QPoint(m_grip.width() - 1, m_grip.height() - 1), m_grip);
}

void CPickList::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect client = contentsRect();
    const QRect clip = event->rect() & client;
    const QPalette& colours = palette();
    painter.fillRect(clip, colours.color(QPalette::Base));
    const int itemHeight = GetItemHeight();
    const int inset = SystemDialogBaseUnits().width / 4;
    painter.setFont(font());
    painter.setClipRect(client);
    // One row more than fit wholly: the last may show in part.
    for (int i = 0; i <= client.height() / itemHeight; ++i) {
        const QRect row(client.left(), client.top() + i * itemHeight, client.width(), itemHeight);
        const int index = m_top + i;
        if (!row.intersects(clip) || index >= GetCount())
            continue;
        const ITEM& item = m_items[index];
        if (item.separator) {
            const int y = row.top() + itemHeight / 2;
            painter.fillRect(QRect(row.left(), y, row.width() - 1, 1), colours.color(QPalette::Shadow));
            painter.fillRect(QRect(row.right(), y, 1, 1), colours.color(QPalette::Dark));
            continue;
        }
        QColor ink = colours.color(QPalette::Active, QPalette::Text);
        if (index == m_selection) {
            painter.fillRect(row & clip, colours.color(QPalette::Active, QPalette::Highlight));
            ink = colours.color(QPalette::Active, QPalette::HighlightedText);
        } else if (item.dimmed) {
            ink = colours.color(QPalette::Disabled, QPalette::Text);
        }
        const QRect textRect = row.adjusted(inset, 0, -inset, 0);
        painter.setPen(ink);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(item.text, Qt::ElideRight, textRect.width()));
    }
    if (m_style & PLS_SIZEGRIP)
        DrawGrip(painter);
    painter.setClipping(false);
    drawFrame(&painter);
}

void CPickList::DrawGrip(QPainter& painter) const {
    const QRect grip = GripRect();
    const QPalette& colours = palette();
    if (m_scrollBar->isVisible())
        painter.fillRect(grip, colours.color(QPalette::Window));
    const QColor pens[] = {colours.color(QPalette::Dark), colours.color(QPalette::Dark), colours.color(QPalette::Light),
                           colours.color(QPalette::Window)};
    const int right = grip.right();
    const int bottom = grip.bottom();
    const int lines = 4 * std::min(m_grip.width() / 4, m_grip.height() / 4);
    for (int k = 0; k < lines; ++k) {
        painter.setPen(pens[k % 4]);
        painter.drawLine(QPoint(right - k, bottom), QPoint(right, bottom - k));
    }
}
