/*
 * Fills and maintains the queue grid with rows for orders, jobs, folders and items from the
 * engine's tree. Each row carries a text key as its row data, and m_rowIndex maps that key to the
 * row number. A refill walks the engine through a builder that appends the rows the index lacks,
 * then drops vanished rows and restores walk order. Code that moves or deletes rows has to bring
 * the index up to date afterwards, because event handling finds rows through it. Engine events
 * drive refills, single-row updates and the refresh timer, while selection changes in the grid go
 * back to the engine.
 */
#include "orders/ui/screen/QuenvarQueueView.h"

#include "base/errors/ErrorReport.h"
#include "base/options/Options.h"
#include "base/WaitCursor.h"
#include "document/TheDocument.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarEvents.h"
#include "orders/ui/screen/OrderDetailsDlg.h"
#include "orders/ui/screen/QueueRowAppearance.h"

#include <QApplication>
#include <QBitmap>
#include <QPainter>
#include <QResizeEvent>
#include <QStringBuilder>
#include <QTimer>

// The icons and the toolbar picture live in the library's resources, which
// a static library must register itself.
static void InitScreenResources() {
    // The macro declares a function at global scope, so it has to stay outside any namespace; this
    // wrapper therefore stands before the unnamed one.
    Q_INIT_RESOURCE(screen);
}

namespace {

// Column 0 is the fixed one; 1 holds the title, 2 the customer or print icons, 3 the messages or
// digital icons.
constexpr int kColumns = 4;
constexpr int kGridId = 101;
const QSize kIconSize(18, 13);

// A row whose data is not a string, such as one never given a key, yields an empty text. Make
// never produces an empty key, so this cannot be mistaken for a real row.
QString RowKeyOf(const CGridCtrl& grid, int row) {
    const Variant data = grid.GetRowData(row);
    return data.Type() == VT_BSTR ? data.bstrVal : QString();
}

// Cuts the strip into tiles 18 pixels wide, and the tile's position becomes the icon's index. A
// narrower remainder is dropped: 95 pixels give five icons. If the picture does not load its width
// is 0 and the list stays empty, which is why drawing checks each index against the list size.
GridImageList LoadIcons() {
    InitScreenResources();
    GridImageList list;
    list.imageSize = kIconSize;
    const QImage strip(QStringLiteral(":/orders/queue-icons.png"));
    for (int x = 0; x + kIconSize.width() <= strip.width(); x += kIconSize.width()) {
        QPixmap icon = QPixmap::fromImage(strip.copy(QRect(QPoint(x, 0), kIconSize)));
        // Pixels of exactly this colour become transparent, so the row's background shows through
        // and an overlay drawn at the same spot leaves the product icon visible.
        icon.setMask(icon.createMaskFromColor(QColor(204, 255, 204)));
        list.images << icon;
    }
    return list;
}

// The component entries of one item, as a walk reports them.
class ComponentIconCollector : public PrintPackageStream {
public:
    explicit ComponentIconCollector(QList<QueueComponentIcon>& list) : m_list(list) {}
    bool Component(int productType, const QString& componentKey, int copies, bool digital, int status) override {
        m_list.append({productType, componentKey, copies, digital, status});
        return true;
    }

private:
    // Refers to the caller's list, which has to stay in place until the walk has ended.
    QList<QueueComponentIcon>& m_list;
};

} // namespace

// Joins the parts as kind:key:context. The context lets the same job or folder have separate rows
// under different paths. Item rows use an empty context, so an item's row can be found from its
// key alone.
QString QueueRowKey::Make(int kind, const QString& key, const QString& context) {
    // Made for every row of every refill: joined in one allocation.
    if (kind >= 0 && kind <= 9)
        return QLatin1Char(char('0' + kind)) % QLatin1Char(':') % key % QLatin1Char(':') % context;
    return QString::number(kind) % QLatin1Char(':') % key % QLatin1Char(':') % context;
}

