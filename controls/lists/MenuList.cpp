#include "controls/lists/MenuList.h"

#include "base/archive/VariantChange.h"
#include "base/ui/NamedWidgets.h"

#include <QMenu>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <memory>

namespace {

const QColor kBorder(64, 64, 64);
const QColor kInside(255, 255, 255);
const QColor kInsideDisabled(194, 194, 194);

} // namespace

bool RegisterMenuListClass() {
    if (!IsNamedWidgetRegistered(kMenuListCtlClassName))
        RegisterNamedWidget(kMenuListCtlClassName, [](QWidget* parent) { return new CMenuList(parent); });
    return true;
}

CMenuList::CMenuList(QWidget* parent) : QWidget(parent) {
    // Reached by Tab; a click opens the menu without taking the focus.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CMenuList::AddItem(const Variant& value, const QString& text, bool select) {
    m_items.push_back(ITEM{value, text});
    if (select)
        m_selection = m_items.back();
    updateGeometry();
}

void CMenuList::ResetContent() {
    m_items.clear();
    m_selection.reset();
    updateGeometry();
    update();
}

QSize CMenuList::sizeHint() const {
    const QFontMetrics metrics(font());
    int text = metrics.horizontalAdvance(QLatin1Char('x')) * 6;
    for (const ITEM& item : m_items)
        text = std::max(text, metrics.horizontalAdvance(item.text));
    // The border and a little room either side of the centred text.
    return QSize(text + metrics.averageCharWidth() * 2 + 3, metrics.height() + 6);
}

QSize CMenuList::minimumSizeHint() const {
    return sizeHint();
}

void CMenuList::SelectValue(const Variant& value) {
    for (const ITEM& item : m_items)
        if (IsSameVariantValue(item.value, value)) {
            m_selection = item;
            update();
            return;
        }
    if (value.vt == VT_EMPTY) {
        m_selection.reset();
        update();
    }
}

Variant CMenuList::GetCurSelValue() const {
    return m_selection ? m_selection->value : Variant();
}

QString CMenuList::GetCurSelText() const {
    return m_selection ? m_selection->text : QString();
}

int CMenuList::value() const {
    const Variant selected = GetCurSelValue();
    if (selected.vt == VT_INT)
        return selected.intVal;
    Variant converted;
    return VariantChangeType(selected, VT_I4, converted) ? converted.lVal : 0;
}

int CMenuList::setValue(int value) {
    SelectValue(Variant::FromInt(value));
    return value;
}

QMenu* CMenuList::BuildMenu() {
    auto* menu = new QMenu(this);
    const Variant selected = GetCurSelValue();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        QAction* action = menu->addAction(m_items[i].text);
        action->setData(static_cast<int>(i));
        action->setCheckable(true);
        action->setChecked(IsSameVariantValue(m_items[i].value, selected));
    }
    return menu;
}

void CMenuList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // A single item that is already chosen offers no choice.
    if (m_items.size() == 1 && m_selection && IsSameVariantValue(m_selection->value, m_items.front().value))
        return;
    const std::unique_ptr<QMenu> menu(BuildMenu());
    const QAction* chosen = menu->exec(mapToGlobal(QPoint(1, 1)));
    if (!chosen)
        return;
    const int index = chosen->data().toInt();
    if (index < 0 || index >= GetCount())
        return;
    SelectValue(m_items[index].value);
    NMHDR record;
    record.hwndFrom = this;
    record.idFrom = m_id;
    record.code = NM_CHANGED;
    emit notify(record);
}

void CMenuList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBorder);
    const QRect inner = rect().adjusted(1, 1, -2, -2);
    painter.fillRect(inner, isEnabled() ? kInside : kInsideDisabled);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = inner;
        option.backgroundColor = kInside;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
    if (m_selection) {
        painter.setFont(font());
        painter.setPen(Qt::black);
        painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, m_selection->text);
    }
}

void CMenuList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void CMenuList::wheelEvent(QWheelEvent* event) {
    event->accept(); // the wheel changes nothing
}

void CMenuList::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void CMenuList::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void CMenuList::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}
