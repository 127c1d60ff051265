// CQuenvar: sorting the order items under the program-wide sort keys, and
// ordering lists of orders by the first key.
#include "orders/engine/Quenvar.h"

#include "document/TheDocument.h"
#include "orders/engine/QuenvarEvents.h"
#include "orders/engine/QuenvarSettings.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

int Sign(int value) {
    return (value > 0) - (value < 0);
}

int CompareNoCase(const QString& a, const QString& b) {
    return Sign(QString::compare(a, b, Qt::CaseInsensitive));
}

const QString kByKey = QStringLiteral("{key}");
const QString kByName = QStringLiteral("{name}");
const QString kByDate = QStringLiteral("{date}");
const QString kByFolder = QStringLiteral("{folder}");
const QString kByPackage = QStringLiteral("{package}");

// One item as the comparison sees it; the looked-up names are filled in on
// first use.
struct SortRow {
    const QString* key = nullptr;
    const QuenvarItemEntry* item = nullptr;
    const QuenvarOrderEntry* order = nullptr;
    const QuenvarSortJobNames* job = nullptr;
    const QuenvarSortFolderNames* folder = nullptr;
    const QuenvarSortEntity* entity = nullptr;
};

} // namespace

QString QuenvarPad9(qint64 id) {
    return QStringLiteral("%1").arg(id, 9, 10, QLatin1Char('0'));
}

QString QuenvarPad9Text(const QString& id) {
    return id.size() >= 9 ? id : QString(9 - id.size(), QLatin1Char('0')) + id;
}

int QuenvarCompareIds(const QString& a, const QString& b) {
    const qint64 x = a.toLongLong();
    const qint64 y = b.toLongLong();
    return (x > y) - (x < y);
}

// The comparison of two items under a set of keys, with the lookups it
// fills as it goes.
class QuenvarItemComparer {
public:
    QuenvarItemComparer(CQuenvar& engine, const QuenvarOrderTree& tree, const QuenvarSortKeys& keys,
                        QuenvarSortLookups& lookups)
        : m_engine(engine), m_tree(tree), m_keys(keys), m_lookups(lookups) {}

    SortRow Row(const QString& itemKey) const {
        SortRow row;
        const auto found = m_tree.items.find(itemKey);
        if (found == m_tree.items.end())
            throw std::out_of_range("CQuenvar: no such order item");
        row.key = &found->first;
        row.item = &found->second;
        row.order = &m_tree.orders.at(row.item->OrderKey);
        return row;
    }

    int Compare(SortRow& a, SortRow& b) {
        for (const QuenvarSortKey& key : m_keys.keys) {
            const int s = key.ascending ? 1 : -1;
            int c = 0;
            switch (key.type) {
            case QuenvarSortCustomer: {
                const QuenvarOrderAddress& x = a.order->Address;
                const QuenvarOrderAddress& y = b.order->Address;
                if (x.CustomerKey == y.CustomerKey)
                    continue;
                if (key.by == kByKey) {
                    c = CompareNoCase(x.CustomerKey, y.CustomerKey);
                } else if (key.by == kByName) {
                    c = CompareNoCase(x.Lastname, y.Lastname);
                    if (c == 0)
                        c = CompareNoCase(x.Firstname, y.Firstname);
                    if (c == 0)
                        c = CompareNoCase(x.Email, y.Email);
                }
                break;
            }
            case QuenvarSortJob:
                if (a.order->JobID == b.order->JobID)
                    continue;
                if (key.by == kByKey)
                    c = CompareNoCase(Job(a).key, Job(b).key);
                else if (key.by == kByName)
                    c = CompareNoCase(Job(a).sortName, Job(b).sortName);
                break;
            case QuenvarSortOrder: {
                if (a.item->OrderKey == b.item->OrderKey)
                    continue;
                // This key always decides between two orders.
                if (key.by == kByDate) {
                    const QDateTime& x = a.order->Order.OrderCreated;
                    const QDateTime& y = b.order->Order.OrderCreated;
                    if (x != y)
                        return x < y ? -s : s;
                } else if (key.by == kByKey) {
                    c = CompareNoCase(a.order->OrderKey, b.order->OrderKey);
                    if (c != 0)
                        return s * c;
                }
                return QuenvarCompareIds(a.item->OrderKey, b.item->OrderKey);
            }
            case QuenvarSortFolder:
                if (a.item->HomeFolderID == b.item->HomeFolderID)
                    continue;
                if (key.by == kByKey)
                    c = CompareNoCase(Folder(a).key, Folder(b).key);
                else if (key.by == kByName)
                    c = CompareNoCase(Folder(a).sortName, Folder(b).sortName);
                break;
            case QuenvarSortPackage: {
                if (a.item->OrderItemID == b.item->OrderItemID)
                    continue;
                const QuenvarSortEntity& x = Entity(a);
                const QuenvarSortEntity& y = Entity(b);
                if (key.by == kByFolder) {
                    if ((c = CompareNoCase(x.homeFolderSortName, y.homeFolderSortName)) != 0)
                        return s * c;
                    if (x.kind != y.kind)
                        return x.kind < y.kind ? -1 : 1; // kinds keep their order in both directions
                    c = CompareNoCase(x.sortName, y.sortName);
                } else if (key.by == kByName) {
                    if (x.kind != y.kind)
                        return x.kind < y.kind ? -1 : 1;
                    c = CompareNoCase(x.sortName, y.sortName);
                } else if (key.by == kByPackage) {
                    c = CompareNoCase(a.item->Item.PackageCode, b.item->Item.PackageCode);
                    if (c == 0)
                        c = CompareNoCase(a.item->Item.PackageName, b.item->Item.PackageName);
                }
                break;
            }
            default:
                continue;
            }
            if (c != 0)
                return s * c;
        }
        // No key decided: the orders' creation, the order ids, the place in
        // the order (none counts last), the item ids.
        const QDateTime& x = a.order->Order.OrderCreated;
        const QDateTime& y = b.order->Order.OrderCreated;
        if (x != y)
            return x < y ? -1 : 1;
        if (const int c = QuenvarCompareIds(a.item->OrderKey, b.item->OrderKey))
            return c;
        const unsigned ia = static_cast<unsigned>(a.item->Index);
        const unsigned ib = static_cast<unsigned>(b.item->Index);
        if (ia != ib)
            return ia < ib ? -1 : 1;
        return QuenvarCompareIds(*a.key, *b.key);
    }

private:
    std::shared_ptr<CTheDocument> Document(int jobId) { return m_engine.OpenJobCached(jobId, &m_lookups.documents); }