// Reverses Make except for the context, which is not returned. For "2:A7:x" the colons are at 1
// and 4, so the kind is 2 and the key is the two characters from position 2, "A7". The key itself
// must not contain a colon, as it ends at the next one.
QueueRowKey QueueRowKey::Parse(const QString& text) {
    QueueRowKey parsed;
    const int first = text.indexOf(QLatin1Char(':'));
    // Covers both a text without a colon and one with nothing before it; the caller then gets a
    // key with its default values.
    if (first <= 0)
        return parsed;
    bool ok = false;
    const int kind = text.leftRef(first).toInt(&ok);
    if (!ok)
        return parsed;
    const int second = text.indexOf(QLatin1Char(':'), first + 1);
    parsed.kind = kind;
    // Without a second colon the length is -1, which makes mid take the whole rest.
    parsed.key = text.mid(first + 1, second < 0 ? -1 : second - first - 1);
    return parsed;
}

bool QueueIconShowsInColumn(const QueueComponentIcon& entry, int column) {
    if (QueueProductIcon(entry.productType) < 0)
        return false;
    if (column == 3)
        return entry.digital;
    // Column 2 shows what is printed, including digital entries that also have copies. A digital
    // group with 2 copies appears in both columns, with 0 copies only in column 3. An image entry
    // never appears here.
    return entry.productType != ProductTypeImage && (!entry.digital || entry.copies != 0);
}

// Returns the tile index in the icon strip. A type that gives -1 is left out of both product
// columns, so a new product type stays invisible until it has a case here.
int QueueProductIcon(int productType) {
    switch (productType) {
    case ProductTypeTemplatePackage:
        return 0;
    case ProductTypeComposite:
        return 1;
    case ProductTypeGroup:
        return 2;
    case ProductTypeImage:
        return 4;
    case ProductTypeRetouching:
        return 5;
    default:
        return -1;
    }
}

// The grid with the product icons drawn over the item rows' columns 2 and 3.
class CQuenvarQueueView::CMyGridCtrl : public CGridCtrl {
public:
    CMyGridCtrl(CQuenvarQueueView* view, QWidget* parent) : CGridCtrl(parent), m_view(view) {}

    // The base class paints the cell first, so the icons lie on top of its background and text.
    // Only item rows get icons; in order rows column 3 holds the messages.
    bool DrawCell(QPainter& painter, int row, int column, QRect rect, bool eraseBackground) override {
        const bool drawn = CGridCtrl::DrawCell(painter, row, column, rect, eraseBackground);
        if (column < 2)
            return drawn;
        const QueueRowKey key = QueueRowKey::Parse(RowKeyOf(*this, row));
        if (key.kind != kQueueItemRow)
            return drawn;
        const GridImageList& icons = m_view->Icons();
        int drawnIcons = 0;
        for (const QueueComponentIcon& entry : m_view->ItemComponents(key.key)) {
            if (!QueueIconShowsInColumn(entry, column))
                continue;
            // The counter advances only for entries that are shown, so skipped ones leave no gap:
            // icons start 3, 23 and 43 pixels from the left edge. They are centred vertically; in
            // a cell 27 high an icon 13 high starts 7 below the top.
            const QPoint at(rect.left() + 3 + 20 * drawnIcons++,
                            rect.top() + (rect.height() - icons.imageSize.height()) / 2);
            const int icon = QueueProductIcon(entry.productType);
            if (icon < icons.images.size())
                painter.drawPixmap(at, icons.images.at(icon));
            // The printed mark belongs to the print column only; a digital entry with copies gets
            // it there and not in column 3.
            if (column == 2 && entry.status == ComponentPrinted && kQueuePrintedOverlay < icons.images.size())
                painter.drawPixmap(at, icons.images.at(kQueuePrintedOverlay));
        }
        return drawn;
    }

    // "text/background" of a cell, "-" for a default colour.
    QString Colours(int row, int column) const {
        const CGridCell* cell = GetCell(row, column);
        const auto text = [](COLORREF colour) {
            return colour == CLR_DEFAULT ? QStringLiteral("-") : ColourFromColorRef(colour).name();
        };
        return cell ? text(cell->fgColour) + QLatin1Char('/') + text(cell->bkColour) : QStringLiteral("-/-");
    }

private:
    CQuenvarQueueView* m_view;
};

