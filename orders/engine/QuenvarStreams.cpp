// CQuenvar: walking the tree for its consumers, the items grouped by the sort
// keys and each item's due components in package-kind order.
#include "orders/engine/Quenvar.h"

#include "orders/engine/QuenvarSettings.h"

#include <QStringBuilder>

#include <utility>
#include <vector>

namespace {

// Whether a component is reported, and how.
struct ComponentDue {
    bool due = false;
    bool digital = false;
    bool print = false;
};

ComponentDue Assess(const QuenvarComponent& component, int kind, int mode, int options) {
    ComponentDue result;
    const bool digitalProduct = component.DigitalDPI != 0 || kind == ProductTypeImage;
    bool hasPrintCopies = true;
    if (digitalProduct) {
        result.digital = (mode & kWalkDigital) != 0;
        hasPrintCopies = component.Copies != 0 && kind != ProductTypeImage;
    }
    result.print = hasPrintCopies && (mode & kWalkPrint) != 0 &&
                   ((options & kWalkReprint) != 0 || component.Status != ComponentPrinted);
    result.due = kind == ProductTypeRetouching ? (options & kWalkRetouching) != 0 : result.digital || result.print;
    return result;
}

bool IsGroupingKey(int depth) {
    const int type = depth < QuenvarSortKeys::kKeyCount ? TheQuenvarSettings().SortKeys.keys[depth].type : 0;
    return type == QuenvarSortOrder || type == QuenvarSortJob || type == QuenvarSortFolder;
}

// The group values of one item.
struct ItemGroups {
    QString orderKey;
    int jobId = 0;
    QString homeFolderId;
};

// The walk of a run of items by the grouping keys from a depth on, each
// item's group values looked up in the tree once beforehand.
class GroupWalk {
public:
    GroupWalk(PrintItemStream& stream, const QStringList& run, std::vector<ItemGroups> groups)
        : m_stream(stream), m_run(run), m_groups(std::move(groups)) {}

    // The items from begin to end (exclusive) of the run, at the depth.
    bool Walk(int begin, int end, int depth, const QString& path) {
        if (!IsGroupingKey(depth)) {
            for (int i = begin; i < end; ++i)
                if (!m_stream.Item(m_run[i]))
                    return false;
            return true;
        }
        const int type = TheQuenvarSettings().SortKeys.keys[depth].type;
        for (int first = begin; first < end;) {
            int last = first + 1;
            while (last < end && SameGroup(type, first, last))
                ++last;
            const ItemGroups& group = m_groups[static_cast<std::size_t>(first)];
            bool go = false;
            QString inner;
            if (type == QuenvarSortOrder) {
                go = m_stream.Order(group.orderKey, path);
                inner = path % QLatin1Char('O') % group.orderKey;
            } else if (type == QuenvarSortJob) {
                go = m_stream.Job(group.jobId, path);
                inner = path % QLatin1Char('J') % QString::number(group.jobId);
            } else {
                go = m_stream.Folder(group.jobId, group.homeFolderId, path);
                inner = path % QLatin1Char('F') % group.homeFolderId;
            }
            if (!go || !Walk(first, last, depth + 1, inner))
                return false;
            first = last;
        }
        return true;
    }

private:
    bool SameGroup(int type, int a, int b) const {
        const ItemGroups& x = m_groups[static_cast<std::size_t>(a)];
        const ItemGroups& y = m_groups[static_cast<std::size_t>(b)];
        if (type == QuenvarSortOrder) // the items of one order share its key's text
            return x.orderKey.isSharedWith(y.orderKey) || x.orderKey == y.orderKey;
        if (type == QuenvarSortJob)
            return x.jobId == y.jobId;
        return x.homeFolderId == y.homeFolderId;
    }

    PrintItemStream& m_stream;
    const QStringList& m_run;
    std::vector<ItemGroups> m_groups;
};

} // namespace

bool CQuenvar::EnumItems(PrintItemStream& stream, const QString& orderKey) {
    if (m_sortNeeded) {
        SortItems();
        m_sortNeeded = false;
    }
    if (orderKey.isEmpty())
        return WalkItemGroups(stream, m_sortedItems, 0, QString());
    const QuenvarOrderEntry* order = FindOrder(orderKey);
    if (!order)
        return true;
    const QStringList items = order->ItemKeys; // the stream may change the tree
    if (!stream.Order(orderKey, QString()))
        return false;
    for (const QString& item : items)
        if (!stream.Item(item))
            return false;
    return true;
}

bool CQuenvar::WalkItemGroups(PrintItemStream& stream, const QStringList& run, int depth, const QString& path) {
    if (run.isEmpty())
        return true;
    std::vector<ItemGroups> groups;
    if (IsGroupingKey(depth)) {
        groups.reserve(static_cast<std::size_t>(run.size()));
        // An order's items mostly come one after another: its job is looked
        // up once for them, and their groups share one text of its key.
        const QString* lastOrderKey = nullptr;
        int lastJobId = 0;
        for (const QString& itemKey : run) {
            const QuenvarItemEntry& item = ItemAt(itemKey);
            if (!lastOrderKey || item.OrderKey != *lastOrderKey) {
                lastJobId = OrderAt(item.OrderKey).JobID;
                lastOrderKey = &item.OrderKey;
            }
            groups.push_back({*lastOrderKey, lastJobId, item.HomeFolderID});
        }
    }
    const QStringList items = run; // the stream may change the caller's list
    return GroupWalk(stream, items, std::move(groups)).Walk(0, items.size(), depth, path);
}

bool CQuenvar::EnumComponents(const QString& itemKey, PrintPackageStream& stream, int mode, int options) {
    const QuenvarItemEntry* found = FindItem(itemKey);
    if (!found)
        return false;
    // What the consumer changes while it prints does not change this walk:
    // the item's components are copied first.
    std::vector<std::pair<QString, QuenvarComponent>> components;
    for (const QString& key : found->ComponentKeys) {
        const auto component = m_tree.components.find(key);
        if (component != m_tree.components.end())
            components.emplace_back(key, component->second);
    }
    for (const int kind : GetPackageKinds()) {
        for (const auto& [key, c] : components) {
            if (c.ProductType != kind)
                continue;
            const ComponentDue due = Assess(c, kind, mode, options);
            if (due.due &&
                !stream.Component(kind, key, c.Copies, due.digital, due.print ? c.Status : kStatusNotReported))
                return false;
        }
    }
    return true;
}

bool CQuenvar::ItemHasPrintableComponents(const QString& itemKey, int mode, int options) const {
    const QuenvarItemEntry* item = FindItem(itemKey);
    if (!item)
        return false;
    for (const int kind : GetPackageKinds()) {
        for (const QString& key : item->ComponentKeys) {
            const auto component = m_tree.components.find(key);
            if (component != m_tree.components.end() && component->second.ProductType == kind &&
                Assess(component->second, kind, mode, options).due)
                return true;
        }
    }
    return false;
}
