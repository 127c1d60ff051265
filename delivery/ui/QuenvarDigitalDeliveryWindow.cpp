/*
 * Lays out the docked tool pane beside the queue tree and the details pane, and passes the tool
 * pane's two signals on as the window's own. The boxes' starting states are not announced; they
 * are read through Tools().
 */
#include "delivery/ui/QuenvarDigitalDeliveryWindow.h"

#include "delivery/QueueRow.h"
#include "delivery/ui/QuenvarDigitalDeliveryDetails.h"
#include "delivery/ui/QuenvarDigitalDeliveryToolsDlg.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

QuenvarDigitalDeliveryWindow::QuenvarDigitalDeliveryWindow(QAbstractItemModel* model, QWidget* parent)
    : QMainWindow(parent), m_tools(new QuenvarDigitalDeliveryToolsDlg), m_tree(new QTreeView),
      m_details(new QuenvarDigitalDeliveryDetails) {
    auto* dock = new QDockWidget;
    // The pane holds the screen's only switches: it cannot be closed away.
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setWidget(m_tools);
    addDockWidget(Qt::LeftDockWidgetArea, dock, Qt::Vertical);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(m_tree);
    layout->addWidget(m_details);
    setCentralWidget(central);

    // The model comes first: without one the header has no sections to hide. The view does not
    // take ownership of it.
    m_tree->setModel(model);
    for (int column : {ColumnKey, ColumnStatusCode, ColumnQueued})
        m_tree->setColumnHidden(column, true);
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    // Signal to signal; qOverload<bool> picks the pane's signal over its int slot of the same
    // name.
    connect(m_tools, qOverload<bool>(&QuenvarDigitalDeliveryToolsDlg::enabledChanged), this,
            &QuenvarDigitalDeliveryWindow::enabledChanged);
    connect(m_tools, qOverload<bool>(&QuenvarDigitalDeliveryToolsDlg::autoAddChanged), this,
            &QuenvarDigitalDeliveryWindow::autoAddChanged);
}