// The walk of a refill: every visited row gets the next sequence number;
// rows the grid does not hold yet are appended. Into a grid without rows
// (fresh) every row comes in walk order, so none needs a sequence number and
// an order row gets its state as it is made.
class QueueRowsBuilder : public PrintItemStream {
public:
    QueueRowsBuilder(CQuenvarQueueView& view, bool fresh) : m_view(view), m_engine(view.m_engine), m_fresh(fresh) {}

    // An order whose row is already in the grid is passed over here; PlaceKeptRows brings its
    // messages and colours up to date.
    bool Order(const QString& orderKey, const QString& path) override {
        const QString rowKey = Visit(kQueueOrderRow, orderKey, path);
        if (rowKey.isEmpty())
            return true;
        const QuenvarOrderEntry* order = m_engine.FindOrder(orderKey);
        const int row = m_view.AppendRow(kQueueOrderRow, rowKey, order ? CQuenvar::GetOrderTitle(*order) : QString(),
                                         order ? CQuenvar::GetOrderCustomer(*order) : QString(), true);
        // In a refill that is not fresh, PlaceKeptRows updates every order row, new ones included,
        // so doing it here as well would be double work.
        if (m_fresh)
            m_view.UpdateOrderRow(row, order);
        return true;
    }
    bool Job(int jobId, const QString& path) override {
        const QString rowKey = Visit(kQueueJobRow, QString::number(jobId), path);
        if (!rowKey.isEmpty())
            m_view.AppendRow(kQueueJobRow, rowKey, JobName(jobId), QString(), true);
        return true;
    }
    bool Folder(int jobId, const QString& homeFolderId, const QString& path) override {
        const QString rowKey = Visit(kQueueFolderRow, homeFolderId, path);
        if (!rowKey.isEmpty())
            m_view.AppendRow(kQueueFolderRow, rowKey, FolderName(jobId, homeFolderId), QString(), true);
        return true;
    }
    // Only a new row is filled in. An item row the grid already holds keeps its text and colours
    // through the refill.
    bool Item(const QString& itemKey) override {
        // The walk meets each item once: into an empty grid its row is new.
        const QString rowKey = m_fresh ? QueueRowKey::Make(kQueueItemRow, itemKey, QString())
                                       : Visit(kQueueItemRow, itemKey, QString());
        if (rowKey.isEmpty())
            return true;
        const QuenvarItemEntry* item = m_engine.FindItem(itemKey);
        const int row = m_view.AppendRow(kQueueItemRow, rowKey, QString(), QString(), false);
        m_view.SetItemRow(row, itemKey, item, item && IsOrderActive(item->OrderKey));
        return true;
    }

private:
    // The row key, when the grid does not hold the row yet; empty otherwise.
    QString Visit(int kind, const QString& key, const QString& context) {
        const QString rowKey = QueueRowKey::Make(kind, key, context);
        // Rows already in the grid are numbered too: a missing number is how PlaceKeptRows
        // recognises a row that has vanished. AppendRow indexes a row at once, so a group met
        // again in the same walk gets no second row.
        if (!m_fresh)
            m_view.m_nextRowOrder.insert(rowKey, m_sequence++);
        return m_view.m_rowIndex.contains(rowKey) ? QString() : rowKey;
    }
    // An order's items come one after another: its state is looked up once.
    bool IsOrderActive(const QString& orderKey) {
        // The remembered key starts empty, so an item with an empty order key counts as inactive
        // without the engine being asked.
        if (orderKey != m_activeOrderKey) {
            m_activeOrderKey = orderKey;
            m_activeOrder = m_engine.IsOrderActive(orderKey);
        }
        return m_activeOrder;
    }
    // The job's name as the tree has it (Jobs.Name of the job's orders).
    QString JobName(int jobId) {
        // Searches all orders once per job and remembers the result, even an empty name, so a job
        // without a matching order is not searched for again.
        if (!m_jobNames.contains(jobId)) {
            QString name;
            for (const auto& order : m_engine.Tree().orders)
                if (order.second.JobID == jobId) {
                    name = order.second.Order.JobName;
                    break;
                }
            m_jobNames.insert(jobId, name);
        }
        return m_jobNames.value(jobId);
    }
    // Empty for a job that cannot be opened: the walk goes on.
    QString FolderName(int jobId, const QString& folderId) {
        const std::shared_ptr<CTheDocument> job = m_engine.OpenJobCached(jobId, &m_jobs);
        return job ? job->GetFolderDisplayName(folderId) : QString();
    }

