#pragma once
// The Digital Delivery screen, the second of the main window's screens: a
// screen frame (menu 117) whose central widget is the delivery window. The
// main frame reads the two boxes at start-up and connects the window's
// signals enabledChanged(bool) and autoAddChanged(bool) to the controller.
// The frame's own command is View > Refresh: it asks the controller for a
// reload at once (DeliveryQueueRefreshEvent on the program's event source);
// the other commands of its menu go to the main frame.
#include "base/CommandTable.h"
#include "controls/frames/ChildFrame.h"

class QAbstractItemModel;
class QuenvarDigitalDeliveryWindow;

class QuenvarDigitalDeliveryFrame : public CChildFrame {
    Q_OBJECT

public:
    static constexpr int kMenuId = 117;
    static constexpr int kRefreshCommand = 35404;

    // model: the controller's queue model, not owned.
    explicit QuenvarDigitalDeliveryFrame(QAbstractItemModel* model, QWidget* parent = nullptr);

    int GetScreenMenuId() const override { return kMenuId; }
    CommandTable* GetScreenCommands() override { return &m_commands; }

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
    CommandTable m_commands;
};
