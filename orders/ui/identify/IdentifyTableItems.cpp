/*
 * Builds the cells of the dialog's two tables and the list of found candidates. Each cell carries
 * the data behind its text, so the dialog reads a row's state back from the table instead of
 * keeping a second list. The found list lends its rows to the merge object, which changes them
 * through the At and InsertAt overrides here. A search calls StartMerge first, then AddCandidate
 * for its candidates, then FinishSearch.
 */
#include "orders/ui/identify/IdentifyTableItems.h"

#include "base/PngResource.h"
#include "document/orders/OrderItemIdentifyIterator.h"

#include <QHeaderView>
#include <QMap>

namespace {

constexpr Qt::ItemFlags kCellFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

} // namespace

QIcon IdentifyIconPicture(IdentifyIcon icon) {
    // Shared by all callers and filled on demand: the first request for an icon loads it, later
    // ones return the stored copy. There is no lock, so calls belong on the GUI thread.
    static QMap<IdentifyIcon, QIcon> loaded;
    if (icon == IdentifyIcon::None)
        return QIcon();
    auto it = loaded.find(icon);
    if (it == loaded.end())
        it = loaded.insert(icon, LoadPngResource(IdentifyIconName(icon)));
    return *it;
}

OrdersItemsIdentifyDlg::OrderTableWidgetItem::OrderTableWidgetItem(const IdentifyRow& row)
    : QTableWidgetItem(row.orderText), itemKey(row.itemKey) {
    setFlags(kCellFlags);
}

OrdersItemsIdentifyDlg::ContactTableWidgetItem::ContactTableWidgetItem(const OrderItemContactRecord& c)
    : QTableWidgetItem(c.GetDisplayText()), contact(c) {
    setFlags(kCellFlags);
}

// The base class is initialized before the member, so the text is read from the object before the
// pointer is moved away. A null object gives an empty text.
OrdersItemsIdentifyDlg::ObjectTableWidgetItem::ObjectTableWidgetItem(
        std::shared_ptr<const COrderItemIdentifiyObject> object)
    : QTableWidgetItem(object ? object->GetDisplayText() : QString()), supplied(std::move(object)) {
    setFlags(kCellFlags);
}

OrdersItemsIdentifyDlg::IdentifiedTableWidgetItem::IdentifiedTableWidgetItem(IdentifyRow r) : row(std::move(r)) {
    setFlags(kCellFlags);
    Show();
}

// The text and icon are copies and do not follow the row, so this has to be called again after
// each change to it.
void OrdersItemsIdentifyDlg::IdentifiedTableWidgetItem::Show() {
    setText(row.entityText);
    setIcon(IdentifyIconPicture(row.icon));
}

OrdersItemsIdentifyDlg::FoundTableWidgetItem::FoundTableWidgetItem(const FoundCandidate& c)
    : QTableWidgetItem(c.text), candidate(c) {
    setFlags(kCellFlags);
}

// Used when the table sorts. A cell of another type has no candidate to compare, so the base class
// comparison decides.
bool OrdersItemsIdentifyDlg::FoundTableWidgetItem::operator<(const QTableWidgetItem& other) const {
    auto o = dynamic_cast<const FoundTableWidgetItem*>(&other);
    return o ? FoundLess(candidate, o->candidate) : QTableWidgetItem::operator<(other);
}

OrdersItemsIdentifyDlg::FoundTableWidget::FoundTableWidget(QWidget* parent) : QTableWidget(0, 1, parent) {
    setHorizontalHeaderLabels({tr("Found")});
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setStyleSheet(QStringLiteral("selection-background-color: lightgray; selection-color: black"));
}

void OrdersItemsIdentifyDlg::FoundTableWidget::StartMerge() {
    m_merge.Reset();
}

void OrdersItemsIdentifyDlg::FoundTableWidget::AddCandidate(COrderItemIdentifyIterator& candidates) {
    m_merge.Add(*this, candidates.GetObject(), candidates.GetText());
}

void OrdersItemsIdentifyDlg::FoundTableWidget::FinishSearch() {
    m_merge.Finish(*this);
    if (rowCount() == 1)
        setCurrentCell(0, 0);
}

// With no current row, item(-1, 0) is null, the cast stays null and an empty ObjectRef comes back.
ObjectRef OrdersItemsIdentifyDlg::FoundTableWidget::CurrentObject() const {
    auto found = dynamic_cast<const FoundTableWidgetItem*>(item(currentRow(), 0));
    return found ? found->candidate.object : ObjectRef();
}

FoundCandidate OrdersItemsIdentifyDlg::FoundTableWidget::At(int row) const {
    auto found = dynamic_cast<const FoundTableWidgetItem*>(item(row, 0));
    return found ? found->candidate : FoundCandidate();
}

void OrdersItemsIdentifyDlg::FoundTableWidget::InsertAt(int row, const FoundCandidate& candidate) {
    insertRow(row);
    setItem(row, 0, new FoundTableWidgetItem(candidate));
}