    CQuenvarQueueView& m_view;
    CQuenvar& m_engine;
    const bool m_fresh;
    int m_sequence = 0;
    // Handed to each OpenJobCached call of one walk, and gone with the builder when the refill
    // ends.
    CQuenvar::JobDocuments m_jobs;
    QHash<int, QString> m_jobNames;
    QString m_activeOrderKey;
    bool m_activeOrder = false;
};

CQuenvarQueueView::CQuenvarQueueView(CQuenvar& engine, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_details(new COrderDetailsDlg(this)), m_grid(new CMyGridCtrl(this, this)),
      m_icons(LoadIcons()), m_timer(new QTimer(this)) {
    m_timer->setInterval(kQueueRefreshIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &CQuenvarQueueView::OnRefreshTimer);
    SetUpGrid();
    m_details->show();
    // Comes last because OnEvent uses the grid, the details pane and the timer, which must all
    // exist by then.
    m_engine.Advise(this);
}

CQuenvarQueueView::~CQuenvarQueueView() {
    // The child widgets are destroyed after this body, in QWidget's destructor, so no engine event
    // may reach the view from here on.
    m_engine.Unadvise(this);
}

CGridCtrl& CQuenvarQueueView::Grid() {
    return *m_grid;
}

void CQuenvarQueueView::SetUpGrid() {
    m_grid->Create(rect(), this, kGridId);
    QFont font(QApplication::font());
    font.setPointSize(8);
    font.setBold(false);
    m_grid->setFont(font);
    m_boldFont = font;
    m_boldFont.setBold(true);
    m_grid->SetEditable(false);
    m_grid->SetListMode(true);
    m_grid->SetColumnCount(kColumns);
    m_grid->SetRowCount(1);
    // The header is the single fixed row. Refill takes a grid holding nothing but its fixed rows
    // as fresh, and row loops start behind them.
    m_grid->SetFixedRowCount(1);
    m_grid->SetFixedColumnCount(1);
    const QSize units = CGridCtrl::DialogBaseUnits();
    m_grid->SetColumnWidth(0, units.width() * 15 / 8);
    m_grid->SetRowHeight(0, units.height() * 9 / 8);
    m_grid->SetItemText(0, 1, tr("Order/Package"));
    m_grid->SetItemText(0, 2, tr("Customer/Print Products"));
    m_grid->SetItemText(0, 3, tr("Messages/Digital Delivery"));
    for (int column = 1; column < kColumns; ++column)
        m_grid->SetItemFormat(0, column, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    m_grid->FitColumnsToWidth();
    connect(m_grid, &CGridCtrl::notify, this, [this](const NMHDR& header) {
        if (header.code == GRIDN_SELCHANGED)
            OnSelectionChanged();
    });
}

void CQuenvarQueueView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int detailsHeight = COrderDetailsDlg::TemplateSize().height();
    const QSize size = event->size();
    // The details pane keeps its template height at the bottom and the grid takes the rest: with
    // 600 pixels and a template of 150, the grid gets 450 and the pane starts there. When the view
    // is shorter than the template, the grid shrinks to nothing instead of getting a negative
    // height.
    m_details->setGeometry(0, std::max(0, size.height() - detailsHeight), size.width(), detailsHeight);
    m_grid->setGeometry(0, 0, size.width(), std::max(0, size.height() - detailsHeight));
    m_grid->FitColumnsToWidth();
}

bool CQuenvarQueueView::IsTimerRunning() const {
    return m_timer->isActive();
}

void CQuenvarQueueView::StartTimer() {
    m_timer->start();
}

void CQuenvarQueueView::StopTimer() {
    m_timer->stop();
}

int CQuenvarQueueView::AppendRow(int kind, const QString& rowKey, const QString& text1, const QString& text2,
                                 bool bold) {
    const int row = m_grid->InsertRow(QString());
    m_grid->SetRowData(row, Variant::FromBstr(rowKey));
    // Indexed immediately, since the walk consults the index for the rows that follow.
    m_rowIndex.insert(rowKey, row);
    const QSize units = CGridCtrl::DialogBaseUnits();
    // Multiplying before dividing keeps the integer result precise: with base units 16 high, an
    // item row gets 21 pixels and a group row 20.
    m_grid->SetRowHeight(row, kind == kQueueItemRow ? units.height() * 21 / 16 : units.height() * 10 / 8);
    m_grid->SetItemText(row, 1, text1);
    m_grid->SetItemText(row, 2, text2);
    const QueueRowColours colours = GroupRowColours(kind);
    for (int column = 1; column <= 2; ++column) {
        // Item rows take their colours from SetItemRow, which depends on the state of the item and
        // its order.
        if (kind != kQueueItemRow) {
            m_grid->SetItemFgColour(row, column, colours.text);
            m_grid->SetItemBkColour(row, column, colours.background);
        }
        if (bold)
            m_grid->SetItemFont(row, column, m_boldFont);
    }
    return row; // order rows get their messages and colours after the walk
}

// For updating a single row: looks up the item and its order's state, which the walk of a refill
// already has at hand and passes to the other overload.
void CQuenvarQueueView::SetItemRow(int row, const QString& itemKey) {
    const QuenvarItemEntry* item = m_engine.FindItem(itemKey);
    SetItemRow(row, itemKey, item, item && m_engine.IsOrderActive(item->OrderKey));
}

// A null item is allowed and leaves the title empty. Only column 1 is written, because columns 2
// and 3 of an item row are icons drawn by the grid.
void CQuenvarQueueView::SetItemRow(int row, const QString& itemKey, const QuenvarItemEntry* item, bool orderActive) {
    QString title = item ? m_engine.GetItemTitle(itemKey, *item) : QString();
    // An item whose pages would print without their picture says so; it
    // still prints.
    bool lacksPicture = false;
    try {
        lacksPicture = item && m_engine.ItemLacksPicture(*item);
    } catch (...) {
        // Unknown: the row shows the title alone.
    }
    if (lacksPicture)
        title += QLatin1String(" - ") + CQuenvar::MissingPictureText();
    m_grid->SetItemText(row, 1, title);
    const QueueRowColours colours = ItemRowColours(item && item->IsToIdentify(), orderActive);
    m_grid->SetItemFgColour(row, 1, colours.text);
    m_grid->SetItemBkColour(row, 1, colours.background);
}

void CQuenvarQueueView::UpdateOrderRow(int row, const QString& orderKey) {
    UpdateOrderRow(row, m_engine.FindOrder(orderKey));
}

void CQuenvarQueueView::UpdateOrderRow(int row, const QuenvarOrderEntry* order) {
    const QueueOrderState state = OrderState(order);
    // Replaces the group colours that AppendRow gave columns 1 and 2, so it has to run after the
    // row was appended.
    for (int column = 1; column <= 3; ++column) {
        m_grid->SetItemFgColour(row, column, state.colours.text);
        m_grid->SetItemBkColour(row, column, state.colours.background);
    }
    m_grid->SetItemText(row, 3, state.messages);
}

QString CQuenvarQueueView::DescribeRow(int row) const {
    const QueueRowKey key = QueueRowKey::Parse(RowKeyOf(*m_grid, row));
    // The six texts go in through one arg call, so a title that happens to contain "%4" is not
    // taken for a placeholder.
    return QStringLiteral("%1 %2 | %3 | %4 | %5 | %6 | %7")
            .arg(key.kind)
            .arg(key.key, m_grid->GetItemText(row, 1), m_grid->GetItemText(row, 2), m_grid->GetItemText(row, 3),
                 m_grid->Colours(row, 1), m_grid->Colours(row, 3));
}

void CQuenvarQueueView::Refill() {
    const WaitCursor wait;
    // The earlier drawing state is kept and put back at the end, so a caller that had already
    // switched drawing off does not find it on again.
    const bool redraw = m_grid->SetRedraw(false);
    // Makes each item's components be asked for again at its next drawing, including items whose
    // last walk failed.
    m_iconCache.clear();
    m_nextRowOrder.clear();
    // Room for a row per order and item and a few group rows, so that the
    // walk's rows move no rows already made.
    const QuenvarOrderTree& tree = m_engine.Tree();
    const int expected = static_cast<int>(tree.orders.size() + tree.items.size()) + 64;
    // Rows made before this walk: only they can have vanished.
    const int keptRows = m_grid->GetRowCount();
    // The row count includes the header, so equality means there are no data rows. Sequence
    // numbers and PlaceKeptRows are then skipped altogether.
    const bool fresh = keptRows == m_grid->GetFixedRowCount();
    m_grid->ReserveRows(m_grid->GetFixedRowCount() + expected);
    if (!fresh)
        m_nextRowOrder.reserve(expected);
    m_rowIndex.reserve(expected);
    try {
        QueueRowsBuilder builder(*this, fresh);
        m_engine.EnumItems(builder, QString());
    } catch (...) {
        // The steps below still run after a failure: drawing is restored, and old rows the walk
        // did not reach leave the grid.
        ShowCurrentException();
    }
    if (!fresh)
        PlaceKeptRows(keptRows);
    m_grid->SetRedraw(redraw);
    // Selected rows may have vanished, so the engine is told the selection again once the rows
    // have settled.
    OnSelectionChanged();
}

// A print run marks its components one after another, and the items it
// printed whole leave the engine's tree as it releases the engine: their
// rows go in one refill, once the run's marks are all done.
void CQuenvarQueueView::RefillSoon() {
    // Several requests before the event loop runs again collapse into one refill.
    if (m_refillPosted)
        return;
    m_refillPosted = true;
    QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the refill, so that a request raised while it runs posts another
                // one instead of being lost.
                m_refillPosted = false;
                // The engine may have stopped between the request and this call; the grid must
                // then stay empty.
                if (m_started)
                    Refill();
            },
            Qt::QueuedConnection);
}

