#pragma once
// The window of the Digital Delivery screen: the tool pane docked on the
// left, and the queue as a tree (columns: order or product, status,
// progress) above the details pane.
#include <QMainWindow>

class QAbstractItemModel;
class QTreeView;
class QuenvarDigitalDeliveryDetails;
class QuenvarDigitalDeliveryToolsDlg;

class QuenvarDigitalDeliveryWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit QuenvarDigitalDeliveryWindow(QAbstractItemModel* model, QWidget* parent = nullptr);

    QuenvarDigitalDeliveryToolsDlg* Tools() const { return m_tools; }
    QTreeView* Tree() const { return m_tree; }

signals:
    void enabledChanged(bool on);
    void autoAddChanged(bool on);

private:
    QuenvarDigitalDeliveryToolsDlg* m_tools;
    QTreeView* m_tree;
    QuenvarDigitalDeliveryDetails* m_details;
};
