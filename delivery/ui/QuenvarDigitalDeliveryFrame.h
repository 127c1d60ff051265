#pragma once
// The Digital Delivery screen, the second of the main window's screens: a
// screen frame (menu 117) whose central widget is the delivery window. The
// main frame reads the two boxes at start-up and connects the window's
// signals enabledChanged(bool) and autoAddChanged(bool) to the controller.
// The frame handles no command of its own menu: they go to the main frame.
#include "controls/frames/ChildFrame.h"

class QAbstractItemModel;
class QuenvarDigitalDeliveryWindow;

class QuenvarDigitalDeliveryFrame : public CChildFrame {
    Q_OBJECT

public:
    static constexpr int kMenuId = 117;

    // model: the controller's queue model, not owned.
    explicit QuenvarDigitalDeliveryFrame(QAbstractItemModel* model, QWidget* parent = nullptr);

    int GetScreenMenuId() const override { return kMenuId; }

    bool IsProcessChecked() const;
    bool IsAutoAddChecked() const;
    // Connects a signal of the window (SIGNAL form) to the receiver's method
    // (SLOT form); true when the connection was made.
    bool ConnectWindow(const char* signal, const QObject* receiver, const char* method,
                       Qt::ConnectionType type = Qt::AutoConnection);

    QuenvarDigitalDeliveryWindow* Window() const { return m_window; }

private:
    QAbstractItemModel* m_model;
    QuenvarDigitalDeliveryWindow* m_window;
};