void CQuenvarQueueView::PlaceKeptRows(int keptRows) {
    bool deleted = false;
    // Runs from the bottom up, so a deletion does not shift rows still to be checked. Rows from
    // keptRows on were appended by this walk and need no check.
    for (int row = keptRows - 1; row >= m_grid->GetFixedRowCount(); --row)
        if (!m_nextRowOrder.contains(RowKeyOf(*m_grid, row)))
            deleted = m_grid->DeleteRow(row) || deleted;
    // One pass: the order rows' messages and colours, and whether the rows
    // are in walk order already (new rows come in walk order).
    bool inOrder = true;
    for (int row = m_grid->GetFixedRowCount(), previous = -1; row < m_grid->GetRowCount(); ++row) {
        const QString rowKey = RowKeyOf(*m_grid, row);
        // Every row left has a number by now, so the default of 0 does not come into play.
        const int sequence = m_nextRowOrder.value(rowKey);
        // If old rows numbered 0 and 3 are followed by a new row numbered 1, the step from 3 to 1
        // breaks the order and the grid is sorted. New rows that all belong at the end need no
        // sort.
        inOrder = inOrder && sequence > previous;
        previous = sequence;
        const QueueRowKey key = QueueRowKey::Parse(rowKey);
        if (key.kind == kQueueOrderRow)
            UpdateOrderRow(row, key.key);
    }
    if (!inOrder)
        m_grid->SortItems(
                [this](int row1, int row2, std::intptr_t) {
                    // Sequence numbers are small and never negative, so the difference cannot
                    // overflow, and its sign gives the order.
                    return m_nextRowOrder.value(RowKeyOf(*m_grid, row1)) -
                           m_nextRowOrder.value(RowKeyOf(*m_grid, row2));
                },
                true, 0);
    // Must wait until here, because the sort compares rows through this map.
    m_nextRowOrder.clear();
    // New rows entered the index as they were appended.
    if (deleted || !inOrder)
        RebuildRowIndex();
}

