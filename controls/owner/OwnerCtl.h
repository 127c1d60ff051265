#pragma once
// COwnerCtl: a plain area that draws and decides nothing by itself. Its
// painting and its mouse, wheel and key input go to an owner object
// (COwnerCtlOwner) or, without one, to its own virtual handlers, which
// subclasses override. Dialogs place it where they need a custom-drawn area
// (by the name "pmvOwnerCtl"). Pressing and releasing a mouse button is
// announced first through the notify signal, whatever the owner does with
// the click. It listens to the program-wide event source and ignores every
// event. User-interface thread only.
#include "base/Event.h"

#include <QString>
#include <QTimer>
#include <QWidget>

class COwnerCtl;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QWheelEvent;

// The codes of the notify signal, sent before the owner or the control
// sees the press or release.
enum OwnerNotifyCode : int {
    OWNERN_LBUTTONDOWN = -2,
    OWNERN_LBUTTONUP = -3,
    OWNERN_RBUTTONDOWN = -5,
    OWNERN_RBUTTONUP = -6,
};

inline const QString kOwnerCtlClassName = QStringLiteral("pmvOwnerCtl");
// Registered beside it; no dialog of the program places it.
inline const QString kOwnerCellCtlClassName = QStringLiteral("pmvOwnerCellCtl");

// Register the two names in the named-widget factory (once); each answers
// whether its name is available.
bool RegisterOwnerCtlClass();
bool RegisterOwnerCellClass();

// What an owner overrides; every default hands the call back to the
// control's own handler.
class COwnerCtlOwner {
public:
    virtual ~COwnerCtlOwner() = default;
    virtual void Paint(COwnerCtl& ctl, QPainter& painter, const QRect& client, const QRect& update);
    virtual void OnLButtonDown(COwnerCtl& ctl, QMouseEvent& event);
    virtual void OnLButtonUp(COwnerCtl& ctl, QMouseEvent& event);
    virtual void OnLButtonDblClk(COwnerCtl& ctl, QMouseEvent& event);
    virtual void OnRButtonDown(COwnerCtl& ctl, QMouseEvent& event);
    virtual void OnRButtonUp(COwnerCtl& ctl, QMouseEvent& event);
    virtual void OnRButtonDblClk(COwnerCtl& ctl, QMouseEvent& event);
    virtual void OnMouseMove(COwnerCtl& ctl, QMouseEvent& event);
    virtual void OnMouseWheel(COwnerCtl& ctl, QWheelEvent& event);
    virtual void OnKeyDown(COwnerCtl& ctl, QKeyEvent& event);
    virtual void OnKeyUp(COwnerCtl& ctl, QKeyEvent& event);
    // A key that types text, after its OnKeyDown.
    virtual void OnChar(COwnerCtl& ctl, QKeyEvent& event);
};

class COwnerCtl : public QWidget, public EventSink {
    Q_OBJECT

public:
    // The owner (may be null) is not owned and must outlive the control.
    explicit COwnerCtl(COwnerCtlOwner* owner = nullptr, QWidget* parent = nullptr);
    ~COwnerCtl() override;

    COwnerCtlOwner* GetOwner() const { return m_owner; }
    void SetDlgCtrlID(int id) { m_id = id; }
    int GetDlgCtrlID() const { return m_id; }

    // Takes the place of the dialog's placeholder widget (DialogItem.h) with
    // the control id, then calls OnSubclassed; false when it cannot.
    bool SubclassItem(QWidget* item, int id);

    // Repaints the whole area later, without erasing.
    virtual void Redraw();
    // Paints at once; what the painting throws is dropped.
    virtual void DrawNow();
    // Repaints the whole area after the delay; a later call replaces a
    // pending one, and a paint before it fires cancels it.
    virtual void RedrawLater(int milliseconds);
    bool IsRedrawPending() const { return m_redrawTimer.isActive(); }

    // The handlers an owner falls back to; they do nothing here.
    virtual void OnDraw(QPainter& painter, const QRect& client, const QRect& update);
    virtual void OnLButtonDown(QMouseEvent& event);
    virtual void OnLButtonUp(QMouseEvent& event);
    virtual void OnLButtonDblClk(QMouseEvent& event);
    virtual void OnRButtonDown(QMouseEvent& event);
    virtual void OnRButtonUp(QMouseEvent& event);
    virtual void OnRButtonDblClk(QMouseEvent& event);
    virtual void OnMouseMove(QMouseEvent& event);
    virtual void OnMouseWheel(QWheelEvent& event);
    virtual void OnKeyDown(QKeyEvent& event);
    virtual void OnKeyUp(QKeyEvent& event);
    virtual void OnChar(QKeyEvent& event);

signals:
    // OwnerNotifyCode of a button pressed or released.
    void notify(int code);

protected:
    // The control's own, never the owner's.
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    // Called after the control took a dialog item's place.
    virtual void OnSubclassed() {}

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    COwnerCtlOwner* m_owner;
    int m_id = 0;
    QTimer m_redrawTimer;
    bool m_drawingNow = false;
};