    const QuenvarSortJobNames& Job(SortRow& row) {
        if (row.job)
            return *row.job;
        const int jobId = row.order->JobID;
        auto found = m_lookups.jobs.find(jobId);
        if (found == m_lookups.jobs.end()) {
            QuenvarSortJobNames job;
            if (const std::shared_ptr<CTheDocument> document = Document(jobId)) {
                job.key = document->GetJobKey();
                job.sortName = document->GetJobName() + QuenvarPad9(jobId);
            }
            found = m_lookups.jobs.emplace(jobId, std::move(job)).first;
        }
        row.job = &found->second;
        return *row.job;
    }

    const QuenvarSortFolderNames& Folder(SortRow& row) {
        if (row.folder)
            return *row.folder;
        auto found = m_lookups.folders.find(*row.key);
        if (found == m_lookups.folders.end()) {
            QuenvarSortFolderNames folder;
            const QString& home = row.item->HomeFolderID;
            if (!home.isEmpty()) {
                if (const std::shared_ptr<CTheDocument> document = Document(row.order->JobID)) {
                    folder.key = document->GetFolderKey(home);
                    folder.sortName = QuenvarPad9(row.order->JobID) + document->GetFolderDisplayName(home) +
                                      QuenvarPad9Text(home);
                }
            }
            found = m_lookups.folders.emplace(*row.key, std::move(folder)).first;
        }
        row.folder = &found->second;
        return *row.folder;
    }

    const QuenvarSortEntity& Entity(SortRow& row) {
        if (row.entity)
            return *row.entity;
        auto found = m_lookups.entities.find(*row.key);
        if (found == m_lookups.entities.end()) {
            const QuenvarItemEntry& item = *row.item;
            QuenvarSortEntity entity;
            const std::shared_ptr<CTheDocument> document = Document(row.order->JobID);
            if (!item.SubjectID.isEmpty()) {
                entity.kind = 0;
                if (document)
                    entity.sortName = document->GetSubjectDisplayName(item.SubjectID) + QuenvarPad9Text(item.SubjectID);
            } else if (!item.FamilyID.isEmpty()) {
                entity.kind = 1;
                if (document)
                    entity.sortName = document->GetFamilyDisplayName(item.FamilyID) + QuenvarPad9Text(item.FamilyID);
            } else if (!item.FolderID.isEmpty()) {
                entity.kind = 2;
                if (document)
                    entity.sortName = document->GetFolderDisplayName(item.FolderID) + QuenvarPad9Text(item.FolderID);
            } else if (!item.TicketID.isEmpty()) {
                entity.kind = 3;
                entity.sortName = item.TicketID;
            }
            if (document && !item.HomeFolderID.isEmpty())
                entity.homeFolderSortName =
                        document->GetFolderName(item.HomeFolderID) + QuenvarPad9Text(item.HomeFolderID);
            found = m_lookups.entities.emplace(*row.key, std::move(entity)).first;
        }
        row.entity = &found->second;
        return *row.entity;
    }

