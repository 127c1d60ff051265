#pragma once
// CQuenvarQueueView: the upper pane of the Orders screen. A grid lists the
// engine's order tree as job, folder, order and item rows (walked in the
// engine's sort order), marks held orders, draws each item's print and
// digital products as icons, hands the selected rows to the engine, and
// refreshes the tree once a minute while background refresh is on. The
// order details strip sits along its bottom edge.
//
// A refill keeps the rows whose keys the walk visits again, with their
// selection; it adds the new rows and removes the vanished ones. The view
// keeps no order data of its own: every text comes from the engine. An item
// that a print run takes out of the engine's tree (printed whole while only
// unprinted components are shown) leaves the rows once the run is done.
#include "base/Event.h"
#include "controls/grid/GridCtrl.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <map>

class COrderDetailsDlg;
class CQuenvar;
class CTheDocument;
struct QuenvarItemEntry;
struct QuenvarOrderEntry;
class QTimer;

// The kinds of queue rows, the first part of a row's key.
enum QueueRowKind : int {
    kQueueItemRow = 0,
    kQueueFolderRow = 1,
    kQueueJobRow = 8,
    kQueueOrderRow = 9,
};

// The row key "kind:key:context" and its parts.
struct QueueRowKey {
    int kind = -1;
    QString key;

    static QString Make(int kind, const QString& key, const QString& context);
    // Kind -1 for a text that is no row key.
    static QueueRowKey Parse(const QString& text);
};

// One component as a walk reports it, for the product icons.
struct QueueComponentIcon {
    int productType = 0;
    QString componentKey;
    int copies = 0;
    bool digital = false;
    int status = 0;
};

// The icon of a product type in the queue's icon strip; -1 for none.
int QueueProductIcon(int productType);
// Whether a component's icon shows in column 2 (the print products, and
// the digital ones with print copies) or column 3 (the digital ones); an
// image product shows in column 3 alone.
bool QueueIconShowsInColumn(const QueueComponentIcon& entry, int column);
constexpr int kQueuePrintedOverlay = 3;
constexpr int kQueueRefreshIntervalMs = 60000;

class CQuenvarQueueView : public QWidget, public EventSink {
    Q_OBJECT

public:
    CQuenvarQueueView(CQuenvar& engine, QWidget* parent = nullptr);
    ~CQuenvarQueueView() override;

    // Gates the background refresh (the print driver switches it off while
    // it prints).
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsViewEnabled() const { return m_enabled; }
    bool IsStarted() const { return m_started; }
    bool IsTimerRunning() const;

    CGridCtrl& Grid();
    COrderDetailsDlg& Details() { return *m_details; }
    // The grid row of a row key; -1 for none.
    int FindRow(const QString& rowKey) const { return m_rowIndex.value(rowKey, -1); }

    // A row as one line: its kind, the texts of columns 1 to 3 and the text
    // and background colours of columns 1 and 3 ("-" for the defaults).
    QString DescribeRow(int row) const;

    // Rebuilds the rows from the engine's tree.
    void Refill();
    // The same, once control is back in the event loop; one refill for
    // every ask before it.
    void RefillSoon();
    // The timer's work: a refresh when the option is on, the view enabled
    // and the engine free; the timer starts again afterwards.
    void OnRefreshTimer();
    // Hands the selected rows to the engine.
    void OnSelectionChanged();

    long OnEvent(EventSource* source, Event* event) override;

    // The icons of the products (18 x 13 pixels each).
    const GridImageList& Icons() const { return m_icons; }
    // The item's components, from the icon cache or a walk of the engine.
    const QList<QueueComponentIcon>& ItemComponents(const QString& itemKey);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class QueueRowsBuilder;
    class CMyGridCtrl;

    void SetUpGrid();
    void StartTimer();
    void StopTimer();
    int AppendRow(int kind, const QString& rowKey, const QString& text1, const QString& text2, bool bold);
    void SetItemRow(int row, const QString& itemKey);
    // From the item's tree entry (null for none) and its order's state.
    void SetItemRow(int row, const QString& itemKey, const QuenvarItemEntry* item, bool orderActive);
    void UpdateOrderRow(int row, const QString& orderKey);
    void UpdateOrderRow(int row, const QuenvarOrderEntry* order);
    // After a walk into a grid that held rows (keptRows with the fixed ones):
    // the vanished rows go, every order row gets its state, and the rows
    // take the walk's order.
    void PlaceKeptRows(int keptRows);
    void RebuildRowIndex();
    void RemoveOrderRows(const QString& orderKey);
    void RedrawProductColumns(int row);
    void ShowSelectedOrderDetails();

    CQuenvar& m_engine;
    COrderDetailsDlg* m_details;
    CMyGridCtrl* m_grid;
    GridImageList m_icons;
    QFont m_boldFont;
    QHash<QString, int> m_rowIndex;
    QHash<QString, int> m_nextRowOrder;
    QHash<QString, QList<QueueComponentIcon>> m_iconCache;
    QTimer* m_timer;
    bool m_started = false;
    bool m_enabled = true;
    bool m_refillPosted = false;
};
