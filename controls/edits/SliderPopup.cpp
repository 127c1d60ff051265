#include "controls/edits/SliderPopup.h"

#include "base/Globals.h"
#include "controls/edits/SliderButton.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// a * b / c to the nearest whole number (halves away from zero); 0 for c 0.
int MulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
    if (c == 0)
        return 0;
    const std::int64_t product = a * b;
    const std::int64_t half = std::abs(c) / 2;
    const bool negative = (product < 0) != (c < 0);
    return int((std::abs(product) + half) / std::abs(c) * (negative ? -1 : 1));
}

} // namespace

wcSliderPopup::wcSliderPopup(wcSliderButton& owner, int value, int minimum, int maximum, bool keyboard, int pointerX,
                             int top)
    : QWidget(&owner, Qt::Popup), m_owner(owner), m_value(std::clamp(value, minimum, maximum)), m_minimum(minimum),
      m_maximum(maximum), m_stayOpen(keyboard) {
    setAttribute(Qt::WA_DeleteOnClose);
    const DialogBaseUnits units = SystemDialogBaseUnits();
    m_trackLength = units.width * 42 / 4;
    const int width = units.width * 52 / 4;
    m_margin = (width - m_trackLength) / 2;
    m_trackY = int(units.height * 3.5 / 8) + 1;
    m_thumbHalf = (units.height * 5 / 8) / 2;
    const int left = pointerX - m_margin - ThumbOffset(m_value);
    setGeometry(left, top, width, units.height * 11 / 8);
    m_initialX = pointerX - left;
    show();
    activateWindow();
    setFocus(Qt::PopupFocusReason);
}

int wcSliderPopup::ThumbOffset(int value) const {
    return MulDiv(std::abs(std::int64_t(value) - m_minimum), m_trackLength,
                  std::abs(std::int64_t(m_maximum) - m_minimum));
}

int wcSliderPopup::ValueAt(int x) const {
    const int along = std::clamp(x - m_margin, 0, m_trackLength);
    return int(m_minimum + std::int64_t(MulDiv(along, std::int64_t(m_maximum) - m_minimum, m_trackLength)));
}

void wcSliderPopup::SetValue(int value) {
    if (value < m_minimum || value > m_maximum || value == m_value)
        return;
    m_value = value;
    update();
    m_changed = true;
    emit changed(value);
}

void wcSliderPopup::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (!rect().contains(event->pos())) {
        close();
        return;
    }
    m_tracking = true;
    SetValue(ValueAt(event->pos().x()));
}

void wcSliderPopup::mouseMoveEvent(QMouseEvent* event) {
    if (!m_moved) {
        if (event->pos().x() == m_initialX)
            return;
        m_moved = true;
    }
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (rect().contains(event->pos()))
        m_tracking = true;
    if (m_tracking)
        m_stayOpen = false;
    SetValue(ValueAt(event->pos().x()));
}

void wcSliderPopup::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (m_stayOpen || (!m_changed && !m_tracking))
        m_stayOpen = true;
    else
        close();
}

void wcSliderPopup::mouseDoubleClickEvent(QMouseEvent*) {
    close();
}

void wcSliderPopup::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Space:
        close(); // every change is in the field already
        return;
    case Qt::Key_Home:
        SetValue(m_minimum);
        return;
    case Qt::Key_End:
        SetValue(m_maximum);
        return;
    case Qt::Key_Left:
    case Qt::Key_Down:
        if (m_value > m_minimum)
            SetValue(m_value - m_keyStep);
        return;
    case Qt::Key_Right:
    case Qt::Key_Up:
        if (m_value < m_maximum)
            SetValue(m_value + m_keyStep);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool wcSliderPopup::event(QEvent* event) {
    if (event->type() == QEvent::ApplicationDeactivate)
        close();
    return QWidget::event(event);
}

void wcSliderPopup::closeEvent(QCloseEvent* event) {
    event->accept();
    if (m_closed)
        return;
    m_closed = true;
    const bool hadFocus = hasFocus();
    emit closed(m_value);
    if (hadFocus)
        m_owner.setFocus(Qt::PopupFocusReason);
}

void wcSliderPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Button));
    painter.fillRect(QRect(m_margin, m_trackY, m_trackLength, 1), colours.color(QPalette::Shadow));
    painter.fillRect(QRect(m_margin, m_trackY - 1, m_trackLength, 1), colours.color(QPalette::Dark));

    // The thumb: a triangle pointing up at the value.
    const QPoint apex(m_margin + ThumbOffset(m_value), m_trackY + 1);
    const int h = m_thumbHalf;
    const QPolygon thumb({apex, apex + QPoint(h, h), apex + QPoint(-h, h)});
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.color(QPalette::Light));
    painter.drawPolygon(thumb);
    painter.setPen(colours.color(QPalette::Shadow));
    painter.drawPolyline(QPolygon({apex + QPoint(-h, h), apex, apex + QPoint(h, h), apex + QPoint(-h, h)}));
    painter.setPen(colours.color(QPalette::Dark)); // relief inside the outline
    painter.drawLine(apex + QPoint(1, 2), apex + QPoint(h - 1, h));
    painter.drawLine(apex + QPoint(-h + 2, h - 1), apex + QPoint(h - 2, h - 1));
    qDrawWinPanel(&painter, rect(), colours, false);
}