    CQuenvar& m_engine;
    const QuenvarOrderTree& m_tree;
    const QuenvarSortKeys& m_keys;
    QuenvarSortLookups& m_lookups;
};

void CQuenvar::SetSort(const QuenvarSortKeys& keys) {
    TheQuenvarSettings().SortKeys = keys;
    m_sortNeeded = true;
    QuenvarSortEvent sorted;
    BroadcastQuenvarEvent(sorted);
    QuenvarChangeEvent changed;
    BroadcastQuenvarEvent(changed);
}

int CQuenvar::CompareItems(const QString& itemKeyA, const QString& itemKeyB, const QuenvarSortKeys& keys,
                           QuenvarSortLookups& lookups) {
    QuenvarItemComparer comparer(*this, m_tree, keys, lookups);
    SortRow a = comparer.Row(itemKeyA);
    SortRow b = comparer.Row(itemKeyB);
    return comparer.Compare(a, b);
}

// The comparison is a total order (the item ids end every tie), so any
// correct sort gives the one order; each item's names are looked up once
// and kept on its row.
void CQuenvar::SortItems() {
    const QuenvarSortKeys keys = TheQuenvarSettings().SortKeys;
    QuenvarSortLookups lookups;
    QuenvarItemComparer comparer(*this, m_tree, keys, lookups);
    std::vector<SortRow> rows;
    rows.reserve(m_tree.items.size());
    for (const auto& entry : m_tree.items)
        rows.push_back(comparer.Row(entry.first));
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int x, int y) { return comparer.Compare(rows[x], rows[y]) < 0; });
    QStringList sorted;
    sorted.reserve(static_cast<int>(order.size()));
    for (const int index : order)
        sorted << *rows[index].key;
    m_sortedItems = std::move(sorted);
}

bool CQuenvar::CompareOrders(const QString& orderKeyA, const QString& orderKeyB) const {
    const QuenvarOrderEntry& a = OrderAt(orderKeyA);
    const QuenvarOrderEntry& b = OrderAt(orderKeyB);
    const QuenvarSortKey& key = TheQuenvarSettings().SortKeys.keys[0];
    const int s = key.ascending ? 1 : -1;
    if (key.type == QuenvarSortCustomer) {
        int c = 0;
        if (key.by == kByKey) {
            c = CompareNoCase(a.Address.CustomerKey, b.Address.CustomerKey);
        } else if (key.by == kByName) {
            c = CompareNoCase(a.Address.Lastname, b.Address.Lastname);
            if (c == 0)
                c = CompareNoCase(a.Address.Firstname, b.Address.Firstname);
            if (c == 0)
                c = CompareNoCase(a.Address.Email, b.Address.Email);
        }
        if (c != 0)
            return s * c < 0;
    }
    if ((key.type == QuenvarSortCustomer || key.type == QuenvarSortOrder) && key.by == kByDate) {
        if (a.Order.OrderCreated < b.Order.OrderCreated)
            return key.ascending;
        if (b.Order.OrderCreated < a.Order.OrderCreated)
            return !key.ascending;
    }
    if (const int c = CompareNoCase(a.OrderKey, b.OrderKey))
        return s * c < 0;
    return QuenvarCompareIds(orderKeyA, orderKeyB) < 0;
}

QStringList CQuenvar::GetOrderKeys() const {
    QStringList keys;
    keys.reserve(static_cast<int>(m_tree.orders.size()));
    for (const auto& entry : m_tree.orders)
        keys << entry.first;
    std::sort(keys.begin(), keys.end(), [this](const QString& a, const QString& b) { return CompareOrders(a, b); });
    return keys;
}

// Selected orders that a refresh dropped stay selected; they have nothing to
// compare by and go last, in id order.
QStringList CQuenvar::GetSelectedOrderKeys() const {
    QStringList keys;
    QStringList gone;
    for (const QString& key : m_selectedOrders)
        (m_tree.orders.count(key) != 0 ? keys : gone) << key;
    std::sort(keys.begin(), keys.end(), [this](const QString& a, const QString& b) { return CompareOrders(a, b); });
    return keys + gone;
}

void CQuenvar::ReplaceTree(QuenvarOrderTree tree) {
    m_tree.swap(tree);
    m_index.Rebuild(m_tree);
    m_lookedUp.clear();
    m_sortedItems.clear();
    m_sortNeeded = true;
    m_printedWhileBusy.clear(); // the new tree is read as it stands
}
