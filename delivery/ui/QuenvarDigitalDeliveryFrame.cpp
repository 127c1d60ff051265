/*
 * Wraps the delivery window in a screen frame. The box states are read through the window's tool
 * pane, and outside receivers are connected to the window's own signals.
 */
#include "delivery/ui/QuenvarDigitalDeliveryFrame.h"

#include "delivery/ui/QuenvarDigitalDeliveryToolsDlg.h"
#include "delivery/ui/QuenvarDigitalDeliveryWindow.h"

QuenvarDigitalDeliveryFrame::QuenvarDigitalDeliveryFrame(QAbstractItemModel* model, QWidget* parent)
    : CChildFrame(parent), m_model(model), m_window(new QuenvarDigitalDeliveryWindow(model)) {
    // The window is embedded as a plain widget that fills the frame.
    m_window->setWindowFlags(Qt::Widget);
    // The window was made without a parent; setCentralWidget makes the frame its owner.
    setCentralWidget(m_window);
}

bool QuenvarDigitalDeliveryFrame::IsProcessChecked() const {
    return m_window->Tools()->IsProcessChecked();
}

bool QuenvarDigitalDeliveryFrame::IsAutoAddChecked() const {
    return m_window->Tools()->IsAutoAddChecked();
}

bool QuenvarDigitalDeliveryFrame::ConnectWindow(const char* signal, const QObject* receiver, const char* method,
                                                Qt::ConnectionType type) {
    // Signals named by string are matched at run time, so a misspelt name gives false here, not a
    // compile error.
    return bool(QObject::connect(m_window, signal, receiver, method, type));
}