void CQuenvarQueueView::RebuildRowIndex() {
    m_rowIndex.clear();
    for (int row = m_grid->GetFixedRowCount(); row < m_grid->GetRowCount(); ++row)
        m_rowIndex.insert(RowKeyOf(*m_grid, row), row);
}

void CQuenvarQueueView::OnSelectionChanged() {
    if (!m_started)
        return;
    ObjectIdSet orders;
    QStringList items;
    // The search continues behind the row it is given, so it starts from the last fixed row to
    // include the first data row. Selected job and folder rows contribute nothing.
    for (int row = m_grid->GetNextSelectedRow(m_grid->GetFixedRowCount() - 1); row >= 0;
         row = m_grid->GetNextSelectedRow(row)) {
        const QueueRowKey key = QueueRowKey::Parse(RowKeyOf(*m_grid, row));
        if (key.kind == kQueueOrderRow)
            orders.insert(key.key);
        else if (key.kind == kQueueItemRow)
            items << key.key;
    }
    m_engine.SetSelection(orders, items);
}

void CQuenvarQueueView::OnRefreshTimer() {
    if (!GetOptions().YxoPortalEnableRefresh || !m_enabled)
        return;
    // Keeps ticks from piling up while a refresh runs. The early return above leaves the timer
    // running, so refreshing resumes by itself once it is enabled.
    StopTimer();
    bool claimed = false;
    try {
        claimed = m_engine.SetBusy(true);
    } catch (...) {
        claimed = false;
    }
    // The busy state is released only if it was claimed here; otherwise this would end a claim
    // held by someone else.
    if (claimed) {
        try {
            m_engine.Refresh();
        } catch (...) {
            // A failing background refresh is silent; the next tick tries again.
        }
        m_engine.SetBusy(false);
    }
    StartTimer();
}

