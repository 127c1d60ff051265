#include "controls/owner/OwnerCtl.h"

#include "base/ProgramEvents.h"
#include "base/ui/NamedWidgets.h"
#include "controls/DialogItem.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

bool RegisterOwnerName(const QString& name) {
    if (!IsNamedWidgetRegistered(name))
        RegisterNamedWidget(name, [](QWidget* parent) { return new COwnerCtl(nullptr, parent); });
    return IsNamedWidgetRegistered(name);
}

} // namespace

bool RegisterOwnerCtlClass() {
    return RegisterOwnerName(kOwnerCtlClassName);
}

bool RegisterOwnerCellClass() {
    return RegisterOwnerName(kOwnerCellCtlClassName);
}

// ---- the owner's defaults ----

void COwnerCtlOwner::Paint(COwnerCtl& ctl, QPainter& painter, const QRect& client, const QRect& update) {
    ctl.OnDraw(painter, client, update);
}
void COwnerCtlOwner::OnLButtonDown(COwnerCtl& ctl, QMouseEvent& event) {
    ctl.OnLButtonDown(event);
}
void COwnerCtlOwner::OnLButtonUp(COwnerCtl& ctl, QMouseEvent& event) {
    ctl.OnLButtonUp(event);
}
void COwnerCtlOwner::OnLButtonDblClk(COwnerCtl& ctl, QMouseEvent& event) {
    ctl.OnLButtonDblClk(event);
}
void COwnerCtlOwner::OnRButtonDown(COwnerCtl& ctl, QMouseEvent& event) {
    ctl.OnRButtonDown(event);
}
void COwnerCtlOwner::OnRButtonUp(COwnerCtl& ctl, QMouseEvent& event) {
    ctl.OnRButtonUp(event);
}
void COwnerCtlOwner::OnRButtonDblClk(COwnerCtl& ctl, QMouseEvent& event) {
    ctl.OnRButtonDblClk(event);
}
void COwnerCtlOwner::OnMouseMove(COwnerCtl& ctl, QMouseEvent& event) {
    ctl.OnMouseMove(event);
}
void COwnerCtlOwner::OnMouseWheel(COwnerCtl& ctl, QWheelEvent& event) {
    ctl.OnMouseWheel(event);
}
void COwnerCtlOwner::OnKeyDown(COwnerCtl& ctl, QKeyEvent& event) {
    ctl.OnKeyDown(event);
}
void COwnerCtlOwner::OnKeyUp(COwnerCtl& ctl, QKeyEvent& event) {
    ctl.OnKeyUp(event);
}
void COwnerCtlOwner::OnChar(COwnerCtl& ctl, QKeyEvent& event) {
    ctl.OnChar(event);
}

// ---- the control ----

COwnerCtl::COwnerCtl(COwnerCtlOwner* owner, QWidget* parent) : QWidget(parent), m_owner(owner) {
    // The painter covers the whole area: nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    m_redrawTimer.setSingleShot(true);
    connect(&m_redrawTimer, &QTimer::timeout, this, [this] { update(); });
    ProgramEventSource().Advise(this);
}

COwnerCtl::~COwnerCtl() = default; // the sink leaves the event source as it goes

bool COwnerCtl::SubclassItem(QWidget* item, int id) {
    if (!TakeDialogItemPlace(item, this))
        return false;
    m_id = id;
    OnSubclassed();
    return true;
}

void COwnerCtl::Redraw() {
    update();
}

void COwnerCtl::DrawNow() {
    m_drawingNow = true;
    repaint();
    m_drawingNow = false;
}

void COwnerCtl::RedrawLater(int milliseconds) {
    m_redrawTimer.start(milliseconds);
}

void COwnerCtl::OnDraw(QPainter&, const QRect&, const QRect&) {}
void COwnerCtl::OnLButtonDown(QMouseEvent&) {}
void COwnerCtl::OnLButtonUp(QMouseEvent&) {}
void COwnerCtl::OnLButtonDblClk(QMouseEvent&) {}
void COwnerCtl::OnRButtonDown(QMouseEvent&) {}
void COwnerCtl::OnRButtonUp(QMouseEvent&) {}
void COwnerCtl::OnRButtonDblClk(QMouseEvent&) {}
void COwnerCtl::OnMouseMove(QMouseEvent&) {}
void COwnerCtl::OnMouseWheel(QWheelEvent&) {}
void COwnerCtl::OnKeyDown(QKeyEvent&) {}
void COwnerCtl::OnKeyUp(QKeyEvent&) {}
void COwnerCtl::OnChar(QKeyEvent&) {}

void COwnerCtl::paintEvent(QPaintEvent* event) {
    // A paint consumes a pending delayed redraw, which wanted the whole area.
    if (m_redrawTimer.isActive() && !m_drawingNow) {
        m_redrawTimer.stop();
        if (event->rect() != rect())
            update();
    }
    QPainter painter(this);
    try {
        if (m_owner)
            m_owner->Paint(*this, painter, rect(), event->rect());
        else
            OnDraw(painter, rect(), event->rect());
    } catch (...) {
        // A failing painter never breaks the dialog's paint cycle.
    }
}

void COwnerCtl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit notify(OWNERN_LBUTTONDOWN);
        m_owner ? m_owner->OnLButtonDown(*this, *event) : OnLButtonDown(*event);
    } else if (event->button() == Qt::RightButton) {
        emit notify(OWNERN_RBUTTONDOWN);
        m_owner ? m_owner->OnRButtonDown(*this, *event) : OnRButtonDown(*event);
    }
}

void COwnerCtl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit notify(OWNERN_LBUTTONUP);
        m_owner ? m_owner->OnLButtonUp(*this, *event) : OnLButtonUp(*event);
    } else if (event->button() == Qt::RightButton) {
        emit notify(OWNERN_RBUTTONUP);
        m_owner ? m_owner->OnRButtonUp(*this, *event) : OnRButtonUp(*event);
    }
}

void COwnerCtl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_owner ? m_owner->OnLButtonDblClk(*this, *event) : OnLButtonDblClk(*event);
    else if (event->button() == Qt::RightButton)
        m_owner ? m_owner->OnRButtonDblClk(*this, *event) : OnRButtonDblClk(*event);
}

void COwnerCtl::mouseMoveEvent(QMouseEvent* event) {
    m_owner ? m_owner->OnMouseMove(*this, *event) : OnMouseMove(*event);
}

void COwnerCtl::wheelEvent(QWheelEvent* event) {
    m_owner ? m_owner->OnMouseWheel(*this, *event) : OnMouseWheel(*event);
    event->accept();
}

void COwnerCtl::keyPressEvent(QKeyEvent* event) {
    m_owner ? m_owner->OnKeyDown(*this, *event) : OnKeyDown(*event);
    if (!event->text().isEmpty())
        m_owner ? m_owner->OnChar(*this, *event) : OnChar(*event);
}

void COwnerCtl::keyReleaseEvent(QKeyEvent* event) {
    m_owner ? m_owner->OnKeyUp(*this, *event) : OnKeyUp(*event);
}

void COwnerCtl::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    OnSetFocus();
}

void COwnerCtl::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    OnKillFocus();
}

void COwnerCtl::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}
