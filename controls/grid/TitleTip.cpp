#include "controls/grid/TitleTip.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Room either side of the text, and for the border.
constexpr int kPadding = 2;
} // namespace

CTitleTip::CTitleTip(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_owner(owner) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
}

bool CTitleTip::Show(const QRect& rect, const QString& text, const QFont& font, const QRect& hover) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(text);
    if (!m_owner || text.isEmpty() || width <= rect.width()) {
        hide();
        return false;
    }
    m_text = text;
    m_hover = hover;
    setFont(font);
    const QPoint topLeft = m_owner->mapToGlobal(QPoint(rect.left() - kPadding, hover.top()));
    setGeometry(QRect(topLeft, QSize(width + 2 * kPadding + 1, hover.height())));
    show();
    raise();
    update();
    return true;
}

void CTitleTip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawText(rect().adjusted(kPadding, 0, -kPadding, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     m_text);
}

void CTitleTip::Forward(QMouseEvent* event) {
    if (!m_owner)
        return;
    const QPoint local = m_owner->mapFromGlobal(event->globalPos());
    QMouseEvent forwarded(event->type(), local, event->globalPos(), event->button(), event->buttons(),
                          event->modifiers());
    QApplication::sendEvent(m_owner, &forwarded);
}

void CTitleTip::mousePressEvent(QMouseEvent* event) {
    hide();
    Forward(event);
}

void CTitleTip::mouseReleaseEvent(QMouseEvent* event) {
    Forward(event);
}

void CTitleTip::mouseDoubleClickEvent(QMouseEvent* event) {
    hide();
    Forward(event);
}

void CTitleTip::mouseMoveEvent(QMouseEvent* event) {
    if (m_owner && !m_hover.contains(m_owner->mapFromGlobal(event->globalPos())))
        hide();
    Forward(event);
}

void CTitleTip::wheelEvent(QWheelEvent* event) {
    hide();
    if (m_owner)
        QApplication::sendEvent(m_owner, event);
}

void CTitleTip::leaveEvent(QEvent*) {
    if (m_owner && !m_hover.contains(m_owner->mapFromGlobal(QCursor::pos())))
        hide();
}