const QList<QueueComponentIcon>& CQuenvarQueueView::ItemComponents(const QString& itemKey) {
    auto found = m_iconCache.find(itemKey);
    if (found == m_iconCache.end()) {
        // The empty list goes in before the walk, so a failed walk also leaves an entry and is not
        // repeated at every repaint.
        found = m_iconCache.insert(itemKey, {});
        ComponentIconCollector collector(*found);
        try {
            m_engine.EnumComponents(itemKey, collector, kWalkPrint | kWalkDigital, 15);
        } catch (...) {
            // A row without icons; the next refill asks again.
        }
    }
    return *found;
}

// A negative row stands for all rows.
void CQuenvarQueueView::RedrawProductColumns(int row) {
    if (row < 0) {
        m_grid->RedrawColumn(2);
        m_grid->RedrawColumn(3);
        return;
    }
    m_grid->RedrawCell(row, 2);
    m_grid->RedrawCell(row, 3);
}

void CQuenvarQueueView::RemoveOrderRows(const QString& orderKey) {
    // Item rows carry no order key, so the order's items are taken from the engine, which must
    // still list them at this point.
    const QStringList items = m_engine.GetOrderItemKeys(orderKey);
    for (int row = m_grid->GetRowCount() - 1; row >= m_grid->GetFixedRowCount(); --row) {
        const QueueRowKey key = QueueRowKey::Parse(RowKeyOf(*m_grid, row));
        if ((key.kind == kQueueOrderRow && key.key == orderKey) ||
            (key.kind == kQueueItemRow && items.contains(key.key)))
            m_grid->DeleteRow(row);
    }
    // Deleting shifts the rows below, so the row numbers in the index no longer match.
    RebuildRowIndex();
}

void CQuenvarQueueView::ShowSelectedOrderDetails() {
    const ObjectIdSet& orders = m_engine.SelectedOrderKeys();
    // Details are shown for exactly one selected order; none or several leave the pane empty.
    if (orders.size() != 1) {
        m_details->Clear();
        return;
    }
    const QString& orderKey = *orders.begin();
    m_details->ShowOrder(m_engine.GetOrder(orderKey), m_engine.GetOrderAddress(orderKey).Phone);
}

long CQuenvarQueueView::OnEvent(EventSource*, Event* event) {
    if (EventIs<QuenvarRefreshEvent>(event) || EventIs<QuenvarSortEvent>(event)) {
        Refill();
    } else if (EventIs<QuenvarStartEvent>(event)) {
        m_started = true;
        StartTimer();
    } else if (EventIs<QuenvarRefreshBeginEvent>(event)) {
        StopTimer();
    } else if (EventIs<QuenvarRefreshEndEvent>(event)) {
        StartTimer();
    } else if (EventIs<QuenvarStopEvent>(event)) {
        StopTimer();
        // Cleared before the rows are deleted, so that a selection change caused by emptying the
        // grid is not passed to the engine.
        m_started = false;
        m_grid->DeleteNonFixedRows();
        m_rowIndex.clear();
    } else if (EventIs<QuenvarPackageIncludeEvent>(event) || EventIs<QuenvarPackageOrderEvent>(event)) {
        m_iconCache.clear();
        RedrawProductColumns(-1);
    } else if (auto* printed = EventAs<QuenvarPrintedEvent>(event)) {
        const int row = FindRow(QueueRowKey::Make(kQueueItemRow, printed->itemKey, QString()));
        if (row >= 0) {
            // The cached entries still have the status from before printing; dropping them lets
            // the redraw fetch the new one.
            m_iconCache.remove(printed->itemKey);
            // Printed whole in the view of what is still to print, the
            // item left the engine's tree (marked outside a print run).
            if (m_engine.FindItem(printed->itemKey))
                RedrawProductColumns(row);
            else
                RefillSoon();
        }
    } else if (EventIs<QuenvarPrintedItemsLeftEvent>(event)) {
        RefillSoon();
    } else if (EventIs<QuenvarRetouchedEvent>(event) || EventIs<QuenvarReadNotesEvent>(event)) {
        // The cast relies on both event types deriving from QuenvarOrderEvent.
        const QString& orderKey = static_cast<QuenvarOrderEvent*>(event)->orderKey;
        // An order row's key includes its path, which the event does not carry, so the index is
        // scanned. The loop does not stop at the first match, as an order may have rows under
        // several paths.
        for (auto at = m_rowIndex.cbegin(); at != m_rowIndex.cend(); ++at) {
            const QueueRowKey key = QueueRowKey::Parse(at.key());
            if (key.kind == kQueueOrderRow && key.key == orderKey) {
                UpdateOrderRow(at.value(), orderKey);
                m_grid->RedrawRow(at.value());
            }
        }
    } else if (auto* removing = EventAs<QuenvarRemovingEvent>(event)) {
        RemoveOrderRows(removing->orderKey);
    } else if (auto* identified = EventAs<QuenvarOrderItemIdentifiedEvent>(event)) {
        const int row = FindRow(QueueRowKey::Make(kQueueItemRow, identified->itemKey, QString()));
        if (row >= 0) {
            // Rewrites the title and colours, both of which can depend on whether the item has
            // been identified.
            SetItemRow(row, identified->itemKey);
            m_grid->RedrawRow(row);
        }
    } else if (EventIs<QuenvarOrdersSelectedEvent>(event) || EventIs<QuenvarItemsSelectedEvent>(event)) {
        ShowSelectedOrderDetails();
    }
    return 0;
}
